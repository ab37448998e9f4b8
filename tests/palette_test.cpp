/*
 * Tests for loading JASC palette files into the 32-bit and 16-bit display colour tables. Each
 * header or colour line is read with LeadingNumber, and each channel value is turned into a byte
 * with ColorChannel. A faulty file stops the program with a message and exit code 0, and leaves
 * the tables untouched. Missing colour lines become opaque black. The last tests open the host
 * screen with a palette and check how the border and picture colours, or an error message, reach
 * the headless framebuffer.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <limits>

#include "core/quit.h"
#include "host/headless.h"
#include "tests/support/cartbuilder.h"
#include "video/palette.h"
#include "video/present.h"

namespace {

// The expected stop texts, one for each way LoadPalette rejects a file: missing, unreadable, wrong
// first line, wrong version, or wrong colour count.
const char* const NotFound = "ERROR: THE SPECIFIED PALETTE FILE COULD NOT BE FOUND!\n\nPRESS ANY KEY TO QUIT...";
const char* const NotOpened =
    "ERROR: THE SPECIFIED PALETTE FILE COULD NOT BE OPENED FOR SOME UNKNOWN REASONS.\n\nPRESS ANY KEY TO QUIT...";
const char* const NotJasc = "ERROR: THE SPECIFIED PALETTE FILE IS NOT A VALID JASC PALETTE!\n\nPRESS ANY KEY TO QUIT...";
const char* const BadVersion =
    "ERROR: THE SPECIFIED PALETTE FILE VERSION IS NOT SUPPORTED!\n\nLUMO SUPPORTS ONLY JASC PALETTES IN VERSION "
    "0100.\n\nPRESS ANY KEY TO QUIT...";
const char* const BadCount =
    "ERROR: THE PALETTE FILE CONTAINS AN UNSUPPORTED NUMBER OF COLORS!\n\nLUMO SUPPORTS ONLY JASC PALETTES WITH 16 "
    "COLORS.\n\nPRESS ANY KEY TO QUIT...";

// Sixteen colour lines i i i (grey levels), with a line ending.
std::string GreyLines(const std::string& end) {
  std::string lines;
  // Entry i is grey level 16*i, so the levels run from 0 to 240.
  for (int i = 0; i < 16; i++) lines += std::to_string(i * 16) + " " + std::to_string(i * 16) + " " + std::to_string(i * 16) + end;
  return lines;
}

class PaletteTest : public ::testing::Test {
 protected:
  ScopedTempDir Dir;
  void SetUp() override { ResetEmulatorForTest(); }

  // Writes the text as test.pal and returns what LoadPalette returns, which is true only when the
  // file was accepted.
  bool Load(const std::string& content) {
    WriteImageFile("test.pal", std::vector<uint8_t>(content.begin(), content.end()));
    return LoadPalette("test.pal");
  }
  // Loads a file whose first colour line is the given one; returns entry 0.
  uint32_t FirstColor(const std::string& line) {
    // The header claims 16 colours but only one colour line follows; the other fifteen entries
    // become opaque black.
    EXPECT_TRUE(Load("JASC-PAL\n0100\n16\n" + line + "\n"));
    return Screen.DisplayColors32[0];
  }
  // A rejected palette ends the program: the message is kept, the headless host has exited with
  // code 0, and the quit request is QuitEnded.
  void ExpectStopped(const char* message) {
    EXPECT_EQ(Emulation.LastStopMessage, message);
    EXPECT_TRUE(Headless.Exited);
    EXPECT_EQ(Headless.ExitCode, 0);
    EXPECT_EQ(Emulation.QuitRequest, QuitEnded);
  }
};

TEST_F(PaletteTest, AllLineEndingsAndAllSixteenEntries) {
  for (const std::string end : {"\n", "\r\n", "\r"}) {
    SetDefaultDisplayColors();
    // The text after the sixteenth colour line is never read, so trailing garbage does not affect
    // loading.
    ASSERT_TRUE(Load("JASC-PAL" + end + "0100" + end + "16" + end + GreyLines(end) + "garbage after the last line" + end))
        << int(end[0]);
    for (uint32_t i = 0; i < 16; i++) {
      const uint32_t v = i * 16;
      // The 16-bit entry is RGB565, so for v = 240 it is 30<<11 | 60<<5 | 30 = 0xF79E.
      EXPECT_EQ(Screen.DisplayColors32[i], 0xFF000000u | v << 16 | v << 8 | v) << i;
      EXPECT_EQ(Screen.DisplayColors16[i], uint16_t((v >> 3) << 11 | (v >> 2) << 5 | (v >> 3))) << i;
    }
    EXPECT_EQ(Emulation.QuitRequest, QuitNone);
  }
}

TEST_F(PaletteTest, ColourLines) {
  struct Case {
    const char* Line;
    uint32_t Color32;
  };
  // A line is split at single spaces: red is the text before the first space, green the text
  // before the next one, and blue the whole rest. For "10  20 30", green is empty and reads 0,
  // while blue "20 30" reads 20 (0x14).
  const Case cases[] = {
      {"255 128 0", 0xFFFF8000},
      {" 255 0 0", 0xFF00FF00},    // the text before the first space is empty: red 0
      {"10  20 30", 0xFF0A0014},   // green is the empty text between the two spaces
      {"200", 0xFF0000C8},         // no space: red and green empty, blue the whole line
      {"1 2", 0xFF010002},         // the rest has no space: green empty, blue 2
      {"256 -1 0", 0xFF00FF00},    // low 8 bits
      {"0.5 1.5 2.5", 0xFF000202}, // halves to the even neighbour
      {"-0.5 254.5 255.5", 0xFF00FE00},
      {"1e2 12abc 7.6", 0xFF640C08},
      {"+7 .5e1 0x20", 0xFF070500},  // a hexadecimal form reads as its leading 0
      {"\t9 inf nan", 0xFF000000},  // only spaces come before a number: a tab reads 0
      {"", 0xFF000000},
      {"1 2 3 4 5", 0xFF010203},   // blue is the whole rest: "3 4 5" reads 3
  };
  for (const Case& c : cases) EXPECT_EQ(FirstColor(c.Line), c.Color32) << '"' << c.Line << '"';
  FirstColor("255 128 0");
  // The 16-bit entry for 255 128 0 is (255>>3)<<11 | (128>>2)<<5 | 0 = 0xF800 | 0x400 = 0xFC00.
  EXPECT_EQ(Screen.DisplayColors16[0], 0xFC00);
}

TEST_F(PaletteTest, HeaderLines) {
  struct Case {
    const char* Header;
    const char* Stop;  // nullptr: accepted
  };
  // The first line must equal JASC-PAL exactly. The version line, with spaces trimmed, must be
  // 0100. The count is read with LeadingNumber and must come to exactly 16, so "16 colours" and
  // "1.6e1" are accepted.
  const Case cases[] = {
      {"JASC-PAL\n0100\n16\n", nullptr},
      {"JASC-PAL\n  0100  \n16\n", nullptr},  // the version is trimmed
      {"JASC-PAL\n0100\n16.0\n", nullptr},
      {"JASC-PAL\n0100\n 16\n", nullptr},
      {"JASC-PAL\n0100\n16 colours\n", nullptr},
      {"JASC-PAL\n0100\n1.6e1\n", nullptr},
      {"JASC-PAL\n0100\n+16\n", nullptr},
      {"JASC-PAL \n0100\n16\n", NotJasc},     // compared unchanged
      {"jasc-pal\n0100\n16\n", NotJasc},
      {" JASC-PAL\n0100\n16\n", NotJasc},
      {"", NotJasc},
      {"JASC-PAL\n0101\n16\n", BadVersion},
      {"JASC-PAL\n100\n16\n", BadVersion},
      {"JASC-PAL\n\t0100\n16\n", BadVersion},  // only spaces are trimmed
      {"JASC-PAL\n0100\n256\n", BadCount},
      {"JASC-PAL\n0100\n15.9\n", BadCount},
      {"JASC-PAL\n0100\n0x10\n", BadCount},
      {"JASC-PAL\n0100\n\n", BadCount},
      {"JASC-PAL\n0100", BadCount},             // ends early: the count line is empty
  };
  for (const Case& c : cases) {
    ResetEmulatorForTest();
    const bool loaded = Load(c.Header);
    if (!c.Stop) {
      EXPECT_TRUE(loaded) << c.Header;
      EXPECT_EQ(Emulation.QuitRequest, QuitNone) << c.Header;
    } else {
      EXPECT_FALSE(loaded) << c.Header;
      ExpectStopped(c.Stop);
      // On a stop, entry 0 keeps the white it had after the reset.
      EXPECT_EQ(Screen.DisplayColors32[0], 0xFFFFFFFFu) << "tables untouched";
    }
  }
}

TEST_F(PaletteTest, AFileThatEndsEarlyGivesOpaqueBlack) {
  // Two colour lines, the last without a line ending, still load; each missing line reads as
  // empty, so all its channels are 0.
  ASSERT_TRUE(Load("JASC-PAL\r\n0100\r\n16\r\n1 2 3\r\n4 5 6"));
  EXPECT_EQ(Screen.DisplayColors32[0], 0xFF010203u);
  EXPECT_EQ(Screen.DisplayColors32[1], 0xFF040506u);
  for (uint32_t i = 2; i < 16; i++) {
    EXPECT_EQ(Screen.DisplayColors32[i], 0xFF000000u) << i;
    EXPECT_EQ(Screen.DisplayColors16[i], 0) << i;
  }
}

TEST_F(PaletteTest, MissingAndUnreadableFiles) {
  EXPECT_FALSE(LoadPalette("no-such.pal"));
  ExpectStopped(NotFound);

  ResetEmulatorForTest();
  std::filesystem::create_directory("folder.pal");
  // A directory counts as not found, while /dev/null exists but cannot be read as a palette, which
  // gives the separate "could not be opened" text.
  EXPECT_FALSE(LoadPalette("folder.pal"));  // a directory is no file
  ExpectStopped(NotFound);

  ResetEmulatorForTest();
  EXPECT_FALSE(LoadPalette("/dev/null"));  // exists, but is no file that can be read
  ExpectStopped(NotOpened);
}

TEST_F(PaletteTest, KeysTypedBeforeTheMessageAreDiscarded) {
  // Keys already buffered are dropped before the wait, so exactly one key wait, answered after the
  // message, ends the program.
  Headless.KeyBuffer = {'a', 'b', 'c'};
  EXPECT_FALSE(LoadPalette("no-such.pal"));
  EXPECT_EQ(Headless.KeyWaitsAnswered, 1u) << "the program waited for a key typed after the message";
  ExpectStopped(NotFound);
}

TEST_F(PaletteTest, LeadingNumber) {
  struct Case {
    const char* Text;
    double Value;
  };
  // Only spaces may come before the number; then come an optional sign, digits with an optional
  // point, and an optional exponent. A dangling "e" or "e+" is ignored ("1e" reads 1), hex, inf
  // and nan read 0, and a result outside the double range ("1e400", "1e-400") gives 0.
  const Case cases[] = {
      {"16", 16},     {"  16", 16},  {"\t16", 0},    {" \v16", 0},   {"16.0", 16},   {"-3.5e1x", -35},
      {".5", 0.5},    {"5.", 5},     {"+.5", 0.5},   {"+-5", 0},     {"-+5", 0},     {"e5", 0},
      {"0x1A", 0},    {"inf", 0},    {"-nan", 0},    {"", 0},        {"-", 0},       {".", 0},
      {"1e", 1},      {"1e+", 1},    {"2E2", 200},   {"1e400", 0},   {"1e-400", 0},  {"007", 7},
      {"1,5", 1},
  };
  for (const Case& c : cases) EXPECT_EQ(LeadingNumber(c.Text), c.Value) << '"' << c.Text << '"';
}

TEST_F(PaletteTest, ColorChannel) {
  struct Case {
    double Value;
    uint8_t Channel;
  };
  const double inf = std::numeric_limits<double>::infinity();
  // The value is rounded half to even and then reduced to its low 8 bits: -1 gives 255, 255.5
  // rounds to 256 and gives 0, and 4294967297 gives 1. Infinities, NaN and 1e300 give 0.
  const Case cases[] = {
      {0, 0},      {0.49, 0},    {0.5, 0},     {0.51, 1},     {1.5, 2},      {2.5, 2},     {-0.5, 0},
      {-1, 255},   {-1.5, 254},  {255, 255},   {255.5, 0},    {256, 0},      {257, 1},     {511, 255},
      {-256.5, 0}, {1e300, 0},   {4294967297.0, 1}, {inf, 0},  {-inf, 0},     {std::nan(""), 0},
  };
  for (const Case& c : cases) EXPECT_EQ(ColorChannel(c.Value), c.Channel) << c.Value;
}

TEST_F(PaletteTest, BorderColourFromTheFileAtEightBitsOnly) {
  std::string file = "JASC-PAL\n0100\n16\n";
  // Only entries 14 and 15 differ from white, so the two border checks can tell them apart.
  for (int i = 0; i < 16; i++) file += i == 14 ? "0 0 255\n" : i == 15 ? "0 255 0\n" : "255 255 255\n";
  WriteImageFile("border.pal", std::vector<uint8_t>(file.begin(), file.end()));
  Screen.ScreenScale = 1;
  ASSERT_TRUE(OpenHostScreen("border.pal"));
  // At 8-bit depth the host palette holds the file's colours and the border pixel uses index 14;
  // at 32 bits the corner stays 0 while the picture pixel at row 27, column 80 shows entry 15's
  // green.
  EXPECT_EQ(Headless.Palette[14][2], 255);
  EXPECT_EQ(Headless.Palette[15][1], 255);
  EXPECT_EQ(Headless.Framebuffer[0], 14);

  ResetEmulatorForTest();
  Screen.ScreenScale = 1;
  Screen.ColorDepth = 32;
  ASSERT_TRUE(OpenHostScreen("border.pal"));
  uint32_t corner, area;
  std::memcpy(&corner, Headless.Framebuffer.data(), 4);
  std::memcpy(&area, Headless.Framebuffer.data() + (27 * 320 + 80) * 4, 4);
  EXPECT_EQ(corner, 0u);
  EXPECT_EQ(area, 0xFF00FF00u);
}

TEST_F(PaletteTest, AnErrorWhileOpeningTheScreenIsShownOnIt) {
  Screen.ScreenScale = 1;
  // The palette fault is shown on the opened screen itself: the message is presented at least
  // once, and its background is shade 0.
  EXPECT_FALSE(OpenHostScreen("no-such.pal"));
  ExpectStopped(NotFound);
  EXPECT_GT(Headless.LockCount, 0u) << "the message was presented";
  EXPECT_EQ(Headless.Framebuffer[27 * 320 + 80 + 3], 0) << "on a blank screen";
}

}  // namespace
