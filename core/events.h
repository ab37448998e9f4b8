// The next event: in the default mode the main loop runs instruction after instruction with
// nothing but the cycle count after each, as long as TotalCycles stays below EventCycle. Below
// it, the after-instruction work (timer, LCD timing) and the rest of the turn (serial stub,
// joypad register, interrupt dispatch, the main loop's marks) would each only count: DIV and
// TIMA keep their values, no line, mode or frame begins, nothing is requested, dispatched,
// polled or shown. The counters that would move (FrameCycles, LineCycles, TimerAccumulator,
// DividerCountdown, and DIV, which steps every 256 cycles) are brought up to date at once when
// the stretch ends, at the instruction that reaches EventCycle, which then runs the whole turn
// as usual, and whenever the program reads DIV.
#pragma once
#include <cstdint>

// TotalCycles at or past which an instruction's turn must run in full; 0: the next one.
extern uint64_t EventCycle;
// An instruction changed something the turn looks at (an I/O register, IE, IME, a HALT that
// waits, a quit request): its turn runs in full.
inline void EventNow() { EventCycle = 0; }

// The least cost of an instruction; every quiet stretch is counted in steps of at least this.
constexpr uint32_t LeastInstructionCycles = 4;

// How many cycles the LCD timing may run from its state as it stands, in steps of at least
// leastStep cycles, with every step changing nothing but FrameCycles and LineCycles: no frame
// wrap, no new line (LY, CurrentLine), a coincidence test that finds what the last one found
// (and a request already pending where it makes one), no V-blank start and no change of mode.
// 0 when the very next step does more.
uint64_t LcdQuietCycles(uint32_t leastStep);
// How many cycles the default timer may run before TIMA would step.
uint64_t TimerQuietCycles();
// How many cycles the default after-instruction work and the turn's machine steps (serial stub,
// interrupt dispatch) may run doing nothing but counting, from the state after a turn.
uint64_t MachineQuietCycles();

// A quiet stretch under way. What moves in it is fixed at its start: the instruction that ends
// it may change TAC, but only its own cycles count under the new value.
struct QuietStretch {
  bool Live;           // the main loop runs one: a read of DIV brings the counters up first
  uint64_t Start;      // TotalCycles up to which the counters have been brought
  bool TimerRuns;      // TAC had the timer on: TimerAccumulator moves
  bool LineRuns;       // before V-blank: LineCycles moves with FrameCycles
};
extern QuietStretch Stretch;
// Begins a stretch at TotalCycles as it stands.
void BeginQuietStretch();
// Ends it: the counters brought up to TotalCycles as it stands.
void EndQuietStretch();
// Brings the counters up to TotalCycles as it stands.
void CatchUpQuietStretch();
// Before DIV is read: the counters brought up, while a stretch is under way.
inline void BeforeDividerRead() {
  if (Stretch.Live) CatchUpQuietStretch();
}
