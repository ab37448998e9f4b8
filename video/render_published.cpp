// The published line (--accurate), drawn in runs of columns as the dot-level LCD asks. A run
// lays out the background and window of its columns tile row by tile row, their shades into
// LcdBuffer and their colour numbers beside them, and lays the sprites over them; the colour
// numbers stay for the sprites of later runs of the line.
#include <algorithm>
#include <cstring>

#include "core/lcd_dots.h"
#include "core/machine.h"
#include "video/render.h"
#include "video/tile_map.h"
#include "video/tile_row.h"

namespace {

// The line being drawn.
struct LineColors {
  uint8_t Colors[LcdWidth];  // background or window colour number of each drawn column (0 with LCDC bit 0 clear)
  uint8_t Taken[LcdWidth];   // 1: a front sprite owns the column
};
LineColors Line;

ShadeTable BackgroundShades;  // BGP

// Room for the tiles that can cover 160 columns from any pixel of a tile on.
constexpr uint32_t RunTiles = TilesPerLine + 1;

// Lays the tile rows of a map row from map column first on, from pixel skip of the first, over
// width columns from column from: their colour numbers into Line.Colors and their shades
// (through BGP, or shade 3 for the background switched off by the player) into the line.
[[gnu::always_inline]] inline void LayRun(uint8_t line, uint32_t from, uint32_t width, const uint8_t* mapRow,
                                          uint32_t first, uint32_t skip, uint32_t r, uint8_t lcdc, bool darkest) {
  uint8_t colors[RunTiles * 8];
  const uint32_t to = from + width;
  const uint32_t count = (skip + width + 7) / 8;
  const TileArea area = TileAreaOf(lcdc);
  LayTileRows(colors, mapRow, first, count, area, r, RowColors);
  std::memcpy(Line.Colors + from, colors + skip, to - from);
  uint8_t* out = LcdBuffer + from * LcdHeight + line;
  const uint8_t bgp = Machine.IoRegs[RegBGP];
  if (darkest) {
    for (uint32_t x = 0; x < to - from; x++) out[x * LcdHeight] = ShadeDarkest;
  } else if (bgp == IdentityPalette) {
    CopyToLine(out, colors + skip, to - from);
  } else {
    uint8_t shades[RunTiles * 8];
    const ShadeTable& table = ShadesFor(BackgroundShades, bgp);
    LayTileRows(shades, mapRow, first, count, area, r, [&table](uint8_t low, uint8_t high) { return RowShades(low, high, table); });
    CopyToLine(out, shades + skip, to - from);
  }
}

// A whole line, the common run, has its width known to the compiler.
void LayColumns(uint8_t line, uint32_t from, uint32_t to, const uint8_t* mapRow, uint32_t first, uint32_t skip,
                uint32_t r, uint8_t lcdc, bool darkest) {
  if (to - from == LcdWidth)
    LayRun(line, from, LcdWidth, mapRow, first, skip, r, lcdc, darkest);
  else
    LayRun(line, from, to - from, mapRow, first, skip, r, lcdc, darkest);
}

// Column x shows map column (x + SCX) modulo 256, with SCX's fine part as drawing began.
void LayBackground(uint8_t line, uint32_t from, uint32_t to, uint8_t lcdc) {
  const uint8_t* io = Machine.IoRegs;
  const uint32_t y = (line + io[RegSCY]) & 0xFF;
  const uint32_t pixel = from + DotLcd.FineScroll;  // from the first tile the SCX coarse part names
  LayColumns(line, from, to, MapRow(lcdc, LcdcBackgroundMap, y / 8), (io[RegSCX] >> 3) + pixel / 8, pixel % 8, y % 8,
             lcdc, BackgroundOff);
}

// The window's column 0 is at WindowColumn, less the columns cut off at the left edge.
void LayWindow(uint8_t line, uint32_t from, uint32_t to, uint8_t lcdc) {
  const DotLcdState& lcd = DotLcd;
  const uint32_t w = lcd.WindowRow;
  const uint32_t pixel = from - lcd.WindowColumn + lcd.WindowShift;
  LayColumns(line, from, to, MapRow(lcdc, LcdcWindowMap, w / 8), pixel / 8, pixel % 8, w % 8, lcdc, false);
}

}  // namespace

// The window shows from WindowColumn on while LCDC bits 5 and 0 are set; clearing bit 5 brings
// the background back for the rest of the line.
void DrawLineColumns(uint8_t line, uint32_t from, uint32_t to) {
  to = std::min(to, LcdWidth);
  if (line >= LcdHeight || from >= to) return;
  if (from == 0) std::memset(Line.Taken, 0, sizeof Line.Taken);
  const uint8_t lcdc = Machine.IoRegs[RegLCDC];
  if (!(lcdc & LcdcBackgroundOn)) {
    std::memset(Line.Colors + from, 0, to - from);
    uint8_t* out = LcdBuffer + line;
    for (uint32_t x = from; x < to; x++) out[x * LcdHeight] = ShadeLightest;
  } else {
    const uint32_t window = (lcdc & LcdcWindowOn) ? std::clamp<uint32_t>(DotLcd.WindowColumn, from, to) : to;
    if (from < window) LayBackground(line, from, window, lcdc);
    if (window < to) LayWindow(line, window, to, lcdc);
  }
  DrawLineSpriteColumns(line, from, to, Line.Colors, Line.Taken);
}
