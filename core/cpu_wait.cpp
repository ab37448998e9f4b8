// The published processor's waits and interrupts at M-cycle grain: HALT and its wake-up, the
// HALT quirk, EI's delay, STOP, and the interrupt dispatch with its five M-cycles.
#include <bit>

#include "core/bus_cycle.h"
#include "core/cpu.h"
#include "core/cpu_ops.h"
#include "core/cpu_step.h"
#include "core/hooks.h"
#include "core/interrupts.h"
#include "core/lcd.h"
#include "core/timer.h"

namespace {

constexpr uint8_t HaltOpcode = 0x76;

uint8_t PendingInterrupts() { return RegIE() & Machine.IoRegs[RegIF] & InterruptBitsMask; }

// HALT, after its fetch. Nothing pending: the processor waits, PC on the HALT, whatever IME.
// Something pending: no wait; with IME 1 the next fetch dispatches and the return address is
// after the HALT; with IME 0, or IME only just set by EI, the byte after the HALT is fetched
// twice (the dispatch that EI lets in then returns to the HALT itself).
void HaltWith(bool imeSet) {
  MachineState& m = Machine;
  if (PendingInterrupts() == 0) {
    m.Halted = m.IME == 1 ? 1 : HaltNoDispatch;
    HaltWaited = true;
    return;
  }
  m.PC += 1;
  if (!imeSet) m.HaltBug = 1;
}

bool AnyButtonHeld() {
  for (uint8_t held : Input.ButtonState)
    if (held) return true;
  return false;
}

// A waiting STOP: DIV stays 0, no line is drawn (the LCD draws none while Halted is
// HaltStopped); a held button ends it.
void StopWaitCycle() {
  MachineState& m = Machine;
  IdleCycle();
  HoldDivider();
  if (AnyButtonHeld()) m.Halted = 0;
}

}  // namespace

void HaltPublished() { HaltWith(Machine.IME == 1); }

// 0xFB EI: IME is 1 from the fetch after the instruction that follows on, so that instruction
// runs in the same step: its fetch finds IME still 0.
void EiPublished() {
  MachineState& m = Machine;
  m.PC += 1;
  if (m.IME == 1) return;
  if (m.PC > AddressSpaceEnd) [[unlikely]] return ProgramCounterOverflow();
  const uint8_t opcode = ReadCycle(uint16_t(m.PC));
  m.IME = 1;
  if (opcode == HaltOpcode) return HaltWith(false);
  PublishedBaseOps[opcode]();
}

// 0x10 STOP: the processor and the divider stop until a button is held. PC moves past the two
// bytes at once, so that the default mode, which knows no such wait, goes on after them from a
// state saved during one. The picture is cleared on entry; while waiting no interrupt is
// dispatched.
void StopPublished() {
  MachineState& m = Machine;
  m.PC += 2;
  m.Halted = HaltStopped;
  WriteDivCycle();
  Hooks.PictureCleared();
  if (AnyButtonHeld()) m.Halted = 0;
}

// One M-cycle in HALT or STOP. A HALT's M-cycle is a fetch of the byte after it: a request
// (enabled in IE, whatever IME) ends the wait, PC moves past the HALT, and either the dispatch
// (IME 1) or the fetched instruction follows, with this M-cycle as its first.
void WaitCyclePublished() {
  MachineState& m = Machine;
  if (m.Halted == HaltStopped) return StopWaitCycle();
  const uint8_t opcode = ReadCycle(uint16_t(m.PC + 1));
  if (PendingInterrupts() == 0) {
    HaltWaited = true;
    return;
  }
  m.Halted = 0;
  m.PC += 1;
  if (m.IME == 1) return DispatchPublished();
  if (m.PC > AddressSpaceEnd) [[unlikely]] return ProgramCounterOverflow();
  PublishedBaseOps[opcode]();
}

// (The fetch: internal, IME cleared), I, W PC high, W PC low, I. The interrupt is chosen after
// the high byte is written, from IE and IF as they are then: a push that overwrote IE may leave
// none (PC becomes 0x0000, IF stays) or another one. The PC pushed is the fetched opcode's
// address; after EI and a HALT with the quirk, the HALT's.
void DispatchPublished() {
  MachineState& m = Machine;
  m.IME = 0;
  IdleCycle();
  const uint16_t pc = uint16_t(m.PC - m.HaltBug);
  m.HaltBug = 0;
  m.SP = (m.SP - 1) & 0xFFFF;
  WriteCycle(uint16_t(m.SP), uint8_t(pc >> 8));
  const uint8_t pending = PendingInterrupts();
  uint16_t vector = 0x0000;
  if (pending != 0) {
    const int bit = std::countr_zero(pending);  // lowest bit: highest priority
    m.IoRegs[RegIF] &= uint8_t(~(1u << bit));
    vector = InterruptVectors[bit];
  }
  m.SP = (m.SP - 1) & 0xFFFF;
  WriteCycle(uint16_t(m.SP), uint8_t(pc));
  IdleCycle();
  m.PC = vector;
}

void TakeInterruptAtFetch(uint8_t) {}
