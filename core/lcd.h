// LCD timing: the work after every instruction, LY and the STAT modes, the LCD interrupts, a
// line due for drawing as each visible line enters mode 3 (Hooks.LineDue) and the frame's end at
// the start of V-blank (Hooks.FrameEnded).
#pragma once
#include <cstdint>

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

// The after-instruction sequence: TotalCycles += StepCycles, TickTimer, TickLcd.
void AfterInstruction();
// The same with the published timer and LCD status interrupt: TickTimerPublished, TickLcdPublished.
void AfterInstructionPublished();

// Advances LY, STAT and the LCD interrupts by StepCycles; tells of lines due and of frame ends.
void TickLcd();
// The same, but the LCD status interrupt is requested once per rising edge of the status line
// (StatLineOf), the mode-1 source included, instead of per instruction and per mode change.
void TickLcdPublished();

// The published LCD status line: LY = LYC with bit 6, mode 0, 1, 2 with bits 3, 4, 5.
extern uint8_t StatLineHigh;  // 0 or 1, the line after the last step; not saved, see SyncStatLine
// Whether STAT (its mode, coincidence and select bits) holds the line high.
bool StatLineOf(uint8_t stat);
// Sets StatLineHigh from STAT as it stands, after a reset or a loaded state, so that the load
// itself never makes a request.
void SyncStatLine();
