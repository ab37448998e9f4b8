// Helpers for the front-end tests: a clean slate for settings, bindings and main-loop marks,
// and checks that tell whether the parts a test drives through work.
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

// Fails the test at once when a part it runs through does not work: a broken precondition
// must show as a failure, never as a skipped test that CTest counts as passed.
#define REQUIRE_BUILT(check) \
  ASSERT_TRUE(check) << #check << " is false: a part this test runs through is broken"
