// Background and window lines: only the tiles that reach the screen are read, each tile row
// decoded and mapped through BGP at once, eight pixels at a time.
#include "video/render.h"

#include <cstring>

#include "core/machine.h"
#include "video/tile_map.h"
#include "video/tile_row.h"

PictureState Picture;

namespace {

ShadeTable BackgroundShades;  // BGP, for the background and the window

// LayTileRows mapped through BGP.
inline void LayBackgroundTileRows(uint8_t* row, const uint8_t* mapRow, uint32_t first, uint32_t count, TileArea area,
                                  uint32_t r) {
  const uint8_t bgp = Machine.IoRegs[RegBGP];
  if (bgp == IdentityPalette) return LayTileRows(row, mapRow, first, count, area, r, RowColors);
  const ShadeTable& shades = ShadesFor(BackgroundShades, bgp);
  LayTileRows(row, mapRow, first, count, area, r, [&shades](uint8_t low, uint8_t high) { return RowShades(low, high, shades); });
}

}  // namespace

// The line routines stay out of line: called from the LCD timing, which runs after every
// instruction, they would otherwise be expanded into that code and crowd it.
[[gnu::noinline]] void DefaultBackgroundLine(uint8_t line) {
  if (line >= LcdHeight) return;
  uint8_t* p = Picture.LcdBuffer + line;  // pixel x of the line is p[x * LcdHeight]
  const uint8_t lcdc = Machine.IoRegs[RegLCDC];
  if (!(lcdc & LcdcBackgroundOn) || Picture.BackgroundOff) {
    for (uint32_t x = 0; x < LcdWidth; x++) p[x * LcdHeight] = ShadeDarkest;
    return;
  }
  const uint32_t y = (line + Machine.IoRegs[RegSCY]) & 0xFF;
  const uint8_t* mapRow = Machine.VideoRam + ((lcdc & LcdcBackgroundMap) ? MapHigh : MapLow) + (y / 8) * MapColumns;
  // Screen column x shows map column (x + SCX) modulo 256: the 21 tiles that reach the screen
  // are laid out side by side in a row, from which the line is taken at pixel SCX % 8.
  const uint32_t scx = Machine.IoRegs[RegSCX];
  uint8_t row[TilesPerLine * 8];
  LayBackgroundTileRows(row, mapRow, scx / 8, TilesPerLine, TileAreaOf(lcdc), y % 8);
  CopyToLine(p, row + scx % 8, LcdWidth);
}

[[gnu::noinline]] void DefaultWindowLine(uint8_t line) {
  const uint8_t lcdc = Machine.IoRegs[RegLCDC];
  const uint8_t wx = Machine.IoRegs[RegWX], wy = Machine.IoRegs[RegWY];
  if (!(lcdc & LcdcBackgroundOn) || !(lcdc & LcdcWindowOn)) return;
  if (wx > WindowXLast || wx < WindowXOffset || wy > line || line >= LcdHeight) return;
  // No separate window line counter: the window row is always line - WY.
  const uint32_t w = line - wy;
  const uint8_t* mapRow = Machine.VideoRam + ((lcdc & LcdcWindowMap) ? MapHigh : MapLow) + (w / 8) * MapColumns;
  // The window's tiles from its left edge to the screen's, side by side in a row.
  const uint32_t left = wx - WindowXOffset;
  uint8_t row[TilesPerLine * 8];
  LayBackgroundTileRows(row, mapRow, 0, (LcdWidth - left + 7) / 8, TileAreaOf(lcdc), w % 8);
  CopyToLine(Picture.LcdBuffer + left * LcdHeight + line, row, LcdWidth - left);
}

void ClearLcdBuffer() { std::memset(Picture.LcdBuffer, 0, sizeof Picture.LcdBuffer); }
