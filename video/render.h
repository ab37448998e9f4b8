// The scanline renderer and the emulated screen it draws into.
#pragma once
#include <cstdint>

#include "core/lcd.h"

constexpr uint8_t ShadeNotDrawn = 15;  // LcdBuffer value of a pixel not drawn yet
constexpr uint8_t ShadeLightest = 0;
constexpr uint8_t ShadeDarkest = 3;

struct PictureState {
  // The emulated screen, column-major: element (x, y) is LcdBuffer[x * LcdHeight + y].
  // Shades 0 (lightest) .. 3 (darkest), or ShadeNotDrawn.
  uint8_t LcdBuffer[LcdWidth * LcdHeight];
  uint8_t BackgroundOff;  // 0 or 1; 1: every drawn line's background is shade 3
  uint8_t SpritesOff;     // 0 or 1; 1: no sprites
};
extern PictureState Picture;
inline uint8_t& LcdPixel(uint32_t x, uint32_t y) { return Picture.LcdBuffer[x * LcdHeight + y]; }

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
