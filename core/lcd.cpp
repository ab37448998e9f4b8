// The work after every instruction: cycle count, timer and the LCD controller's timing.
#include "core/lcd.h"

#include "core/hooks.h"
#include "core/machine.h"
#include "core/timer.h"

namespace {

inline void SetMode(uint8_t& stat, LcdMode mode) { stat = uint8_t((stat & ~StatModeMask) | mode); }

}  // namespace

void AfterInstruction() {
  Machine.TotalCycles += Machine.StepCycles;
  TickTimer();
  TickLcd();
}

// Consequences worth keeping in mind:
// - the coincidence request repeats after every instruction while LY equals LYC;
// - modes, mode requests and V-blank run on with the LCD off, while LY is held at 0;
// - LineCycles stands still in V-blank and is set to FrameCycles at the wrap, after which it
//   runs ahead of FrameCycles modulo 456 by that instruction's cost;
// - LY follows CurrentLine only when the line changes, so a game's write to LY shows until then.
void TickLcd() {
  MachineState& m = Machine;
  uint8_t* io = m.IoRegs;
  uint8_t& stat = io[RegSTAT];

  m.FrameCycles += m.StepCycles;
  if (m.FrameCycles >= CyclesPerFrame) [[unlikely]] {
    m.FrameCycles -= CyclesPerFrame;
    m.LineCycles = m.FrameCycles;
  }

  const bool lcdOn = io[RegLCDC] & LcdcDisplayOn;
  if (lcdOn) [[likely]] {
    m.CurrentLine = uint8_t(m.FrameCycles / CyclesPerLine);
    if (m.CurrentLine != m.LastLy) [[unlikely]] {
      m.LastLy = m.CurrentLine;
      io[RegLY] = m.CurrentLine;
    }
    if (io[RegLY] == io[RegLYC]) [[unlikely]] {
      stat |= StatCoincidence;
      if (stat & StatLycSelect) io[RegIF] |= IntLcdStat;
    } else {
      stat &= uint8_t(~StatCoincidence);
    }
  } else {
    io[RegLY] = 0;
  }

  const uint8_t mode = stat & StatModeMask;
  if (m.FrameCycles >= VBlankStartCycle) [[unlikely]] {
    if (mode == ModeVBlank) return;
    SetMode(stat, ModeVBlank);  // no LCD status request on entering V-blank
    io[RegIF] |= IntVBlank;
    Hooks.FrameEnded();
    return;
  }

  m.LineCycles += m.StepCycles;
  if (m.LineCycles >= CyclesPerLine) [[unlikely]] m.LineCycles -= CyclesPerLine;

  if (m.LineCycles <= Mode2LastCycle) {
    if (mode != ModeOamScan) [[unlikely]] {
      SetMode(stat, ModeOamScan);
      if (stat & StatMode2Select) io[RegIF] |= IntLcdStat;
    }
  } else if (m.LineCycles <= Mode3LastCycle) {
    if (mode != ModeDrawing) [[unlikely]] {
      SetMode(stat, ModeDrawing);
      // Each visible line is due once, at the instruction that takes it into mode 3.
      if (lcdOn && m.LastRenderedLine != m.CurrentLine) {
        m.LastRenderedLine = m.CurrentLine;
        Hooks.LineDue(m.CurrentLine);
      }
    }
  } else if (mode != ModeHBlank) [[unlikely]] {
    SetMode(stat, ModeHBlank);
    if (stat & StatMode0Select) io[RegIF] |= IntLcdStat;
  }
}
