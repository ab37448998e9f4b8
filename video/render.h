// The scanline renderer and the emulated screen it draws into.
#pragma once
#include <cstdint>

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

// The emulated screen, column-major: element (x, y) is LcdBuffer[x * LcdHeight + y].
// Shades 0 (lightest) .. 3 (darkest), or ShadeNotDrawn.
extern uint8_t LcdBuffer[LcdWidth * LcdHeight];
inline uint8_t& LcdPixel(uint32_t x, uint32_t y) { return LcdBuffer[x * LcdHeight + y]; }

extern uint8_t BackgroundOff;  // 0 or 1; 1: every drawn line's background is shade 3
extern uint8_t SpritesOff;     // 0 or 1; 1: no sprites

// The default LCD timing's three layers of one line (0..143; other numbers draw nothing),
// called in this order.
void DefaultBackgroundLine(uint8_t line);
void DefaultWindowLine(uint8_t line);
void DefaultSpriteLine(uint8_t line);
inline void RenderBackgroundLine(uint8_t line) { DefaultBackgroundLine(line); }
inline void RenderWindowLine(uint8_t line) { DefaultWindowLine(line); }
inline void RenderSpriteLine(uint8_t line) { DefaultSpriteLine(line); }

// The published console's line (--accurate), drawn in runs as the dot-level LCD asks
// (core/lcd_dots.h): columns from..to-1 of a visible line, with the registers as they are now,
// from the sprites, fine scroll and window that the LCD found for the line; a run from column 0
// starts the line. Background and window are laid out tile row by tile row: the window counts
// its own rows and may start left of the screen (WX 0-6); LCDC bit 0 clear shows white and
// hides nothing. Of the line's sprites (at most 10) the one with the smaller X is in front,
// and one behind the background shows only over its colour number 0, whatever BGP makes of it.
void DrawLineColumns(uint8_t line, uint32_t from, uint32_t to);
// The sprite part of such a run, over the background and window colour numbers of the line's
// columns (colors[x]); taken[x] is set for the columns a front sprite has claimed.
void DrawLineSpriteColumns(uint8_t line, uint32_t from, uint32_t to, const uint8_t* colors, uint8_t* taken);

// Sets every pixel to shade 0.
void ClearLcdBuffer();
