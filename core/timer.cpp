#include "core/timer.h"

#include "core/machine.h"

// At most one TIMA step per instruction: a remainder of a whole period or more stays in the
// accumulator and is worked off by the following instructions. With the timer off the
// accumulator keeps its value, so switching it on again resumes where it stood.
void TickTimer() {
  MachineState& m = Machine;
  uint8_t* io = m.IoRegs;
  const uint8_t tac = io[RegTAC];
  if (tac & TimerEnable) {
    m.TimerAccumulator += m.StepCycles;
    const uint32_t period = TimerPeriods[tac & 0x03];
    if (m.TimerAccumulator >= period) [[unlikely]] {
      m.TimerAccumulator -= period;
      if (io[RegTIMA] == 0xFF) {
        io[RegTIMA] = io[RegTMA];
        io[RegIF] |= IntTimer;
      } else {
        io[RegTIMA]++;
      }
    }
  }
  if (m.DividerCountdown >= m.StepCycles) [[likely]] {
    m.DividerCountdown = uint8_t(m.DividerCountdown - m.StepCycles);
  } else {
    io[RegDIV]++;
    m.DividerCountdown = uint8_t(m.DividerCountdown + DividerPeriod - m.StepCycles);
  }
}

namespace {

void StepTima() {
  uint8_t* io = Machine.IoRegs;
  if (io[RegTIMA] == 0xFF) {
    io[RegTIMA] = io[RegTMA];
    io[RegIF] |= IntTimer;
  } else {
    io[RegTIMA]++;
  }
}

// The timer's input: TAC's enable bit AND the selected bit of the counter.
bool TimerInput(uint8_t tac, uint32_t counter) {
  return (tac & TimerEnable) && (counter >> TimerCounterBits[tac & 0x03] & 1);
}

}  // namespace

uint16_t SystemCounter() {
  return uint16_t(Machine.IoRegs[RegDIV] << 8 | (0xFF - Machine.DividerCountdown));
}

void SetSystemCounter(uint32_t counter) {
  Machine.IoRegs[RegDIV] = uint8_t(counter >> 8);
  Machine.DividerCountdown = uint8_t(0xFF - (counter & 0xFF));
}

// The selected bit falls each time the counter passes a multiple of twice its value.
void TickTimerPublished() {
  const uint32_t before = SystemCounter();
  const uint32_t after = before + Machine.StepCycles;
  const uint8_t tac = Machine.IoRegs[RegTAC];
  if (tac & TimerEnable) {
    const uint32_t shift = TimerEdgeShift(tac);
    for (uint32_t edges = (after >> shift) - (before >> shift); edges != 0; edges--) StepTima();
  }
  SetSystemCounter(after);
}

// The countdown keeps running, so the next DIV step comes at its old phase.
void WriteDivDefault() { Machine.IoRegs[RegDIV] = 0; }

void WriteTacDefault(uint8_t value) { Machine.IoRegs[RegTAC] = value; }

void WriteDivPublished() {
  if (TimerInput(Machine.IoRegs[RegTAC], SystemCounter())) StepTima();
  SetSystemCounter(0);
}

void WriteTacPublished(uint8_t value) {
  uint8_t& tac = Machine.IoRegs[RegTAC];
  const uint32_t counter = SystemCounter();
  const bool before = TimerInput(tac, counter);
  tac = value;
  if (before && !TimerInput(tac, counter)) StepTima();
}
