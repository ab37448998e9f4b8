// The console as this program wires it: what its hooks do here, and the record of the behaviour
// mode, both put in place at start-up (the program, the tests and the tools call the same
// routines).
#pragma once
#include <cstdint>

#include "core/mode.h"

// A message that ends emulation waits for a key in steps of this length.
constexpr uint32_t StopKeyWaitMs = 100;

// Fills Hooks (core/hooks.h): lines drawn and frames ended by the renderer and the frame end,
// sound registers heard by the sound unit, notices shown, the messages that end emulation shown
// until a key.
void InstallConsoleHooks();

// Puts the mode's record in place (Mode, core/mode.h) with the cartridge controller of that mode
// (SelectMbcRoutines); run after the command line is read and before the first instruction.
void SelectMode(MachineMode mode);
