// The published LCD timing (TickLcdPublished) run as a clocked component: it is stepped in
// stretches that end where it changes something, and the processor's accesses to its
// registers, VRAM and OAM first bring it to the clock.
#include <algorithm>

#include "core/bus.h"
#include "core/clock.h"
#include "core/dma.h"
#include "core/lcd.h"
#include "core/machine.h"

namespace {

constexpr uint32_t FrameLastStep = CyclesPerAccess;  // the frame's last cycles, stepped on their own
constexpr uint32_t Mode3FirstCycle = Mode2LastCycle + 1, HBlankFirstCycle = Mode3LastCycle + 1;
constexpr uint8_t StatReadOnlyBits = StatModeMask | StatCoincidence;

uint64_t UpTo = 0;        // clock the LCD timing stands at
uint64_t NextChange = 0;  // clock of the next point at which it changes something

// Cycles until the next point at which TickLcdPublished changes something.
uint32_t CyclesToNextChange() {
  const MachineState& m = Machine;
  const uint32_t frame = m.FrameCycles, line = m.LineCycles;
  uint32_t next = frame < CyclesPerFrame - FrameLastStep ? CyclesPerFrame - FrameLastStep - frame : CyclesPerFrame - frame;
  if (m.IoRegs[RegLCDC] & LcdcDisplayOn) next = std::min(next, CyclesPerLine - frame % CyclesPerLine);
  if (frame < VBlankStartCycle) {
    const uint32_t modeEnd = line < Mode3FirstCycle ? Mode3FirstCycle : line < HBlankFirstCycle ? HBlankFirstCycle : CyclesPerLine;
    next = std::min({next, VBlankStartCycle - frame, modeEnd - line});
  }
  return next;
}

// One step of the published timing by cycles (0 to apply a register write at once).
void StepLcd(uint32_t cycles) {
  MachineState& m = Machine;
  const uint8_t stepCycles = m.StepCycles;
  m.StepCycles = uint8_t(cycles);
  TickLcdPublished();
  m.StepCycles = stepCycles;
}

void Reschedule() {
  NextChange = UpTo + CyclesToNextChange();
  ScheduleEvent(ClockLcd, NextChange);
}

// Before the next change only the two counters move (the line position not in V-blank), as
// the timing's own step would move them. The counters and every change point lie on the
// M-cycle grid.
void Count(uint32_t cycles) {
  MachineState& m = Machine;
  m.FrameCycles += cycles;
  if (m.FrameCycles < VBlankStartCycle) m.LineCycles += cycles;
}

}  // namespace

// Each stretch up to a change is counted but for its last M-cycle, which the timing steps. The
// clock is read anew for each stretch: a frame's end may set it back (ClockSetBack).
void CatchUpLcd() {
  CatchUpDma();
  if (Machine.TotalCycles < NextChange) {
    Count(uint32_t(Machine.TotalCycles - UpTo));
    UpTo = Machine.TotalCycles;
    return;
  }
  while (UpTo < Machine.TotalCycles) {
    const uint32_t toChange = CyclesToNextChange();
    if (Machine.TotalCycles - UpTo < toChange) {
      Count(uint32_t(Machine.TotalCycles - UpTo));
      UpTo = Machine.TotalCycles;
      break;
    }
    const uint32_t last = std::min(toChange, CyclesPerAccess);
    Count(toChange - last);
    UpTo += toChange;
    StepLcd(last);
  }
  Reschedule();
}

// Counters that a state file left outside the frame or off the M-cycle grid (only a hand-made
// file can) are put back on it.
void RestartLcd() {
  MachineState& m = Machine;
  m.FrameCycles = m.FrameCycles % CyclesPerFrame & ~(CyclesPerAccess - 1);
  m.LineCycles = m.LineCycles % CyclesPerLine & ~(CyclesPerAccess - 1);
  UpTo = m.TotalCycles;
  SyncStatLine();
  Reschedule();
}

uint64_t OldestLcdCycle() { return UpTo; }

void SetBackLcd(uint64_t cycles) {
  UpTo -= cycles;
  NextChange = NextChange > cycles ? NextChange - cycles : 0;
}

uint8_t ReadLcdRegisterCycle(uint16_t address) {
  CatchUpLcd();
  const uint8_t index = uint8_t(address - 0xFF00);
  return Machine.IoRegs[index] | PublishedIoReadMask[index];
}

void WriteLcdRegisterCycle(uint16_t address, uint8_t value) {
  CatchUpLcd();
  uint8_t* io = Machine.IoRegs;
  const uint8_t index = uint8_t(address - 0xFF00);
  switch (index) {
    case RegLY:
      return;
    case RegDMA:
      return WriteDmaCycle(value);
    case RegSTAT: {
      const uint8_t stat = io[RegSTAT];
      const uint8_t mode = stat & StatModeMask;
      const bool quirk = (io[RegLCDC] & LcdcDisplayOn) &&
                         (mode == ModeHBlank || mode == ModeVBlank || (stat & StatCoincidence));
      if (quirk && !StatLineHigh) {
        io[RegIF] |= IntLcdStat;
        StatLineHigh = 1;
      }
      io[RegSTAT] = uint8_t((stat & StatReadOnlyBits) | (value & ~StatReadOnlyBits));
      break;
    }
    default:
      io[index] = value;
  }
  if (index == RegLCDC || index == RegSTAT || index == RegLYC) {  // the timing's own inputs
    StepLcd(0);
    Reschedule();
  }
}

uint8_t ReadVideoRamCycle(uint16_t address) {
  CatchUpLcd();
  return Machine.VideoRam[address - 0x8000];
}

void WriteVideoRamCycle(uint16_t address, uint8_t value) {
  CatchUpLcd();
  Machine.VideoRam[address - 0x8000] = value;
}

uint8_t ReadOamCycle(uint16_t address) {
  CatchUpLcd();
  return Machine.Oam[address - 0xFE00];
}

void WriteOamCycle(uint16_t address, uint8_t value) {
  CatchUpLcd();
  Machine.Oam[address - 0xFE00] = value;
}
