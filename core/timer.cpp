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

uint16_t SystemCounter() {
  return uint16_t(Machine.IoRegs[RegDIV] << 8 | (0xFF - Machine.DividerCountdown));
}

void SetSystemCounter(uint32_t counter) {
  Machine.IoRegs[RegDIV] = uint8_t(counter >> 8);
  Machine.DividerCountdown = uint8_t(0xFF - (counter & 0xFF));
}

// The countdown keeps running, so the next DIV step comes at its old phase.
void WriteDivDefault() { Machine.IoRegs[RegDIV] = 0; }

void WriteTacDefault(uint8_t value) { Machine.IoRegs[RegTAC] = value; }
