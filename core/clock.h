// The published mode's clock and the components that catch up to it.
//
// The clock is Machine.TotalCycles, in cycles of the 4,194,304 Hz crystal. The published
// processor does every access in an M-cycle of its own (core/bus_cycle.h: ReadCycle,
// WriteCycle, IdleCycle), and each of those first moves the clock by 4. An access in the
// M-cycle that starts at clock T is seen at clock T + 4: every component has done all of its
// work up to T + 4 before the read or write happens, and a write counts from T + 4 on (a DIV
// write leaves the system counter at 0 at T + 4, 4 at T + 8, ...).
//
// A clocked component (timer, serial, OAM DMA, LCD; the sound unit's frame sequencer is told its
// steps by the timer) keeps the cycle it is up to and has a catch-up routine that brings it to
// the clock, from anywhere (an access, an event, a save). The routine ends by reporting, with
// ScheduleEvent, the earliest cycle at which the component next does something the processor
// can notice without reading its registers: an interrupt request, the end of a DMA transfer, a
// step of the frame sequencer, a change of LCD mode; NoEvent when there is none. Each M-cycle
// compares the clock with Clock.NextEventCycle, the earliest of those, and only when it is reached
// runs the catch-up routines of the components that are due (RunDueEvents).
//
// The bus catches a component up before an access that can see it: its registers; VRAM and OAM
// for the LCD (and OAM for the DMA); IF for every component that raises requests (CatchUpAll).
// Between two instructions a component may lag behind the clock; whoever looks at its fields
// directly (a save, a test) calls CatchUpAll first.
//
// The default mode never runs any of this: its handlers keep whole-instruction steps.
#pragma once
#include <cstdint>

#include "core/machine.h"

constexpr uint64_t NoEvent = UINT64_MAX;  // a component with nothing to do until an access
constexpr uint32_t CyclesPerAccess = 4;   // one M-cycle

// The clocked components, in the order in which their events run when several are due at once.
enum ClockedComponent : uint8_t {
  ClockTimer = 0,   // DIV, TIMA, the frame sequencer's steps (core/timer_cycle.cpp)
  ClockSerial = 1,  // the internally clocked transfer (core/serial_cycle.cpp)
  ClockDma = 2,     // OAM DMA (core/dma.cpp)
  ClockLcd = 3,     // the LCD timing at dot level (core/lcd_dots.cpp)
  ClockedComponentCount = 4,
};

struct ClockState {
  uint64_t NextEventCycle;                          // the earliest entry of ComponentEvents
  uint64_t ComponentEvents[ClockedComponentCount];  // cycle of each component's next event, or NoEvent
};
extern ClockState Clock;

// Records a component's next event and recomputes NextEventCycle.
void ScheduleEvent(ClockedComponent component, uint64_t cycle);
// Runs the catch-up routine of every component whose event is due, until none is.
void RunDueEvents();
// Brings every component to the clock.
void CatchUpAll();
// After a reset, a loaded state or a change of mode: every component takes its state from the
// stored fields at the clock as it stands (nothing pending) and schedules its next event.
void RestartClockedComponents();
// The speed limiter restarts its count, setting the clock back from before: every cycle a
// component holds moves back by the same amount, so that nothing is lost or repeated. That
// amount is before, less what the component furthest behind the clock still needs, which the
// clock keeps (Machine.TotalCycles is left at that small lag instead of 0).
void ClockSetBack(uint64_t before);

// The M-cycle's move of the clock, the first thing of every ReadCycle, WriteCycle and IdleCycle.
[[gnu::always_inline]] inline void AdvanceClock() {
  const uint64_t now = Machine.TotalCycles + CyclesPerAccess;
  Machine.TotalCycles = now;
  if (now >= Clock.NextEventCycle) [[unlikely]] RunDueEvents();
}
