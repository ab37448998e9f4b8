#include <gtest/gtest.h>

#include <cstring>
#include <random>

#include "core/machine.h"
#include "tests/support/cartbuilder.h"
#include "tests/support/video_image.h"
#include "tests/support/video_scene.h"
#include "video/render.h"

namespace {

constexpr uint8_t Identity = 0xE4;      // colour number c maps to shade c
constexpr uint8_t Unwritten = 9;        // marks pixels no layer touched
constexpr uint8_t LcdcPlain = 0x93;     // display, background, sprites, tiles at 0x8000, map 0x9800

class RenderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetEmulatorForTest();
    Io(RegLCDC) = LcdcPlain;
    Io(RegBGP) = Io(RegOBP0) = Identity;
    Io(RegOBP1) = 0x1B;  // reversed: colour c gives shade 3 - c
    Io(RegSCX) = Io(RegSCY) = Io(RegWX) = Io(RegWY) = 0;
    HideAllSprites();
    std::memset(Picture.LcdBuffer, Unwritten, sizeof Picture.LcdBuffer);
  }
};

// ---- Background -----------------------------------------------------------------------

TEST_F(RenderTest, BackgroundWrapsAroundTheMapRowAndColumn) {
  PutTile(TilesAt8000 + 16 * 1, {"33334444", "01230123"});  // '4' is never read: columns 4..7 of row 0
  PutTileRow(TilesAt8000 + 16 * 1, 0, "22223333");
  PutTile(TilesAt8000 + 16 * 2, {"12121212"});
  PutMap(MapAt9800, 31, 0, 1);
  PutMap(MapAt9800, 0, 0, 2);
  Io(RegSCX) = 252;
  RenderLines(0, 0);
  // Screen columns 0..3 show map columns 252..255, column 4 shows map column 0.
  EXPECT_EQ(LcdLineText(0, 0, 12), "333312121212");

  // line + SCY above 255 wraps to the top of the map: line 6 with SCY 250 shows map line 0.
  Io(RegSCX) = 0;
  Io(RegSCY) = 250;
  PutTile(TilesAt8000 + 16 * 3, {"00000000", "00000000", "00000000", "00000000", "00000000", "00000000",
                                 "00000000", "33333333"});
  PutMap(MapAt9800, 0, 31, 3);
  PutMap(MapAt9800, 0, 0, 2);
  RenderLines(5, 6);
  EXPECT_EQ(LcdLineText(5, 0, 8), "33333333");  // map line 255: row 7 of map row 31
  EXPECT_EQ(LcdLineText(6, 0, 8), "12121212");  // map line 0
}

TEST_F(RenderTest, SignedTileNumbersOfThe8800Area) {
  struct Case {
    uint8_t MapByte;
    uint32_t TileOffset;
  };
  const Case cases[] = {
      {0x00, TilesAt9000},              // 0x9000
      {0xFF, 0x0FF0},                   // 0x8FF0
      {0x80, TilesAt8800},              // 0x8800
      {0x7F, TilesAt9000 + 0x7F * 16},  // 0x97F0, the last tile
  };
  Io(RegLCDC) = LcdcPlain & ~LcdcUnsignedTiles;
  for (const Case& c : cases) {
    std::memset(Machine.VideoRam, 0, TilesAt9000 + 0x800);
    PutTile(c.TileOffset, {"01230123"});
    PutMap(MapAt9800, 0, 0, c.MapByte);
    RenderLines(0, 0);
    EXPECT_EQ(LcdLineText(0, 0, 8), "01230123") << "map byte " << int(c.MapByte);
  }
}

TEST_F(RenderTest, MapAndPaletteSelection) {
  PutTile(TilesAt8000 + 16 * 1, {"01230123"});
  PutMap(MapAt9C00, 0, 0, 1);
  Io(RegLCDC) = LcdcPlain | LcdcBackgroundMap;
  Io(RegBGP) = 0x1B;
  RenderLines(0, 0);
  EXPECT_EQ(LcdLineText(0, 0, 8), "32103210");
}

