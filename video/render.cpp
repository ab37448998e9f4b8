// Background and window lines: only the tiles that reach the screen are read, each tile row
// decoded and mapped through BGP once, eight pixels at a time.
#include "video/render.h"

#include <cstring>

#include "core/machine.h"
#include "video/tile_row.h"

uint8_t LcdBuffer[LcdWidth * LcdHeight];
uint8_t BackgroundOff = 0;
uint8_t SpritesOff = 0;

namespace {

constexpr uint32_t MapLow = 0x1800;      // 0x9800 as a VideoRam offset
constexpr uint32_t MapHigh = 0x1C00;     // 0x9C00
constexpr uint32_t SignedTiles = 0x0800; // 0x8800: tile byte 0x80 is its first tile
constexpr uint32_t MapColumns = 32;
constexpr uint32_t BytesPerTile = 16;

// Where the background and window tiles lie: map byte b selects the tile at
// Base + (b ^ Flip) * 16, which gives unsigned numbers from 0x8000 or signed ones around 0x9000.
struct TileArea {
  uint32_t Base;
  uint8_t Flip;
};
inline TileArea TileAreaOf(uint8_t lcdc) {
  return (lcdc & LcdcUnsignedTiles) ? TileArea{0, 0x00} : TileArea{SignedTiles, 0x80};
}

// The shades of pixel row r (0..7) of the tile that a map byte selects.
inline uint64_t MapTileRow(TileArea area, uint8_t tile, uint32_t r, const PaletteMasks& bgp) {
  const uint32_t offset = area.Base + uint32_t(tile ^ area.Flip) * BytesPerTile + 2 * r;
  return RowShades(Machine.VideoRam[offset], Machine.VideoRam[offset + 1], bgp);
}

}  // namespace

void RenderBackgroundLine(uint8_t line) {
  if (line >= LcdHeight) return;
  uint8_t* p = LcdBuffer + line;  // pixel x of the line is p[x * LcdHeight]
  const uint8_t lcdc = Machine.IoRegs[RegLCDC];
  if (!(lcdc & LcdcBackgroundOn) || BackgroundOff) {
    for (uint32_t x = 0; x < LcdWidth; x++) p[x * LcdHeight] = ShadeDarkest;
    return;
  }
  const uint32_t y = (line + Machine.IoRegs[RegSCY]) & 0xFF;
  const uint8_t* mapRow = Machine.VideoRam + ((lcdc & LcdcBackgroundMap) ? MapHigh : MapLow) + (y / 8) * MapColumns;
  const PaletteMasks bgp = MasksOf(Machine.IoRegs[RegBGP]);
  const uint32_t r = y % 8;
  const TileArea area = TileAreaOf(lcdc);
  // Screen column x shows map column (x + SCX) modulo 256: the first tile is entered at
  // pixel SCX % 8, and the last one is cut after as many pixels.
  const uint32_t scx = Machine.IoRegs[RegSCX];
  uint32_t tx = scx / 8;
  const uint32_t fine = scx % 8;
  StoreShades(p, MapTileRow(area, mapRow[tx], r, bgp) >> (8 * fine), 8 - fine);
  p += (8 - fine) * LcdHeight;
  for (uint32_t x = 8 - fine; x + 8 <= LcdWidth; x += 8, p += 8 * LcdHeight)
    StoreEightShades(p, MapTileRow(area, mapRow[++tx % MapColumns], r, bgp));
  if (fine) StoreShades(p, MapTileRow(area, mapRow[++tx % MapColumns], r, bgp), fine);
}

void RenderWindowLine(uint8_t line) {
  const uint8_t lcdc = Machine.IoRegs[RegLCDC];
  const uint8_t wx = Machine.IoRegs[RegWX], wy = Machine.IoRegs[RegWY];
  if (!(lcdc & LcdcBackgroundOn) || !(lcdc & LcdcWindowOn)) return;
  if (wx > WindowXLast || wx < WindowXOffset || wy > line || line >= LcdHeight) return;
  // No separate window line counter: the window row is always line - WY.
  const uint32_t w = line - wy;
  const uint8_t* mapRow = Machine.VideoRam + ((lcdc & LcdcWindowMap) ? MapHigh : MapLow) + (w / 8) * MapColumns;
  const PaletteMasks bgp = MasksOf(Machine.IoRegs[RegBGP]);
  const uint32_t r = w % 8;
  const TileArea area = TileAreaOf(lcdc);
  uint32_t left = wx - WindowXOffset, tx = 0;
  uint8_t* p = LcdBuffer + left * LcdHeight + line;
  for (; left + 8 <= LcdWidth; left += 8, p += 8 * LcdHeight) StoreEightShades(p, MapTileRow(area, mapRow[tx++], r, bgp));
  if (left < LcdWidth) StoreShades(p, MapTileRow(area, mapRow[tx], r, bgp), LcdWidth - left);
}

void ClearLcdBuffer() { std::memset(LcdBuffer, 0, sizeof LcdBuffer); }
