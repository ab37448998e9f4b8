// Tile rows as the console stores them (two bytes, bit 7 the leftmost pixel), decoded into
// eight colour numbers at once: byte i of the result (value >> 8i & 3) is pixel i from the left.
#pragma once
#include <array>
#include <cstdint>

#include "core/machine.h"

// Byte i of entry v holds bit 7 - i of v (Forward) or bit i of v (Mirrored).
constexpr std::array<uint64_t, 256> SpreadBits(bool mirrored) {
  std::array<uint64_t, 256> table{};
  for (uint32_t v = 0; v < 256; v++)
    for (uint32_t i = 0; i < 8; i++) {
      uint32_t bit = mirrored ? i : 7 - i;
      table[v] |= uint64_t((v >> bit) & 1) << (8 * i);
    }
  return table;
}
inline constexpr std::array<uint64_t, 256> SpreadForward = SpreadBits(false);
inline constexpr std::array<uint64_t, 256> SpreadMirrored = SpreadBits(true);

// The row whose first byte is at VideoRam[offset]; offset is at most VideoRamSize - 2.
inline uint64_t DecodeTileRow(uint32_t offset) {
  return SpreadForward[Machine.VideoRam[offset]] | SpreadForward[Machine.VideoRam[offset + 1]] << 1;
}
inline uint64_t DecodeTileRowMirrored(uint32_t offset) {
  return SpreadMirrored[Machine.VideoRam[offset]] | SpreadMirrored[Machine.VideoRam[offset + 1]] << 1;
}
inline uint32_t PixelColor(uint64_t row, uint32_t i) { return uint32_t(row >> (8 * i)) & 3; }

// The four shades a palette register (BGP, OBP0, OBP1) gives colour numbers 0..3.
struct ShadeMap {
  uint8_t Shade[4];
};
inline ShadeMap PaletteShades(uint8_t reg) {
  return {{uint8_t(reg & 3), uint8_t((reg >> 2) & 3), uint8_t((reg >> 4) & 3), uint8_t((reg >> 6) & 3)}};
}
