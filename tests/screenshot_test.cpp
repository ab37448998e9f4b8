/*
 * Checks the PCX files that WriteScreenshot writes, both byte by byte and through DecodePcx, and
 * how TakeScreenshot picks between PCX and PNG and chooses a folder. Each test runs in a
 * ScopedTempDir after ResetEmulatorForTest. It fills Picture.LcdBuffer through ClearLcdBuffer or
 * LcdPixel, writes a file and reads it back. PCX lines are run-length coded one line at a time,
 * with the palette after the pixel data. PNG files are read back with libpng's simplified API and
 * compared with Screen.DisplayColors32.
 */
#include <gtest/gtest.h>
#include <png.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <random>

#include "host/host.h"
#include "tests/support/cartbuilder.h"
#include "tests/support/video_image.h"
#include "video/present.h"
#include "video/render.h"
#include "video/screenshot.h"

namespace {

std::vector<uint8_t> ReadAll(const std::string& path) {
  std::vector<uint8_t> data;
  // A failed read is recorded here, and the empty or partial data then fails the caller's size
  // checks.
  EXPECT_TRUE(HostReadFile(path, data, 1 << 20));
  return data;
}

class ScreenshotTest : public ::testing::Test {
 protected:
  ScopedTempDir Dir;
  // Reset for each test, so palettes and screenshot settings changed by one test do not reach the
  // next.
  void SetUp() override { ResetEmulatorForTest(); }
};

TEST_F(ScreenshotTest, AllWhiteFrameByteForByte) {
  ClearLcdBuffer();
  Screen.DisplayColors32[1] = 0xFF123456;
  WriteScreenshot("white.pcx");
  const std::vector<uint8_t> file = ReadAll("white.pcx");
  // 1761 = 128 header bytes + 144 lines of 6 bytes + 1 marker byte + 768 palette bytes.
  ASSERT_EQ(file.size(), 1761u);
  std::vector<uint8_t> header(128, 0);
  // Standard PCX header: manufacturer 0x0A, version 5, run-length encoding 1, 8 bits per pixel,
  // window 0,0 to 159,143, and 10 for both resolutions. Byte 65 is the plane count, bytes 66 and
  // 67 the bytes per line (160), and byte 68 the palette type.
  const uint8_t start[] = {0x0A, 5, 1, 8, 0, 0, 0, 0, 159, 0, 143, 0, 10, 0, 10, 0};
  std::memcpy(header.data(), start, sizeof start);
  header[65] = 1;
  header[66] = 160;
  header[68] = 1;
  EXPECT_EQ(std::vector<uint8_t>(file.begin(), file.begin() + 128), header);
  // A count byte is 0xC0 plus the run length, so 0xFF is 63 zeros and 0xE2 is 34; 63 + 63 + 34 =
  // 160.
  const std::vector<uint8_t> line = {0xFF, 0x00, 0xFF, 0x00, 0xE2, 0x00};  // runs of 63, 63 and 34
  for (uint32_t y = 0; y < 144; y++)
    ASSERT_EQ(std::vector<uint8_t>(file.begin() + 128 + 6 * y, file.begin() + 134 + 6 * y), line) << y;
  // 992 = 128 + 144 × 6, so the 0x0C marker comes straight after the pixel data.
  EXPECT_EQ(file[992], 0x0C);
  // Entry 1 holds the low 24 bits of DisplayColors32[1], set above, in red, green, blue order; the
  // other 252 entries are zero.
  const uint8_t palette[12] = {0xFF, 0xFF, 0xFF, 0x12, 0x34, 0x56, 0x55, 0x55, 0x55, 0, 0, 0};
  EXPECT_EQ(std::memcmp(&file[993], palette, 12), 0);
  for (size_t i = 993 + 12; i < file.size(); i++) ASSERT_EQ(file[i], 0) << i;
}

TEST_F(ScreenshotTest, RunsAndSingleBytes) {
  struct Case {
    const char* Name;
    std::vector<uint8_t> Line;     // the 160 values of line 0 (shorter: repeated)
    std::vector<uint8_t> Encoded;  // the first bytes of its encoding
    size_t EncodedSize;
  };
  std::vector<uint8_t> alternating, singles;
  for (int x = 0; x < 160; x++) alternating.push_back(uint8_t(x & 1));
  // Alternating 0 and 1 forms no runs, so each value is one raw byte: 160 in all. {3,3,2} gives a
  // run of two (0xC2) and a single raw 2. A value of 0xC0 or more would read as a count, so it is
  // written as a run of one plus the value: 80 × 2 + 80 = 240 bytes.
  const Case cases[] = {
      {"alternating 0 and 1", alternating, {0, 1, 0, 1}, 160},
      {"pairs", {3, 3, 2}, {0xC2, 3, 2, 0xC2, 3}, 0},
      {"undrawn 15", {15, 0}, {15, 0, 15, 0}, 160},
      {"above 191 always as a run", {200, 0}, {0xC1, 200, 0, 0xC1, 200, 0}, 240},
      {"0xC0 itself", {0xC0, 1}, {0xC1, 0xC0, 1}, 240},
  };
  for (const Case& c : cases) {
    ClearLcdBuffer();
    // A shorter pattern repeats across the line through x % size.
    for (uint32_t x = 0; x < 160; x++) LcdPixel(x, 0) = c.Line[x % c.Line.size()];
    WriteScreenshot("line.pcx");
    const std::vector<uint8_t> file = ReadAll("line.pcx");
    ASSERT_GT(file.size(), 128 + c.Encoded.size());
    EXPECT_EQ(std::vector<uint8_t>(file.begin() + 128, file.begin() + 128 + long(c.Encoded.size())), c.Encoded) << c.Name;
    if (c.EncodedSize) {
      EXPECT_EQ(file.size(), 128 + c.EncodedSize + 143 * 6 + 769) << c.Name;
    }
    std::vector<uint8_t> decoded;
    ASSERT_TRUE(DecodePcx(file, decoded)) << c.Name;
    EXPECT_EQ(std::memcmp(decoded.data(), Picture.LcdBuffer, sizeof Picture.LcdBuffer), 0) << c.Name;
  }
}

TEST_F(ScreenshotTest, RandomPicturesDecodeBackAndRunsStayInTheirLine) {
  std::mt19937 random(7);
  const uint8_t values[] = {0, 1, 2, 3, 15};
  for (int picture = 0; picture < 20; picture++) {
    // Long runs that often reach the end of a line, and noise.
    uint8_t value = 0;
    for (uint32_t y = 0; y < LcdHeight; y++)
      for (uint32_t x = 0; x < LcdWidth; x++) {
        // Even pictures change value about once every 90 pixels, so runs often reach past the end
        // of a line and must be cut there; odd pictures change about every third pixel.
        if (random() % (picture % 2 ? 3 : 90) == 0) value = values[random() % 5];
        LcdPixel(x, y) = value;
      }
    WriteScreenshot("random.pcx");
    std::vector<uint8_t> decoded;
    ASSERT_TRUE(DecodePcx(ReadAll("random.pcx"), decoded)) << picture;
    ASSERT_EQ(std::memcmp(decoded.data(), Picture.LcdBuffer, sizeof Picture.LcdBuffer), 0) << picture;
  }
}

TEST_F(ScreenshotTest, ReplacesAFileAndFailsSilently) {
  // A larger file must end up exactly screenshot-sized, so it is replaced rather than overwritten
  // in place.
  WriteImageFile("old.pcx", std::vector<uint8_t>(5000, 0x77));
  ClearLcdBuffer();
  WriteScreenshot("old.pcx");
  EXPECT_EQ(ReadAll("old.pcx").size(), 1761u);
  // The folder does not exist: nothing is written, the folder is not created, and no error is
  // reported.
  WriteScreenshot("no-such-folder/shot.pcx");
  EXPECT_FALSE(std::filesystem::exists("no-such-folder"));
}

// With --png the function keys' screenshots are PNG files of the same name, in the display
// colours, in the folder asked for; without it, PCX in the current directory.
TEST_F(ScreenshotTest, PngScreenshotsTakeTheSameNameInTheirFolder) {
  std::mt19937 random(7);
  // Random shades 0 to 3 plus one undrawn pixel; the colour check below expects black for that
  // pixel.
  for (uint8_t& pixel : Picture.LcdBuffer) pixel = uint8_t(random() % 4);
  LcdPixel(5, 6) = ShadeNotDrawn;
  Screen.DisplayColors32[2] = 0xFF102030;
  // Default settings: a PCX file under the given name in the current directory.
  EXPECT_TRUE(TakeScreenshot("GAME_2008-03-07_090502.pcx"));
  EXPECT_EQ(ReadAll("GAME_2008-03-07_090502.pcx").size() > 1000, true);

  std::filesystem::create_directory("pictures");
  Screenshots.Png = 1;
  Screenshots.Folder = Dir.Path + "/pictures/";
  // With Png set, the same call writes a .png with the same stem into Folder, and no PCX.
  ASSERT_TRUE(TakeScreenshot("GAME_2008-03-07_090503.pcx"));
  EXPECT_FALSE(std::filesystem::exists("pictures/GAME_2008-03-07_090503.pcx"));
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  ASSERT_TRUE(png_image_begin_read_from_file(&image, "pictures/GAME_2008-03-07_090503.png"));
  ASSERT_EQ(image.width, LcdWidth);
  ASSERT_EQ(image.height, LcdHeight);
  image.format = PNG_FORMAT_RGB;
  // PNG_IMAGE_SIZE gives the buffer size for the RGB format chosen above, three bytes per pixel.
  std::vector<uint8_t> rgb(PNG_IMAGE_SIZE(image));
  ASSERT_TRUE(png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr));
  for (uint32_t y = 0; y < LcdHeight; y++)
    for (uint32_t x = 0; x < LcdWidth; x++) {
      const uint8_t shade = LcdPixel(x, y);
      // Shades of 4 and above have no display colour and are expected as black.
      const uint32_t color = shade < 4 ? Screen.DisplayColors32[shade] : 0;
      const uint8_t* got = &rgb[3 * (y * LcdWidth + x)];
      ASSERT_EQ(uint32_t(got[0] << 16 | got[1] << 8 | got[2]), color & 0xFFFFFF) << x << "," << y;
    }
  Screenshots.Folder = Dir.Path + "/missing/";
  // A Folder that does not exist makes TakeScreenshot return false.
  EXPECT_FALSE(TakeScreenshot("GAME.pcx"));
}

}  // namespace
