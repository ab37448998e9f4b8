// Tile rows as the console stores them: two bytes (bit planes), bit 7 the leftmost pixel; the
// colour number of a pixel is its bit in the first byte plus twice its bit in the second.
// A row is turned into eight shades at once: byte i of the result is the shade of pixel i
// from the left.
#pragma once
#include <array>
#include <cstdint>

#include "video/render.h"

// Byte i of entry v holds bit 7 - i of v.
constexpr std::array<uint64_t, 256> SpreadBits() {
  std::array<uint64_t, 256> table{};
  for (uint32_t v = 0; v < 256; v++)
    for (uint32_t i = 0; i < 8; i++) table[v] |= uint64_t((v >> (7 - i)) & 1) << (8 * i);
  return table;
}
inline constexpr std::array<uint64_t, 256> SpreadForward = SpreadBits();

// Entry v is v with its bits in reverse order (a row mirrored left to right).
constexpr std::array<uint8_t, 256> ReverseBits() {
  std::array<uint8_t, 256> table{};
  for (uint32_t v = 0; v < 256; v++)
    for (uint32_t i = 0; i < 8; i++) table[v] |= uint8_t(((v >> i) & 1) << (7 - i));
  return table;
}
inline constexpr std::array<uint8_t, 256> MirrorBits = ReverseBits();

// A palette register (BGP, OBP0, OBP1) as byte masks, one set per shade bit k (0 and 1):
// Color0[k] is 0xFF when colour 0's shade has bit k set, Color2[k] the same for colour 2, and
// Color0To1[k] / Color2To3[k] are 0xFF where colours 1 / 3 differ from colours 0 / 2 in it.
struct PaletteMasks {
  uint8_t Color0[2], Color0To1[2], Color2[2], Color2To3[2];
};
inline PaletteMasks MasksOf(uint8_t reg) {
  PaletteMasks m;
  for (uint32_t k = 0; k < 2; k++) {
    auto bit = [&](uint32_t color) { return uint8_t(((reg >> (2 * color + k)) & 1) ? 0xFF : 0x00); };
    m.Color0[k] = bit(0);
    m.Color0To1[k] = bit(0) ^ bit(1);
    m.Color2[k] = bit(2);
    m.Color2To3[k] = bit(2) ^ bit(3);
  }
  return m;
}

// The eight shades of a row, all pixels mapped through the palette together, plane by plane:
// for each shade bit, the low plane chooses between colours 0 and 1 and between colours 2
// and 3, then the high plane chooses between those two results.
inline uint64_t RowShades(uint8_t low, uint8_t high, const PaletteMasks& m) {
  uint64_t shades = 0;
  for (uint32_t k = 0; k < 2; k++) {
    const uint8_t color0Or1 = m.Color0[k] ^ (low & m.Color0To1[k]);
    const uint8_t color2Or3 = m.Color2[k] ^ (low & m.Color2To3[k]);
    shades |= SpreadForward[uint8_t(color0Or1 ^ (high & (color0Or1 ^ color2Or3)))] << k;
  }
  return shades;
}

// Stores the first count shades of a row into consecutive columns of one LcdBuffer line,
// p pointing at the first of them.
inline void StoreShades(uint8_t* p, uint64_t shades, uint32_t count) {
  for (uint32_t i = 0; i < count; i++, shades >>= 8) p[i * LcdHeight] = uint8_t(shades);
}
// All eight, unrolled: this is the store of nearly every background and window pixel.
inline void StoreEightShades(uint8_t* p, uint64_t shades) {
  p[0 * LcdHeight] = uint8_t(shades);
  p[1 * LcdHeight] = uint8_t(shades >> 8);
  p[2 * LcdHeight] = uint8_t(shades >> 16);
  p[3 * LcdHeight] = uint8_t(shades >> 24);
  p[4 * LcdHeight] = uint8_t(shades >> 32);
  p[5 * LcdHeight] = uint8_t(shades >> 40);
  p[6 * LcdHeight] = uint8_t(shades >> 48);
  p[7 * LcdHeight] = uint8_t(shades >> 56);
}
