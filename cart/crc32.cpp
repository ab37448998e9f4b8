// The standard CRC-32 (reflected polynomial 0xEDB88320), one table lookup per byte.
#include <array>

#include "cart/rom.h"

namespace {

constexpr uint32_t Crc32Polynomial = 0xEDB88320;

// Each entry n is the remainder of byte n alone: eight right shifts, XORing in the polynomial
// whenever the bit shifted out is 1, so one lookup per byte replaces those eight steps.
constexpr std::array<uint32_t, 256> MakeCrc32Table() {
  std::array<uint32_t, 256> table{};
  for (uint32_t n = 0; n < 256; n++) {
    uint32_t c = n;
    for (int bit = 0; bit < 8; bit++) c = (c & 1) ? (Crc32Polynomial ^ (c >> 1)) : (c >> 1);
    table[n] = c;
  }
  return table;
}

constexpr std::array<uint32_t, 256> Crc32Table = MakeCrc32Table();
static_assert(Crc32Table.size() == 256);
static_assert(Crc32Table[1] == 0x77073096 && Crc32Table[255] == 0x2D02EF8D);

}  // namespace

uint32_t ComputeCrc32(const uint8_t* bytes, size_t length) {
  // An empty input gives 0, the same value the loop and the final inversion would give.
  if (length < 1) return 0;
  uint32_t crc = 0xFFFFFFFF;
  // The low byte of the running value XOR the input byte picks the entry; the rest moves down
  // eight bits.
  for (size_t i = 0; i < length; i++) crc = Crc32Table[(crc ^ bytes[i]) & 0xFF] ^ (crc >> 8);
  return ~crc;
}
