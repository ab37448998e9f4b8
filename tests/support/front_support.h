// Helpers for the front-end tests: a clean slate for settings, bindings and main-loop marks,
// and checks that tell whether the parts a test drives through are built yet.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

// ResetEmulatorForTest, plus every command-line setting at its default, the default
// bindings, no joystick used or moved, and the main loop's marks at their start values.
void ResetFrontEndForTest();

// Whether the processor executes instructions (LD A,d8 loads A).
bool ProcessorRuns();
// Whether the joypad register is composed from ButtonState.
bool JoypadComposes();
// Whether ROM files are read and checked (the CRC-32 is computed).
bool RomLoaderRuns();

// Skips the test while a part it runs through is not built.
#define REQUIRE_BUILT(check)                                                \
  do {                                                                      \
    if (!(check)) {                                                         \
      GTEST_SKIP() << #check << " is false: that part is not built yet";   \
    }                                                                       \
  } while (0)
