// LCD timing and frame pacing: the work after every instruction, LY and the STAT modes,
// the LCD interrupts, one render per visible line (core/lcd.cpp), and the end of each frame
// with screenshots and the speed limiter (core/pacing.cpp).
#pragma once
#include <cstdint>
#include <string>

constexpr uint32_t CyclesPerLine = 456;
constexpr uint32_t CyclesPerFrame = 70224;    // 154 lines
constexpr uint32_t VBlankStartCycle = 65664;  // line 144
constexpr uint32_t Mode2LastCycle = 80;       // last line position of mode 2
constexpr uint32_t Mode3LastCycle = 172;      // last line position of mode 3
constexpr uint8_t LcdcDisplayOn = 0x80;

// STAT: the mode in bits 1..0, the LY = LYC flag, and the selects of the LCD status interrupt.
constexpr uint8_t StatModeMask = 0x03;
constexpr uint8_t StatCoincidence = 0x04;
constexpr uint8_t StatMode0Select = 0x08;
constexpr uint8_t StatMode1Select = 0x10;
constexpr uint8_t StatMode2Select = 0x20;
constexpr uint8_t StatLycSelect = 0x40;
enum LcdMode : uint8_t { ModeHBlank = 0, ModeVBlank = 1, ModeOamScan = 2, ModeDrawing = 3 };

constexpr double ScreenshotRepeatSeconds = 1.0;  // a requested screenshot waits this long after the last
constexpr double AutoScreenshotSeconds = 10.0;   // interval of automatic screenshots
constexpr uint32_t PaceSleepMs = 1;              // step of the speed limiter's sleep

// Frame pacing and screenshot state.
extern uint8_t FrameSkip;           // 1..10: one frame in FrameSkip is drawn and presented
extern uint8_t SkipCounter;         // frames since the last presented frame; 1 at start
extern uint32_t FramesPresented;    // presented frames since the main loop last read it
extern uint8_t NoSpeedLimit;        // 1: the speed limiter is off
extern uint8_t ScreenshotRequest;   // 1: a screenshot is wanted
extern uint8_t AutoScreenshot;      // 1: a screenshot every 10 s
extern double LastScreenshotTime;   // host seconds of the last screenshot (or of switching auto on)

// The after-instruction sequence of the default mode: TotalCycles += StepCycles, TickTimer, TickLcd.
void AfterInstruction();

// Advances LY, STAT and the LCD interrupts by StepCycles; renders lines; ends frames.
void TickLcd();
// The same, but the LCD status interrupt is requested once per rising edge of the status line
// (StatLineOf), the mode-1 source included, instead of per instruction and per mode change.
void TickLcdPublished();

// ---- The LCD timing as a clocked component of the published mode (core/clock.h), and the
// processor's accesses that it sees. Its events are the points where TickLcdPublished changes
// something: a new line, a new mode, the start of V-blank, the end of the frame (whose last 4
// cycles are a step of their own, so the line position runs 4 cycles ahead of the frame
// position after the wrap, whatever the stretch before it). Between two of them only the
// counters move, so a catch-up at any moment gives what one at the next event would.

void CatchUpLcd();  // OAM DMA first: a line drawn on the way reads OAM
void RestartLcd();
uint64_t OldestLcdCycle();  // the cycle it is up to
void SetBackLcd(uint64_t cycles);
// LCDC, STAT, SCY, SCX, LY, LYC, DMA, BGP, OBP0, OBP1, WY, WX at the clock. LY is read-only; a
// write to STAT in mode 0 or 1, or while LY = LYC, raises the status line for its M-cycle as
// if all selects were set, which requests the interrupt when the line was low.
uint8_t ReadLcdRegisterCycle(uint16_t address);
void WriteLcdRegisterCycle(uint16_t address, uint8_t value);
// VRAM and OAM at the clock.
uint8_t ReadVideoRamCycle(uint16_t address);
void WriteVideoRamCycle(uint16_t address, uint8_t value);
uint8_t ReadOamCycle(uint16_t address);
void WriteOamCycle(uint16_t address, uint8_t value);

// The published LCD status line: LY = LYC with bit 6, mode 0, 1, 2 with bits 3, 4, 5.
extern uint8_t StatLineHigh;  // 0 or 1, the line after the last step; not saved, see SyncStatLine
// Whether STAT (its mode, coincidence and select bits) holds the line high.
bool StatLineOf(uint8_t stat);
// Sets StatLineHigh from STAT as it stands, after a reset or a loaded state, so that the load
// itself never makes a request.
void SyncStatLine();

// Screenshot, LCD-off blanking, speed limit and presentation at the start of V-blank.
void EndFrame();

// Sleeps in 1 ms steps until the host clock has caught up with TotalCycles since PaceReference.
void LimitSpeed();

// The screenshot file name for the ROM's bare file name at a local date and time.
std::string ScreenshotFileName(const std::string& romFileName, int year, int month, int day, int hour,
                               int minute, int second);
