// One instruction step per processor mode, for the loops that run it in place: the main loop
// instantiates itself once per mode with the mode's step expanded inside it, so the step of the
// mode in use is never reached through a pointer.
#pragma once
#include <cstdint>

#include "core/cpu.h"
#include "core/cpu_ops.h"
#include "core/lcd.h"
#include "core/machine.h"
#include "core/quit.h"

// Ends the run when PC has passed 0xFFFF.
[[gnu::cold, gnu::noinline]] void ProgramCounterOverflow();

// Fetch, HALT quirk and dispatch through one mode's tables.
template <const OpHandler* Ops, const uint8_t* Cycles>
[[gnu::always_inline]] inline void ExecuteWith() {
  MachineState& m = Machine;
  if (m.PC > AddressSpaceEnd) [[unlikely]] return ProgramCounterOverflow();
  const uint8_t opcode = ReadByte(uint16_t(m.PC));
  if (m.HaltBug == 1) [[unlikely]] {  // the byte after HALT runs with PC one below it, so its handler reads it again
    m.HaltBug = 0;
    m.PC--;
  }
  const uint8_t cost = Cycles[opcode];
  if (cost != 0) m.StepCycles = cost;
  Ops[opcode]();
}

// One instruction and the after-instruction work of one mode.
template <const OpHandler* Ops, const uint8_t* Cycles, void (*After)()>
[[gnu::always_inline]] inline void StepWith() {
  ExecuteWith<Ops, Cycles>();
  if (Emulation.QuitRequest == QuitEnded) [[unlikely]] return;  // a fatal stop inside the instruction: unwind at once
  After();
}

[[gnu::always_inline]] inline void StepDefaultInPlace() { StepWith<BaseOps, OpcodeCycles, AfterInstruction>(); }
[[gnu::always_inline]] inline void StepPublishedInPlace() {
  StepWith<PublishedBaseOps, PublishedOpcodeCycles, AfterInstructionPublished>();
}
