// Sprite lines: all 40 sprites in index order, no per-line limit, a later one drawn over an
// earlier one.
#include <cstdint>

#include "core/machine.h"
#include "video/render.h"
#include "video/tile_row.h"

namespace {

constexpr int SpriteYOffset = 16;  // OAM Y 16 puts a sprite's top row on line 0
constexpr int SpriteXOffset = 8;   // OAM X 8 puts its left column on screen column 0
constexpr uint32_t BytesPerTile = 16;

}  // namespace

void RenderSpriteLine(uint8_t line) {
  const uint8_t lcdc = Machine.IoRegs[RegLCDC];
  if (!(lcdc & LcdcSpritesOn) || SpritesOff || line >= LcdHeight) return;
  const int height = (lcdc & LcdcTallSprites) ? 16 : 8;
  // Behind-background sprites show only where the line holds the shade of background colour 0.
  const uint8_t backgroundShade0 = Machine.IoRegs[RegBGP] & 3;
  const ShadeMap palettes[2] = {PaletteShades(Machine.IoRegs[RegOBP0]), PaletteShades(Machine.IoRegs[RegOBP1])};
  uint8_t* out = LcdBuffer + line;
  for (uint32_t i = 0; i < SpriteCount; i++) {
    const uint8_t* entry = Machine.Oam + 4 * i;
    const int top = int(entry[0]) - SpriteYOffset;
    if (top > line || top + height - 1 < line) continue;
    const uint8_t attributes = entry[3];
    uint8_t tile = entry[2];
    if (height == 16) tile &= 0xFE;
    // Rows of a tall sprite run on into the next tile, so a vertical flip over all 16 rows
    // also exchanges the two tiles.
    const int rowInSprite = (attributes & SpriteFlipY) ? height - 1 - (line - top) : line - top;
    const uint32_t offset = tile * BytesPerTile + 2 * uint32_t(rowInSprite);
    const uint64_t row = (attributes & SpriteFlipX) ? DecodeTileRowMirrored(offset) : DecodeTileRow(offset);
    if (row == 0) continue;
    const ShadeMap& shades = palettes[(attributes & SpritePalette1) ? 1 : 0];
    const bool behind = attributes & SpriteBehind;
    const int left = int(entry[1]) - SpriteXOffset;
    for (int c = 0; c < 8; c++) {
      const int x = left + c;
      const uint32_t color = PixelColor(row, uint32_t(c));
      if (x < 0 || x >= int(LcdWidth) || color == 0) continue;
      uint8_t& pixel = out[uint32_t(x) * LcdHeight];
      if (behind && pixel != backgroundShade0) continue;
      pixel = shades.Shade[color];
    }
  }
}
