// The published line (--accurate), drawn in runs of columns as the dot-level LCD asks. A run
// lays out the background and window of its columns tile row by tile row, their shades into
// LcdBuffer and their colour numbers beside them, and lays the sprites over them; the colour
// numbers stay for the sprites of later runs of the line. A whole line in one run, the common
// case, is laid out straight into shades.
#include <algorithm>
#include <cstring>

#include "core/lcd_dots.h"
#include "core/machine.h"
#include "video/render.h"
#include "video/tile_map.h"
#include "video/tile_row.h"

namespace {

constexpr uint8_t WindowTag = 4;  // added to the colour number of a column laid out from the window

// The line being drawn. The background and window are fetched a tile at a time, ahead of the
// columns that leave: a run is laid out to the end of the tile that holds the next column to
// leave, whose columns wait, fetched, for the next run, so that a write to SCX, SCY or LCDC's
// map and tile bits shows from the tile after it.
struct LineColors {
  uint8_t Laid[LcdWidth];    // colour number of each column laid out, plus WindowTag for the window's
  uint32_t LaidTo;           // 0..160, columns laid out
  uint8_t Shown[LcdWidth];   // colour number each drawn column shows (0 with LCDC bit 0 clear)
  uint8_t Taken[LcdWidth];   // 1: a front sprite owns the column
};
LineColors Line;

ShadeTable BackgroundShades;  // BGP

// Room for the tiles that can cover 160 columns from any pixel of a tile on.
constexpr uint32_t RunTiles = TilesPerLine + 1;

// ---- A whole line in one run, the common case

// Lays the tile rows of a map row from map column first on, from pixel skip of the first, over
// the line: their colour numbers into Line.Shown[from..to-1] and their shades (through BGP, or
// shade 3 for the background switched off by the player) into the line's columns.
void LayShown(uint8_t line, uint32_t from, uint32_t to, const uint8_t* mapRow, uint32_t first, uint32_t skip,
              uint32_t r, uint8_t lcdc, bool darkest) {
  uint8_t colors[RunTiles * 8];
  const uint32_t count = (skip + (to - from) + 7) / 8;
  const TileArea area = TileAreaOf(lcdc);
  LayTileRows(colors, mapRow, first, count, area, r, RowColors);
  std::memcpy(Line.Shown + from, colors + skip, to - from);
  uint8_t* out = Picture.LcdBuffer + from * LcdHeight + line;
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

// Where column x of the background comes from: map column (x + SCX) modulo 256, with SCX's
// fine part as drawing began; and of the window: its column x - WindowColumn + WindowShift.
struct Source {
  const uint8_t* MapRow;
  uint32_t Pixel;  // map pixel of the column: its tile is Pixel / 8 from the row's start
  uint32_t Row;    // pixel row in the tile
};
Source BackgroundAt(uint8_t line, uint32_t x, uint8_t lcdc) {
  const uint8_t* io = Machine.IoRegs;
  const uint32_t y = (line + io[RegSCY]) & 0xFF;
  return {MapRow(lcdc, LcdcBackgroundMap, y / 8), (io[RegSCX] & ~7u) + x + DotLcd.FineScroll, y % 8};
}
Source WindowAt(uint32_t x, uint8_t lcdc) {
  const DotLcdState& lcd = DotLcd;
  const uint32_t row = lcd.WindowRow;
  return {MapRow(lcdc, LcdcWindowMap, row / 8), x - lcd.WindowColumn + lcd.WindowShift, row % 8};
}

void LayLine(uint8_t line, uint8_t lcdc, uint32_t window) {
  if (window > 0) {
    const Source at = BackgroundAt(line, 0, lcdc);
    LayShown(line, 0, window, at.MapRow, at.Pixel / 8, at.Pixel % 8, at.Row, lcdc, Picture.BackgroundOff);
  }
  if (window < LcdWidth) {
    const Source at = WindowAt(window, lcdc);
    LayShown(line, window, LcdWidth, at.MapRow, at.Pixel / 8, at.Pixel % 8, at.Row, lcdc, false);
  }
}

// ---- Runs that end inside the line

// Lays out the columns from LaidTo to the end of the tile that holds column to, the next to
// leave: the background up to the window's column, the window from there.
void LayAhead(uint8_t line, uint32_t to, uint8_t lcdc, uint32_t window) {
  while (Line.LaidTo <= to && Line.LaidTo < LcdWidth) {
    const uint32_t x = Line.LaidTo;
    const bool inWindow = x >= window;
    const Source at = inWindow ? WindowAt(x, lcdc) : BackgroundAt(line, x, lcdc);
    const uint32_t skip = at.Pixel % 8;
    const uint32_t end = std::min({x + ((to - x + skip) / 8 + 1) * 8 - skip, inWindow ? LcdWidth : window, LcdWidth});
    uint8_t colors[RunTiles * 8];
    LayTileRows(colors, at.MapRow, at.Pixel / 8, (skip + end - x + 7) / 8, TileAreaOf(lcdc), at.Row, RowColors);
    const uint8_t tag = inWindow ? WindowTag : 0;
    for (uint32_t i = x; i < end; i++) Line.Laid[i] = uint8_t(colors[skip + i - x] | tag);
    Line.LaidTo = end;
  }
}

// Columns from..to-1 leave with BGP and LCDC bit 0 as they are now.
void ShowLaid(uint8_t line, uint32_t from, uint32_t to, uint8_t lcdc) {
  const uint8_t bgp = Machine.IoRegs[RegBGP];
  const bool blank = !(lcdc & LcdcBackgroundOn);
  uint8_t* out = Picture.LcdBuffer + line;
  for (uint32_t x = from; x < to; x++) {
    const uint8_t color = blank ? 0 : Line.Laid[x] & 3;
    Line.Shown[x] = color;
    const bool darkest = Picture.BackgroundOff && !(Line.Laid[x] & WindowTag) && !blank;
    out[x * LcdHeight] = blank ? ShadeLightest : darkest ? ShadeDarkest : uint8_t((bgp >> (2 * color)) & 3);
  }
}

}  // namespace

// The window shows from WindowColumn on while LCDC bit 5 is set; clearing it brings the
// background back from the next tile. LCDC bit 0 and the palettes act as the columns leave.
void DrawLineColumns(uint8_t line, uint32_t from, uint32_t to) {
  to = std::min(to, LcdWidth);
  if (line >= LcdHeight || from >= to) return;
  if (from == 0) {
    std::memset(Line.Taken, 0, sizeof Line.Taken);
    Line.LaidTo = 0;
  }
  const uint8_t lcdc = Machine.IoRegs[RegLCDC];
  const uint32_t window = (lcdc & LcdcWindowOn) ? std::min<uint32_t>(DotLcd.WindowColumn, LcdWidth) : LcdWidth;
  if (from == 0 && to == LcdWidth && (lcdc & LcdcBackgroundOn)) {
    LayLine(line, lcdc, window);
    Line.LaidTo = LcdWidth;
  } else {
    if (window >= from && window < Line.LaidTo) Line.LaidTo = window;  // the window's start drops the fetched background
    LayAhead(line, to, lcdc, window);
    ShowLaid(line, from, to, lcdc);
  }
  DrawLineSpriteColumns(line, from, to, Line.Shown, Line.Taken);
}
