// The published LCD's dot state machine: each line runs through a few points of change (the
// steps of LcdStep); a catch-up runs the steps that are due by the clock, and the registers,
// video RAM and OAM are answered from the state it leaves.
#include "core/lcd_dots.h"

#include <algorithm>

#include "core/clock.h"
#include "core/dma.h"
#include "core/hooks.h"
#include "core/lcd.h"
#include "core/machine.h"

DotLcdState DotLcd;

namespace {

constexpr uint8_t StatUnusedBit = 0x80;  // reads 1
constexpr uint8_t StatSelects = StatMode0Select | StatMode1Select | StatMode2Select | StatLycSelect;
constexpr uint8_t SourceMode0 = StatMode0Select, SourceMode1 = StatMode1Select, SourceMode2 = StatMode2Select,
                  SourceLyc = StatLycSelect;
constexpr uint32_t LyGapDot = 8;    // line 153: LY = LYC compares nothing from here
constexpr uint32_t LyZeroDot = 12;  // line 153: and compares 0 from here
// A catch-up over more than this many frames skips the whole frames in between quietly.
constexpr uint64_t CatchUpFramesAtMost = 4;

// The status line rises when a selected source becomes true while no other holds it high; with
// the LCD off nothing is requested.
void UpdateStatLine(DotLcdState& l) {
  const bool high = l.Sources & Machine.IoRegs[RegSTAT] & StatSelects;
  if (high && !l.LineHigh && !l.Quiet && l.On) Machine.IoRegs[RegIF] |= IntLcdStat;
  l.LineHigh = high;
}

void Compare(DotLcdState& l) {
  l.Coincidence = l.Comparing && l.CompareLine == Machine.IoRegs[RegLYC];
  l.Sources = uint8_t((l.Sources & ~SourceLyc) | (l.Coincidence ? SourceLyc : 0));
}

void CompareFrom(DotLcdState& l, uint8_t line) {
  l.Comparing = 1;
  l.CompareLine = line;
  Compare(l);
}

void Next(DotLcdState& l, LcdStep step, uint32_t dot) {
  l.NextStep = step;
  l.NextDot = dot;
}

// Hands the columns of the line up to a column to the renderer (Hooks.ColumnsDue, which leaves
// out the frames it skips), unless the frame is not shown: the first after switching on, or a
// STOP holding the picture blank.
void DrawColumns(DotLcdState& l, uint32_t to) {
  if (to <= l.Drawn) return;
  if (!l.Quiet && !l.HiddenFrame && Machine.Halted != HaltStopped) Hooks.ColumnsDue(l.Line, l.Drawn, to);
  l.Drawn = uint8_t(to);
}

bool Drawing(const DotLcdState& l) { return l.On && l.NextStep == StepHBlank; }

uint32_t DotNow(const DotLcdState& l) { return uint32_t(l.UpTo - l.LineStart); }

// The columns that have left by now, drawn with the registers as they are.
void DrawUpToNow(DotLcdState& l) {
  if (Drawing(l)) DrawColumns(l, ColumnsOutBy(DotNow(l)));
}

// The speed limiter in EndFrame may set the clock back (SetBackLcd follows it).
void EndFrameNow(DotLcdState& l) {
  if (l.Quiet) return;
  if (l.HiddenFrame) Hooks.PictureCleared();
  l.HiddenFrame = 0;
  Hooks.FrameEnded();
}

// Dot 0: LY takes the new line. Lines 1-144 still show mode 0, whose source holds until dot 4;
// LY = LYC reads 0 until dot 4, except on line 0, where LY has been 0 since line 153.
void BeginLine(DotLcdState& l) {
  l.Line = l.Line == LastLine ? 0 : uint8_t(l.Line + 1);
  l.Ly = l.Line;
  l.FirstLine = 0;
  if (l.Line == 0) {
    l.Mode = ModeHBlank;
    l.Sources &= uint8_t(~SourceMode1);
    l.WindowYReached = 0;
    l.WindowRow = 0;
  } else {
    l.Comparing = 0;
  }
  Compare(l);
  UpdateStatLine(l);
  Next(l, StepOamScan, OamScanDot);
}

// Dot 4: the mode 2 source rises with the mode STAT shows, as the mode 0 source falls (so that
// with both selected the line stays high). Line 144 begins V-blank: its request, the mode 1
// source, and once more the mode 2 source (which falls again at once).
void OamScanStep(DotLcdState& l) {
  if (l.Line < VBlankLine) {
    l.Mode = ModeOamScan;
    l.Sources = uint8_t((l.Sources & ~SourceMode0) | SourceMode2);
    CompareFrom(l, l.Line);
    UpdateStatLine(l);
    return Next(l, StepDrawing, DrawingDot);
  }
  if (l.Line == VBlankLine) {
    l.Mode = ModeVBlank;
    if (!l.Quiet) Machine.IoRegs[RegIF] |= IntVBlank;
    l.Sources = uint8_t((l.Sources & ~SourceMode0) | SourceMode1 | SourceMode2);
    CompareFrom(l, l.Line);
    UpdateStatLine(l);
    l.Sources &= uint8_t(~SourceMode2);
    UpdateStatLine(l);
    Next(l, StepLineEnd, CyclesPerLine);
    return EndFrameNow(l);
  }
  if (l.Line == LastLine) {
    l.Ly = 0;
    CompareFrom(l, LastLine);
    UpdateStatLine(l);
    return Next(l, StepLyGap, LyGapDot);
  }
  CompareFrom(l, l.Line);
  UpdateStatLine(l);
  Next(l, StepLineEnd, CyclesPerLine);
}

void DrawingStep(DotLcdState& l) {
  l.Mode = ModeDrawing;
  l.Sources &= uint8_t(~SourceMode2);
  UpdateStatLine(l);
  BeginLineDrawing();
  Next(l, StepHBlank, l.DrawEnd);
}

// The window's row counts the lines on which it began.
void HBlankStep(DotLcdState& l) {
  DrawColumns(l, LcdWidth);
  if (l.WindowColumn != NoWindowColumn) l.WindowRow++;
  l.Mode = ModeHBlank;
  l.Sources |= SourceMode0;
  UpdateStatLine(l);
  Next(l, StepLineEnd, CyclesPerLine);
}

void RunStep(DotLcdState& l) {
  switch (l.NextStep) {
    case StepOamScan: return OamScanStep(l);
    case StepDrawing: return DrawingStep(l);
    case StepHBlank: return HBlankStep(l);
    case StepLyGap:
      l.Comparing = 0;
      Compare(l);
      UpdateStatLine(l);
      return Next(l, StepLyZero, LyZeroDot);
    case StepLyZero:
      CompareFrom(l, 0);
      UpdateStatLine(l);
      return Next(l, StepLineEnd, CyclesPerLine);
    case StepLineEnd:
      l.LineStart += CyclesPerLine;
      return BeginLine(l);
    case StepBlankFrame:
      Next(l, StepBlankWrap, CyclesPerFrame);
      return EndFrameNow(l);
    case StepBlankWrap:
      l.LineStart += CyclesPerFrame;
      return Next(l, StepBlankFrame, FrameEndDot);
  }
}

// The steps due by the clock, each at its own cycle. A frame end may set the clock back (the
// speed limiter), which SetBackLcd follows, so the clock is read again for each step.
bool RunDueSteps(DotLcdState& l) {
  bool ran = false;
  while (Machine.TotalCycles - l.LineStart >= l.NextDot) {
    l.UpTo = l.LineStart + l.NextDot;
    RunStep(l);
    ran = true;
  }
  return ran;
}

// The frame position: line and dot, or the blank frame's position while off.
uint32_t FramePosition(const DotLcdState& l) {
  const uint32_t dot = DotNow(l);
  return l.On ? l.Line * CyclesPerLine + dot : dot;
}

// The stored fields follow the LCD, so that a state saved now holds where it stands and the
// default LCD can go on from there.
void StoreFields(const DotLcdState& l) {
  MachineState& m = Machine;
  m.FrameCycles = FramePosition(l);
  m.LineCycles = m.FrameCycles % CyclesPerLine;
  m.CurrentLine = l.Line;
  m.LastLy = l.Line;
  m.LastRenderedLine = l.LastDrawnLine;
  m.IoRegs[RegLY] = l.Ly;
  m.IoRegs[RegSTAT] = uint8_t((m.IoRegs[RegSTAT] & ~(StatModeMask | StatCoincidence)) | l.Mode |
                              (l.Coincidence ? StatCoincidence : 0));
}

// The first cycle after the last one reached at which a frame position comes round.
uint64_t NextTimeAt(const DotLcdState& l, uint64_t frameStart, uint32_t position) {
  uint64_t cycle = frameStart + position;
  while (cycle <= l.UpTo) cycle += CyclesPerFrame;
  return cycle;
}

// The frame position at which LY = LYC begins to hold for an LYC value, or none.
bool LycPosition(uint8_t lyc, uint32_t& position) {
  if (lyc > LastLine) return false;
  position = lyc == 0 ? LastLine * CyclesPerLine + LyZeroDot : lyc * CyclesPerLine + OamScanDot;
  return true;
}

// With the mode 0 or mode 2 source selected every step may raise the status line; otherwise
// only the frame end (V-blank and the mode 1 source) and the start of LY = LYC can.
uint64_t NextEventOf(const DotLcdState& l) {
  if (!l.On) return l.LineStart + (l.NextStep == StepBlankFrame ? FrameEndDot : CyclesPerFrame + FrameEndDot);
  const uint8_t selects = Machine.IoRegs[RegSTAT] & StatSelects;
  if (selects & (SourceMode0 | SourceMode2)) return l.LineStart + l.NextDot;
  const uint64_t frameStart = l.LineStart - uint64_t(l.Line) * CyclesPerLine;
  uint64_t next = NextTimeAt(l, frameStart, FrameEndDot);
  uint32_t position = 0;
  if ((selects & SourceLyc) && LycPosition(Machine.IoRegs[RegLYC], position))
    next = std::min(next, NextTimeAt(l, frameStart, position));
  return next;
}

void PlanNextEvent(DotLcdState& l) {
  l.NextEvent = NextEventOf(l);
  ScheduleEvent(ClockLcd, l.NextEvent);
}

// The LCD stops: the frame goes on blank, at the same pace. The LY = LYC flag stays as it was,
// and with it its hold on the status line: switched on with LY 0 meeting LYC, the line rises
// only if the flag was clear.
void BlankSources(DotLcdState& l) {
  l.Sources = l.Coincidence ? SourceLyc : 0;
  UpdateStatLine(l);
}

void SwitchOff(DotLcdState& l) {
  const uint32_t position = FramePosition(l);
  l.On = 0;
  l.Ly = 0;
  l.Mode = ModeHBlank;
  BlankSources(l);
  l.Line = 0;
  l.LineStart = l.UpTo - position;
  if (position < FrameEndDot)
    Next(l, StepBlankFrame, FrameEndDot);
  else
    Next(l, StepBlankWrap, CyclesPerFrame);
}

// Line 0 begins without an OAM scan: mode 0 until the drawing, which comes at its usual dot.
void SwitchOn(DotLcdState& l) {
  l.On = 1;
  l.Line = 0;
  l.Ly = 0;
  l.LineStart = l.UpTo - LcdOnDot;
  l.Mode = ModeHBlank;
  l.Sources &= SourceLyc;
  l.FirstLine = 1;
  l.HiddenFrame = 1;
  l.WindowYReached = 0;
  l.WindowRow = 0;
  CompareFrom(l, 0);
  UpdateStatLine(l);
  Next(l, StepDrawing, DrawingDot);
}

// The dots the current line's state depends on are run again quietly from dot 0 up to the
// position; the line is entered as from the end of the line before it: H-blank after a visible
// line, V-blank otherwise, where line 153 compares LY 0 with LYC at its end.
void ReplayTo(DotLcdState& l, uint32_t line, uint32_t dot) {
  const bool afterVisible = line >= 1 && line <= VBlankLine;
  l.Quiet = 1;
  l.Line = uint8_t(line == 0 ? LastLine : line - 1);
  l.Mode = afterVisible ? ModeHBlank : ModeVBlank;
  l.Sources = afterVisible ? SourceMode0 : SourceMode1;
  l.Comparing = line == 0;
  l.CompareLine = 0;
  l.LineStart = l.UpTo - dot - CyclesPerLine;
  Next(l, StepLineEnd, CyclesPerLine);
  while (l.UpTo - l.LineStart >= l.NextDot) RunStep(l);
  l.Quiet = 0;
}

void WriteLcdc(DotLcdState& l, uint8_t value) {
  uint8_t& lcdc = Machine.IoRegs[RegLCDC];
  const uint8_t changed = lcdc ^ value;
  DrawUpToNow(l);
  lcdc = value;
  if (changed & LcdcDisplayOn) return value & LcdcDisplayOn ? SwitchOn(l) : SwitchOff(l);
  if (Drawing(l) && (changed & (LcdcBackgroundOn | LcdcSpritesOn | LcdcWindowOn))) {
    ReplanLine();
    l.NextDot = std::max(l.DrawEnd, DotNow(l));
  }
}

// On this console a STAT write acts for one cycle as if every select were set: with any
// source true (mode 0, 1 or 2, or LY = LYC) the line rises for a moment.
void WriteStat(DotLcdState& l, uint8_t value) {
  uint8_t& stat = Machine.IoRegs[RegSTAT];
  if (l.On && (l.Mode != ModeDrawing || l.Coincidence)) {
    if (!l.LineHigh) Machine.IoRegs[RegIF] |= IntLcdStat;
    l.LineHigh = 1;
  }
  stat = uint8_t((stat & (StatModeMask | StatCoincidence)) | (value & ~(StatModeMask | StatCoincidence)));
  UpdateStatLine(l);
}

// Dots 0-83 of a visible line hold OAM for the scan (writes get through in dots 0-3 and
// 80-83), dots 80 to the end of drawing hold video RAM (writes get through in dots 80-83).
// Line 0 after switching on has no scan: OAM and video RAM are open until the drawing.
bool VideoRamReadable(const DotLcdState& l) {
  if (!l.On || l.Line >= VBlankLine) return true;
  if (l.NextStep == StepHBlank) return false;
  return !(l.NextStep == StepDrawing && DotNow(l) >= OamWritableDot && !l.FirstLine);
}

bool VideoRamWritable(const DotLcdState& l) { return !Drawing(l); }

bool OamReadable(const DotLcdState& l) {
  if (!l.On || l.Line >= VBlankLine) return true;
  return l.NextStep == StepLineEnd || (l.NextStep == StepDrawing && l.FirstLine);
}

bool OamWritable(const DotLcdState& l) {
  if (!l.On || l.Line >= VBlankLine) return true;
  switch (l.NextStep) {
    case StepOamScan:
    case StepLineEnd:
      return true;
    case StepDrawing:
      return l.FirstLine || DotNow(l) >= OamWritableDot;
    default:
      return false;
  }
}

// LY is read-only; LYC is compared at once (not while the LCD is off); SCY, SCX, the palettes
// and the window position take effect from the next column drawn, the window position and
// LCDC's switches also on the line's timing.
void WriteRegister(DotLcdState& l, uint8_t index, uint8_t value) {
  uint8_t* io = Machine.IoRegs;
  switch (index) {
    case RegLCDC:
      return WriteLcdc(l, value);
    case RegSTAT:
      return WriteStat(l, value);
    case RegLY:
      return;
    case RegLYC:
      io[RegLYC] = value;
      if (!l.On) return;
      Compare(l);
      return UpdateStatLine(l);
    case RegDMA:
      return WriteDmaCycle(value);
    case RegWY:
    case RegWX:
      DrawUpToNow(l);
      io[index] = value;
      if (Drawing(l)) {
        ReplanLine();
        l.NextDot = std::max(l.DrawEnd, DotNow(l));
      }
      return;
    default:
      DrawUpToNow(l);
      io[index] = value;
  }
}

}  // namespace