TEST_F(RenderTest, BackgroundSwitchedOffDrawsShade3) {
  PutSolidTile(TilesAt8000, 1);
  struct Case {
    uint8_t Lcdc;
    uint8_t UserOff;
    const char* Expected;  // columns 0..9 with the window at WX 12 (screen column 5)
  };
  const Case cases[] = {
      {LcdcPlain | LcdcWindowOn, 0, "1111122222"},                        // normal
      {(LcdcPlain | LcdcWindowOn) & ~LcdcBackgroundOn, 0, "3333333333"},  // LCDC bit 0: no window either
      {LcdcPlain | LcdcWindowOn, 1, "3333322222"},                        // the user's switch keeps the window
  };
  PutSolidTile(TilesAt8000 + 16, 2);
  for (uint32_t tx = 0; tx < 32; tx++) PutMap(MapAt9C00, tx, 0, 1);
  Io(RegLCDC) = LcdcPlain;
  for (const Case& c : cases) {
    Io(RegLCDC) = c.Lcdc | LcdcWindowMap;
    Io(RegWX) = 12;
    Picture.BackgroundOff = c.UserOff;
    RenderLines(0, 0);
    EXPECT_EQ(LcdLineText(0, 0, 10), c.Expected) << "LCDC " << int(c.Lcdc) << " off " << int(c.UserOff);
  }
}

// ---- Window ---------------------------------------------------------------------------

TEST_F(RenderTest, WindowHorizontalPlacement) {
  PutTile(TilesAt8000 + 16, {"12222223"});
  for (uint32_t tx = 0; tx < 32; tx++) PutMap(MapAt9C00, tx, 0, 1);
  Io(RegLCDC) = LcdcPlain | LcdcWindowOn | LcdcWindowMap;
  struct Case {
    uint8_t Wx;
    const char* Left;   // columns 0..9
    const char* Right;  // columns 150..159
  };
  const Case cases[] = {
      {6, "0000000000", "0000000000"},    // hidden completely
      {7, "1222222312", "2312222223"},    // first window column at screen column 0
      {8, "0122222231", "2231222222"},
      {166, "0000000000", "0000000001"},  // only its first column, at 159
      {167, "0000000000", "0000000000"},  // hidden
      {255, "0000000000", "0000000000"},
  };
  for (const Case& c : cases) {
    Io(RegWX) = c.Wx;
    RenderLines(0, 0);
    EXPECT_EQ(LcdLineText(0, 0, 10), c.Left) << "WX " << int(c.Wx);
    EXPECT_EQ(LcdLineText(0, 150, 10), c.Right) << "WX " << int(c.Wx);
  }
}

TEST_F(RenderTest, WindowRowIsAlwaysLineMinusWy) {
  // Window map column 0: tile row n of map row m shows colour (m + n) % 4 ... as distinct rows.
  for (uint32_t ty = 0; ty < 18; ty++) {
    PutTile(TilesAt8000 + 16 * (ty + 1), {});
    for (uint32_t r = 0; r < 8; r++) {
      const char colors[9] = {char('0' + (ty & 3)), char('0' + (r & 3)), char('0' + (r >> 2)), '0', '0', '0', '0', '0', 0};
      PutTileRow(TilesAt8000 + 16 * (ty + 1), r, colors);
    }
    PutMap(MapAt9C00, 0, ty, uint8_t(ty + 1));
  }
  Io(RegLCDC) = LcdcPlain | LcdcWindowOn | LcdcWindowMap;
  Io(RegWX) = 7;
  Io(RegWY) = 10;
  RenderLines(0, 40);
  Io(RegWY) = 30;  // moved down mid-frame: later lines show row line - 30, not a continued count
  RenderLines(41, 60);
  Io(RegWY) = 143;
  RenderLines(61, 143);
  auto rowShown = [](uint32_t line) {
    return std::string{char('0' + ((line / 8) & 3)), char('0' + (line % 8 & 3)), char('0' + (line % 8 >> 2))};
  };
  EXPECT_EQ(LcdLineText(9, 0, 3), "000");  // above WY: background
  EXPECT_EQ(LcdLineText(10, 0, 3), rowShown(0));
  EXPECT_EQ(LcdLineText(40, 0, 3), rowShown(30));
  EXPECT_EQ(LcdLineText(41, 0, 3), rowShown(11));
  EXPECT_EQ(LcdLineText(60, 0, 3), rowShown(30));
  EXPECT_EQ(LcdLineText(142, 0, 3), "000");
  EXPECT_EQ(LcdLineText(143, 0, 3), rowShown(0));
}

