// Messages: text wrapped at 22 columns, each glyph drawn with a one-pixel outline.
#include "video/message.h"

#include "video/font.h"
#include "video/present.h"
#include "video/render.h"

std::string OsdMessage;

namespace {

// Draws one glyph with its cell's top-left corner at (x0, y0). The cell spans columns -1..7:
// ink where the glyph has it, else the outline where a neighbour inside the cell has ink,
// else the pixel stays. Rows below the screen are skipped.
void DrawGlyph(const Glyph& glyph, uint32_t x0, uint32_t y0) {
  // Row bits shifted up by one, so that bit 0 is column -1 (never ink) and bit 8 column 7.
  uint32_t ink[GlyphRows];
  for (int i = 0; i < GlyphRows; i++) ink[i] = uint32_t(glyph[i]) << 1;
  for (int i = 0; i < GlyphRows && y0 + i < LcdHeight; i++) {
    uint32_t neighbours = (ink[i] << 1) | (ink[i] >> 1);
    if (i > 0) neighbours |= ink[i - 1];
    if (i < GlyphRows - 1) neighbours |= ink[i + 1];
    for (uint32_t bit = 0; bit <= 8; bit++) {
      uint8_t& pixel = LcdPixel(x0 - 1 + bit, y0 + i);
      if (ink[i] >> bit & 1)
        pixel = MessageInk;
      else if (neighbours >> bit & 1)
        pixel = MessageOutline;
    }
  }
}

}  // namespace

std::string WrapLine(std::string& text, int width) {
  // Every call takes at least one character, so a caller's loop always ends.
  const size_t limit = width < 1 ? 1 : size_t(width);
  if (text.size() <= limit && text.find('\n') == std::string::npos) {
    std::string line;
    line.swap(text);
    return line;
  }
  size_t lastSpace = std::string::npos, firstLineFeed = std::string::npos;
  const size_t scanned = text.size() < limit + 1 ? text.size() : limit + 1;
  for (size_t i = 0; i < scanned; i++) {
    if (text[i] == ' ') lastSpace = i;
    if (text[i] == '\n' && firstLineFeed == std::string::npos) firstLineFeed = i;
  }
  const size_t breakAt = firstLineFeed != std::string::npos ? firstLineFeed : lastSpace;
  if (breakAt == std::string::npos) {
    std::string line = text.substr(0, limit);
    text.erase(0, limit);
    return line;
  }
  std::string line = text.substr(0, breakAt);
  text.erase(0, breakAt + 1);
  return line;
}

void ShowMessage(const std::string& text, bool overlay) {
  std::string rest = text;
  if (!overlay) ClearLcdBuffer();
  for (int k = 0; !rest.empty() && k < MessageMaxLines; k++) {
    DrawTextRow(WrapLine(rest, MessageColumns), uint32_t(k) * MessageLineHeight);
  }
  PresentFrame();
}

void DrawTextRow(const std::string& line, uint32_t y0) {
  for (size_t p = 0; p < line.size() && p < size_t(MessageColumns); p++) {
    const uint8_t code = uint8_t(line[p]);
    if (code < FontFirstCode || code > FontLastCode) continue;
    DrawGlyph(MessageFont[code - FontFirstCode], MessageLeftMargin + MessageAdvance * uint32_t(p), y0);
  }
}

void DrawCentredNotice(const std::string& text) {
  constexpr uint32_t NoticeColumns = 20;  // at most; a longer text is cut, so that the band fits
  const uint32_t columns = text.size() < NoticeColumns ? uint32_t(text.size()) : NoticeColumns;
  const uint32_t textWidth = MessageAdvance * columns;
  const uint32_t x0 = (LcdWidth - textWidth) / 2, y0 = (LcdHeight - MessageLineHeight) / 2;
  // The band's outermost pixels are the ink frame; inside it, NoticeMargin - 1 pixels of the
  // outline's shade lie between the frame and the glyphs' ink (rows 1..7 of a cell, columns
  // 0..6 of each glyph).
  constexpr uint32_t NoticeMargin = 4;
  const uint32_t left = x0 - NoticeMargin, right = x0 + textWidth + NoticeMargin - 1;
  const uint32_t top = y0 + 1 - NoticeMargin, bottom = y0 + MessageLineHeight + NoticeMargin - 1;
  for (uint32_t x = left; x <= right; x++)
    for (uint32_t y = top; y <= bottom; y++)
      LcdPixel(x, y) = (x == left || x == right || y == top || y == bottom) ? MessageInk : MessageOutline;
  for (uint32_t p = 0; p < columns; p++) {
    const uint8_t code = uint8_t(text[p]);
    if (code < FontFirstCode || code > FontLastCode) continue;
    DrawGlyph(MessageFont[code - FontFirstCode], x0 + MessageAdvance * p, y0);
  }
}

void DrawCornerNotice(const std::string& text) {
  const uint32_t columns = text.size() < uint32_t(MessageColumns) ? uint32_t(text.size()) : MessageColumns;
  // The last glyph's cell ends MessageLeftMargin - 1 pixels from the right edge, as the
  // first one of a message begins from the left edge.
  const uint32_t x0 = LcdWidth + 1 - MessageLeftMargin - MessageAdvance * columns;
  for (uint32_t p = 0; p < columns; p++) {
    const uint8_t code = uint8_t(text[p]);
    if (code < FontFirstCode || code > FontLastCode) continue;
    DrawGlyph(MessageFont[code - FontFirstCode], x0 + MessageAdvance * p, 0);
  }
}
