// The plan of a line's drawing on the published LCD: the sprites the OAM scan keeps, where the
// window begins, and the stalls that make mode 3 longer than 172 dots. Column x leaves at dot
// DrawingDot + FirstPixelDots + SCX % 8 + x plus the stalls at or left of x.
#include <algorithm>

#include "core/dma.h"
#include "core/lcd.h"
#include "core/lcd_dots.h"
#include "core/machine.h"

namespace {

constexpr uint32_t SpriteYOffset = 16;   // OAM Y 16 puts a sprite's top row on line 0
constexpr uint32_t SpriteXOffset = 8;    // OAM X 8 puts its left column on column 0
constexpr uint32_t SpriteXHidden = 168;  // from this OAM X on a sprite costs nothing
constexpr uint8_t SpriteFetchDots = 6;
constexpr uint8_t WindowStartDots = 6;
// A sprite that is the first on its background tile also waits for that tile's fetch: the
// pixels of the tile right of the sprite's left column, less 2, at most 5 more dots. All
// sprites at OAM X 0 share one tile and pay the 5 dots once.
constexpr int TileWaitDots = 5;
constexpr uint32_t EdgeTile = 22;  // the tile of the sprites at OAM X 0
// The first sprite fetch of a line overlaps the drawing by this much: measured on the console,
// a line with sprites ends 3 dots before the sum of the rule above (one sprite at X 0 adds 8
// dots, ten add 62).
constexpr uint8_t FirstFetchOverlapDots = 3;

// The first ten sprites in index order whose rows (at the height LCDC gives now) cover the
// line, X playing no part; sorted front to back. An OAM DMA transfer running at the scan's
// start or end hides them all.
void ScanOam(DotLcdState& l) {
  const uint32_t height = (Machine.IoRegs[RegLCDC] & LcdcTallSprites) ? 16 : 8;
  const uint32_t top = l.Line + SpriteYOffset;
  l.SpriteCount = 0;
  if (DmaHoldsOam(l.LineStart + OamScanDot) || DmaHoldsOam(l.LineStart + DrawingDot)) return;
  for (uint32_t i = 0; i < SpriteCount && l.SpriteCount < MaxLineSprites; i++) {
    const uint8_t* entry = Machine.Oam + 4 * i;
    if (top - entry[0] < height) l.Sprites[l.SpriteCount++] = uint16_t(entry[1] << 8 | i);
  }
  std::sort(l.Sprites, l.Sprites + l.SpriteCount);
}

// The window begins at WX - 7 (column 0 for WX 0-6, with 7 - WX of its columns cut off) when
// LCDC bits 5 and 0 are set and LY has met WY in this frame, once the drawing gets there.
void PlanWindow(DotLcdState& l, uint8_t lcdc) {
  const uint8_t wx = Machine.IoRegs[RegWX];
  l.WindowColumn = NoWindowColumn;
  if (!(lcdc & LcdcWindowOn) || !(lcdc & LcdcBackgroundOn) || !l.WindowYReached || wx > WindowXLast) return;
  const bool leftEdge = wx < WindowXOffset;
  const uint32_t column = leftEdge ? 0 : wx - WindowXOffset;
  if (leftEdge ? l.Drawn != 0 : column < l.Drawn) return;  // the drawing is past it
  l.WindowColumn = uint8_t(column);
  l.WindowShift = leftEdge ? uint8_t(WindowXOffset - wx) : 0;
}

}  // namespace

void BeginLineDrawing() {
  DotLcdState& l = DotLcd;
  const uint8_t* io = Machine.IoRegs;
  if (l.WindowForgotten) {
    l.WindowForgotten = 0;
    l.WindowYReached = io[RegWY] <= l.Line;
    l.WindowRow = l.WindowYReached ? uint8_t(l.Line - io[RegWY]) : 0;
  }
  if (io[RegWY] == l.Line) l.WindowYReached = 1;
  l.FineScroll = io[RegSCX] & 7;
  l.Drawn = 0;
  l.LastDrawnLine = l.Line;
  l.WindowColumn = NoWindowColumn;
  l.SpritesStalled = 0;
  if (l.FirstLine)
    l.SpriteCount = 0;
  else
    ScanOam(l);
  ReplanLine();
}

// The stalls left of the columns drawn have happened and stay; from there on the sprites are
// fetched while LCDC bit 1 is set, and the window begins where PlanWindow says.
void ReplanLine() {
  DotLcdState& l = DotLcd;
  const uint8_t lcdc = Machine.IoRegs[RegLCDC];
  if (l.WindowColumn == NoWindowColumn || l.WindowColumn >= l.Drawn) PlanWindow(l, lcdc);
  uint32_t tilesPaid = 0;  // bit t: a sprite on background tile t has waited for it
  uint16_t stalled = 0;
  uint32_t count = 0, total = 0;
  for (uint32_t k = 0; k < l.SpriteCount; k++) {
    const uint32_t x = l.Sprites[k] >> 8;
    if (x >= SpriteXHidden) continue;
    const uint32_t column = x < SpriteXOffset ? 0 : x - SpriteXOffset;
    const bool fetched = column < l.Drawn ? (l.SpritesStalled >> k) & 1 : (lcdc & LcdcSpritesOn) != 0;
    if (!fetched) continue;
    const uint32_t pixel = x + l.FineScroll;  // 8 more than its place among the fetched pixels
    const uint32_t tile = x == 0 ? EdgeTile : pixel / 8;
    const int wait = x == 0 ? TileWaitDots : TileWaitDots - int(pixel % 8);
    uint8_t dots = SpriteFetchDots;
    if (!(tilesPaid >> tile & 1)) dots = uint8_t(dots + std::max(wait, 0));
    if (stalled == 0) dots = uint8_t(dots - FirstFetchOverlapDots);
    tilesPaid |= 1u << tile;
    stalled = uint16_t(stalled | 1u << k);
    l.Stalls[count++] = {uint8_t(column), dots};
    total += dots;
  }
  l.SpritesStalled = stalled;
  if (l.WindowColumn != NoWindowColumn) {
    // Sprites come in column order, so the window's stall goes in after those left of it.
    uint32_t at = count;
    while (at > 0 && l.Stalls[at - 1].Column > l.WindowColumn) at--;
    std::copy_backward(l.Stalls + at, l.Stalls + count, l.Stalls + count + 1);
    l.Stalls[at] = {l.WindowColumn, WindowStartDots};
    count++;
    total += WindowStartDots;
  }
  l.StallCount = uint8_t(count);
  l.DrawEnd = DrawingDot + DrawingDots + l.FineScroll + total;
}

// Column x leaves at dot base + x + (the stalls at columns up to x): the count of those
// before the dot grows one column per dot between the stalls.
uint32_t ColumnsOutBy(uint32_t dot) {
  const DotLcdState& l = DotLcd;
  const int base = int(DrawingDot + FirstPixelDots + l.FineScroll);
  const int available = int(dot) - base;  // x + stalls(x) < available
  int stalls = 0, x = 0;
  for (uint32_t i = 0; i < l.StallCount; i++) {
    const int column = l.Stalls[i].Column;
    if (column > x) {
      const int limit = available - stalls;
      if (limit <= column) return uint32_t(std::max(limit, x));
      x = column;
    }
    stalls += l.Stalls[i].Dots;
  }
  return uint32_t(std::clamp(available - stalls, x, int(LcdWidth)));
}
