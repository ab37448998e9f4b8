// Sprite lines. By default all 40 sprites in index order, no per-line limit, a later one
// drawn over an earlier one; the published console's runs of a line follow at the end.
#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>

#include "core/lcd_dots.h"
#include "core/machine.h"
#include "video/render.h"
#include "video/tile_map.h"
#include "video/tile_row.h"

namespace {

constexpr uint32_t SpriteYOffset = 16;  // OAM Y 16 puts a sprite's top row on line 0
constexpr int SpriteXOffset = 8;        // OAM X 8 puts its left column on screen column 0

ShadeTable SpriteShades[2];  // OBP0, OBP1

// The sprites on each line, one bit per sprite in index order, for a copy of OAM and a sprite
// height. Most games change OAM once a frame, so the 40 Y tests of a line become one
// comparison of OAM with the copy; whenever they differ, the lines are worked out again.
struct SpriteCoverage {
  uint8_t Oam[OamSize];
  uint32_t Height = 0;  // 8 or 16; 0 before the first line
  uint64_t Lines[LcdHeight];
};
SpriteCoverage Coverage;

uint64_t SpritesOnLine(uint8_t line, uint32_t height) {
  if (Coverage.Height != height || std::memcmp(Coverage.Oam, Machine.Oam, OamSize) != 0) {
    std::memcpy(Coverage.Oam, Machine.Oam, OamSize);
    Coverage.Height = height;
    std::memset(Coverage.Lines, 0, sizeof Coverage.Lines);
    for (uint32_t i = 0; i < SpriteCount; i++) {
      const int top = int(Machine.Oam[4 * i]) - int(SpriteYOffset);
      for (int y = std::max(top, 0); y < std::min(top + int(height), int(LcdHeight)); y++)
        Coverage.Lines[y] |= uint64_t(1) << i;
    }
  }
  return Coverage.Lines[line];
}

// The two bit planes of a sprite's row on a line, mirrored when the sprite is flipped
// horizontally. top is the line + 16.
struct SpriteRow {
  uint8_t Low, High;
};
inline SpriteRow SpriteRowOf(const uint8_t* entry, uint8_t top, uint32_t height) {
  // Row of a sprite on this line, counted in bytes: a sprite above or below the line gives a
  // row past its height (top - Y lies in -239..159, and its negative values wrap to 17..255).
  const uint8_t row = uint8_t(top - entry[0]);
  const uint8_t attributes = entry[3];
  const uint8_t tile = height == 16 ? (entry[2] & 0xFE) : entry[2];
  // Rows of a tall sprite run on into the next tile, so a vertical flip over all 16 rows
  // also exchanges the two tiles.
  const uint32_t rowInTiles = (attributes & SpriteFlipY) ? height - 1 - row : row;
  const uint32_t offset = tile * BytesPerTile + 2 * rowInTiles;
  uint8_t low = Machine.VideoRam[offset], high = Machine.VideoRam[offset + 1];
  if (attributes & SpriteFlipX) low = MirrorBits[low], high = MirrorBits[high];
  return {low, high};
}

// The columns of a sprite whose left edge is at screen column left that lie on the screen:
// bit 7 - c for column c.
inline uint8_t ColumnsOnScreen(int left) {
  uint32_t columns = 0xFF;
  if (left < 0) columns = left <= -8 ? 0 : columns >> -left;
  if (left > int(LcdWidth) - 8) columns = left >= int(LcdWidth) ? 0 : columns & (0xFF << (left - (int(LcdWidth) - 8)));
  return uint8_t(columns);
}

}  // namespace

