/*
 * Builds renderer test scenes by writing straight into Machine.VideoRam and Machine.Oam, then
 * reads the result back from LcdBuffer through LcdPixel. Tiles are given as text rows of colour
 * digits, which PutTileRow turns into the two bit planes the renderer reads. RenderLines calls the
 * three line routines for each line, in the order background, window, sprites.
 */
#include "tests/support/video_scene.h"

#include "core/machine.h"
#include "video/font.h"
#include "video/render.h"

// Bit 0 of each digit goes into the low plane and bit 1 into the high plane, with the first
// character at bit 7. For example, "31" gives low 0xC0 and high 0x80. A string shorter than 8
// stops at its terminator, which leaves the remaining pixels at colour 0.
void PutTileRow(uint32_t offset, uint32_t row, const char* colors) {
  uint8_t low = 0, high = 0;
  for (int i = 0; i < 8 && colors[i]; i++) {
    const uint8_t c = uint8_t(colors[i] - '0');
    low |= uint8_t((c & 1) << (7 - i));
    high |= uint8_t(((c >> 1) & 1) << (7 - i));
  }
  // Each row takes two bytes at offset + 2 * row, low plane first, so a tile fills 16 bytes.
  Machine.VideoRam[offset + 2 * row] = low;
  Machine.VideoRam[offset + 2 * row + 1] = high;
}

void PutTile(uint32_t offset, std::initializer_list<const char*> rows) {
  uint32_t row = 0;
  for (const char* colors : rows) PutTileRow(offset, row++, colors);
  // Rows that are not given are padded with colour 0, so nothing left by an earlier tile at this
  // offset survives.
  for (; row < 8; row++) PutTileRow(offset, row, "00000000");
}

void PutSolidTile(uint32_t offset, uint8_t color) {
  const std::string colors(8, char('0' + color));
  for (uint32_t row = 0; row < 8; row++) PutTileRow(offset, row, colors.c_str());
}

void PutGlyphTile(uint32_t offset, char character, uint8_t ink, uint8_t paper) {
  const Glyph& glyph = MessageFont[uint8_t(character) - FontFirstCode];
  for (uint32_t row = 0; row < 8; row++) {
    char colors[9] = {};
    // Glyph bit 0 becomes the leftmost pixel. Only the low two bits of ink and paper reach the
    // tile, because PutTileRow keeps no more.
    for (int column = 0; column < 8; column++) colors[column] = char('0' + ((glyph[row] >> column & 1) ? ink : paper));
    PutTileRow(offset, row, colors);
  }
}

void PutMap(uint32_t mapOffset, uint32_t tx, uint32_t ty, uint8_t tile) {
  // A map holds 32 entries per row. For example, (tx 3, ty 2) lands at mapOffset + 67.
  Machine.VideoRam[mapOffset + ty * 32 + tx] = tile;
}

void PutSprite(uint32_t index, uint8_t y, uint8_t x, uint8_t tile, uint8_t attributes) {
  // Each OAM entry is four bytes, in the order Y, X, tile, attributes.
  uint8_t* entry = Machine.Oam + 4 * index;
  entry[0] = y, entry[1] = x, entry[2] = tile, entry[3] = attributes;
}

void HideAllSprites() {
  for (uint32_t i = 0; i < SpriteCount; i++) PutSprite(i, 0, 0, 0, 0);
}

void RenderLines(uint32_t first, uint32_t last) {
  for (uint32_t line = first; line <= last; line++) {
    RenderBackgroundLine(uint8_t(line));
    RenderWindowLine(uint8_t(line));
    RenderSpriteLine(uint8_t(line));
  }
}

std::vector<uint8_t> LcdLine(uint32_t y) {
  std::vector<uint8_t> line;
  for (uint32_t x = 0; x < LcdWidth; x++) line.push_back(LcdPixel(x, y));
  return line;
}

std::string LcdLineText(uint32_t y, uint32_t firstColumn, uint32_t count) {
  std::string text;
  // The loop stops at LcdWidth even when firstColumn + count runs past it.
  for (uint32_t x = firstColumn; x < firstColumn + count && x < LcdWidth; x++) {
    const uint8_t v = LcdPixel(x, y);
    // Values from 10 upward print as letters, so 10 is 'A' and 11 is 'B'.
    text.push_back(v < 10 ? char('0' + v) : char('A' + v - 10));
  }
  return text;
}
