// Frame blending: the mixing table, the half-tone colours and the picture kept aside.
#include "video/blend.h"

#include <cstring>

#include "host/host.h"
#include "video/present.h"
#include "video/render.h"

BlendState Blend;

namespace {

constexpr uint32_t ShadeCount = 4;

// The LcdBuffer value of two shades mixed: the shade itself when both agree, else a half-tone.
constexpr uint8_t Mixed[ShadeCount][ShadeCount] = {
    {0, 4, 5, 6},
    {4, 1, 7, 8},
    {5, 7, 2, 9},
    {6, 8, 9, 3},
};

// The two shades of each half-tone, in the order of its value.
constexpr uint8_t HalfTonePairs[HalfToneCount][2] = {{0, 1}, {0, 2}, {0, 3}, {1, 2}, {1, 3}, {2, 3}};

uint32_t MidPoint(uint32_t a, uint32_t b) {
  uint32_t color = 0xFF000000u;
  for (int shift = 0; shift < 24; shift += 8) color |= ((((a >> shift) & 0xFF) + ((b >> shift) & 0xFF) + 1) / 2) << shift;
  return color;
}

}  // namespace

void PrepareBlendColors() {
  for (uint8_t k = 0; k < HalfToneCount; k++) {
    const uint8_t index = uint8_t(FirstHalfTone + k);
    const uint32_t color = MidPoint(Screen.DisplayColors32[HalfTonePairs[k][0]], Screen.DisplayColors32[HalfTonePairs[k][1]]);
    const uint8_t red = uint8_t(color >> 16), green = uint8_t(color >> 8), blue = uint8_t(color);
    Screen.DisplayColors32[index] = color;
    Screen.DisplayColors16[index] = uint16_t((red >> 3) << 11 | (green >> 2) << 5 | (blue >> 3));
    if (Screen.ColorDepth <= 8) HostSetPaletteEntry(index, red, green, blue);
  }
}

// Undrawn pixels (and anything but a shade) are shown as drawn.
void MixWithPreviousFrame() {
  BlendState& b = Blend;
  uint8_t* picture = Picture.LcdBuffer;
  std::memcpy(b.Unmixed, picture, sizeof b.Unmixed);
  if (!b.HavePrevious) std::memcpy(b.Previous, picture, sizeof b.Previous);
  b.HavePrevious = true;
  for (uint32_t i = 0; i < LcdWidth * LcdHeight; i++) {
    const uint8_t now = b.Unmixed[i], before = b.Previous[i];
    if (now < ShadeCount && before < ShadeCount) picture[i] = Mixed[now][before];
  }
  std::memcpy(b.Previous, b.Unmixed, sizeof b.Previous);
}

void RestoreUnmixedFrame() { std::memcpy(Picture.LcdBuffer, Blend.Unmixed, sizeof Blend.Unmixed); }