// Out of line, as the other line routines (video/render.cpp).
[[gnu::noinline]] void DefaultSpriteLine(uint8_t line) {
  const uint8_t lcdc = Machine.IoRegs[RegLCDC];
  if (!(lcdc & LcdcSpritesOn) || Picture.SpritesOff || line >= LcdHeight) return;
  const uint32_t height = (lcdc & LcdcTallSprites) ? 16 : 8;
  // Behind-background sprites show only where the line holds the shade of background colour 0.
  const uint8_t backgroundShade0 = Machine.IoRegs[RegBGP] & 3;
  const ShadeTable* palettes[2] = {&ShadesFor(SpriteShades[0], Machine.IoRegs[RegOBP0]),
                                   &ShadesFor(SpriteShades[1], Machine.IoRegs[RegOBP1])};
  uint8_t* out = Picture.LcdBuffer + line;
  const uint8_t top = uint8_t(line + SpriteYOffset);
  for (uint64_t covering = SpritesOnLine(line, height); covering != 0; covering &= covering - 1) {
    const uint8_t* entry = Machine.Oam + 4 * std::countr_zero(covering);
    const uint8_t attributes = entry[3];
    const auto [low, high] = SpriteRowOf(entry, top, height);
    const uint8_t opaque = low | high;  // colour 0 is transparent
    if (!opaque) continue;
    const int left = int(entry[1]) - SpriteXOffset;
    const uint8_t shown = opaque & ColumnsOnScreen(left);
    if (!shown) continue;
    const uint64_t shades = RowShades(low, high, *palettes[(attributes & SpritePalette1) ? 1 : 0]);
    // Column c of the sprite is bit 7 - c of shown; the loops visit only the pixels drawn.
    if (attributes & SpriteBehind) {
      for (uint32_t bits = shown; bits != 0; bits &= bits - 1) {
        const int c = 7 - std::countr_zero(bits);
        uint8_t& pixel = out[uint32_t(left + c) * LcdHeight];
        if (pixel == backgroundShade0) pixel = uint8_t(shades >> (8 * c));
      }
    } else {
      for (uint32_t bits = shown; bits != 0; bits &= bits - 1) {
        const int c = 7 - std::countr_zero(bits);
        out[uint32_t(left + c) * LcdHeight] = uint8_t(shades >> (8 * c));
      }
    }
  }
}

// The sprites the LCD's OAM scan kept for the line, front to back: where they overlap, the
// one with the smaller X is in front, the lower index on equal X. A column belongs to the
// front sprite with an opaque pixel there even where that sprite lets the background show
// through, so it hides the sprites behind it. The sprite's row is read with the height LCDC
// gives now.
void DrawLineSpriteColumns(uint8_t line, uint32_t from, uint32_t to, const uint8_t* colors, uint8_t* taken) {
  const uint8_t lcdc = Machine.IoRegs[RegLCDC];
  if (!(lcdc & LcdcSpritesOn) || Picture.SpritesOff) return;
  const uint32_t height = (lcdc & LcdcTallSprites) ? 16 : 8;
  const ShadeTable* palettes[2] = {&ShadesFor(SpriteShades[0], Machine.IoRegs[RegOBP0]),
                                   &ShadesFor(SpriteShades[1], Machine.IoRegs[RegOBP1])};
  uint8_t* out = Picture.LcdBuffer + line;
  const uint8_t top = uint8_t(line + SpriteYOffset);
  const DotLcdState& lcd = DotLcd;
  for (uint32_t k = 0; k < lcd.SpriteCount; k++) {
    const uint8_t* entry = Machine.Oam + 4 * (lcd.Sprites[k] & 0xFF);
    const int left = int(lcd.Sprites[k] >> 8) - SpriteXOffset;
    const int first = std::max(int(from) - left, 0), last = std::min(int(to) - left, 8);
    if (first >= last) continue;
    const uint8_t attributes = entry[3];
    const auto [low, high] = SpriteRowOf(entry, top, height);
    const uint8_t opaque = low | high;  // colour 0 is transparent
    if (!opaque) continue;
    const uint64_t shades = RowShades(low, high, *palettes[(attributes & SpritePalette1) ? 1 : 0]);
    const bool behind = attributes & SpriteBehind;
    for (int c = first; c < last; c++) {
      const uint32_t x = uint32_t(left + c);
      if (!(opaque & (0x80 >> c)) || taken[x]) continue;
      taken[x] = 1;
      if (behind && colors[x] != 0) continue;
      out[x * LcdHeight] = uint8_t(shades >> (8 * c));
    }
  }
}
