#include <gtest/gtest.h>

#include <cstring>

#include "host/headless.h"
#include "tests/support/cartbuilder.h"
#include "video/font.h"
#include "video/message.h"
#include "video/present.h"
#include "video/render.h"

namespace {

class MessageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetEmulatorForTest();
    std::memset(Picture.LcdBuffer, 1, sizeof Picture.LcdBuffer);  // shade 1 shows ink (3) and outline (0)
  }

  // Whether any pixel of text line k (rows 8k..8k+7) differs from shade 1.
  bool LineTouched(uint32_t k) {
    for (uint32_t y = 8 * k; y < 8 * k + 8 && y < LcdHeight; y++)
      for (uint32_t x = 0; x < LcdWidth; x++)
        if (LcdPixel(x, y) != 1) return true;
    return false;
  }
  std::vector<uint8_t> Snapshot() { return std::vector<uint8_t>(Picture.LcdBuffer, Picture.LcdBuffer + sizeof Picture.LcdBuffer); }
};

TEST(WrapLineTest, Cases) {
  struct Case {
    const char* Text;
    int Width;
    const char* Line;
    const char* Rest;
  };
  const Case cases[] = {
      {"GAME SAVED", 22, "GAME SAVED", ""},
      {"", 22, "", ""},
      {"ABCDEFGHIJKLMNOPQRSTUV", 22, "ABCDEFGHIJKLMNOPQRSTUV", ""},
      {"ABCD FGHIJKLMNOPQRSTUV ", 22, "ABCD FGHIJKLMNOPQRSTUV", ""},        // the 23rd character, a space, goes
      {"ABCDEFGHIJKLMNOPQRSTUV  XY", 22, "ABCDEFGHIJKLMNOPQRSTUV", " XY"},  // only one space goes
      {"AAA BBB CCC DDD EEE FFF GGG", 22, "AAA BBB CCC DDD EEE", "FFF GGG"},
      {"ABCDEFGHIJKLMNOPQRSTUVWXYZ1234", 22, "ABCDEFGHIJKLMNOPQRSTUV", "WXYZ1234"},  // a long word is cut
      {"ONE\n\nTWO", 22, "ONE", "\nTWO"},
      {"\nTWO", 22, "", "TWO"},
      {"HELLO\n", 22, "HELLO", ""},
      {"AB CD\nEF GH", 22, "AB CD", "EF GH"},                               // the first line feed wins
      {"A\nB\nC", 22, "A", "B\nC"},
      {"ABCDEFGHIJ KLMNOPQRSTUVWXY\nZ", 22, "ABCDEFGHIJ", "KLMNOPQRSTUVWXY\nZ"},  // line feed beyond the scan
      {"ABCDEFGHIJKLMNOPQRSTUV\nW", 22, "ABCDEFGHIJKLMNOPQRSTUV", "W"},     // line feed at position 22
      {"ABCDEFGHIJKLMNOPQRSTUVW\nX", 22, "ABCDEFGHIJKLMNOPQRSTUV", "W\nX"},
      {"AB CD", 3, "AB", "CD"},
      {"ABCDE", 0, "A", "BCDE"},  // a width below 1 acts as 1, so that every call takes something
  };
  for (const Case& c : cases) {
    std::string text = c.Text;
    EXPECT_EQ(WrapLine(text, c.Width), c.Line) << '"' << c.Text << '"';
    EXPECT_EQ(text, c.Rest) << '"' << c.Text << '"';
  }
}

TEST_F(MessageTest, GlyphCellWithOutline) {
  ShowMessage("B", true);
  // Columns 2..10 (cell columns -1..7), rows 0..7: 3 ink, 0 outline, 1 untouched.
  const char* expected[8] = {"100000111", "033333011", "033003301", "033333011",
                             "033003301", "033003301", "033333011", "100000111"};
  for (uint32_t y = 0; y < 8; y++) {
    std::string row;
    for (uint32_t x = 2; x <= 10; x++) row.push_back(char('0' + LcdPixel(x, y)));
    EXPECT_EQ(row, expected[y]) << "row " << y;
  }
  EXPECT_FALSE(LineTouched(1));
  for (uint32_t y = 0; y < 8; y++) EXPECT_EQ(LcdPixel(1, y), 1);
}

TEST_F(MessageTest, GameSavedOnLineZeroFromColumn3) {
  ShowMessage("GAME SAVED", true);
  uint32_t leftInk = 160, rightInk = 0, leftAny = 160;
  for (uint32_t x = 0; x < LcdWidth; x++)
    for (uint32_t y = 0; y < 8; y++) {
      if (LcdPixel(x, y) == 3) leftInk = std::min(leftInk, x), rightInk = std::max(rightInk, x);
      if (LcdPixel(x, y) != 1) leftAny = std::min(leftAny, x);
    }
  EXPECT_EQ(leftInk, 3u);
  EXPECT_EQ(leftAny, 2u);  // the outline
  EXPECT_EQ(rightInk, 3u + 7 * 9 + 5);  // 'D', the tenth character, is six columns wide
  EXPECT_FALSE(LineTouched(1));
}

TEST_F(MessageTest, TwentyTwoColumnsSevenPixelsApart) {
  ShowMessage(std::string(22, 'I'), true);
  for (uint32_t p = 0; p < 22; p++) EXPECT_EQ(LcdPixel(3 + 7 * p + 2, 3), 3) << p;  // the stem of each 'I'
  EXPECT_FALSE(LineTouched(1));
  ShowMessage(std::string(23, 'I'), true);
  EXPECT_TRUE(LineTouched(1));
  EXPECT_EQ(LcdPixel(3 + 2, 8 + 3), 3);
}

