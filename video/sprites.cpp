// Sprite lines: all 40 sprites in index order, no per-line limit, a later one drawn over an
// earlier one.
#include <cstdint>

#include "core/machine.h"
#include "video/render.h"
#include "video/tile_row.h"

namespace {

constexpr uint32_t SpriteYOffset = 16;  // OAM Y 16 puts a sprite's top row on line 0
constexpr int SpriteXOffset = 8;        // OAM X 8 puts its left column on screen column 0
constexpr uint32_t BytesPerTile = 16;

}  // namespace

void RenderSpriteLine(uint8_t line) {
  const uint8_t lcdc = Machine.IoRegs[RegLCDC];
  if (!(lcdc & LcdcSpritesOn) || SpritesOff || line >= LcdHeight) return;
  const uint32_t height = (lcdc & LcdcTallSprites) ? 16 : 8;
  // Behind-background sprites show only where the line holds the shade of background colour 0.
  const uint8_t backgroundShade0 = Machine.IoRegs[RegBGP] & 3;
  const uint8_t palettes[2] = {Machine.IoRegs[RegOBP0], Machine.IoRegs[RegOBP1]};
  uint8_t* out = LcdBuffer + line;
  for (uint32_t i = 0; i < SpriteCount; i++) {
    const uint8_t* entry = Machine.Oam + 4 * i;
    // Row of the sprite on this line; sprites above or below wrap to large values.
    const uint32_t row = line + SpriteYOffset - entry[0];
    if (row >= height) continue;
    const uint8_t attributes = entry[3];
    const uint8_t tile = height == 16 ? (entry[2] & 0xFE) : entry[2];
    // Rows of a tall sprite run on into the next tile, so a vertical flip over all 16 rows
    // also exchanges the two tiles.
    const uint32_t rowInTiles = (attributes & SpriteFlipY) ? height - 1 - row : row;
    const uint32_t offset = tile * BytesPerTile + 2 * rowInTiles;
    uint8_t low = Machine.VideoRam[offset], high = Machine.VideoRam[offset + 1];
    if (attributes & SpriteFlipX) low = MirrorBits[low], high = MirrorBits[high];
    if (!(low | high)) continue;  // colour 0 is transparent
    const uint8_t palette = palettes[(attributes & SpritePalette1) ? 1 : 0];
    const bool behind = attributes & SpriteBehind;
    const int left = int(entry[1]) - SpriteXOffset;
    for (int c = 0; c < 8; c++) {
      const int x = left + c;
      const uint32_t color = ((low >> (7 - c)) & 1) | ((high >> (7 - c)) & 1) << 1;
      if (color == 0 || x < 0 || x >= int(LcdWidth)) continue;
      uint8_t& pixel = out[uint32_t(x) * LcdHeight];
      if (behind && pixel != backgroundShade0) continue;
      pixel = (palette >> (2 * color)) & 3;
    }
  }
}
