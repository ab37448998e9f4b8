/*
 * Checks how pictures reach the headless host's framebuffer: the mode opened and its centring for
 * each scale, the border and undrawn colours, redrawing only changed lines, the row step, each
 * depth's pixel form, refusals when a mode is missing or will not open, messages and blending.
 * Each test resets the emulator; Open stores scale, depth and row step in Screen before
 * OpenHostScreen, which takes them from there. HostPixel reads raw framebuffer bytes with a stride
 * of Headless.Width pixels, so readings depend on the depth the screen opened at.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "core/lcd.h"
#include "core/machine.h"
#include "core/quit.h"
#include "frontend/frame_end.h"
#include "host/headless.h"
#include "tests/support/cartbuilder.h"
#include "tests/support/video_image.h"
#include "video/blend.h"
#include "video/message.h"
#include "video/present.h"

namespace {

class PresentTest : public ::testing::Test {
 protected:
  void SetUp() override { ResetEmulatorForTest(); }

  // Opens the screen with the given settings; false when it refused.
  bool Open(uint8_t scale, uint8_t depth = 0, uint8_t rowStep = 1, const std::string& palette = "") {
    Screen.ScreenScale = scale;
    Screen.ColorDepth = depth;
    Screen.RowStep = rowStep;
    return OpenHostScreen(palette);
  }

  template <typename Pixel>
  Pixel HostPixel(uint32_t x, uint32_t y) {
    Pixel value;
    // memcpy reads a wider pixel from the byte vector without any alignment demand.
    std::memcpy(&value, Headless.Framebuffer.data() + (size_t(y) * Headless.Width + x) * sizeof(Pixel), sizeof value);
    return value;
  }
  uint8_t Byte(uint32_t x, uint32_t y) { return HostPixel<uint8_t>(x, y); }
};

TEST_F(PresentTest, DefaultColours) {
  // Both tables are filled with 0x77 first, so any entry SetDefaultDisplayColors leaves alone
  // shows up; entries 4 to 13 are expected to be cleared to 0.
  std::memset(Screen.DisplayColors32, 0x77, sizeof Screen.DisplayColors32);
  std::memset(Screen.DisplayColors16, 0x77, sizeof Screen.DisplayColors16);
  SetDefaultDisplayColors();
  const uint32_t expected32[16] = {0xFFFFFFFF, 0xFFAAAAAA, 0xFF555555, 0xFF000000, 0, 0, 0, 0,
                                   0, 0, 0, 0, 0, 0, 0xFF000000, 0xFF303030};
  // Each 16-bit entry is its 32-bit colour cut to 5-6-5 bits: 0xAAAAAA gives red 21, green 42,
  // blue 21, that is 0xAD55; 0x303030 gives 6, 12, 6, that is 0x3186.
  const uint16_t expected16[16] = {0xFFFF, 0xAD55, 0x52AA, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x3186};
  for (int i = 0; i < 16; i++) {
    EXPECT_EQ(Screen.DisplayColors32[i], expected32[i]) << i;
    EXPECT_EQ(Screen.DisplayColors16[i], expected16[i]) << i;
  }
}

TEST_F(PresentTest, Scale4OpensAn8BitScreenAndPixel00CoversItsBlock) {
  ASSERT_TRUE(Open(4));
  // Scale 4 puts the 640 x 576 picture at offset (80, 11) on an 800 x 600 screen, so it spans
  // columns 80 to 719 and rows 11 to 586; the checks below probe one pixel past each edge.
  EXPECT_EQ(Headless.Width, 800u);
  EXPECT_EQ(Headless.Height, 600u);
  EXPECT_EQ(Headless.Depth, 8);
  EXPECT_EQ(Screen.ColorDepth, 8);
  EXPECT_EQ(Screen.FullScreen, 1);
  EXPECT_TRUE(Headless.MouseHidden);
  // The indexed palette carries the colours; the screen is border colour 14 around area 15.
  const uint8_t entries[] = {0, 1, 2, 3, 14, 15};
  for (uint8_t e : entries) {
    // The red, green and blue bytes of each palette entry are taken from the 32-bit table.
    EXPECT_EQ(Headless.Palette[e][0], uint8_t(Screen.DisplayColors32[e] >> 16)) << int(e);
    EXPECT_EQ(Headless.Palette[e][1], uint8_t(Screen.DisplayColors32[e] >> 8)) << int(e);
    EXPECT_EQ(Headless.Palette[e][2], uint8_t(Screen.DisplayColors32[e])) << int(e);
  }
  EXPECT_EQ(Byte(0, 0), 14);
  EXPECT_EQ(Byte(79, 11), 14);
  EXPECT_EQ(Byte(80, 10), 14);
  EXPECT_EQ(Byte(80, 11), 15);
  EXPECT_EQ(Byte(719, 586), 15);
  EXPECT_EQ(Byte(720, 586), 14);
  EXPECT_EQ(Byte(719, 587), 14);
  // After opening both the picture and the shown copy are filled with 15, the undrawn colour.
  for (uint32_t i = 0; i < LcdWidth * LcdHeight; i++) {
    ASSERT_EQ(Picture.LcdBuffer[i], 15);
    ASSERT_EQ(Screen.ShownBuffer[i], 15);
  }

  LcdPixel(0, 0) = 3;
  PresentFrame();
  // Pixel (0, 0) covers host columns 80 to 83 and rows 11 to 14; the checked window goes one pixel
  // beyond on every side.
  for (uint32_t y = 10; y <= 15; y++)
    for (uint32_t x = 79; x <= 84; x++) {
      const bool inside = y >= 11 && y <= 14 && x >= 80 && x <= 83;
      const bool border = y < 11 || x < 80;
      EXPECT_EQ(Byte(x, y), inside ? 3 : border ? 14 : 15) << x << "," << y;
    }
}

TEST_F(PresentTest, EveryScaleOpensItsModeAndCentresThePicture) {
  for (uint8_t scale = 1; scale <= 7; scale++) {
    ResetEmulatorForTest();
    ASSERT_TRUE(Open(scale));
    const ScreenMode& mode = ScreenModes[scale];
    EXPECT_EQ(Headless.Width, mode.Width);
    EXPECT_EQ(Headless.Height, mode.Height);
    // Across, the offset is exactly half the space left: at scale 1, (320 - 160) / 2 = 80.
    EXPECT_EQ(2 * mode.OffsetX + 160u * scale, mode.Width) << "centred across, scale " << int(scale);
    // Down: exact for 6 and 7, one row above the centre for 1..5.
    EXPECT_EQ(2 * mode.OffsetY + 144u * scale + (scale <= 5 ? 2 : 0), mode.Height) << int(scale);
    // Only the bottom-right pixel changes, so the last block should be 2 and its neighbours 15
    // inside the area or 14 beyond it.
    LcdPixel(159, 143) = 2;
    PresentFrame();
    const uint32_t lastX = mode.OffsetX + 160 * scale - 1, lastY = mode.OffsetY + 144 * scale - 1;
    EXPECT_EQ(Byte(lastX, lastY), 2);
    // lastX + 1 - scale is the first column of the last block, and lastY + 1 - scale its first
    // row.
    EXPECT_EQ(Byte(lastX + 1 - scale, lastY + 1 - scale), 2);
    EXPECT_EQ(Byte(lastX - scale, lastY), 15);
    EXPECT_EQ(Byte(lastX + 1, lastY), 14);
    EXPECT_EQ(Byte(lastX, lastY + 1), 14);
  }
  // Scales 6 and 7 share 1280 x 1024; at scale 7 the 1120 x 1008 picture leaves offsets 80 and 8.
  const std::pair<uint32_t, uint32_t> table[] = {{320, 200}, {512, 384}, {640, 480}, {800, 600},
                                                  {1024, 768}, {1280, 1024}, {1280, 1024}};
  const std::pair<uint32_t, uint32_t> offsets[] = {{80, 27}, {96, 47}, {80, 23}, {80, 11}, {112, 23}, {160, 80}, {80, 8}};
  for (int s = 1; s <= 7; s++) {
    EXPECT_EQ(ScreenModes[s].Width, table[s - 1].first);
    EXPECT_EQ(ScreenModes[s].Height, table[s - 1].second);
    EXPECT_EQ(ScreenModes[s].OffsetX, offsets[s - 1].first);
    EXPECT_EQ(ScreenModes[s].OffsetY, offsets[s - 1].second);
  }
}

TEST_F(PresentTest, MissingModeEndsWithAConsoleLine) {
  struct Case {
    uint8_t Scale;
    bool RemoveMode;
  };
  // Scale 4 with its mode removed from the host's list, and scales 0 and 8 outside 1 to 7: all
  // three end with the same line and exit code 0.
  const Case cases[] = {{4, true}, {0, false}, {8, false}};
  for (const Case& c : cases) {
    ResetEmulatorForTest();
    if (c.RemoveMode) Headless.Modes = {{320, 200}, {640, 480}};
    EXPECT_FALSE(Open(c.Scale));
    ASSERT_EQ(Headless.ConsoleLines.size(), 1u) << int(c.Scale);
    EXPECT_EQ(Headless.ConsoleLines[0], "Resolution not supported by your graphic adapter!");
    EXPECT_TRUE(Headless.Exited);
    EXPECT_EQ(Headless.ExitCode, 0);
    EXPECT_EQ(Emulation.QuitRequest, QuitEnded);
    EXPECT_EQ(Headless.Width, 0u) << "no screen was opened";
    EXPECT_FALSE(Screen.ScreenOpen);
    // After a refused open, presenting makes no host call at all.
    PresentFrame();  // nothing to draw on, and no host call
    EXPECT_EQ(Headless.LockCount, 0u);
  }
}

TEST_F(PresentTest, ModeSupportedAsksForExactSizeAtTheDepth) {
  Headless.Modes = {{640, 480}, {800, 600}};
  // A size is supported only when it is in the host's list exactly; in these calls the depth given
  // does not turn a listed size away.
  EXPECT_TRUE(ModeSupported(800, 600, 8));
  EXPECT_TRUE(ModeSupported(640, 480, 32));
  EXPECT_FALSE(ModeSupported(800, 480, 8));
  EXPECT_FALSE(ModeSupported(1024, 768, 16));
  Headless.Modes.clear();
  EXPECT_FALSE(ModeSupported(640, 480, 8));
}

// A listed mode that fails to open ends with code 1, unlike the missing mode's 0.
TEST_F(PresentTest, AScreenThatWillNotOpenEndsWithANonZeroCode) {
  Headless.OpenFails = true;
  EXPECT_FALSE(Open(2));
  ASSERT_EQ(Headless.ConsoleLines.size(), 1u);
  EXPECT_EQ(Headless.ConsoleLines[0], "The graphics mode could not be opened!");
  EXPECT_EQ(Headless.ExitCode, 1);
  EXPECT_EQ(Emulation.QuitRequest, QuitEnded);
  EXPECT_FALSE(Screen.ScreenOpen);
}

TEST_F(PresentTest, NothingChangedMeansNoHostCall) {
  ASSERT_TRUE(Open(2));
  LcdPixel(5, 5) = 1;
  PresentFrame();
  const uint32_t locks = Headless.LockCount, unlocks = Headless.UnlockCount;
  EXPECT_EQ(locks, unlocks);
  // Nothing changed since the last presentation, so neither lock nor unlock is called.
  PresentFrame();
  EXPECT_EQ(Headless.LockCount, locks);
  EXPECT_EQ(Headless.UnlockCount, unlocks);
  // After ForceFullRedraw the whole picture area is written again even though every value matches,
  // while the 0xEE fill shows what was left untouched.
  ForceFullRedraw();
  std::fill(Headless.Framebuffer.begin(), Headless.Framebuffer.end(), 0xEE);
  PresentFrame();  // everything again, with the same values
  EXPECT_EQ(Headless.LockCount, locks + 1);
  EXPECT_EQ(Byte(ScreenModes[2].OffsetX, ScreenModes[2].OffsetY), 15);
  EXPECT_EQ(Byte(ScreenModes[2].OffsetX + 10, ScreenModes[2].OffsetY + 10), 1);
  EXPECT_EQ(Byte(0, 0), 0xEE) << "the border is not part of a presentation";
  // Every lock was matched by an unlock.
  EXPECT_FALSE(Headless.Locked);
}

TEST_F(PresentTest, OnlyChangedLinesOverOneColumnRange) {
  ASSERT_TRUE(Open(1));
  ClearLcdBuffer();
  PresentFrame();
  // At scale 1 each LCD pixel is one host byte, so any byte still 0xEE was not redrawn.
  std::fill(Headless.Framebuffer.begin(), Headless.Framebuffer.end(), 0xEE);  // marks what is not redrawn
  LcdPixel(10, 20) = 3;
  LcdPixel(150, 100) = 2;
  PresentFrame();
  const uint32_t ox = 80, oy = 27;
  for (uint32_t y = 0; y < 144; y++)
    for (uint32_t x = 0; x < 160; x++) {
      const bool redrawn = (y == 20 || y == 100) && x >= 10 && x <= 150;
      const uint8_t expected = redrawn ? LcdPixel(x, y) : 0xEE;
      ASSERT_EQ(Byte(ox + x, oy + y), expected) << x << "," << y;
    }
  // After presenting, the shown copy matches the picture exactly.
  for (uint32_t i = 0; i < LcdWidth * LcdHeight; i++) ASSERT_EQ(Screen.ShownBuffer[i], Picture.LcdBuffer[i]);
}

TEST_F(PresentTest, FastScalingDrawsEveryOtherRowOfABlock) {
  // Scale 3 with row step 2 writes rows 0 and 2 of each three-row block and leaves row 1 at the 15
  // it was opened with.
  ASSERT_TRUE(Open(3, 8, 2));
  ClearLcdBuffer();
  PresentFrame();
  const uint32_t ox = 80, oy = 23;
  for (uint32_t k = 0; k < 3; k++)
    for (uint32_t j = 0; j < 3; j++) EXPECT_EQ(Byte(ox + j, oy + k), k == 1 ? 15 : 0) << k << "," << j;
  // The picture is 480 x 432; column 477 starts the last block and row 430 is its middle row, left
  // at 15, while (479, 431) is on its last row, drawn as 0.
  EXPECT_EQ(Byte(ox + 477, oy + 430), 15);
  EXPECT_EQ(Byte(ox + 479, oy + 431), 0);

  ResetEmulatorForTest();
  // At scale 1 the only row of each block is row 0, which a step of 2 still draws.
  ASSERT_TRUE(Open(1, 8, 2));  // scale 1: the one row of each pixel is drawn
  ClearLcdBuffer();
  PresentFrame();
  for (uint32_t y = 0; y < 144; y++) ASSERT_EQ(Byte(80, 27 + y), 0) << y;
}

TEST_F(PresentTest, DepthsWriteTheirForm) {
  for (uint8_t depth : {4, 8, 16, 32}) {
    ResetEmulatorForTest();
    ASSERT_TRUE(Open(1, depth));
    auto host = [&](uint32_t x, uint32_t y) -> uint32_t {
      if (depth == 32) return HostPixel<uint32_t>(x, y);
      if (depth == 16) return HostPixel<uint16_t>(x, y);
      return Byte(x, y);
    };
    // 32 and 16 bits: the colour tables; 4 and 8 bits: the value itself, a palette index.
    auto form = [&](uint8_t v) -> uint32_t {
      if (depth == 32) return Screen.DisplayColors32[v];
      if (depth == 16) return Screen.DisplayColors16[v];
      return v;
    };
    const uint32_t ox = 80, oy = 27;
    for (uint32_t x = 0; x < 4; x++) LcdPixel(x, 0) = uint8_t(x);
    PresentFrame();
    for (uint32_t x = 0; x < 4; x++) EXPECT_EQ(host(ox + x, oy), form(uint8_t(x))) << int(depth);
    EXPECT_EQ(host(ox + 5, oy), form(15)) << "undrawn area, depth " << int(depth);
    // The border is filled with index 14 only at 4 and 8 bits; otherwise left as opened.
    EXPECT_EQ(host(0, 0), depth <= 8 ? 14u : 0u) << int(depth);
  }
}

TEST_F(PresentTest, AnUnknownDepthLocksButWritesNothing) {
  // Depth 24 opens, but presenting writes no pixel, though it still locks and unlocks.
  ASSERT_TRUE(Open(1, 24));
  const std::vector<uint8_t> before = Headless.Framebuffer;
  ClearLcdBuffer();
  PresentFrame();
  EXPECT_EQ(Headless.Framebuffer, before);
  EXPECT_EQ(Headless.LockCount, Headless.UnlockCount);
}

TEST_F(PresentTest, PresentingWithoutAnOpenScreenDoesNothing) {
  ClearLcdBuffer();
  PresentFrame();
  // Without an open screen neither a presentation nor a message reaches the host.
  ShowMessage("HELLO", false);
  EXPECT_EQ(Headless.LockCount, 0u);
}

TEST_F(PresentTest, FastScaledScreenWithAMessage) {
  ASSERT_TRUE(Open(2, 8, 2));
  for (uint32_t x = 0; x < 160; x++)
    for (uint32_t y = 0; y < 144; y++) LcdPixel(x, y) = uint8_t((x / 20 + y / 18) % 4);
  ShowMessage("FAST SCALE 2\nBORDER 14, DARK ROWS 15", true);
  // The golden image covers the whole framebuffer: border, skipped rows and the message.
  EXPECT_TRUE(MatchesGolden(FramebufferImage(), "present_fastscale2"));
}

// With --blend each frame is shown mixed with the one before: two shades that differ give
// their mid-point, colours 4..9 of the tables and of the indexed palette; LcdBuffer stays as
// drawn.
TEST_F(PresentTest, BlendedFramesShowTheMidPointsOfConsecutiveFrames) {
  for (uint8_t depth : {uint8_t(8), uint8_t(32)}) {
    SCOPED_TRACE(int(depth));
    ResetEmulatorForTest();
    ASSERT_TRUE(Open(1, depth));
    // PrepareBlendColors fills the half-tone entries; NoSpeedLimit keeps EndFrame from pacing.
    Blend.On = 1;
    PrepareBlendColors();
    Frames.NoSpeedLimit = 1;
    Machine.IoRegs[RegLCDC] = LcdcDisplayOn;
    // Frame one holds 0, 2, 1 and frame two 3, 2, 2: pixel 0 mixes white and black, pixel 1
    // repeats 2, and pixel 2 mixes the two greys.
    LcdPixel(0, 0) = 0, LcdPixel(1, 0) = 2, LcdPixel(2, 0) = 1;
    EndFrame();
    LcdPixel(0, 0) = 3, LcdPixel(2, 0) = 2;
    EndFrame();
    // The LCD buffer keeps the value drawn; only the host sees the mix.
    EXPECT_EQ(LcdPixel(0, 0), 3);
    const uint32_t x = Screen.OffsetX, y = Screen.OffsetY;
    if (depth == 32) {
      // White and black average to 0x80 in each channel, as do 0xAA and 0x55.
      EXPECT_EQ(HostPixel<uint32_t>(x, y), 0xFF808080u) << "white and black";
      EXPECT_EQ(HostPixel<uint32_t>(x + 1, y), Screen.DisplayColors32[2]) << "the same shade twice";
      EXPECT_EQ(HostPixel<uint32_t>(x + 2, y), 0xFF808080u) << "light and dark grey";
    } else {
      // At 8 bits a mixed pixel is written as a half-tone index counted from FirstHalfTone: +2 for
      // white with black, +3 for the two greys.
      EXPECT_EQ(Byte(x, y), FirstHalfTone + 2);
      EXPECT_EQ(Byte(x + 1, y), 2);
      EXPECT_EQ(Byte(x + 2, y), FirstHalfTone + 3);
      // The palette's half-tone entries carry the red of the matching 32-bit colours.
      for (uint8_t k = 0; k < HalfToneCount; k++) {
        const uint32_t color = Screen.DisplayColors32[FirstHalfTone + k];
        EXPECT_EQ(Headless.Palette[FirstHalfTone + k][0], uint8_t(color >> 16)) << int(k);
      }
      EXPECT_EQ(Headless.Palette[FirstHalfTone + 2][1], 0x80);
    }
  }
}

}  // namespace
