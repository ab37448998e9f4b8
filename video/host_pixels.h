// Host framebuffer elements of the current colour depth, for the routines that draw there.
#pragma once
#include <cstdint>

#include "video/present.h"

// Whether the scaled emulated screen lies inside the open mode (it does for every mode of the
// table; the check keeps a later change of the settings from writing past the framebuffer).
inline bool ScaledScreenFits() {
  return Screen.ScreenOpen && Screen.ScreenScale >= 1 && Screen.ScreenScale <= MaxScreenScale && uint64_t(Screen.OffsetX) + LcdWidth * Screen.ScreenScale <= Screen.ScreenWidth &&
         uint64_t(Screen.OffsetY) + LcdHeight * Screen.ScreenScale <= Screen.ScreenHeight;
}

// Calls draw(pixels, colorOf) with the framebuffer typed for ColorDepth, colorOf giving the
// host element for an LcdBuffer value. Depths other than 4, 8, 16 and 32 draw nothing.
// Values above 15 never reach LcdBuffer; the colour tables are indexed modulo 16 all the same.
template <typename Draw>
void WithHostPixels(void* framebuffer, Draw draw) {
  switch (Screen.ColorDepth) {
    case 32:
      draw(static_cast<uint32_t*>(framebuffer), [](uint8_t v) { return Screen.DisplayColors32[v & 15]; });
      break;
    case 16:
      draw(static_cast<uint16_t*>(framebuffer), [](uint8_t v) { return Screen.DisplayColors16[v & 15]; });
      break;
    case 8:
    case 4:  // one byte per pixel as at 8 bits
      draw(static_cast<uint8_t*>(framebuffer), [](uint8_t v) { return v; });
      break;
    default:
      break;
  }
}