TEST_F(RenderTest, WindowUsesTheTileAreaOfTheBackground) {
  Io(RegLCDC) = (LcdcPlain | LcdcWindowOn) & ~LcdcUnsignedTiles;
  PutTile(TilesAt9000, {"30303030"});
  PutTile(TilesAt8000, {"11111111"});
  Io(RegWX) = 7;
  RenderLines(0, 0);
  EXPECT_EQ(LcdLineText(0, 0, 8), "30303030");
}

// ---- Sprites --------------------------------------------------------------------------

TEST_F(RenderTest, SpriteFlipsAndPalettes) {
  PutTile(TilesAt8000 + 16 * 4, {"12300000", "00000000", "00000000", "00000000", "00000000", "00000000",
                                 "00000000", "00000003"});
  struct Case {
    uint8_t Attributes;
    uint32_t Line;
    const char* Expected;  // columns 8..15
  };
  const Case cases[] = {
      {0x00, 0, "12300000"},                               // row 0 as stored
      {SpriteFlipX, 0, "00000321"},                        // mirrored left to right
      {SpriteFlipY, 0, "00000003"},                        // row 7 on top
      {SpriteFlipX | SpriteFlipY, 0, "30000000"},
      {SpritePalette1, 0, "21000000"},                     // OBP1 reverses the shades (0 is transparent)
      {0x00, 7, "00000003"},
  };
  for (const Case& c : cases) {
    std::memset(Picture.LcdBuffer, 0, sizeof Picture.LcdBuffer);
    PutSprite(0, 16, 16, 4, c.Attributes);
    RenderSpriteLine(uint8_t(c.Line));
    EXPECT_EQ(LcdLineText(c.Line, 8, 8), c.Expected) << "attributes " << int(c.Attributes);
  }
}

TEST_F(RenderTest, SpriteHorizontalEdges) {
  PutTile(TilesAt8000 + 16 * 4, {"12312312"});
  struct Case {
    uint8_t X;
    const char* Left;   // columns 0..7
    const char* Right;  // columns 152..159
  };
  const Case cases[] = {
      {0, "00000000", "00000000"},    // entirely left of the screen
      {1, "20000000", "00000000"},    // only its rightmost column, at column 0
      {8, "12312312", "00000000"},
      {160, "00000000", "12312312"},
      {161, "00000000", "01231231"},
      {167, "00000000", "00000001"},
      {168, "00000000", "00000000"},  // entirely right of the screen
      {255, "00000000", "00000000"},
  };
  for (const Case& c : cases) {
    std::memset(Picture.LcdBuffer, 0, sizeof Picture.LcdBuffer);
    PutSprite(0, 16, c.X, 4, 0);
    RenderSpriteLine(0);
    EXPECT_EQ(LcdLineText(0, 0, 8), c.Left) << "X " << int(c.X);
    EXPECT_EQ(LcdLineText(0, 152, 8), c.Right) << "X " << int(c.X);
  }
}

