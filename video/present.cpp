// Presentation: LcdBuffer compared with what the host screen shows, and only the changed
// lines, over one column range per frame, scaled onto the host framebuffer.
#include "video/present.h"

#include <cstring>

#include "host/host.h"
#include "video/host_pixels.h"

namespace {

// What changed since the last presentation.
struct ChangedArea {
  bool Line[LcdHeight];
  uint32_t FirstLine, LastLine;
  uint32_t LeftColumn, RightColumn;
};

// Copies the changed pixels into ShownBuffer and records where they lie. False when none changed.
bool FindChanges(ChangedArea& area) {
  if (std::memcmp(LcdBuffer, ShownBuffer, sizeof LcdBuffer) == 0) return false;
  std::memset(area.Line, 0, sizeof area.Line);
  area.FirstLine = LcdHeight, area.LastLine = 0;
  area.LeftColumn = LcdWidth, area.RightColumn = 0;
  for (uint32_t x = 0; x < LcdWidth; x++) {
    const uint8_t* now = LcdBuffer + x * LcdHeight;
    uint8_t* shown = ShownBuffer + x * LcdHeight;
    if (std::memcmp(now, shown, LcdHeight) == 0) continue;
    if (x < area.LeftColumn) area.LeftColumn = x;
    area.RightColumn = x;
    for (uint32_t y = 0; y < LcdHeight; y++) {
      if (now[y] == shown[y]) continue;
      shown[y] = now[y];
      area.Line[y] = true;
      if (y < area.FirstLine) area.FirstLine = y;
      if (y > area.LastLine) area.LastLine = y;
    }
  }
  return true;
}

// Each changed line is scaled once into a row of host pixels, which is then copied to the
// host rows of that line (every RowStep-th of them).
template <typename Pixel, typename ColorOf>
void DrawChangedArea(Pixel* pixels, ColorOf colorOf, const ChangedArea& area) {
  const uint32_t scale = ScreenScale;
  const uint32_t step = RowStep ? RowStep : 1;
  const uint32_t columns = area.RightColumn - area.LeftColumn + 1;
  Pixel scaled[LcdWidth * MaxScreenScale];
  for (uint32_t y = area.FirstLine; y <= area.LastLine; y++) {
    if (!area.Line[y]) continue;
    const uint8_t* source = LcdBuffer + area.LeftColumn * LcdHeight + y;
    Pixel* out = scaled;
    for (uint32_t x = 0; x < columns; x++, source += LcdHeight) {
      const Pixel color = colorOf(*source);
      for (uint32_t j = 0; j < scale; j++) *out++ = color;
    }
    Pixel* row = pixels + size_t(OffsetY + y * scale) * ScreenWidth + OffsetX + area.LeftColumn * scale;
    for (uint32_t k = 0; k < scale; k += step) std::memcpy(row + size_t(k) * ScreenWidth, scaled, columns * scale * sizeof(Pixel));
  }
}

}  // namespace

void PresentFrame() {
  if (!ScreenOpen) return;
  ChangedArea area;
  if (!FindChanges(area)) return;
  if (!PresentPixels) PresentPixels = HostFramebuffer();
  HostLockFramebuffer();
  if (PresentPixels && ScaledScreenFits())
    WithHostPixels(PresentPixels, [&area](auto* pixels, auto colorOf) { DrawChangedArea(pixels, colorOf, area); });
  HostUnlockFramebuffer();
}
