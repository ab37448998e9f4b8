// A fixture for processor tests: a blank cartridge without controller, small programs placed
// in work RAM (or in the ROM image before it is installed), and steps run through the real
// bus and CpuStep.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <vector>

#include "core/bus.h"
#include "core/machine.h"
#include "core/quit.h"
#include "host/headless.h"
#include "tests/support/cartbuilder.h"

constexpr uint16_t TestRamCode = 0xC100;   // where programs in work RAM start
constexpr uint16_t TestStackTop = 0xD000;  // SP of every test unless it sets its own
constexpr uint16_t TestHl = 0xC800;        // HL of every test unless it sets its own: work RAM

class CpuTest : public ::testing::Test {
 protected:
  void SetUp() override { Install(TestCart()); }

  // Installs a cartridge built by the test, then gives SP and HL their test values.
  void Install(TestCart cart) {
    InstallCart(cart.Build());
    Machine.SP = TestStackTop;
    Machine.H = TestHl >> 8, Machine.L = TestHl & 0xFF;
  }

  // Writes the bytes through the bus from address on and points PC at the first one.
  void Code(uint16_t address, const std::vector<uint8_t>& bytes) {
    for (size_t i = 0; i < bytes.size(); i++) WriteByte(uint16_t(address + i), bytes[i]);
    Machine.PC = address;
  }
  void Code(const std::vector<uint8_t>& bytes) { Code(TestRamCode, bytes); }

  // Runs n instructions; stops early on a quit request.
  void Step(uint32_t count = 1) { RunSteps(count); }

  static uint16_t Hl() { return uint16_t(Machine.H << 8 | Machine.L); }
  static void SetHl(uint16_t v) { Machine.H = uint8_t(v >> 8), Machine.L = uint8_t(v); }
  static void SetBc(uint16_t v) { Machine.B = uint8_t(v >> 8), Machine.C = uint8_t(v); }
  static void SetDe(uint16_t v) { Machine.D = uint8_t(v >> 8), Machine.E = uint8_t(v); }
};
