// A HALT that waits for an interrupt is fetched and executed again every 4 cycles while the
// timer and the LCD timing run on. Most of those steps only count: the counters advance, and
// DIV and TIMA step, but nothing is requested, drawn or shown. QuietHaltSteps finds how many
// such steps follow in a row and RunQuietHaltSteps applies them at once, leaving exactly the
// values that the steps one by one would leave.
#pragma once
#include <cstdint>

// true: the main loop runs quiet HALT steps in batches; false: one turn per step (the tests
// that compare both ways switch it off).
extern bool HaltBatching;

// How many waiting-HALT steps in a row, from the state after a HALT step, would each change
// nothing but TotalCycles, the timer counters (TIMA without an overflow), DIV, FrameCycles and
// LineCycles within the current line and mode, with no serial transfer to end and no interrupt
// to dispatch; as many as fit into maxCycles. 0 when the processor is not waiting on a HALT, or
// waits on one in the I/O registers (0xFF00-0xFF7F), whose byte a counter may change.
uint32_t QuietHaltSteps(uint64_t maxCycles);
// Applies that many steps (as counted by QuietHaltSteps) at once.
void RunQuietHaltSteps(uint32_t steps);

// The timer's part of both, by mode (Processor.QuietTimerCycles and RunTimerCycles): how many
// cycles the timer may run with no TIMA overflow (and, by default, no backlog in the
// accumulator), and the advance of DIV and TIMA by that many cycles at once. In the published
// mode the LCD status line cannot rise in a batch: STAT's mode and coincidence stay as they are.
uint64_t QuietTimerCyclesDefault();
uint64_t QuietTimerCyclesPublished();
void RunTimerCyclesDefault(uint32_t cycles);
void RunTimerCyclesPublished(uint32_t cycles);
// The LCD's part, by mode (Processor.QuietLcdCycles and RunLcdCycles): how many cycles it may
// run with nothing but counting, and that run. By default the frame and line positions count
// on; the published LCD (core/lcd_dots.h) is caught up to the clock, short of its next event.
uint64_t QuietLcdCyclesDefault();
uint64_t QuietLcdCyclesPublished();
void RunLcdCyclesDefault(uint32_t cycles);
void RunLcdCyclesPublished(uint32_t cycles);
