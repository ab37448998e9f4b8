// The event list of the published mode's clock: one entry per clocked component, and the
// earliest of them.
#include "core/clock.h"

#include <algorithm>
#include <iterator>

#include "core/dma.h"
#include "core/lcd_dots.h"
#include "core/serial.h"
#include "core/timer.h"

ClockState Clock = {NoEvent, {NoEvent, NoEvent, NoEvent, NoEvent}};

namespace {

// What the clock asks of each component.
struct ClockedRoutines {
  void (*CatchUp)();                 // brings it to the clock and schedules its next event
  void (*Restart)();                 // its state from the stored fields, nothing pending
  uint64_t (*Oldest)();              // the earliest cycle it still needs (NoEvent: none)
  void (*SetBack)(uint64_t cycles);  // every cycle it holds moved back by that many
};

constexpr ClockedRoutines Components[ClockedComponentCount] = {
    {CatchUpTimer, RestartTimer, OldestTimerCycle, SetBackTimer},     // ClockTimer
    {CatchUpSerial, RestartSerial, OldestSerialCycle, SetBackSerial},  // ClockSerial
    {CatchUpDma, RestartDma, OldestDmaCycle, SetBackDma},             // ClockDma
    {CatchUpLcd, RestartLcd, OldestLcdCycle, SetBackLcd},             // ClockLcd
};
static_assert(std::size(Components) == ClockedComponentCount);

}  // namespace

void ScheduleEvent(ClockedComponent component, uint64_t cycle) {
  Clock.ComponentEvents[component] = cycle;
  Clock.NextEventCycle = *std::min_element(std::begin(Clock.ComponentEvents), std::end(Clock.ComponentEvents));
}

// A catch-up may make another component due (the LCD ends a DMA transfer's copy early, a
// frame end sets the clock back), so the list is looked at again until nothing is due.
void RunDueEvents() {
  while (Clock.NextEventCycle <= Machine.TotalCycles) {
    for (uint8_t c = 0; c < ClockedComponentCount; c++)
      if (Clock.ComponentEvents[c] <= Machine.TotalCycles) Components[c].CatchUp();
  }
}

void CatchUpAll() {
  for (const ClockedRoutines& component : Components) component.CatchUp();
}

void RestartClockedComponents() {
  for (const ClockedRoutines& component : Components) component.Restart();
}

void ClockSetBack(uint64_t before) {
  uint64_t cycles = before;
  for (const ClockedRoutines& component : Components) cycles = std::min(cycles, component.Oldest());
  Machine.TotalCycles = before - cycles;
  for (const ClockedRoutines& component : Components) component.SetBack(cycles);
  for (uint64_t& event : Clock.ComponentEvents)
    if (event != NoEvent) event = event > cycles ? event - cycles : 0;
  Clock.NextEventCycle = *std::min_element(std::begin(Clock.ComponentEvents), std::end(Clock.ComponentEvents));
}