TEST_F(RenderTest, SpriteVerticalCoverage) {
  PutSolidTile(TilesAt8000 + 16 * 4, 2);
  PutSolidTile(TilesAt8000 + 16 * 5, 2);
  struct Case {
    uint8_t Y;
    bool Tall;
    std::vector<uint32_t> Lines;  // lines covered among 0..143
  };
  const Case cases[] = {
      {0, false, {}},  {1, false, {}},        {9, false, {0}},           {16, false, {0, 1, 2, 3, 4, 5, 6, 7}},
      {1, true, {0}},  {159, false, {143}},   {160, false, {}},          {152, true, {136, 137, 138, 139, 140, 141, 142, 143}},
  };
  for (const Case& c : cases) {
    Io(RegLCDC) = c.Tall ? (LcdcPlain | LcdcTallSprites) : LcdcPlain;
    std::memset(Picture.LcdBuffer, 0, sizeof Picture.LcdBuffer);
    PutSprite(0, c.Y, 8, 4, 0);
    for (uint32_t line = 0; line < 144; line++) RenderSpriteLine(uint8_t(line));
    std::vector<uint32_t> covered;
    for (uint32_t line = 0; line < 144; line++)
      if (LcdPixel(0, line) == 2) covered.push_back(line);
    EXPECT_EQ(covered, c.Lines) << "Y " << int(c.Y) << (c.Tall ? " tall" : "");
  }
}

TEST_F(RenderTest, HigherIndexWinsAndThereIsNoLimitPerLine) {
  PutSolidTile(TilesAt8000 + 16 * 1, 1);
  PutSolidTile(TilesAt8000 + 16 * 2, 2);
  PutSprite(3, 16, 8, 2, 0);
  PutSprite(7, 16, 12, 1, 0);  // overlaps columns 4..7 and wins there, whatever the X order
  RenderSpriteLine(0);
  EXPECT_EQ(LcdLineText(0, 0, 12), "222211111111");

  std::memset(Picture.LcdBuffer, 0, sizeof Picture.LcdBuffer);
  HideAllSprites();
  for (uint32_t i = 0; i < 12; i++) PutSprite(i, 16, uint8_t(8 + 12 * i), 1 + (i & 1), 0);
  RenderSpriteLine(0);
  for (uint32_t i = 0; i < 12; i++) EXPECT_EQ(LcdPixel(12 * i, 0), 1 + (i & 1)) << "sprite " << i;
}

TEST_F(RenderTest, TallSpritesUseTheEvenTileFirst) {
  Io(RegLCDC) = LcdcPlain | LcdcTallSprites;
  PutTile(TilesAt8000 + 16 * 6, {"11000000", "00000000", "00000000", "00000000", "00000000", "00000000",
                                 "00000000", "11110000"});
  PutTile(TilesAt8000 + 16 * 7, {"22000000", "00000000", "00000000", "00000000", "00000000", "00000000",
                                 "00000000", "22220000"});
  struct Case {
    uint8_t Attributes;
    uint32_t Line;
    const char* Expected;
  };
  const Case cases[] = {
      {0, 0, "11000000"},           {0, 7, "11110000"},  {0, 8, "22000000"}, {0, 15, "22220000"},
      {SpriteFlipY, 0, "22220000"},  // the odd tile's last row first
      {SpriteFlipY, 7, "22000000"},  {SpriteFlipY, 8, "11110000"}, {SpriteFlipY, 15, "11000000"},
  };
  for (const Case& c : cases) {
    std::memset(Picture.LcdBuffer, 0, sizeof Picture.LcdBuffer);
    PutSprite(0, 16, 8, 7, c.Attributes);  // odd tile number: 6 on top, 7 below
    RenderSpriteLine(uint8_t(c.Line));
    EXPECT_EQ(LcdLineText(c.Line, 0, 8), c.Expected) << "attributes " << int(c.Attributes) << " line " << c.Line;
  }
}

TEST_F(RenderTest, SpriteTilesAlwaysComeFromThe8000Area) {
  Io(RegLCDC) = LcdcPlain & ~LcdcUnsignedTiles;
  PutTile(TilesAt8000 + 16 * 0x90, {"33333333"});
  PutTile(TilesAt8000 + 0x1000, {"11111111"});  // where the background would look for 0x00
  PutSprite(0, 16, 8, 0x90, 0);
  std::memset(Picture.LcdBuffer, 0, sizeof Picture.LcdBuffer);
  RenderSpriteLine(0);
  EXPECT_EQ(LcdLineText(0, 0, 8), "33333333");
}

