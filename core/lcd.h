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

// The picture: its size, LCDC's other bits, the sprite attribute bits and the window's position.
constexpr uint32_t LcdWidth = 160;
constexpr uint32_t LcdHeight = 144;
// LCDC bits 0-6 (bit 7, the display switch, is LcdcDisplayOn).
constexpr uint8_t LcdcBackgroundOn = 0x01;
constexpr uint8_t LcdcSpritesOn = 0x02;
constexpr uint8_t LcdcTallSprites = 0x04;     // 8 x 16 sprites
constexpr uint8_t LcdcBackgroundMap = 0x08;   // 0x9C00 instead of 0x9800
constexpr uint8_t LcdcUnsignedTiles = 0x10;   // tile data at 0x8000 instead of 0x8800
constexpr uint8_t LcdcWindowOn = 0x20;
constexpr uint8_t LcdcWindowMap = 0x40;       // 0x9C00 instead of 0x9800

// Sprite attribute bits (byte 3 of each four-byte OAM entry).
constexpr uint8_t SpritePalette1 = 0x10;      // OBP1 instead of OBP0
constexpr uint8_t SpriteFlipX = 0x20;
constexpr uint8_t SpriteFlipY = 0x40;
constexpr uint8_t SpriteBehind = 0x80;        // behind the background: shown only over its colour 0
constexpr uint32_t SpriteCount = 40;

// Window position limits: WX 7 puts the window's first column at screen column 0.
constexpr uint8_t WindowXOffset = 7;
constexpr uint8_t WindowXLast = 166;

// The after-instruction sequence of the default mode: TotalCycles += StepCycles, TickTimer, TickLcd.
void AfterInstruction();

// Advances LY, STAT and the LCD interrupts by StepCycles; tells of lines due and of frame ends.
// (The published LCD is a clocked component of its own: core/lcd_dots.h.)
void TickLcd();
