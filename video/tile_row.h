// Tile rows as the console stores them: two bytes (bit planes), bit 7 the leftmost pixel; the
// colour number of a pixel is its bit in the first byte plus twice its bit in the second.
// A row is turned into eight shades at once: byte i of the result is the shade of pixel i
// from the left.
#pragma once
#include <array>
#include <cstdint>

#include "video/render.h"

// Byte i of entry v holds bit 7 - i of v: one plane of a row, a pixel per byte.
constexpr std::array<uint64_t, 256> SpreadBits() {
  std::array<uint64_t, 256> table{};
  for (uint32_t v = 0; v < 256; v++)
    for (uint32_t i = 0; i < 8; i++) table[v] |= uint64_t((v >> (7 - i)) & 1) << (8 * i);
  return table;
}
inline constexpr std::array<uint64_t, 256> SpreadPlane = SpreadBits();

// The palette that gives every colour number the shade of the same number, as most games
// set BGP: under it a row's shades are its colour numbers, and no table is needed.
constexpr uint8_t IdentityPalette = 0xE4;

// The colour numbers of a row, byte i for pixel i from the left.
inline uint64_t RowColors(uint8_t low, uint8_t high) { return SpreadPlane[low] | SpreadPlane[high] << 1; }

// Entry v is v with its bits in reverse order (a row mirrored left to right).
constexpr std::array<uint8_t, 256> ReverseBits() {
  std::array<uint8_t, 256> table{};
  for (uint32_t v = 0; v < 256; v++)
    for (uint32_t i = 0; i < 8; i++) table[v] |= uint8_t(((v >> i) & 1) << (7 - i));
  return table;
}
inline constexpr std::array<uint8_t, 256> MirrorBits = ReverseBits();

// The shades of four pixels, one per byte (the leftmost pixel in the lowest byte), for every
// pair of four-pixel halves of a tile row: entry (high-plane nibble << 4 | low-plane nibble),
// mapped through one value of a palette register. Built on first use for that value and again
// whenever the register holds another one, so that a row costs two lookups, not eight pixels
// of palette arithmetic.
struct ShadeTable {
  bool Built = false;
  uint8_t Register = 0;  // the palette value the table holds
  uint32_t Quads[256];
};

inline const ShadeTable& ShadesFor(ShadeTable& table, uint8_t reg) {
  if (table.Built && table.Register == reg) return table;
  for (uint32_t index = 0; index < 256; index++) {
    uint32_t quad = 0;
    for (uint32_t i = 0; i < 4; i++) {
      const uint32_t color = ((index >> (3 - i)) & 1) | ((index >> (7 - i)) & 1) << 1;
      quad |= ((reg >> (2 * color)) & 3u) << (8 * i);
    }
    table.Quads[index] = quad;
  }
  table.Built = true;
  table.Register = reg;
  return table;
}

// The eight shades of a row: byte i of the result is the shade of pixel i from the left.
inline uint64_t RowShades(uint8_t low, uint8_t high, const ShadeTable& table) {
  const uint32_t left = table.Quads[(high & 0xF0) | (low >> 4)];
  const uint32_t right = table.Quads[uint8_t(high << 4) | (low & 0x0F)];
  return left | uint64_t(right) << 32;
}

// The eight shades of a row in eight consecutive bytes, leftmost first.
inline void StoreRow(uint8_t* out, uint64_t shades) {
  for (uint32_t i = 0; i < 8; i++, shades >>= 8) out[i] = uint8_t(shades);
}

// Copies count shades of a row into consecutive columns of one LcdBuffer line, p pointing at
// the first of them.
inline void CopyToLine(uint8_t* p, const uint8_t* row, uint32_t count) {
  for (uint32_t x = 0; x < count; x++) p[x * LcdHeight] = row[x];
}
