// Presentation: LcdBuffer compared with what the host screen shows, and only the changed
// lines, over one column range per frame, scaled onto the host framebuffer.
#include "video/present.h"

#include <cstring>

#include "host/host.h"
#include "video/host_pixels.h"

namespace {

constexpr uint32_t LineWords = LcdHeight / 8;  // a column of LcdBuffer as 64-bit words
static_assert(LcdHeight % 8 == 0);

// What changed since the last presentation.
struct ChangedArea {
  bool Line[LcdHeight];
  uint32_t FirstLine, LastLine;
  uint32_t LeftColumn, RightColumn;
};

inline uint64_t Word(const uint8_t* bytes) {
  uint64_t word;
  std::memcpy(&word, bytes, sizeof word);
  return word;
}

// Copies the changed pixels into ShownBuffer and records where they lie. False when none changed.
// Columns are compared whole first; in a changed column the differences of eight lines at a
// time are gathered into one word per eight lines, whose non-zero bytes are the changed lines.
bool FindChanges(ChangedArea& area) {
  if (std::memcmp(Picture.LcdBuffer, Screen.ShownBuffer, sizeof Picture.LcdBuffer) == 0) return false;
  area.LeftColumn = LcdWidth, area.RightColumn = 0;
  uint64_t differences[LineWords] = {};
  for (uint32_t x = 0; x < LcdWidth; x++) {
    const uint8_t* now = Picture.LcdBuffer + x * LcdHeight;
    uint8_t* shown = Screen.ShownBuffer + x * LcdHeight;
    if (std::memcmp(now, shown, LcdHeight) == 0) continue;
    if (x < area.LeftColumn) area.LeftColumn = x;
    area.RightColumn = x;
    for (uint32_t w = 0; w < LineWords; w++) differences[w] |= Word(now + 8 * w) ^ Word(shown + 8 * w);
    std::memcpy(shown, now, LcdHeight);
  }
  // Bytewise XOR and OR keep memory order: byte y of the words belongs to line y.
  const uint8_t* lineDifferences = reinterpret_cast<const uint8_t*>(differences);
  area.FirstLine = LcdHeight, area.LastLine = 0;
  for (uint32_t y = 0; y < LcdHeight; y++) {
    area.Line[y] = lineDifferences[y] != 0;
    if (!area.Line[y]) continue;
    if (y < area.FirstLine) area.FirstLine = y;
    area.LastLine = y;
  }
  return true;
}

// Lines are scaled eight at a time, each column giving the values of the eight lines in one
// word, into rows of host pixels, which are then copied to the host rows of each changed line
// (every RowStep-th of them). The scale is a constant here, and each emulated pixel becomes
// one copy of a ready block of Scale host pixels for its value. LcdBuffer holds values 0..15
// only (shades, 15 for undrawn), so a block per value 0..15 covers every depth: the colour
// tables are read modulo 16, and at 4 and 8 bits v & 15 is v.
template <uint32_t Scale, typename Pixel, typename ColorOf>
void DrawChangedArea(Pixel* pixels, ColorOf colorOf, const ChangedArea& area) {
  Pixel blocks[DisplayColorCount][Scale];
  for (uint32_t v = 0; v < DisplayColorCount; v++)
    for (uint32_t j = 0; j < Scale; j++) blocks[v][j] = colorOf(uint8_t(v));
  const uint32_t step = Screen.RowStep ? Screen.RowStep : 1;
  const uint32_t columns = area.RightColumn - area.LeftColumn + 1;
  Pixel scaled[8][LcdWidth * Scale];
  for (uint32_t group = area.FirstLine / 8; group <= area.LastLine / 8; group++) {
    const uint32_t top = group * 8;
    bool any = false;
    for (uint32_t i = 0; i < 8; i++) any |= area.Line[top + i];
    if (!any) continue;
    const uint8_t* source = Picture.LcdBuffer + area.LeftColumn * LcdHeight + top;
    for (uint32_t x = 0; x < columns; x++, source += LcdHeight) {
      uint8_t values[8];
      std::memcpy(values, source, sizeof values);
      for (uint32_t i = 0; i < 8; i++)
        std::memcpy(&scaled[i][x * Scale], blocks[values[i] & (DisplayColorCount - 1)], sizeof blocks[0]);
    }
    for (uint32_t i = 0; i < 8; i++) {
      if (!area.Line[top + i]) continue;
      Pixel* row = pixels + size_t(Screen.OffsetY + (top + i) * Scale) * Screen.ScreenWidth + Screen.OffsetX + area.LeftColumn * Scale;
      for (uint32_t k = 0; k < Scale; k += step)
        std::memcpy(row + size_t(k) * Screen.ScreenWidth, scaled[i], columns * Scale * sizeof(Pixel));
    }
  }
}

template <typename Pixel, typename ColorOf>
void DrawScaled(Pixel* pixels, ColorOf colorOf, const ChangedArea& area) {
  switch (Screen.ScreenScale) {
    case 1: return DrawChangedArea<1>(pixels, colorOf, area);
    case 2: return DrawChangedArea<2>(pixels, colorOf, area);
    case 3: return DrawChangedArea<3>(pixels, colorOf, area);
    case 4: return DrawChangedArea<4>(pixels, colorOf, area);
    case 5: return DrawChangedArea<5>(pixels, colorOf, area);
    case 6: return DrawChangedArea<6>(pixels, colorOf, area);
    case 7: return DrawChangedArea<7>(pixels, colorOf, area);
    default: return;  // ScaledScreenFits admits scales 1..7 only
  }
}

}  // namespace

void PresentFrame() {
  if (!Screen.ScreenOpen) return;
  ChangedArea area;
  if (!FindChanges(area)) return;
  if (!Screen.PresentPixels) Screen.PresentPixels = HostFramebuffer();
  HostLockFramebuffer();
  if (Screen.PresentPixels && ScaledScreenFits())
    WithHostPixels(Screen.PresentPixels, [&area](auto* pixels, auto colorOf) { DrawScaled(pixels, colorOf, area); });
  HostUnlockFramebuffer();
}
