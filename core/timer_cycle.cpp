// The published timer at M-cycle grain: the system counter (DIV and DividerCountdown), TIMA
// with its reload one M-cycle after the overflow, and the sound unit's frame-sequencer steps
// on the fall of counter bit 12. It catches up in stretches that end at each of those points.
#include <algorithm>

#include "core/clock.h"
#include "core/hooks.h"
#include "core/machine.h"
#include "core/serial.h"
#include "core/timer.h"

namespace {

constexpr uint32_t TimaOverflow = 0x100;  // TIMA steps left from 0 to the overflow
constexpr uint64_t NoReload = 0;

uint64_t UpTo = 0;                // clock the counter and TIMA stand at
uint64_t ReloadAt = NoReload;     // clock at the end of the M-cycle that loads TMA (B); NoReload: none due
uint64_t ReloadedAt = NoEvent;    // clock at the end of the last M-cycle that loaded TMA

// The clock at which the counter, standing at counter at UpTo, next reaches a multiple of 2^shift.
uint64_t NextFall(uint32_t counter, uint32_t shift) {
  return UpTo + ((uint64_t(counter >> shift) + 1) << shift) - counter;
}

// The clock of the M-cycle in which TIMA overflows; NoEvent while the timer is off or a reload
// is due.
uint64_t OverflowAt() {
  const uint8_t* io = Machine.IoRegs;
  const uint8_t tac = io[RegTAC];
  if (!(tac & TimerEnable) || ReloadAt != NoReload) return NoEvent;
  const uint32_t shift = TimerEdgeShift(tac);
  const uint32_t counter = SystemCounter();
  const uint64_t edges = TimaOverflow - io[RegTIMA];
  return UpTo + (((uint64_t(counter >> shift) + edges) << shift) - counter);
}

// The next sequencer step (Hooks.DividerFell).
uint64_t SequencerAt() { return NextFall(SystemCounter(), SequencerCounterShift); }

// The timer request comes with the reload, one M-cycle after the overflow.
uint64_t NextTimerEvent() {
  if (ReloadAt != NoReload) return ReloadAt;
  const uint64_t overflow = OverflowAt();
  return std::min(overflow == NoEvent ? NoEvent : overflow + CyclesPerAccess, SequencerAt());
}

// A TIMA step made by a register write at the clock; from 0xFF it starts the reload sequence.
void StepTimaNow() {
  uint8_t& tima = Machine.IoRegs[RegTIMA];
  if (tima == 0xFF) {
    tima = 0;
    ReloadAt = Machine.TotalCycles + CyclesPerAccess;
  } else {
    tima++;
  }
}

void Reschedule() { ScheduleEvent(ClockTimer, NextTimerEvent()); }

}  // namespace

// Each stretch ends at the clock, at the next overflow, at the reload or at the next sequencer
// step, whichever comes first; within it TIMA only counts.
void CatchUpTimer() {
  MachineState& m = Machine;
  uint8_t* io = m.IoRegs;
  while (UpTo < m.TotalCycles) {
    const uint64_t overflow = OverflowAt(), sequencer = SequencerAt();
    const uint64_t end = std::min({m.TotalCycles, overflow, ReloadAt == NoReload ? NoEvent : ReloadAt, sequencer});
    const uint32_t counter = SystemCounter();
    const uint64_t after = counter + (end - UpTo);
    const uint8_t tac = io[RegTAC];
    if ((tac & TimerEnable) && ReloadAt == NoReload) {
      const uint32_t shift = TimerEdgeShift(tac);
      io[RegTIMA] = uint8_t(io[RegTIMA] + ((after >> shift) - (counter >> shift)));  // 0 at the overflow
    }
    SetSystemCounter(uint32_t(after));
    UpTo = end;
    if (end == overflow) {
      ReloadAt = end + CyclesPerAccess;
    } else if (end == ReloadAt) {
      io[RegTIMA] = io[RegTMA];
      io[RegIF] |= IntTimer;
      ReloadedAt = end;
      ReloadAt = NoReload;
    }
    if (end == sequencer) Hooks.DividerFell(end);
  }
  Reschedule();
}

// A counter that a state file left off the M-cycle grid (only a hand-made file can) is put
// back on it, so that every edge falls at the end of an M-cycle.
void RestartTimer() {
  UpTo = Machine.TotalCycles;
  ReloadAt = NoReload;
  ReloadedAt = NoEvent;
  SetSystemCounter(SystemCounter() & ~(CyclesPerAccess - 1));
  Reschedule();
}

uint64_t OldestTimerCycle() { return UpTo; }

void SetBackTimer(uint64_t cycles) {
  UpTo -= cycles;
  if (ReloadAt != NoReload) ReloadAt -= cycles;
  if (ReloadedAt != NoEvent) ReloadedAt = ReloadedAt > cycles ? ReloadedAt - cycles : NoEvent;
}

// The whole counter is cleared: every bit that was 1 falls. The serial clock hears it too.
void WriteDivCycle() {
  CatchUpTimer();
  const uint32_t counter = SystemCounter();
  if (TimerInput(Machine.IoRegs[RegTAC], counter)) StepTimaNow();
  if (counter >> (SequencerCounterShift - 1) & 1) Hooks.DividerFell(Machine.TotalCycles);
  SerialDividerCleared(counter);
  SetSystemCounter(0);
  Reschedule();
}

void WriteTacCycle(uint8_t value) {
  CatchUpTimer();
  uint8_t& tac = Machine.IoRegs[RegTAC];
  const uint32_t counter = SystemCounter();
  const bool before = TimerInput(tac, counter);
  tac = value;
  if (before && !TimerInput(tac, counter)) StepTimaNow();
  Reschedule();
}

// In the overflow's M-cycle (A) the write cancels the reload; in the reload's (B) it is lost.
void WriteTimaCycle(uint8_t value) {
  CatchUpTimer();
  const uint64_t now = Machine.TotalCycles;
  if (ReloadedAt == now) return;
  if (ReloadAt == now + CyclesPerAccess) ReloadAt = NoReload;
  Machine.IoRegs[RegTIMA] = value;
  Reschedule();
}

void WriteTmaCycle(uint8_t value) {
  CatchUpTimer();
  Machine.IoRegs[RegTMA] = value;
  if (ReloadedAt == Machine.TotalCycles) Machine.IoRegs[RegTIMA] = value;
}

void HoldDivider() {
  CatchUpTimer();
  SerialDividerCleared(SystemCounter());
  SetSystemCounter(0);
  Reschedule();
}

void SettleTimer() {
  CatchUpTimer();
  if (ReloadAt == NoReload) return;
  Machine.IoRegs[RegTIMA] = Machine.IoRegs[RegTMA];
  Machine.IoRegs[RegIF] |= IntTimer;
  ReloadAt = NoReload;
  Reschedule();
}
