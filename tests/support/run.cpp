/*
 * Drives the processor for tests in single steps or in main-loop turns, and gives a test a
 * temporary working directory. Every loop ends early on a quit request, and each runner ends with
 * Mode.CatchUp so the published mode's components are current.
 */
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "core/cpu.h"
#include "core/interrupts.h"
#include "core/machine.h"
#include "core/mode.h"
#include "core/quit.h"
#include "tests/support/cartbuilder.h"

// The published mode's components are brought to the clock at the end, so that a test may
// look at their fields.
void RunSteps(uint32_t count) {
  for (uint32_t i = 0; i < count && Emulation.QuitRequest == QuitNone; i++) CpuStep();
  Mode.CatchUp();
}

void RunTurns(uint32_t count) {
  // The order CpuStep, serial, joypad, interrupt dispatch is one main-loop turn minus the input
  // poll.
  for (uint32_t i = 0; i < count && Emulation.QuitRequest == QuitNone; i++) {
    CpuStep();
    Mode.Serial();
    ComposeJoypad();
    DispatchInterrupt();
  }
  Mode.CatchUp();
}

bool RunUntilPc(uint16_t address, uint32_t maxTurns) {
  for (uint32_t i = 0; i < maxTurns && Emulation.QuitRequest == QuitNone; i++) {
    // PC is checked before each turn, so a machine already at the address returns true without
    // running, and maxTurns 0 only compares.
    if (Machine.PC == address) return true;
    RunTurns(1);
  }
  // Catches the case where the last allowed turn, or a quit request, left PC at the address.
  return Machine.PC == address;
}

ScopedTempDir::ScopedTempDir() {
  std::string pattern = (std::filesystem::temp_directory_path() / "lumo-test-XXXXXX").string();
  // mkdtemp replaces the XXXXXX in the string's own buffer, so made points into pattern; a failure
  // aborts because no test can run without the directory.
  char* made = ::mkdtemp(pattern.data());
  if (!made) std::abort();
  Path = made;
  Previous = std::filesystem::current_path().string();
  std::filesystem::current_path(Path);
}

ScopedTempDir::~ScopedTempDir() {
  std::error_code ignored;
  // The error_code overloads keep the destructor from throwing; the old directory is restored
  // before the temporary one is removed.
  std::filesystem::current_path(Previous, ignored);
  std::filesystem::remove_all(Path, ignored);
}
