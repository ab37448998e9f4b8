// The published LCD (--accurate) at dot level. It keeps the clock cycle it is up to and is caught
// up to the machine's clock (TotalCycles) at its next event and before any access that can see
// it: its registers, video RAM, OAM. A line is 456 dots: LY takes its new value at dot 0, STAT
// shows the OAM scan (mode 2) from dot 4 and the drawing (mode 3) from dot 84 for 172 dots plus
// the penalties of the fine scroll, the window and each sprite, then H-blank (mode 0). Lines
// 144-153 are V-blank (mode 1 from line 144 dot 4); line 153 shows LY 0 from its dot 4.
// A visible line is drawn as it goes: before a write that can change its picture, the columns
// up to the current dot are handed to the renderer with the registers as they were
// (DrawLineColumns, video/render.h); the rest when the drawing ends. With LCDC bit 7 clear
// the LCD stands still: LY 0, mode 0, no requests, video RAM and OAM open, a blank picture.
#pragma once
#include <cstdint>

// The line's timing, in dots from dot 0 (where LY changes).
constexpr uint32_t OamScanDot = 4;       // STAT shows mode 2; LY = LYC compares the new line
constexpr uint32_t DrawingDot = 84;      // mode 3 begins
constexpr uint32_t DrawingDots = 172;    // mode 3 without penalties: 160 pixels and two tile fetches
constexpr uint32_t FirstPixelDots = 12;  // dots of mode 3 before the first column leaves
constexpr uint32_t OamWritableDot = 80;  // dots 80-83: OAM writes accepted, video RAM reads refused
constexpr uint32_t VBlankLine = 144;
constexpr uint32_t LastLine = 153;       // shows LY 0 from its dot 4
constexpr uint32_t LcdOnDot = 4;         // where line 0 stands at the write that switches the LCD on
constexpr uint32_t FrameEndDot = VBlankLine * 456 + OamScanDot;  // frame position of the V-blank request
constexpr uint32_t MaxLineSprites = 10;  // the OAM scan keeps the first ten covering the line

// A pause in the drawing: the columns from Column on leave Dots later.
struct LineStall {
  uint8_t Column;  // 0..159
  uint8_t Dots;    // 6..11
};

// What happens at the line's next point of change.
enum LcdStep : uint8_t {
  StepOamScan,    // dot 4: mode 2 (1 and V-blank on line 144); LY = LYC compares the line
  StepDrawing,    // dot 84: mode 3; the OAM scan's sprites and the line's stalls
  StepHBlank,     // end of drawing: mode 0; the rest of the line drawn
  StepLyGap,      // line 153, dot 8: LY = LYC compares nothing
  StepLyZero,     // line 153, dot 12: LY = LYC compares 0
  StepLineEnd,    // dot 456: the next line's dot 0
  StepBlankFrame, // LCD off: the blank frame ends (frame position FrameEndDot)
  StepBlankWrap,  // LCD off: the next blank frame begins
};

