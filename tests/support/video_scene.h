// Building blocks for renderer scenes: tiles drawn as text, map and sprite entries, and
// whole frames rendered the way the LCD timing calls the line routines.
#pragma once
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

// VideoRam offsets of the areas the renderer reads.
constexpr uint32_t TilesAt8000 = 0x0000;
constexpr uint32_t TilesAt8800 = 0x0800;
constexpr uint32_t TilesAt9000 = 0x1000;
constexpr uint32_t MapAt9800 = 0x1800;
constexpr uint32_t MapAt9C00 = 0x1C00;

// Puts a tile at a VideoRam offset from up to 8 rows of 8 colour numbers ('0'..'3');
// missing rows are colour 0.
void PutTile(uint32_t offset, std::initializer_list<const char*> rows);
// Puts one pixel row (8 colour numbers) of the tile at offset.
void PutTileRow(uint32_t offset, uint32_t row, const char* colors);
// A tile of one colour number.
void PutSolidTile(uint32_t offset, uint8_t color);
// A tile showing a glyph of the message font: ink colour number ink on colour number paper.
void PutGlyphTile(uint32_t offset, char character, uint8_t ink, uint8_t paper);
// Map entry (tx, ty) of the map at mapOffset.
void PutMap(uint32_t mapOffset, uint32_t tx, uint32_t ty, uint8_t tile);
// Sprite entry i: Y, X, tile number, attributes.
void PutSprite(uint32_t index, uint8_t y, uint8_t x, uint8_t tile, uint8_t attributes);
// Moves all 40 sprites off the screen (Y = 0).
void HideAllSprites();

// Renders lines first..last as the LCD timing does: background, window, sprites.
void RenderLines(uint32_t first = 0, uint32_t last = 143);
// The 160 shades of one line of LcdBuffer.
std::vector<uint8_t> LcdLine(uint32_t y);
// The shades of one line as a string of digits, for readable failure messages.
std::string LcdLineText(uint32_t y, uint32_t firstColumn = 0, uint32_t count = 160);
