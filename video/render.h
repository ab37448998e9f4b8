// The scanline renderer and the emulated screen it draws into.
#pragma once
#include <cstdint>

constexpr uint32_t LcdWidth = 160;
constexpr uint32_t LcdHeight = 144;
constexpr uint8_t ShadeNotDrawn = 15;  // LcdBuffer value of a pixel not drawn yet

// The emulated screen, column-major: element (x, y) is LcdBuffer[x * LcdHeight + y].
// Shades 0 (lightest) .. 3 (darkest), or ShadeNotDrawn.
extern uint8_t LcdBuffer[LcdWidth * LcdHeight];
inline uint8_t& LcdPixel(uint32_t x, uint32_t y) { return LcdBuffer[x * LcdHeight + y]; }

extern uint8_t BackgroundOff;  // 1: every drawn line's background is shade 3
extern uint8_t SpritesOff;     // 1: no sprites

void RenderBackgroundLine(uint8_t line);
void RenderWindowLine(uint8_t line);
void RenderSpriteLine(uint8_t line);
// Sets every pixel to shade 0.
void ClearLcdBuffer();