void CatchUpLcd() {
  CatchUpDma();
  DotLcdState& l = DotLcd;
  MachineState& m = Machine;
  if (m.TotalCycles < l.UpTo) SetBackLcd(l.UpTo - m.TotalCycles);
  const uint64_t framesBehind = (m.TotalCycles - l.UpTo) / CyclesPerFrame;
  if (framesBehind > CatchUpFramesAtMost) {
    const uint64_t skipped = (framesBehind - 1) * CyclesPerFrame;
    l.LineStart += skipped;
    l.UpTo += skipped;
  }
  if (m.TotalCycles != l.UpTo) {
    RunDueSteps(l);
    l.UpTo = m.TotalCycles;
    StoreFields(l);
  }
  PlanNextEvent(l);
}

uint64_t OldestLcdCycle() { return DotLcd.UpTo; }

void SetBackLcd(uint64_t cycles) {
  DotLcd.UpTo -= cycles;
  DotLcd.LineStart -= cycles;
  DotLcd.NextEvent -= cycles;
}

void RestartLcd() {
  DotLcdState& l = DotLcd;
  const MachineState& m = Machine;
  const uint32_t position = m.FrameCycles % CyclesPerFrame;
  l.UpTo = m.TotalCycles;
  l.On = (m.IoRegs[RegLCDC] & LcdcDisplayOn) != 0;
  l.FirstLine = 0;
  l.HiddenFrame = 0;
  l.WindowForgotten = 1;
  l.Drawn = 0;
  l.StallCount = 0;
  l.LastDrawnLine = m.LastRenderedLine;
  l.Coincidence = (m.IoRegs[RegSTAT] & StatCoincidence) != 0;
  if (l.On) {
    ReplayTo(l, position / CyclesPerLine, position % CyclesPerLine);
    l.Drawn = 0;  // a line in its drawing starts its picture again
  } else {
    l.Line = 0, l.Ly = 0, l.Mode = ModeHBlank;
    BlankSources(l);
    l.LineStart = l.UpTo - position;
    if (position < FrameEndDot)
      Next(l, StepBlankFrame, FrameEndDot);
    else
      Next(l, StepBlankWrap, CyclesPerFrame);
  }
  l.LineHigh = (l.Sources & m.IoRegs[RegSTAT] & StatSelects) != 0;
  PlanNextEvent(l);
}

