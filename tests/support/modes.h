// Running the same small program in both behaviour modes: the mode switch, and programs written
// in assembly (tools/include/registers.inc names the registers) placed behind a test header.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

// The two modes, for tables of cases with one expected value per mode.
enum TestMode : uint8_t { Default = 0, Published = 1 };
constexpr TestMode BothModes[2] = {Default, Published};
const char* ModeName(TestMode mode);

// Sets the mode setting (ChosenMode) and selects it, as the command line and the start-up do.
void UseMode(TestMode mode);

// A 32 KB cartridge without controller whose code at 0x0150 (the test header's jump target) is
// the source, assembled by gbasm; the source may place more code elsewhere with ORG (the
// interrupt vectors, for example), anywhere but in the header at 0x0100-0x014F.
std::vector<uint8_t> AssembleCart(const std::string& source);

// Installs the assembled source as the cartridge, switches to the mode and turns the speed
// limiter off: the start of every two-mode program test.
void StartModeProgram(const std::string& source, TestMode mode);
