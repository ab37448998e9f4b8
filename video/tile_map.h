// The background and window maps and the tiles they name, as both line renderers read them.
#pragma once
#include <cstdint>

#include "core/machine.h"
#include "video/render.h"
#include "video/tile_row.h"

constexpr uint32_t MapLow = 0x1800;      // 0x9800 as a VideoRam offset
constexpr uint32_t MapHigh = 0x1C00;     // 0x9C00
constexpr uint32_t SignedTiles = 0x0800; // 0x8800: tile byte 0x80 is its first tile
constexpr uint32_t MapColumns = 32;
constexpr uint32_t BytesPerTile = 16;
constexpr uint32_t TilesPerLine = LcdWidth / 8 + 1;  // with fine scrolling, 21 tiles reach the screen

// Where the background and window tiles lie: map byte b selects the tile at
// Base + (b ^ Flip) * 16, which gives unsigned numbers from 0x8000 or signed ones around 0x9000.
struct TileArea {
  uint32_t Base;
  uint8_t Flip;
};
inline TileArea TileAreaOf(uint8_t lcdc) {
  return (lcdc & LcdcUnsignedTiles) ? TileArea{0, 0x00} : TileArea{SignedTiles, 0x80};
}

// The first byte of the map row (0..31) of the background's (LcdcBackgroundMap) or the
// window's (LcdcWindowMap) map.
inline const uint8_t* MapRow(uint8_t lcdc, uint8_t mapBit, uint32_t row) {
  return Machine.VideoRam + ((lcdc & mapBit) ? MapHigh : MapLow) + row * MapColumns;
}

// Lays the pixel rows r (0..7) of count tiles of a map row side by side, from map column
// first on (wrapping at the map's right edge), each decoded by decode(low, high).
template <typename Decode>
inline void LayTileRows(uint8_t* row, const uint8_t* mapRow, uint32_t first, uint32_t count, TileArea area, uint32_t r,
                        Decode decode) {
  const uint8_t* tileRows = Machine.VideoRam + area.Base + 2 * r;
  for (uint32_t i = 0; i < count; i++) {
    const uint8_t* bytes = tileRows + uint32_t(mapRow[(first + i) % MapColumns] ^ area.Flip) * BytesPerTile;
    StoreRow(row + 8 * i, decode(bytes[0], bytes[1]));
  }
}