uint8_t ReadLcdRegisterCycle(uint16_t address) {
  CatchUpLcd();
  const DotLcdState& l = DotLcd;
  const uint8_t* io = Machine.IoRegs;
  const uint8_t index = uint8_t(address - 0xFF00);
  if (index == RegSTAT)
    return uint8_t(StatUnusedBit | (io[RegSTAT] & StatSelects) | (l.Coincidence ? StatCoincidence : 0) | l.Mode);
  if (index == RegLY) return l.Ly;
  return io[index];
}

void WriteLcdRegisterCycle(uint16_t address, uint8_t value) {
  CatchUpLcd();
  DotLcdState& l = DotLcd;
  WriteRegister(l, uint8_t(address - 0xFF00), value);
  RunDueSteps(l);
  StoreFields(l);
  PlanNextEvent(l);
}

uint8_t ReadVideoRamCycle(uint16_t address) {
  CatchUpLcd();
  return VideoRamReadable(DotLcd) ? Machine.VideoRam[address - 0x8000] : 0xFF;
}

void WriteVideoRamCycle(uint16_t address, uint8_t value) {
  CatchUpLcd();
  if (VideoRamWritable(DotLcd)) Machine.VideoRam[address - 0x8000] = value;
}

uint8_t ReadOamCycle(uint16_t address) {
  CatchUpLcd();
  return OamReadable(DotLcd) ? Machine.Oam[address - 0xFE00] : 0xFF;
}

void WriteOamCycle(uint16_t address, uint8_t value) {
  CatchUpLcd();
  if (OamWritable(DotLcd)) Machine.Oam[address - 0xFE00] = value;
}
