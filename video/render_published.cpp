// The published line (--accurate), drawn in runs of columns as the dot-level LCD asks. A run
// lays out the background and window colour numbers of its columns, tile row by tile row, maps
// them through BGP into LcdBuffer and lays the sprites over them; the colour numbers stay for
// the sprites of later runs of the line.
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

// Room for the tiles that can cover 160 columns from any pixel of a tile on.
constexpr uint32_t RunTiles = TilesPerLine + 1;

// Lays count tile rows of a map row from map column first on, and copies the colour numbers
// from pixel skip of the first into Line.Colors[from..to-1].
void LayColors(uint32_t from, uint32_t to, const uint8_t* mapRow, uint32_t first, uint32_t skip, TileArea area,
               uint32_t r) {
  uint8_t row[RunTiles * 8];
  const uint32_t count = (skip + (to - from) + 7) / 8;
  LayTileRows(row, mapRow, first, count, area, r, RowColors);
  std::memcpy(Line.Colors + from, row + skip, to - from);
}

// Column x shows map column (x + SCX) modulo 256, with SCX's fine part as drawing began.
void LayBackground(uint8_t line, uint32_t from, uint32_t to, uint8_t lcdc) {
  const uint8_t* io = Machine.IoRegs;
  const uint32_t y = (line + io[RegSCY]) & 0xFF;
  const uint32_t pixel = from + DotLcd.FineScroll;  // from the first tile the SCX coarse part names
  LayColors(from, to, MapRow(lcdc, LcdcBackgroundMap, y / 8), (io[RegSCX] >> 3) + pixel / 8, pixel % 8, TileAreaOf(lcdc),
            y % 8);
}

// The window's column 0 is at WindowColumn, less the columns cut off at the left edge.
void LayWindow(uint32_t from, uint32_t to, uint8_t lcdc) {
  const DotLcdState& lcd = DotLcd;
  const uint32_t w = lcd.WindowRow;
  const uint32_t pixel = from - lcd.WindowColumn + lcd.WindowShift;
  LayColors(from, to, MapRow(lcdc, LcdcWindowMap, w / 8), pixel / 8, pixel % 8, TileAreaOf(lcdc), w % 8);
}

// Maps the colour numbers of columns from..to-1 through BGP into the line; BackgroundOff
// shows them as shade 3.
void ShadeColumns(uint8_t line, uint32_t from, uint32_t to, bool darkest) {
  const uint8_t bgp = Machine.IoRegs[RegBGP];
  const uint8_t shades[4] = {uint8_t(bgp & 3), uint8_t((bgp >> 2) & 3), uint8_t((bgp >> 4) & 3), uint8_t(bgp >> 6)};
  uint8_t* out = LcdBuffer + line;
  if (darkest) {
    for (uint32_t x = from; x < to; x++) out[x * LcdHeight] = ShadeDarkest;
  } else {
    for (uint32_t x = from; x < to; x++) out[x * LcdHeight] = shades[Line.Colors[x]];
  }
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
    if (from < window) {
      LayBackground(line, from, window, lcdc);
      ShadeColumns(line, from, window, BackgroundOff);
    }
    if (window < to) {
      LayWindow(window, to, lcdc);
      ShadeColumns(line, window, to, false);
    }
  }
  DrawLineSpriteColumns(line, from, to, Line.Colors, Line.Taken);
}
