// The serial stub, the joypad register and the interrupt dispatch, run by the main loop
// between two instructions.
#include "core/interrupts.h"

#include <bit>

#include "core/cpu.h"
#include "core/hooks.h"
#include "core/lcd.h"
#include "core/machine.h"
#include "core/mode.h"

InputLatches Input;

namespace {

constexpr uint8_t SerialInternalClock = 0x01;  // SC: this console drives the clock
constexpr uint8_t SerialKeptBits = 0x3F;       // SC bits that survive the end of a transfer
constexpr uint8_t SerialNoPartner = 0xFF;      // what SB receives with nothing connected

constexpr uint8_t JoypadRowMask = 0x30;      // P1 bits the game writes to select a row
constexpr uint8_t JoypadDirectionRow = 0x20;
constexpr uint8_t JoypadButtonRow = 0x10;
constexpr uint8_t JoypadReleased = 0x0F;     // active low: a held button reads 0

constexpr uint8_t DispatchCycles = 20;  // the published dispatch

// The button shown in P1 bits 3, 2, 1, 0 for each selected row.
constexpr Button DirectionRowButtons[4] = {ButtonDown, ButtonUp, ButtonLeft, ButtonRight};
constexpr Button ButtonRowButtons[4] = {ButtonStart, ButtonSelect, ButtonB, ButtonA};

}  // namespace

// Nothing is connected: an internally clocked transfer ends at once receiving 0xFF, and an
// externally clocked one is dropped without data or request.
void SerialStub() {
  uint8_t* io = Machine.IoRegs;
  const uint8_t sc = io[RegSC];
  if (!(sc & SerialStart)) [[likely]] return;
  if (sc & SerialInternalClock) {
    Hooks.SerialSent(io[RegSB]);
    io[RegSB] = SerialNoPartner;
    io[RegIF] |= IntSerial;
  }
  io[RegSC] = sc & SerialKeptBits;
}

// With no row or both rows selected, no button shows.
void ComposeJoypad() {
  MachineState& m = Machine;
  uint8_t& p1 = m.IoRegs[RegP1];
  const uint8_t selection = p1 & JoypadRowMask;
  const Button* row = selection == JoypadDirectionRow ? DirectionRowButtons
                      : selection == JoypadButtonRow  ? ButtonRowButtons
                                                      : nullptr;
  uint8_t held = 0;
  if (row)
    for (int i = 0; i < 4; i++) held |= uint8_t((Input.ButtonState[row[i]] != 0) << (3 - i));
  m.JoypadNibble = JoypadReleased & uint8_t(~held);
  p1 = uint8_t((p1 & 0xF0) | m.JoypadNibble);
  m.LastJoypadNibble = m.JoypadNibble;
}

// Takes no emulated time. The push goes through WriteByte, so the hiscore guard applies to it;
// there is no stack guard on a push. Any Halted other than 1 (a state file may hold one) acts
// as 0.
void TakeInterruptDefault(uint8_t pendingInterrupts) {
  MachineState& m = Machine;
  if (m.Halted == 1) {  // the return address is the instruction after the HALT
    m.Halted = 0;
    m.PC++;
  }
  PushWord(uint16_t(m.PC));
  m.IME = 0;
  const int bit = std::countr_zero(pendingInterrupts);  // lowest bit: highest priority
  m.PC = InterruptVectors[bit];
  m.IoRegs[RegIF] &= uint8_t(~(1u << bit));
}
