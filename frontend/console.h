// The console as this program wires it: what its hooks do here, installed once at start-up
// before anything else runs (the program, the tests and the tools call the same routine).
#pragma once
#include <cstdint>

// A message that ends emulation waits for a key in steps of this length.
constexpr uint32_t StopKeyWaitMs = 100;

// Fills Hooks (core/hooks.h): lines drawn and frames ended by the renderer and the frame end,
// sound registers heard by the sound unit, notices shown, the messages that end emulation shown
// until a key.
void InstallConsoleHooks();
