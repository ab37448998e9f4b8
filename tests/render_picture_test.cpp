// Whole scenes rendered into LcdBuffer and compared with golden pictures in tests/data.
#include <gtest/gtest.h>

#include <cstring>

#include "core/machine.h"
#include "tests/support/cartbuilder.h"
#include "tests/support/video_image.h"
#include "tests/support/video_scene.h"
#include "video/message.h"
#include "video/render.h"

namespace {

constexpr uint8_t Identity = 0xE4;
constexpr uint8_t LcdcPlain = 0x93;  // display, background, sprites, tiles at 0x8000, map 0x9800

// Map column tx shows the character LetterOf(tx); tiles 0..127 are those characters on
// paper colour ty % 4 (ink 3 on light paper, 0 on dark), tile number (ty % 4) * 32 + tx.
char LetterOf(uint32_t tx) { return tx < 26 ? char('A' + tx) : char('0' + tx - 26); }

void PutLetterMap() {
  for (uint32_t paper = 0; paper < 4; paper++)
    for (uint32_t tx = 0; tx < 32; tx++)
      PutGlyphTile(TilesAt8000 + 16 * (paper * 32 + tx), LetterOf(tx), paper < 2 ? 3 : 0, uint8_t(paper));
  for (uint32_t ty = 0; ty < 32; ty++)
    for (uint32_t tx = 0; tx < 32; tx++) PutMap(MapAt9800, tx, ty, uint8_t((ty % 4) * 32 + tx));
}

class RenderPictureTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetEmulatorForTest();
    Io(RegLCDC) = LcdcPlain;
    Io(RegBGP) = Io(RegOBP0) = Identity;
    Io(RegOBP1) = 0x1B;
    HideAllSprites();
  }
};

TEST_F(RenderPictureTest, BackgroundWrapsBothWays) {
  PutLetterMap();
  Io(RegSCX) = 252;  // columns 0..3: the right half of map column 31 ('5'), then 'A'
  Io(RegSCY) = 200;  // line 56 shows map line 0 (the 'A' row on white)
  RenderLines();
  EXPECT_TRUE(MatchesGolden(LcdImage(), "render_background_wrap"));
}

TEST_F(RenderPictureTest, WindowAtThreePlaces) {
  PutLetterMap();
  // Window tiles 128..137: digits in ink 3 on colour 1; map row ty starts with digit ty.
  for (uint32_t d = 0; d < 10; d++) PutGlyphTile(TilesAt8000 + 16 * (128 + d), char('0' + d), 3, 1);
  for (uint32_t ty = 0; ty < 32; ty++)
    for (uint32_t tx = 0; tx < 32; tx++) PutMap(MapAt9C00, tx, ty, uint8_t(128 + (tx + ty) % 10));
  Io(RegLCDC) = LcdcPlain | LcdcWindowOn | LcdcWindowMap;
  Io(RegWY) = 8;
  Io(RegWX) = 7;  // from screen column 0
  RenderLines(0, 47);
  Io(RegWX) = 87;  // from screen column 80
  RenderLines(48, 95);
  Io(RegWX) = 166;  // only its first column, at screen column 159
  RenderLines(96, 143);
  EXPECT_TRUE(MatchesGolden(LcdImage(), "render_window"));
}

TEST_F(RenderPictureTest, SpritesFlipsPrioritiesAndTallSprites) {
  // Background: vertical stripes 8 pixels wide, colour 0 and colour 1 (shades 0 and 1).
  PutSolidTile(TilesAt8000 + 16 * 0, 0);
  PutSolidTile(TilesAt8000 + 16 * 1, 1);
  for (uint32_t ty = 0; ty < 32; ty++)
    for (uint32_t tx = 0; tx < 32; tx++) PutMap(MapAt9800, tx, ty, uint8_t(tx & 1));
  PutGlyphTile(TilesAt8000 + 16 * 2, 'F', 3, 0);  // an asymmetric shape, transparent around it
  PutGlyphTile(TilesAt8000 + 16 * 3, 'R', 2, 0);
  PutSolidTile(TilesAt8000 + 16 * 4, 2);
  PutGlyphTile(TilesAt8000 + 16 * 6, 'T', 3, 0);  // tall pair: 6 on top, 7 below
  PutGlyphTile(TilesAt8000 + 16 * 7, 'B', 2, 0);
  uint32_t i = 0;
  // Line band 8..15: 'F' as stored, mirrored, flipped, both; then with OBP1.
  const uint8_t flips[] = {0, SpriteFlipX, SpriteFlipY, SpriteFlipX | SpriteFlipY, SpritePalette1};
  for (uint32_t k = 0; k < 5; k++) PutSprite(i++, 24, uint8_t(8 + 8 + 16 * k), 2, flips[k]);
  // Band 24..31: solid colour-2 sprites behind the background, half over each stripe colour:
  // they show only over the colour-0 stripes.
  for (uint32_t k = 0; k < 5; k++) PutSprite(i++, 40, uint8_t(8 + 4 + 32 * k), 4, SpriteBehind);
  // Band 40..47: 'F' (index lower) overlapped by 'R' 4 pixels to the right: 'R' wins.
  PutSprite(i++, 56, 16, 2, 0);
  PutSprite(i++, 56, 20, 3, 0);
  // 'R' (index lower) overlapped by 'F': 'F' wins.
  PutSprite(i++, 56, 48, 3, 0);
  PutSprite(i++, 56, 52, 2, 0);
  // Band 56..63: twelve sprites on one line, all drawn.
  for (uint32_t k = 0; k < 12; k++) PutSprite(i++, 72, uint8_t(8 + 12 * k), 2 + (k & 1), 0);
  // Band 72..79: screen edges: X 1 shows one column at 0, X 0 nothing, X 167 one column at 159.
  PutSprite(i++, 88, 1, 4, 0);
  PutSprite(i++, 88, 0, 4, 0);
  PutSprite(i++, 88, 167, 4, 0);
  // Lines 96..: 8 x 16 sprites with an odd tile number: 'T' over 'B'; flipped: 'B' upside
  // down over 'T' upside down; mirrored; behind the background.
  const uint8_t tallFlips[] = {0, SpriteFlipY, SpriteFlipX, SpriteBehind};
  for (uint32_t k = 0; k < 4; k++) PutSprite(i++, 112, uint8_t(8 + 8 + 24 * k), 7, tallFlips[k]);
  ASSERT_LE(i, 40u);
  RenderLines(0, 95);
  Io(RegLCDC) = LcdcPlain | LcdcTallSprites;
  RenderLines(96, 143);
  EXPECT_TRUE(MatchesGolden(LcdImage(), "render_sprites"));
}

TEST_F(RenderPictureTest, MessageFontWithOutline) {
  std::memset(Picture.LcdBuffer, 2, sizeof Picture.LcdBuffer);  // a mid shade shows both ink and outline
  std::string all;
  for (int code = 33; code <= 94; code++) all.push_back(char(code));
  const std::string text = all.substr(0, 22) + "\n" + all.substr(22, 22) + "\n" + all.substr(44) +
                           "\n \n" + "GAME SAVED\nSCREENSHOT DONE!\nBACKGROUND OFF\n\nLOWER abc{|}~ SKIPPED";
  ShowMessage(text, true);
  EXPECT_TRUE(MatchesGolden(LcdImage(), "message_font"));
}

}  // namespace
