// One instruction step per processor mode, for the loops that run it in place: the main loop
// instantiates itself once per mode with the mode's step expanded inside it, so the step of the
// mode in use is never reached through a pointer.
#pragma once
#include <algorithm>
#include <cstdint>

#include "core/bus_cycle.h"
#include "core/cpu.h"
#include "core/cpu_ops.h"
#include "core/lcd.h"
#include "core/machine.h"
#include "core/quit.h"

// Ends the run when PC has passed 0xFFFF.
[[gnu::cold, gnu::noinline]] void ProgramCounterOverflow();

// Fetch, HALT quirk and dispatch through the default mode's tables. The fetch looks at the page
// table first (core/pages.h), else it takes the chain of regions.
template <const OpHandler* Ops, const uint8_t* Cycles>
[[gnu::always_inline]] inline void ExecuteWith() {
  MachineState& m = Machine;
  // The page past 0xFFFF is never mapped, so a PC beyond takes the slow side with its check.
  const uint8_t* page = ReadPages.Page[std::min<uint32_t>(m.PC >> PageShift, PageCount)];
  uint8_t opcode;
  if (page) [[likely]] {
    opcode = page[m.PC & 0xFF];
  } else {
    if (m.PC > AddressSpaceEnd) [[unlikely]] return ProgramCounterOverflow();
    opcode = ReadChain(uint16_t(m.PC));
  }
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

// The published step: the opcode fetch, whose M-cycle also looks for an interrupt (IME 1 and a
// request enabled in IE, as they stand at its end): the dispatch then takes the fetched opcode's
// place. Otherwise the instruction's own M-cycles follow. While the processor waits in HALT or
// STOP the step is one M-cycle of waiting. The components catch up to the clock by themselves
// (core/clock.h); StepCycles is the step's whole cost.
[[gnu::always_inline]] inline void StepPublishedInPlace() {
  MachineState& m = Machine;
  const uint64_t start = m.TotalCycles;
  if (m.Halted != 0) [[unlikely]] {
    WaitCyclePublished();
  } else {
    if (m.PC > AddressSpaceEnd) [[unlikely]] return ProgramCounterOverflow();
    const uint8_t opcode = ReadCycle(uint16_t(m.PC));
    if (m.IME == 1 && (RegIE() & m.IoRegs[RegIF] & InterruptBitsMask)) [[unlikely]] {
      DispatchPublished();
    } else {
      if (m.HaltBug == 1) [[unlikely]] {  // the byte after HALT runs with PC one below it, so its handler reads it again
        m.HaltBug = 0;
        m.PC--;
      }
      PublishedBaseOps[opcode]();
    }
  }
  m.StepCycles = uint8_t(std::min<uint64_t>(m.TotalCycles - start, UINT8_MAX));
}
