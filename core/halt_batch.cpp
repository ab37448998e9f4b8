#include "core/halt_batch.h"

#include <algorithm>
#include <cstdint>

#include "core/clock.h"
#include "core/cpu.h"
#include "core/lcd.h"
#include "core/machine.h"
#include "core/mode.h"
#include "core/quiet_stretch.h"
#include "core/timer.h"

bool HaltBatching = true;

namespace {

constexpr uint8_t HaltOpcode = 0x76;
// A HALT fetched from the I/O registers is fetched anew at every step, and a counter there
// turns it into another instruction: the steps are left to run one by one.
constexpr uint32_t IoFirstAddress = 0xFF00, IoLastAddress = 0xFF7F;

}  // namespace

// Each test below names a step's effect that is not mere counting and refuses a batch that
// would include it; the limits keep every step of the batch on the same side of each
// boundary, so that a step one by one would find every comparison as the first step does.
uint32_t QuietHaltStepsDefault(uint64_t maxCycles) {
  const MachineState& m = Machine;
  const uint8_t* io = m.IoRegs;
  if (m.Halted != 1 || m.IME != 1 || m.HaltBug != 0 || m.PC > AddressSpaceEnd) return 0;
  if (m.PC >= IoFirstAddress && m.PC <= IoLastAddress) return 0;
  if (io[RegSC] & SerialStart) return 0;                             // the serial stub would act
  if (RegIE() & io[RegIF] & InterruptBitsMask) return 0;             // the dispatch would act
  const uint32_t cost = OpcodeCycles[HaltOpcode];
  uint64_t cycles = maxCycles;  // how far TotalCycles may move
  auto limit = [&cycles](uint64_t most) { cycles = std::min(cycles, most); };

  limit(QuietTimerCyclesDefault());
  limit(LcdQuietCycles(cost));
  return uint32_t(std::min<uint64_t>(cycles / cost, UINT32_MAX / cost));
}

// Timer: TIMA may count up, but not past 0xFF. A remainder of a whole period or more in the
// accumulator is worked off one period per step, which is left to the single steps.
uint64_t QuietTimerCyclesDefault() {
  const MachineState& m = Machine;
  const uint8_t tac = m.IoRegs[RegTAC];
  if (!(tac & TimerEnable)) return UINT64_MAX;
  const uint32_t period = TimerPeriods[tac & 0x03];
  if (m.TimerAccumulator >= period) return 0;
  return uint64_t(0x100 - m.IoRegs[RegTIMA]) * period - 1 - m.TimerAccumulator;
}

// The divider's countdown runs down modulo 256, one DIV step for each time it passes below
// zero; the timer's accumulator gains every cycle and gives up one period per TIMA step.
void RunTimerCyclesDefault(uint32_t cycles) {
  MachineState& m = Machine;
  uint8_t* io = m.IoRegs;
  const uint8_t tac = io[RegTAC];
  if (tac & TimerEnable) {
    const uint32_t period = TimerPeriods[tac & 0x03];
    m.TimerAccumulator += cycles;
    const uint32_t timaSteps = m.TimerAccumulator / period;
    m.TimerAccumulator -= timaSteps * period;
    io[RegTIMA] = uint8_t(io[RegTIMA] + timaSteps);
  }
  const uint32_t countdown = m.DividerCountdown;
  const uint32_t divSteps = cycles > countdown ? (cycles - countdown + DividerPeriod - 1) / DividerPeriod : 0;
  io[RegDIV] = uint8_t(io[RegDIV] + divSteps);
  m.DividerCountdown = uint8_t(countdown - cycles);
}

void RunQuietHaltStepsDefault(uint32_t steps) {
  MachineState& m = Machine;
  const uint32_t cost = OpcodeCycles[HaltOpcode];
  const uint32_t cycles = steps * cost;
  m.StepCycles = uint8_t(cost);
  m.TotalCycles += cycles;
  RunTimerCyclesDefault(cycles);

  const bool beforeVBlank = m.FrameCycles + cost < VBlankStartCycle;  // LineCycles stands still in V-blank
  m.FrameCycles += cycles;
  if (beforeVBlank) m.LineCycles += cycles;
}

uint32_t QuietHaltStepsPublished(uint64_t maxCycles) {
  const MachineState& m = Machine;
  if ((m.Halted != 1 && m.Halted != HaltNoDispatch) || (RegIE() & m.IoRegs[RegIF] & InterruptBitsMask)) return 0;
  if (Clock.NextEventCycle <= m.TotalCycles) return 0;
  const uint64_t cycles = std::min(maxCycles, Clock.NextEventCycle - 1 - m.TotalCycles);
  return uint32_t(std::min<uint64_t>(cycles / CyclesPerAccess, UINT32_MAX));
}

void RunQuietHaltStepsPublished(uint32_t steps) {
  Machine.TotalCycles += uint64_t(steps) * CyclesPerAccess;
  Machine.StepCycles = CyclesPerAccess;
}
