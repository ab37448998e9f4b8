// Frame blending: the mixing table, the half-tone colours and the picture kept aside.
#include "video/blend.h"

#include <cstring>

#include "host/host.h"
#include "video/present.h"
#include "video/render.h"

uint8_t BlendFrames = 0;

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

uint8_t Unmixed[LcdWidth * LcdHeight];   // the picture last mixed, as drawn
uint8_t Previous[LcdWidth * LcdHeight];  // the picture presented before it, as drawn
bool HavePrevious = false;

uint32_t MidPoint(uint32_t a, uint32_t b) {
  uint32_t color = 0xFF000000u;
  for (int shift = 0; shift < 24; shift += 8) color |= ((((a >> shift) & 0xFF) + ((b >> shift) & 0xFF) + 1) / 2) << shift;
  return color;
}

}  // namespace

void PrepareBlendColors() {
  for (uint8_t k = 0; k < HalfToneCount; k++) {
    const uint8_t index = uint8_t(FirstHalfTone + k);
    const uint32_t color = MidPoint(DisplayColors32[HalfTonePairs[k][0]], DisplayColors32[HalfTonePairs[k][1]]);
    const uint8_t red = uint8_t(color >> 16), green = uint8_t(color >> 8), blue = uint8_t(color);
    DisplayColors32[index] = color;
    DisplayColors16[index] = uint16_t((red >> 3) << 11 | (green >> 2) << 5 | (blue >> 3));
    if (ColorDepth <= 8) HostSetPaletteEntry(index, red, green, blue);
  }
}

// Undrawn pixels (and anything but a shade) are shown as drawn.
void MixWithPreviousFrame() {
  std::memcpy(Unmixed, LcdBuffer, sizeof Unmixed);
  if (!HavePrevious) std::memcpy(Previous, LcdBuffer, sizeof Previous);
  HavePrevious = true;
  for (uint32_t i = 0; i < LcdWidth * LcdHeight; i++) {
    const uint8_t now = Unmixed[i], before = Previous[i];
    if (now < ShadeCount && before < ShadeCount) LcdBuffer[i] = Mixed[now][before];
  }
  std::memcpy(Previous, Unmixed, sizeof Previous);
}

void RestoreUnmixedFrame() { std::memcpy(LcdBuffer, Unmixed, sizeof Unmixed); }

void ResetBlend() {
  BlendFrames = 0;
  HavePrevious = false;
}
