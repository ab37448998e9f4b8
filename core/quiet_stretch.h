// Quiet stretches: the default mode's main loop runs instruction after instruction with nothing
// but the cycle count after each, as long as TotalCycles stays below the next event's cycle.
// Below it, the after-instruction work (timer, LCD timing) and the rest of the turn (serial
// stub, joypad register, interrupt dispatch, the main loop's marks) would each only count: DIV
// may step, but TIMA keeps its value, no line, mode or frame begins, nothing is requested,
// dispatched, polled or shown. The counters that would move (FrameCycles, LineCycles,
// TimerAccumulator, DividerCountdown and DIV) are brought up to date at once where anything
// can see them: before a read of DIV, before a write to an I/O register or IE, and when the
// stretch ends at the instruction that reaches the event's cycle, which then runs the whole
// turn as usual.
#pragma once
#include <cstdint>

// The least cost of an instruction; every quiet stretch is counted in steps of at least this.
constexpr uint32_t LeastInstructionCycles = 4;

struct QuietStretch {
  uint64_t EventCycle;  // TotalCycles at or past which an instruction's turn runs in full; 0: the next one
  bool Live;            // the loop runs one: the counters lag behind TotalCycles
  uint64_t Start;       // TotalCycles up to which the counters have been brought
  bool LineRuns;        // before V-blank: LineCycles moves with FrameCycles
};
extern QuietStretch Stretch;

// An instruction changed something the turn looks at (IME, a HALT that waits, a quit request):
// its turn runs in full.
inline void EventNow() { Stretch.EventCycle = 0; }

// How many cycles the LCD timing may run from its state as it stands, in steps of at least
// leastStep cycles, with every step changing nothing but FrameCycles and LineCycles: no frame
// wrap, no new line (LY, CurrentLine), a coincidence test that finds what the last one found
// (and a request already pending where it makes one), no V-blank start and no change of mode.
// 0 when the very next step does more.
uint64_t LcdQuietCycles(uint32_t leastStep);
// How many cycles the default after-instruction work and the turn's machine steps (serial stub,
// interrupt dispatch) may run doing nothing but counting, from the state after a turn.
uint64_t MachineQuietCycles();

// Begins a stretch at TotalCycles as it stands, up to eventCycle.
void BeginQuietStretch(uint64_t eventCycle);
// Brings the counters up to TotalCycles as it stands.
void CatchUpQuietStretch();
// Ends the stretch: the counters brought up to TotalCycles as it stands.
void EndQuietStretch();

// Before DIV is read: the counters brought up, while a stretch is under way.
inline void BeforeDividerRead() {
  if (Stretch.Live) CatchUpQuietStretch();
}
// Before a write to an I/O register or IE: the counters brought up, and the turn of the
// instruction runs in full.
inline void BeforeIoWrite() {
  if (Stretch.Live) CatchUpQuietStretch();
  EventNow();
}
