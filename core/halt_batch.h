// A HALT that waits for an interrupt is fetched and executed again every 4 cycles while the
// timer and the LCD timing run on. Most of those steps only count: the counters advance, and
// DIV and TIMA step, but nothing is requested, drawn or shown. QuietHaltSteps finds how many
// such steps follow in a row and RunQuietHaltSteps applies them at once, leaving exactly the
// values that the steps one by one would leave.
#pragma once
#include <cstdint>

#include "core/mode.h"

// true: the main loop runs quiet HALT steps in batches; false: one turn per step (the tests
// that compare both ways switch it off).
extern bool HaltBatching;

// How many waiting-HALT steps in a row, from the state after a HALT step, would each change
// nothing that the program or the main loop can see, as many as fit into maxCycles; and all of
// them at once. By the rules of the mode in use (Mode.QuietHaltSteps, RunQuietHaltSteps).
inline uint32_t QuietHaltSteps(uint64_t maxCycles) { return Mode.QuietHaltSteps(maxCycles); }
inline void RunQuietHaltSteps(uint32_t steps) { Mode.RunQuietHaltSteps(steps); }

// By default: steps that each change nothing but TotalCycles, the timer counters (TIMA without
// an overflow), DIV, FrameCycles and LineCycles within the current line and mode, with no serial
// transfer to end and no interrupt to dispatch. 0 when the processor is not waiting on a HALT,
// or waits on one in the I/O registers (0xFF00-0xFF7F), whose byte a counter may change.
uint32_t QuietHaltStepsDefault(uint64_t maxCycles);
void RunQuietHaltStepsDefault(uint32_t steps);
// The timer's part of both by default: how many cycles the timer may run with no TIMA overflow
// and no backlog in the accumulator, and the advance of DIV and TIMA by that many cycles at once.
uint64_t QuietTimerCyclesDefault();
void RunTimerCyclesDefault(uint32_t cycles);

// The published mode: the M-cycles of a HALT wait that end before the next event of a clocked
// component (core/clock.h), which are nothing but the clock's move.
uint32_t QuietHaltStepsPublished(uint64_t maxCycles);
void RunQuietHaltStepsPublished(uint32_t steps);
