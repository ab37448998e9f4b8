// The scanline renderer and the emulated screen it draws into.
#pragma once
#include <cstdint>

#include "core/mode.h"

constexpr uint32_t LcdWidth = 160;
constexpr uint32_t LcdHeight = 144;
constexpr uint8_t ShadeNotDrawn = 15;  // LcdBuffer value of a pixel not drawn yet
constexpr uint8_t ShadeLightest = 0;
constexpr uint8_t ShadeDarkest = 3;

// LCDC bits read by the renderer (bit 7, the display switch, belongs to the LCD timing).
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
constexpr uint8_t SpriteBehind = 0x80;        // shown only over the background's colour-0 shade
constexpr uint32_t SpriteCount = 40;

// Window position limits: WX 7 puts the window's first column at screen column 0.
constexpr uint8_t WindowXOffset = 7;
constexpr uint8_t WindowXLast = 166;

struct PictureState {
  // The emulated screen, column-major: element (x, y) is LcdBuffer[x * LcdHeight + y].
  // Shades 0 (lightest) .. 3 (darkest), or ShadeNotDrawn.
  uint8_t LcdBuffer[LcdWidth * LcdHeight];
  uint8_t BackgroundOff;  // 0 or 1; 1: every drawn line's background is shade 3
  uint8_t SpritesOff;     // 0 or 1; 1: no sprites
};
extern PictureState Picture;
inline uint8_t& LcdPixel(uint32_t x, uint32_t y) { return Picture.LcdBuffer[x * LcdHeight + y]; }

// The three layers of one line (0..143; other numbers draw nothing), called in this order;
// each goes to the routine of the behaviour mode in use (Mode.BackgroundLine, ...).
inline void RenderBackgroundLine(uint8_t line) { Mode.BackgroundLine(line); }
inline void RenderWindowLine(uint8_t line) { Mode.WindowLine(line); }
inline void RenderSpriteLine(uint8_t line) { Mode.SpriteLine(line); }
// After a loaded state: the published window's row count starts afresh at the next line.
void ForgetWindowProgress();

// The default line routines.
void DefaultBackgroundLine(uint8_t line);
void DefaultWindowLine(uint8_t line);
void DefaultSpriteLine(uint8_t line);
// The published console's (--accurate): LCDC bit 0 clear shows white for the background and
// the window, and no sprite behind them; the window counts its own rows and may start left
// of the screen (WX 0-6); at most 10 sprites a line, the smaller X in front.
void PublishedBackgroundLine(uint8_t line);
void PublishedWindowLine(uint8_t line);
void PublishedSpriteLine(uint8_t line);
// Sets every pixel to shade 0.
void ClearLcdBuffer();
