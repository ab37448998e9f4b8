// Background and window lines: only the tiles that reach the screen are read, each tile row
// decoded and mapped through BGP at once, eight pixels at a time.
#include "video/render.h"

#include <cstring>

#include "core/machine.h"
#include "core/mode.h"
#include "video/tile_row.h"

PictureState Picture;

namespace {

constexpr uint32_t MapLow = 0x1800;      // 0x9800 as a VideoRam offset
constexpr uint32_t MapHigh = 0x1C00;     // 0x9C00
constexpr uint32_t SignedTiles = 0x0800; // 0x8800: tile byte 0x80 is its first tile
constexpr uint32_t MapColumns = 32;
constexpr uint32_t BytesPerTile = 16;
constexpr uint32_t TilesPerLine = LcdWidth / 8 + 1;  // with fine scrolling, 21 tiles reach the screen

ShadeTable BackgroundShades;  // BGP, for the background and the window

// Where the background and window tiles lie: map byte b selects the tile at
// Base + (b ^ Flip) * 16, which gives unsigned numbers from 0x8000 or signed ones around 0x9000.
struct TileArea {
  uint32_t Base;
  uint8_t Flip;
};
inline TileArea TileAreaOf(uint8_t lcdc) {
  return (lcdc & LcdcUnsignedTiles) ? TileArea{0, 0x00} : TileArea{SignedTiles, 0x80};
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

// The same, mapped through BGP.
inline void LayBackgroundTileRows(uint8_t* row, const uint8_t* mapRow, uint32_t first, uint32_t count, TileArea area,
                                  uint32_t r) {
  const uint8_t bgp = Machine.IoRegs[RegBGP];
  if (bgp == IdentityPalette) return LayTileRows(row, mapRow, first, count, area, r, RowColors);
  const ShadeTable& shades = ShadesFor(BackgroundShades, bgp);
  LayTileRows(row, mapRow, first, count, area, r, [&shades](uint8_t low, uint8_t high) { return RowShades(low, high, shades); });
}

// The published window's progress through one frame: it starts on the first line where LY
// meets WY and then shows its rows one after the other, on the lines where it is drawn,
// whatever WY does later. A line of another frame, or one that does not come after the last
// line seen (a frame drawn after skipped ones, the LCD switched on), or the first line after
// a loaded state starts it afresh, counted as if the window had been drawn on every line
// since WY; from line 0 on that is the console's own count.
struct WindowProgress {
  uint64_t Frame = ~uint64_t(0);  // TotalCycles - FrameCycles, the same for every line of a frame
  int LastLine = 0;               // -1..143, the last line seen in that frame
  uint8_t Started = 0;            // 0 or 1: LY has met WY in that frame
  uint8_t Row = 0;                // 0..144, window rows drawn so far in that frame
};
WindowProgress Window;

void FollowWindow(uint8_t line, uint8_t wy) {
  const uint64_t frame = Machine.TotalCycles - Machine.FrameCycles;
  if (frame != Window.Frame || int(line) <= Window.LastLine) {
    Window.Frame = frame;
    Window.Started = wy < line;
    Window.Row = wy < line ? uint8_t(line - wy) : 0;
    Window.LastLine = int(line) - 1;
  }
  if (int(wy) > Window.LastLine && wy <= line) Window.Started = 1;
  Window.LastLine = line;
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

// LCDC bit 0 clear blanks the background to white.
[[gnu::noinline]] void PublishedBackgroundLine(uint8_t line) {
  if (line >= LcdHeight) return;
  if ((Machine.IoRegs[RegLCDC] & LcdcBackgroundOn) || Picture.BackgroundOff) return DefaultBackgroundLine(line);
  uint8_t* p = Picture.LcdBuffer + line;
  for (uint32_t x = 0; x < LcdWidth; x++) p[x * LcdHeight] = ShadeLightest;
}

// The window row is the window's own count; WX 0-6 puts its left edge off the screen, cutting
// off its first 7 - WX columns.
[[gnu::noinline]] void PublishedWindowLine(uint8_t line) {
  if (line >= LcdHeight) return;
  const uint8_t lcdc = Machine.IoRegs[RegLCDC];
  const uint8_t wx = Machine.IoRegs[RegWX];
  FollowWindow(line, Machine.IoRegs[RegWY]);
  if (!Window.Started || !(lcdc & LcdcBackgroundOn) || !(lcdc & LcdcWindowOn) || wx > WindowXLast) return;
  const uint32_t w = Window.Row++;
  const uint32_t left = wx < WindowXOffset ? 0 : wx - WindowXOffset;
  const uint32_t cut = wx < WindowXOffset ? WindowXOffset - wx : 0;
  const uint8_t* mapRow = Machine.VideoRam + ((lcdc & LcdcWindowMap) ? MapHigh : MapLow) + (w / 8) * MapColumns;
  uint8_t row[TilesPerLine * 8];
  LayBackgroundTileRows(row, mapRow, 0, (cut + LcdWidth - left + 7) / 8, TileAreaOf(lcdc), w % 8);
  CopyToLine(Picture.LcdBuffer + left * LcdHeight + line, row + cut, LcdWidth - left);
}

void ClearLcdBuffer() { std::memset(Picture.LcdBuffer, 0, sizeof Picture.LcdBuffer); }

void ForgetWindowProgress() { Window = WindowProgress{}; }

