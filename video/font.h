// The built-in 8 x 8 font for codes 32 (' ') to 94 ('^'): byte i is pixel row i, bit 0 the
// leftmost column; glyphs use rows 1..7 and columns 0..6, leaving room for the outline.
#pragma once
#include <array>
#include <cstdint>

constexpr int FontFirstCode = 32;
constexpr int FontLastCode = 94;
constexpr int FontGlyphs = FontLastCode - FontFirstCode + 1;
constexpr int GlyphRows = 8;

using Glyph = std::array<uint8_t, GlyphRows>;
extern const std::array<Glyph, FontGlyphs> MessageFont;  // MessageFont[code - 32][row]