struct DotLcdState {
  uint64_t UpTo;        // the clock cycle the LCD has reached
  uint64_t LineStart;   // clock cycle of the current line's dot 0; LCD off: of the blank frame's start
  uint64_t NextEvent;   // earliest clock cycle at which it requests an interrupt or ends a frame
  uint32_t NextDot;     // dot (LCD off: frame position) of NextStep
  uint32_t DrawEnd;     // visible lines: the dot at which mode 0 begins, 256 + penalties
  uint8_t NextStep;     // LcdStep
  uint8_t On;           // 0 or 1, LCDC bit 7 as the LCD last saw it
  uint8_t Line;         // 0..153
  uint8_t Ly;           // LY as read: Line, except 0 from line 153's dot 4 on and while off
  uint8_t Mode;         // 0..3, STAT's mode bits as read
  uint8_t Comparing;    // 0 or 1: LY = LYC compares CompareLine with LYC (0: the flag reads 0)
  uint8_t CompareLine;  // 0..153
  uint8_t Coincidence;  // 0 or 1, STAT bit 2; kept as it was while the LCD is off
  uint8_t Sources;      // status interrupt sources now true, as STAT's select bits 3-6
  uint8_t LineHigh;     // 0 or 1, the status interrupt line (a request on each rise)
  uint8_t FirstLine;    // 1 on line 0 after switching on: no OAM scan, mode 0 until drawing
  uint8_t HiddenFrame;  // 1 in the frame begun by switching on: presented blank
  uint8_t Quiet;        // 1 while a line is replayed to resume it: no requests, drawing or frame end
  // The line being drawn
  uint8_t FineScroll;   // 0..7, SCX & 7 when drawing began
  uint8_t Drawn;        // 0..160, columns handed to the renderer
  uint8_t SpriteCount;  // 0..10
  uint16_t Sprites[MaxLineSprites];  // X << 8 | OAM index, front to back (smaller X, then index)
  uint16_t SpritesStalled;           // bit k: Sprites[k] paused the drawing
  uint8_t StallCount;                // 0..11
  LineStall Stalls[MaxLineSprites + 1];  // by column
  uint8_t WindowColumn;    // 0..159 where the window begins on this line, NoWindowColumn if it does not
  uint8_t WindowShift;     // 0..6: window columns cut off at its left (WX 0-6)
  // The window through the frame
  uint8_t WindowYReached;  // 0 or 1: LY has met WY in this frame
  uint8_t WindowRow;       // 0..143, the window's next row: lines where it began so far
  uint8_t WindowForgotten; // 1 after a resume: the next line counts the rows as drawn since WY
  uint8_t LastDrawnLine;   // the last line whose drawing began
};
extern DotLcdState DotLcd;
constexpr uint8_t NoWindowColumn = 0xFF;

// ---- The LCD as a clocked component of the published mode (core/clock.h)

// Runs the dots up to the clock (OAM DMA first, so that a line drawn on the way sees the bytes
// copied before it): LY, STAT, the requests, the lines drawn, the frame ends; then schedules
// the next event (NextEvent).
void CatchUpLcd();
// Works out the LCD's own state from the stored fields (LCDC, FrameCycles, the registers, the
// clock), without a request or any change to them: after a reset, a loaded state or the choice
// of mode. A line in its drawing restarts its picture from column 0.
void RestartLcd();
// The cycle it is up to: the speed limiter's restart keeps what lies after it.
uint64_t OldestLcdCycle();
// The clock was set back by that many cycles (the speed limiter's restart).
void SetBackLcd(uint64_t cycles);

// The processor's accesses at the clock, the LCD caught up first.
// LCDC, STAT, SCY, SCX, LY, LYC, DMA, BGP, OBP0, OBP1, WY, WX. Reads give STAT and LY as they
// stand. LY is read-only; LYC is compared at once (not while the LCD is off); a write of anything
// that can change the picture draws the line up to the current dot before it takes effect. On
// this console a STAT write acts for one cycle as if every select were set: with any source true
// (mode 0, 1 or 2, or LY = LYC) the line rises for a moment.
uint8_t ReadLcdRegisterCycle(uint16_t address);
void WriteLcdRegisterCycle(uint16_t address, uint8_t value);
// Video RAM and OAM: a read refused gives 0xFF, a write refused is dropped.
uint8_t ReadVideoRamCycle(uint16_t address);
void WriteVideoRamCycle(uint16_t address, uint8_t value);
uint8_t ReadOamCycle(uint16_t address);
void WriteOamCycle(uint16_t address, uint8_t value);

// The line plan (core/lcd_line.cpp): the OAM scan, the window and the stalls of a line.
// Starts the drawing of the current line: sprites, fine scroll, window, stalls, DrawEnd.
void BeginLineDrawing();
// Plans the stalls again from the columns drawn on, with the registers as they are now.
void ReplanLine();
// Columns that have left by a dot of the line (0..160).
uint32_t ColumnsOutBy(uint32_t dot);