TEST_F(RenderTest, BehindBackgroundComparesShades) {
  // Background columns 0..3 colour 0, 4..7 colour 1; the sprite behind it is solid colour 3.
  PutTile(TilesAt8000 + 16, {"00001111"});
  PutSolidTile(TilesAt8000 + 16 * 2, 3);
  PutMap(MapAt9800, 0, 0, 1);
  struct Case {
    uint8_t Bgp;
    const char* Expected;
  };
  const Case cases[] = {
      {0xE4, "33331111"},  // shows over colour 0 only
      {0xE0, "33333333"},  // colour 1 has colour 0's shade: shows there too
      {0xE5, "33333333"},  // shade 1 for both
  };
  for (const Case& c : cases) {
    Io(RegBGP) = c.Bgp;
    PutSprite(0, 16, 8, 2, SpriteBehind);
    RenderLines(0, 0);
    EXPECT_EQ(LcdLineText(0, 0, 8), c.Expected) << "BGP " << int(c.Bgp);
  }
}

TEST_F(RenderTest, EarlierSpriteWithTheColour0ShadeLetsABehindSpriteThrough) {
  PutSolidTile(TilesAt8000, 2);   // background colour 2 everywhere; BGP gives colour 0 shade 0
  PutSolidTile(TilesAt8000 + 16, 1);
  PutSolidTile(TilesAt8000 + 32, 3);
  Io(RegOBP0) = 0xE0;             // sprite colour 1 gives shade 0, the background's colour-0 shade
  PutSprite(0, 16, 8, 1, 0);      // columns 0..7 become shade 0
  PutSprite(1, 16, 12, 2, SpriteBehind);
  RenderLines(0, 0);
  // Columns 4..7: the first sprite left shade 0 = s0, so the behind sprite shows; 8..11 hidden.
  EXPECT_EQ(LcdLineText(0, 0, 12), "000033332222");
}

TEST_F(RenderTest, SpritesSwitchedOff) {
  PutSolidTile(TilesAt8000 + 16, 3);
  PutSprite(0, 16, 8, 1, 0);
  Picture.SpritesOff = 1;
  RenderLines(0, 0);
  EXPECT_EQ(LcdLineText(0, 0, 8), "00000000");
  Picture.SpritesOff = 0;
  Io(RegLCDC) = LcdcPlain & ~LcdcSpritesOn;
  RenderLines(0, 0);
  EXPECT_EQ(LcdLineText(0, 0, 8), "00000000");
  Io(RegLCDC) = LcdcPlain & ~LcdcBackgroundOn;  // no background, but the sprite is drawn
  RenderLines(0, 0);
  EXPECT_EQ(LcdLineText(0, 0, 10), "3333333333");
  PutSolidTile(TilesAt8000 + 16, 1);
  RenderLines(0, 0);
  EXPECT_EQ(LcdLineText(0, 0, 10), "1111111133");
}

TEST_F(RenderTest, LinesOnlyTouchTheirOwnRowAndClearGivesShade0) {
  for (uint32_t tx = 0; tx < 32; tx++) PutMap(MapAt9800, tx, 0, 1);
  PutSolidTile(TilesAt8000 + 16, 2);
  PutSprite(0, 16, 80, 1, 0);
  Io(RegLCDC) = LcdcPlain | LcdcWindowOn;
  Io(RegWX) = 100;
  RenderLines(0, 0);
  RenderLines(143, 143);
  RenderLines(144, 255);  // no such lines: nothing is drawn
  for (uint32_t y = 1; y < 143; y++) ASSERT_EQ(LcdLineText(y), std::string(160, '9')) << "line " << y;
  ClearLcdBuffer();
  for (uint32_t i = 0; i < LcdWidth * LcdHeight; i++) ASSERT_EQ(Picture.LcdBuffer[i], 0);
}

// ---- The renderer against a plain model -----------------------------------------------

