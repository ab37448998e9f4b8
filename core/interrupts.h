// What runs between two instructions in the main loop: the serial stub, the joypad
// register and the interrupt dispatch; and the held buttons that feed the joypad register.
#pragma once
#include <cstdint>

#include "core/machine.h"
#include "core/mode.h"

// Interrupt vectors, in the priority order of the IF bits.
constexpr uint16_t InterruptVectors[5] = {0x0040, 0x0048, 0x0050, 0x0058, 0x0060};

// Indices into ButtonState.
enum Button : uint8_t {
  ButtonUp = 0, ButtonDown, ButtonRight, ButtonLeft, ButtonSelect, ButtonStart, ButtonB, ButtonA,
};
constexpr int ButtonCount = 8;

// Indices into FunctionLatch; 2, 3 and 5 are never used.
enum FunctionLatchIndex : uint8_t {
  LatchBackground = 0, LatchSprites = 1, LatchSaveState = 4, LatchLoadState = 6,
  LatchAutoScreenshot = 7, LatchScreenshot = 8, LatchReset = 9, LatchQuit = 10,
};
constexpr int FunctionLatchCount = 11;

// Held console buttons (1 held, 0 released) and the function keys' release latches.
// Written by the input poll of the main loop and stored in save states as one block; a loaded
// state restores ButtonState only (LoadState).
struct InputLatches {
  uint8_t ButtonState[ButtonCount];
  uint8_t FunctionLatch[FunctionLatchCount];
};
extern InputLatches Input;

// The default serial port (Mode.Serial): SC bit 7 with bit 0 ends the transfer at once,
// receiving 0xFF, with a serial request. (The published one is clocked: core/serial.h.)
void SerialStub();
// Composes the low nibble of P1 from ButtonState and the row the game selected.
void ComposeJoypad();
// The default dispatch (Mode.TakeInterrupt): services the highest-priority pending
// interrupt (a bit of IE & IF, with IME 1) at once, pushing PC and jumping to its vector.
void TakeInterruptDefault(uint8_t pendingInterrupts);
// Services at most one pending, enabled interrupt. The look runs after every instruction, in
// place; taking one is out of line, by the mode's rules.
inline void DispatchInterrupt() {
  const uint8_t pendingInterrupts = RegIE() & Machine.IoRegs[RegIF] & InterruptBitsMask;
  if (pendingInterrupts == 0 || Machine.IME != 1) [[likely]] return;
  Mode.TakeInterrupt(pendingInterrupts);
}