TEST_F(MessageTest, ALaterGlyphOverwritesTheSharedColumns) {
  // '/' has ink in its column 6 on row 1; 'B' has ink in column 0 there, so its outline
  // (column -1, the same pixel) replaces it. Before a space the ink stays.
  ShowMessage("/ ", true);
  EXPECT_EQ(LcdPixel(3 + 6, 1), 3);
  std::memset(Picture.LcdBuffer, 1, sizeof Picture.LcdBuffer);
  ShowMessage("/B", true);
  EXPECT_EQ(LcdPixel(3 + 6, 1), 0);
  EXPECT_EQ(LcdPixel(3 + 7, 1), 3);
}

TEST_F(MessageTest, LineBreaksAndEmptyLines) {
  ShowMessage("ONE\n\nTWO", true);
  EXPECT_TRUE(LineTouched(0));
  EXPECT_FALSE(LineTouched(1));  // the empty line still takes its 8 rows
  EXPECT_TRUE(LineTouched(2));
  EXPECT_FALSE(LineTouched(3));

  std::memset(Picture.LcdBuffer, 1, sizeof Picture.LcdBuffer);
  ShowMessage("ONE", true);
  const auto one = Snapshot();
  std::memset(Picture.LcdBuffer, 1, sizeof Picture.LcdBuffer);
  ShowMessage("ONE\n", true);
  EXPECT_EQ(Snapshot(), one);
}

TEST_F(MessageTest, LongWordIsCut) {
  ShowMessage(std::string(30, 'I'), true);
  EXPECT_EQ(LcdPixel(3 + 7 * 21 + 2, 3), 3);    // 22 on line 0
  EXPECT_EQ(LcdPixel(3 + 7 * 7 + 2, 8 + 3), 3);  // 8 on line 1
  EXPECT_EQ(LcdPixel(3 + 7 * 8 + 2, 8 + 3), 1);
  EXPECT_FALSE(LineTouched(2));
}

TEST_F(MessageTest, CodesWithoutGlyphsKeepTheirPlace) {
  ShowMessage("A C", true);
  const auto spaced = Snapshot();
  for (const char* text : {"AbC", "A~C", "A\x7F" "C", "A\x01" "C", "A\xC9" "C", "A_C", "A`C", "A{C"}) {
    std::memset(Picture.LcdBuffer, 1, sizeof Picture.LcdBuffer);
    ShowMessage(text, true);
    // '_' (95) and '`' (96) are past the font too.
    EXPECT_EQ(Snapshot(), spaced) << text;
  }
}

TEST_F(MessageTest, EmptyTextOnlyPresents) {
  Screen.ScreenScale = 1;
  ASSERT_TRUE(OpenHostScreen(""));
  std::memset(Picture.LcdBuffer, 1, sizeof Picture.LcdBuffer);
  const uint32_t locks = Headless.LockCount;
  ShowMessage("", true);
  EXPECT_EQ(Snapshot(), std::vector<uint8_t>(sizeof Picture.LcdBuffer, 1));
  EXPECT_EQ(Headless.LockCount, locks + 1);  // presented (the picture differed from the 15s shown)
  ShowMessage("", false);
  EXPECT_EQ(Snapshot(), std::vector<uint8_t>(sizeof Picture.LcdBuffer, 0));  // blanked to shade 0
  EXPECT_EQ(Headless.LockCount, locks + 2);
  EXPECT_EQ(Headless.Framebuffer[27 * 320 + 80], 0);
}

TEST_F(MessageTest, OnBlankScreenInkOnWhite) {
  ShowMessage("HI", false);
  uint32_t ink = 0, other = 0;
  for (uint32_t i = 0; i < LcdWidth * LcdHeight; i++) {
    if (Picture.LcdBuffer[i] == 3) ink++;
    else if (Picture.LcdBuffer[i] != 0) other++;
  }
  EXPECT_GT(ink, 0u);
  EXPECT_EQ(other, 0u);
}

TEST_F(MessageTest, NineteenLinesAtMostAndRowsBelowTheScreenUntouched) {
  // Lines 0..17 empty, line 18 (rows 144..151) lies below the screen: nothing is written,
  // in particular not into the top of the next column.
  std::string text(18, '\n');
  ShowMessage(text + "WWWWWWWWWWWWWWWWWWWWWW", true);
  EXPECT_EQ(Snapshot(), std::vector<uint8_t>(sizeof Picture.LcdBuffer, 1));

  // 25 lines: 0..17 shown, the last visible one at rows 136..143.
  text.clear();
  for (int k = 0; k < 25; k++) text += "LINE\n";
  ShowMessage(text, true);
  for (uint32_t k = 0; k < 18; k++) EXPECT_TRUE(LineTouched(k)) << k;
}

TEST_F(MessageTest, FontHasTheExampleGlyphAndStaysInsideItsCell) {
  EXPECT_EQ(MessageFont['B' - FontFirstCode], (Glyph{0x00, 0x1F, 0x33, 0x1F, 0x33, 0x33, 0x1F, 0x00}));
  for (int g = 0; g < FontGlyphs; g++) {
    EXPECT_EQ(MessageFont[g][0], 0) << "row 0 of glyph " << g + FontFirstCode;
    for (int row = 0; row < GlyphRows; row++)
      EXPECT_EQ(MessageFont[g][row] & 0x80, 0) << "column 7 of glyph " << g + FontFirstCode;
  }
  EXPECT_EQ(MessageFont[0], Glyph{}) << "space";
  for (int g = 1; g < FontGlyphs; g++) EXPECT_NE(MessageFont[g], Glyph{}) << g + FontFirstCode;
  for (int a = 0; a < FontGlyphs; a++)
    for (int b = a + 1; b < FontGlyphs; b++) EXPECT_NE(MessageFont[a], MessageFont[b]) << a + 32 << " " << b + 32;
}

}  // namespace