// Every step exactly as the hardware description reads, one pixel at a time.
void ModelLine(uint8_t line, uint8_t out[160]) {
  const MachineState& m = Machine;
  const uint8_t lcdc = m.IoRegs[RegLCDC];
  auto shade = [](uint8_t reg, int c) { return uint8_t((reg >> (2 * c)) & 3); };
  auto tileByte = [&](uint32_t address) { return m.VideoRam[address - 0x8000]; };
  const uint32_t dataBase = (lcdc & 0x10) ? 0x8000 : 0x8800;
  auto tileRowAddress = [&](uint8_t mapByte, int r) {
    int number = dataBase == 0x8000 ? mapByte : int(int8_t(mapByte)) + 128;
    return dataBase + uint32_t(number) * 16 + uint32_t(2 * r);
  };
  if (!(lcdc & 1) || Picture.BackgroundOff) {
    for (int x = 0; x < 160; x++) out[x] = 3;
  } else {
    const uint32_t mapBase = (lcdc & 8) ? 0x9C00 : 0x9800;
    const int y = (line + m.IoRegs[RegSCY]) % 256;
    for (int tx = 0; tx < 32; tx++) {
      const uint32_t a = tileRowAddress(tileByte(mapBase + uint32_t(y / 8 * 32 + tx)), y % 8);
      int sx = ((tx * 8 - m.IoRegs[RegSCX]) % 256 + 256) % 256;
      for (int i = 0; i < 8; i++, sx = (sx + 1) % 256) {
        const int c = ((tileByte(a) >> (7 - i)) & 1) + 2 * ((tileByte(a + 1) >> (7 - i)) & 1);
        if (sx < 160) out[sx] = shade(m.IoRegs[RegBGP], c);
      }
    }
  }
  const int wx = m.IoRegs[RegWX], wy = m.IoRegs[RegWY];
  if ((lcdc & 1) && (lcdc & 0x20) && wx <= 166 && wx >= 7 && wy <= line && line <= 143) {
    const uint32_t mapBase = (lcdc & 0x40) ? 0x9C00 : 0x9800;
    const int w = (line - wy) % 256;
    for (int tx = 0; tx < 32; tx++) {
      const uint32_t a = tileRowAddress(tileByte(mapBase + uint32_t(w / 8 * 32 + tx)), w % 8);
      for (int i = 0; i < 8; i++) {
        const int x = tx * 8 + wx - 7 + i;
        const int c = ((tileByte(a) >> (7 - i)) & 1) + 2 * ((tileByte(a + 1) >> (7 - i)) & 1);
        if (x >= 0 && x < 160) out[x] = shade(m.IoRegs[RegBGP], c);
      }
    }
  }
  if (!(lcdc & 2) || Picture.SpritesOff) return;
  const int h = (lcdc & 4) ? 16 : 8;
  const uint8_t s0 = m.IoRegs[RegBGP] & 3;
  for (int i = 0; i < 40; i++) {
    const uint8_t* e = m.Oam + 4 * i;
    const int top = e[0] - 16, left = e[1] - 8;
    if (!(top <= line && top + h - 1 >= line)) continue;
    const int tile = h == 8 ? e[2] : (e[2] & 0xFE);
    int block[16][8];
    for (int r = 0; r < h; r++)
      for (int c = 0; c < 8; c++) {
        const uint32_t a = 0x8000 + uint32_t(tile * 16 + 2 * r);
        block[r][c] = ((tileByte(a) >> (7 - c)) & 1) + 2 * ((tileByte(a + 1) >> (7 - c)) & 1);
      }
    if (e[3] & 0x20)
      for (int r = 0; r < h; r++)
        for (int c = 0; c < 4; c++) std::swap(block[r][c], block[r][7 - c]);
    if (e[3] & 0x40)
      for (int r = 0; r < h / 2; r++)
        for (int c = 0; c < 8; c++) std::swap(block[r][c], block[h - 1 - r][c]);
    const int row = line - top;
    for (int c = 0; c < 8; c++) {
      const int x = left + c;
      if (x < 0 || x > 159 || block[row][c] == 0) continue;
      const uint8_t s = shade((e[3] & 0x10) ? m.IoRegs[RegOBP1] : m.IoRegs[RegOBP0], block[row][c]);
      if (!(e[3] & 0x80) || out[x] == s0) out[x] = s;
    }
  }
}

