// Background and window lines: each map row is walked tile by tile, every tile row decoded once.
#include "video/render.h"

#include <cstring>

#include "core/machine.h"
#include "video/tile_row.h"

uint8_t LcdBuffer[LcdWidth * LcdHeight];
uint8_t BackgroundOff = 0;
uint8_t SpritesOff = 0;

namespace {

constexpr uint32_t MapLow = 0x1800;     // 0x9800 as a VideoRam offset
constexpr uint32_t MapHigh = 0x1C00;    // 0x9C00
constexpr uint32_t SignedTiles = 0x0800; // 0x8800: tile byte 0x80 is its first tile
constexpr uint32_t MapColumns = 32;
constexpr uint32_t BytesPerTile = 16;

// VideoRam offset of pixel row r (0..7) of the background/window tile that a map byte selects.
inline uint32_t TileRowOffset(uint8_t lcdc, uint8_t tile, uint32_t r) {
  if (lcdc & LcdcUnsignedTiles) return tile * BytesPerTile + 2 * r;
  return SignedTiles + uint32_t(tile ^ 0x80) * BytesPerTile + 2 * r;
}

}  // namespace

void RenderBackgroundLine(uint8_t line) {
  if (line >= LcdHeight) return;
  uint8_t* out = LcdBuffer + line;  // pixel x of the line is out[x * LcdHeight]
  const uint8_t lcdc = Machine.IoRegs[RegLCDC];
  if (!(lcdc & LcdcBackgroundOn) || BackgroundOff) {
    for (uint32_t x = 0; x < LcdWidth; x++) out[x * LcdHeight] = ShadeDarkest;
    return;
  }
  const uint32_t y = (line + Machine.IoRegs[RegSCY]) & 0xFF;
  const uint8_t* mapRow = Machine.VideoRam + ((lcdc & LcdcBackgroundMap) ? MapHigh : MapLow) + (y / 8) * MapColumns;
  const ShadeMap bgp = PaletteShades(Machine.IoRegs[RegBGP]);
  // Screen column x shows map column (x + SCX) modulo 256.
  uint32_t mapX = Machine.IoRegs[RegSCX];
  uint32_t x = 0;
  while (x < LcdWidth) {
    uint64_t row = DecodeTileRow(TileRowOffset(lcdc, mapRow[(mapX / 8) % MapColumns], y % 8));
    for (uint32_t i = mapX % 8; i < 8 && x < LcdWidth; i++, x++, mapX++)
      out[x * LcdHeight] = bgp.Shade[PixelColor(row, i)];
  }
}

void RenderWindowLine(uint8_t line) {
  const uint8_t lcdc = Machine.IoRegs[RegLCDC];
  const uint8_t wx = Machine.IoRegs[RegWX], wy = Machine.IoRegs[RegWY];
  if (!(lcdc & LcdcBackgroundOn) || !(lcdc & LcdcWindowOn)) return;
  if (wx > WindowXLast || wx < WindowXOffset || wy > line || line >= LcdHeight) return;
  uint8_t* out = LcdBuffer + line;
  // No separate window line counter: the window row is always line - WY.
  const uint32_t w = line - wy;
  const uint8_t* mapRow = Machine.VideoRam + ((lcdc & LcdcWindowMap) ? MapHigh : MapLow) + (w / 8) * MapColumns;
  const ShadeMap bgp = PaletteShades(Machine.IoRegs[RegBGP]);
  for (uint32_t tx = 0, left = wx - WindowXOffset; left < LcdWidth; tx++, left += 8) {
    uint64_t row = DecodeTileRow(TileRowOffset(lcdc, mapRow[tx], w % 8));
    const uint32_t count = LcdWidth - left < 8 ? LcdWidth - left : 8;
    for (uint32_t i = 0; i < count; i++) out[(left + i) * LcdHeight] = bgp.Shade[PixelColor(row, i)];
  }
}

void ClearLcdBuffer() { std::memset(LcdBuffer, 0, sizeof LcdBuffer); }
