#include "core/quiet_stretch.h"

#include <algorithm>

#include "core/halt_batch.h"
#include "core/interrupts.h"
#include "core/lcd.h"
#include "core/machine.h"
#include "core/timer.h"

QuietStretch Stretch = {0, false, 0, false};

namespace {

// The STAT mode that TickLcd sets for a line position before V-blank.
uint8_t ModeAt(uint32_t lineCycles) {
  if (lineCycles <= Mode2LastCycle) return ModeOamScan;
  if (lineCycles <= Mode3LastCycle) return ModeDrawing;
  return ModeHBlank;
}

// The last line position of a mode before V-blank.
uint32_t ModeEnd(uint8_t mode) {
  if (mode == ModeOamScan) return Mode2LastCycle;
  if (mode == ModeDrawing) return Mode3LastCycle;
  return CyclesPerLine - 1;
}

// TIMA steps once the accumulator reaches its period. DIV may step in a stretch: only a read
// sees it, and the read brings it up first.
uint64_t TimerQuietCycles() {
  const MachineState& m = Machine;
  const uint8_t tac = m.IoRegs[RegTAC];
  if (!(tac & TimerEnable)) return UINT64_MAX;
  const uint32_t period = TimerPeriods[tac & 0x03];
  return m.TimerAccumulator >= period ? 0 : period - 1 - m.TimerAccumulator;
}

}  // namespace

// Each test names a step's effect that is not mere counting; the limits keep every step on
// the same side of each boundary, so that each finds every comparison as the first does.
uint64_t LcdQuietCycles(uint32_t leastStep) {
  const MachineState& m = Machine;
  const uint8_t* io = m.IoRegs;
  const uint32_t frame = m.FrameCycles, line = m.LineCycles;
  const uint8_t stat = io[RegSTAT], mode = stat & StatModeMask;
  if (frame + leastStep >= CyclesPerFrame) return 0;
  uint64_t cycles = CyclesPerFrame - 1 - frame;
  if (io[RegLCDC] & LcdcDisplayOn) {
    const uint32_t current = frame / CyclesPerLine;
    if (current != m.CurrentLine || current != m.LastLy) return 0;
    cycles = std::min<uint64_t>(cycles, (current + 1) * CyclesPerLine - 1 - frame);
    const bool equal = io[RegLY] == io[RegLYC];
    if (equal != bool(stat & StatCoincidence)) return 0;
    if (equal && (stat & StatLycSelect) && !(io[RegIF] & IntLcdStat)) return 0;
  } else if (io[RegLY] != 0) {
    return 0;
  }
  if (frame + leastStep >= VBlankStartCycle) {
    if (mode != ModeVBlank) return 0;  // V-blank would begin: the frame ends
    return cycles;
  }
  cycles = std::min<uint64_t>(cycles, VBlankStartCycle - 1 - frame);
  if (line + leastStep >= CyclesPerLine || ModeAt(line + leastStep) != mode) return 0;
  return std::min<uint64_t>(cycles, ModeEnd(mode) - line);
}

uint64_t MachineQuietCycles() {
  const MachineState& m = Machine;
  const uint8_t* io = m.IoRegs;
  if (io[RegSC] & SerialStart) return 0;                                  // the serial stub would act
  if (m.IME == 1 && (RegIE() & io[RegIF] & InterruptBitsMask)) return 0;  // the dispatch would act
  return std::min(TimerQuietCycles(), LcdQuietCycles(LeastInstructionCycles));
}

void BeginQuietStretch(uint64_t eventCycle) {
  Stretch.EventCycle = eventCycle;
  Stretch.Live = true;
  Stretch.Start = Machine.TotalCycles;
  Stretch.LineRuns = Machine.FrameCycles + LeastInstructionCycles < VBlankStartCycle;
}

// TAC is as it was when the stretch began: a write to it brings the counters up first. The
// stretch ends before TIMA would step, so the timer's part only adds to its accumulator.
void CatchUpQuietStretch() {
  MachineState& m = Machine;
  const uint32_t cycles = uint32_t(m.TotalCycles - Stretch.Start);
  Stretch.Start = m.TotalCycles;
  if (cycles == 0) return;
  RunTimerCyclesDefault(cycles);
  m.FrameCycles += cycles;
  if (Stretch.LineRuns) m.LineCycles += cycles;
}

void EndQuietStretch() {
  CatchUpQuietStretch();
  Stretch.Live = false;
}