TEST_F(RenderTest, MatchesAPlainModelOnRandomScenes) {
  std::mt19937 random(12345);
  auto byte = [&]() { return uint8_t(random() & 0xFF); };
  auto chance = [&](int percent) { return int(random() % 100) < percent; };
  for (int scene = 0; scene < 150; scene++) {
    for (uint8_t& b : Machine.VideoRam) b = byte();
    for (uint32_t i = 0; i < SpriteCount; i++)  // mostly on or near the screen
      PutSprite(i, uint8_t(random() % 180), uint8_t(random() % 180), byte(), byte());
    Picture.BackgroundOff = chance(10);
    Picture.SpritesOff = chance(10);
    std::vector<uint8_t> model(LcdWidth * LcdHeight, Unwritten);
    std::memset(Picture.LcdBuffer, Unwritten, sizeof Picture.LcdBuffer);
    for (uint32_t line = 0; line < 144; line++) {
      if (line == 0 || chance(5)) {  // registers change between lines now and then
        Io(RegLCDC) = byte() | 0x80;
        Io(RegSCX) = byte(), Io(RegSCY) = byte();
        Io(RegWX) = uint8_t(random() % 176), Io(RegWY) = uint8_t(random() % 150);
        Io(RegBGP) = byte(), Io(RegOBP0) = byte(), Io(RegOBP1) = byte();
      }
      RenderLines(line, line);
      uint8_t expected[160];
      for (uint32_t x = 0; x < 160; x++) expected[x] = Unwritten;
      ModelLine(uint8_t(line), expected);
      for (uint32_t x = 0; x < 160; x++) model[x * LcdHeight + line] = expected[x];
    }
    for (uint32_t i = 0; i < LcdWidth * LcdHeight; i++)
      ASSERT_EQ(Picture.LcdBuffer[i], model[i]) << "scene " << scene << " pixel (" << i / LcdHeight << ", " << i % LcdHeight << ")";
  }
}

}  // namespace

namespace {

// A program writes the scene through the memory bus; the renderer then reads what it left.
TEST(RenderProgramTest, SceneWrittenByAProgram) {
  TestCart cart;
  for (uint16_t row = 0; row < 8; row++) {  // tile 1: every row "11332200"
    cart.StoreByte(uint16_t(0x8010 + 2 * row), 0xF0);
    cart.StoreByte(uint16_t(0x8011 + 2 * row), 0x3C);
  }
  cart.StoreByte(0x9800, 1).StoreByte(0x981F, 1);    // map columns 0 and 31 of row 0
  cart.StoreByte(0xFF43, 252);                       // SCX
  cart.StoreByte(0xFF47, 0xE4);                      // BGP
  cart.StoreByte(0xFE00, 16).StoreByte(0xFE01, 8 + 20).StoreByte(0xFE02, 1).StoreByte(0xFE03, SpriteFlipX);
  cart.StoreByte(0xFF48, 0x1B);                      // OBP0 reversed
  cart.StoreByte(0xFF40, 0x93);                      // LCDC: display, background, sprites, 0x8000
  const uint16_t loop = uint16_t(cart.Here);
  cart.LoopForever();
  InstallCart(cart.Build());
  ASSERT_TRUE(RunUntilPc(loop));
  RenderLines(0, 0);
  // Columns 0..3: the right half of map column 31; 4..11 map column 0; 20..27 the mirrored
  // sprite, colours "00223311" through OBP0 0x1B (colours 1, 2, 3 as shades 2, 1, 0).
  EXPECT_EQ(LcdLineText(0, 0, 12), "220011332200");
  EXPECT_EQ(LcdLineText(0, 20, 8), "00110022");
}

}  // namespace
