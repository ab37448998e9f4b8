// The presentation against a word-for-word reference of its rules (compare every pixel, redraw
// the changed lines from the first to the last over one column range, scaled, every RowStep-th
// host row), for every depth, scale and row step, over pictures that change a little, in
// bands, everywhere and not at all.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include "host/headless.h"
#include "tests/support/cartbuilder.h"
#include "video/present.h"
#include "video/render.h"

namespace {

// Framebuffer mirrors the host's pixels; Shown mirrors Screen.ShownBuffer in its layout, column by
// column at x * LcdHeight + y, which the memcmp against it needs; Locks counts presentations that
// changed something.
struct Reference {
  std::vector<uint8_t> Framebuffer;
  uint8_t Shown[LcdWidth * LcdHeight];
  uint32_t Locks = 0;
};

template <typename Pixel>
void ReferenceDraw(Reference& ref, const bool* line, uint32_t first, uint32_t last, uint32_t left, uint32_t right) {
  Pixel* pixels = reinterpret_cast<Pixel*>(ref.Framebuffer.data());
  for (uint32_t k = 0; k <= uint32_t(Screen.ScreenScale) - 1; k += Screen.RowStep)
    for (uint32_t y = first; y <= last; y++) {
      if (!line[y]) continue;
      for (uint32_t x = left; x <= right; x++)
        for (uint32_t j = 0; j < Screen.ScreenScale; j++) {
          const uint8_t v = LcdPixel(x, y);
          Pixel value;
          // 32- and 16-bit pixels come from the colour tables; 8- and 4-bit pixels store the index
          // itself.
          if constexpr (sizeof(Pixel) == 4) value = Screen.DisplayColors32[v];
          else if constexpr (sizeof(Pixel) == 2) value = Screen.DisplayColors16[v];
          else value = v;
          pixels[size_t(Screen.OffsetY + y * Screen.ScreenScale + k) * Screen.ScreenWidth + Screen.OffsetX + x * Screen.ScreenScale + j] = value;
        }
    }
}

void ReferencePresent(Reference& ref) {
  bool line[LcdHeight] = {};
  // first and left start past any real line or column so the first change sets them; any decides
  // whether anything changed at all.
  uint32_t first = LcdHeight, last = 0, left = LcdWidth, right = 0;
  bool any = false;
  for (uint32_t y = 0; y < LcdHeight; y++)
    for (uint32_t x = 0; x < LcdWidth; x++) {
      uint8_t& shown = ref.Shown[x * LcdHeight + y];
      if (LcdPixel(x, y) == shown) continue;
      // Shown is updated as it is compared, so the next presentation compares against this one.
      shown = LcdPixel(x, y);
      any = line[y] = true;
      first = std::min(first, y), last = std::max(last, y);
      left = std::min(left, x), right = std::max(right, x);
    }
  // Nothing changed: no lock is counted, matching a presentation that calls the host for nothing.
  if (!any) return;
  ref.Locks++;
  if (Screen.ColorDepth == 32) ReferenceDraw<uint32_t>(ref, line, first, last, left, right);
  if (Screen.ColorDepth == 16) ReferenceDraw<uint16_t>(ref, line, first, last, left, right);
  // 4-bit depth is written one byte per pixel, the same as 8-bit.
  if (Screen.ColorDepth == 8 || Screen.ColorDepth == 4) ReferenceDraw<uint8_t>(ref, line, first, last, left, right);
}

// One change of the picture: none, a few pixels, a band of lines, a block, or everything.
void ChangePicture(std::mt19937& random, uint32_t kind) {
  // A new value may equal the old one, so a change can be smaller than its region, or nothing at
  // all.
  auto value = [&] { return uint8_t(random() % 4); };
  // Round numbers 0 to 24 taken modulo 5 give each kind five times per setting.
  switch (kind % 5) {
    case 0:
      break;
    case 1:
      for (int i = 0; i < 3; i++) LcdPixel(random() % LcdWidth, random() % LcdHeight) = value();
      break;
    case 2: {
      // A band 1 to 20 lines high across the full width, cut off at the bottom edge.
      uint32_t top = random() % LcdHeight, height = 1 + random() % 20;
      for (uint32_t y = top; y < std::min(LcdHeight, top + height); y++)
        for (uint32_t x = 0; x < LcdWidth; x++) LcdPixel(x, y) = value();
      break;
    }
    case 3: {
      // A block 13 pixels wide and 9 high, cut off at the right and bottom edges.
      uint32_t x0 = random() % LcdWidth, y0 = random() % LcdHeight;
      for (uint32_t y = y0; y < std::min(LcdHeight, y0 + 9); y++)
        for (uint32_t x = x0; x < std::min(LcdWidth, x0 + 13); x++) LcdPixel(x, y) = value();
      break;
    }
    default:
      for (uint8_t& pixel : Picture.LcdBuffer) pixel = value();
      break;
  }
}

TEST(PresentReferenceTest, EveryDepthScaleAndRowStepDrawsWhatTheRulesDraw) {
  // A fixed seed makes every run draw the same pictures.
  std::mt19937 random(7);
  for (uint8_t depth : {4, 8, 16, 32})
    for (uint8_t scale = 1; scale <= MaxScreenScale; scale++)
      for (uint8_t rowStep : {1, 2}) {
        if (rowStep == 2 && scale == 1) continue;  // --FASTSCALE 1 keeps RowStep 1
        ResetEmulatorForTest();
        Screen.ScreenScale = scale, Screen.ColorDepth = depth, Screen.RowStep = rowStep;
        ASSERT_TRUE(OpenHostScreen(""));
        Reference ref;
        // The reference starts from what opening drew: the border and the first picture shown.
        ref.Framebuffer = Headless.Framebuffer;
        std::memcpy(ref.Shown, Screen.ShownBuffer, sizeof ref.Shown);
        // Locks are counted from after opening, which may lock the screen itself.
        const uint32_t locksBefore = Headless.LockCount;
        for (uint32_t round = 0; round < 25; round++) {
          ChangePicture(random, round);
          ReferencePresent(ref);
          PresentFrame();
          ASSERT_EQ(std::memcmp(Screen.ShownBuffer, ref.Shown, sizeof ref.Shown), 0)
              << "depth " << int(depth) << " scale " << int(scale) << " step " << int(rowStep) << " round " << round;
          // The whole framebuffer is compared, so the border and the rows a row step skips must
          // match too.
          ASSERT_TRUE(Headless.Framebuffer == ref.Framebuffer)
              << "depth " << int(depth) << " scale " << int(scale) << " step " << int(rowStep) << " round " << round;
          ASSERT_EQ(Headless.LockCount - locksBefore, ref.Locks) << "a presentation without change locks nothing";
        }
      }
}

}  // namespace
