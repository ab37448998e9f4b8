// The published line routines (--accurate) against the default ones: small programs set up
// tiles, maps, sprites and registers (some changed at given lines of every frame) and run on
// the real processor, bus and LCD timing, once in each mode; the rendered lines are compared
// with the picture of each mode.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "core/lcd.h"
#include "core/machine.h"
#include "core/mode.h"
#include "core/quit.h"
#include "core/savestate.h"
#include "frontend/cmdline.h"
#include "host/headless.h"
#include "host/host.h"
#include "tests/support/cartbuilder.h"
#include "tests/support/front_support.h"
#include "tests/support/modes.h"
#include "tests/support/video_scene.h"
#include "video/render.h"

namespace {

// Count bytes of Value from Address on, every Step-th byte (1 or 2).
struct Fill {
  uint16_t Address;
  uint16_t Count;  // 1..256
  uint8_t Value;
  uint8_t Step = 1;
};

// A write of an I/O register (0xFF00 + Register) when LY reaches Line, every frame.
struct RasterWrite {
  uint8_t Line;
  uint8_t Register;
  uint8_t Value;
};

struct Scene {
  std::vector<Fill> Fills;                            // with the LCD off
  std::vector<std::pair<uint16_t, uint8_t>> Stores;  // then single bytes: registers, sprites
  uint8_t Lcdc;                                       // switches the LCD on
  std::vector<RasterWrite> Raster;                    // in the order of their lines
};

// LCDC bits.
constexpr uint8_t LcdOn = 0x80, WindowMap9C00 = 0x40, WindowOn = 0x20, Tiles8000 = 0x10, SpritesOn = 0x02,
                  BackgroundOn = 0x01;
constexpr uint8_t RegisterLcdc = 0x40, RegisterWy = 0x4A, RegisterWx = 0x4B;

// Tiles at 0x8000: 0 colour 0 (video memory starts cleared), 1 colour 3, 2 colour 1,
// 3 the row "33330000", 4 colour 2.
std::vector<Fill> SceneTiles() {
  return {{0x8010, 16, 0xFF}, {0x8020, 8, 0xFF, 2}, {0x8030, 16, 0xF0}, {0x8041, 8, 0xFF, 2}};
}

// The 32 x 32 map at address, all one tile.
std::vector<Fill> WholeMap(uint16_t address, uint8_t tile) {
  std::vector<Fill> fills;
  for (uint16_t part = 0; part < 4; part++) fills.push_back({uint16_t(address + part * 256), 256, tile});
  return fills;
}

std::vector<uint8_t> SceneCart(const Scene& scene) {
  TestCart cart;
  cart.LdA(0x00).Emit({0xE0, RegisterLcdc});  // LDH (LCDC),A: LCD off
  std::vector<Fill> fills = SceneTiles();
  fills.insert(fills.end(), scene.Fills.begin(), scene.Fills.end());
  for (const Fill& f : fills) {
    cart.LdHl(f.Address).Emit({0x06, uint8_t(f.Count)}).LdA(f.Value);  // LD B,count (0 is 256)
    if (f.Step == 2)
      cart.Emit({0x22, 0x23, 0x05, 0x20, 0xFB});  // LD (HL+),A; INC HL; DEC B; JR NZ,-5
    else
      cart.Emit({0x22, 0x05, 0x20, 0xFC});  // LD (HL+),A; DEC B; JR NZ,-4
  }
  cart.StoreByte(0xFF47, 0xE4).StoreByte(0xFF48, 0xE4);  // BGP and OBP0: colour n is shade n
  for (const auto& [address, value] : scene.Stores) cart.StoreByte(address, value);
  cart.LdA(scene.Lcdc).Emit({0xE0, RegisterLcdc});
  const uint32_t frame = cart.Here;
  for (const RasterWrite& w : scene.Raster) {
    cart.Emit({0xF0, 0x44, 0xFE, w.Line, 0x20, 0xFA});  // LDH A,(LY); CP line; JR NZ,-6
    cart.LdA(w.Value).Emit({0xE0, w.Register});
  }
  cart.Emit({0x18, uint8_t(frame - (cart.Here + 2))});  // JR frame
  return cart.Build();
}

// Runs the scene for a few frames in one mode, so that every line shows a whole frame.
void RunScene(const std::vector<uint8_t>& image, uint8_t accurate) {
  InstallCart(image);
  UseMode(accurate ? Published : Default);
  const uint64_t end = Machine.TotalCycles + 4 * CyclesPerFrame;
  while (Machine.TotalCycles < end && Emulation.QuitRequest == QuitNone) RunTurns(100);
}

struct LineCheck {
  uint32_t Line, FirstColumn;
  std::string Specified;  // shades from FirstColumn on, by default
  std::string Published;  // the same with --accurate
};

struct RenderCase {
  const char* Rule;
  Scene Setup;
  std::vector<LineCheck> Checks;
};

void ExpectBothModes(const std::vector<RenderCase>& cases) {
  for (const RenderCase& c : cases) {
    const std::vector<uint8_t> image = SceneCart(c.Setup);
    for (uint8_t accurate = 0; accurate <= 1; accurate++) {
      RunScene(image, accurate);
      ASSERT_EQ(Emulation.QuitRequest, QuitNone) << c.Rule << ": " << Emulation.LastStopMessage;
      for (const LineCheck& check : c.Checks) {
        const std::string& expected = accurate ? check.Published : check.Specified;
        EXPECT_EQ(LcdLineText(check.Line, check.FirstColumn, uint32_t(expected.size())), expected)
            << c.Rule << ", line " << check.Line << (accurate ? " (--accurate)" : " (default)");
      }
    }
  }
}

class AccurateRenderTest : public ::testing::Test {
 protected:
  void TearDown() override { UseMode(Default); }
};

// Window map rows alternate between colour 3 (even rows) and colour 1 (odd rows), so the
// colour of a window line tells which eight-row band of the window it shows.
std::vector<Fill> BandedWindowMap() {
  std::vector<Fill> fills;
  for (uint16_t row = 0; row < 32; row++) fills.push_back({uint16_t(0x9C00 + row * 32), 32, uint8_t(row % 2 ? 2 : 1)});
  return fills;
}

constexpr uint8_t WindowScene = LcdOn | WindowMap9C00 | WindowOn | Tiles8000 | BackgroundOn;

TEST_F(AccurateRenderTest, WindowRowsCountOnlyTheLinesWhereItIsDrawn) {
  const std::string band3(8, '3'), band1(8, '1'), blank(8, '0');
  ExpectBothModes({
      {"window off for lines 40-79",
       {BandedWindowMap(), {{0xFF4A, 0}, {0xFF4B, 7}}, WindowScene,
        {{40, RegisterLcdc, WindowScene & ~WindowOn}, {80, RegisterLcdc, WindowScene}}},
       {{20, 0, band3, band3},      // row 20, band 2
        {60, 0, blank, blank},      // background
        {100, 0, band3, band1},     // row 100 (band 12), or row 60 (band 7)
        {130, 0, band3, band1}}},   // row 130 (band 16), or row 90 (band 11)
      {"window moved off to the right for lines 40-79",
       {BandedWindowMap(), {{0xFF4A, 0}, {0xFF4B, 7}}, WindowScene, {{40, RegisterWx, 200}, {80, RegisterWx, 7}}},
       {{60, 0, blank, blank}, {100, 0, band3, band1}}},
      {"WY moved below the line after the window started",
       {BandedWindowMap(), {{0xFF4A, 0}, {0xFF4B, 7}}, WindowScene, {{60, RegisterWy, 120}, {144, RegisterWy, 0}}},
       {{30, 0, band1, band1},      // row 30, band 3
        {100, 0, blank, band3},     // hidden above WY, or the window goes on: row 100, band 12
        {126, 0, band3, band1}}},   // row 6 below the new WY (band 0), or row 126 (band 15)
  });
}

TEST_F(AccurateRenderTest, WindowAtTheEdgesOfTheScreen) {
  // Window tiles "33330000"; the background is colour 0.
  const std::vector<Fill> map = WholeMap(0x9C00, 3);
  ExpectBothModes({
      {"WX 7", {map, {{0xFF4A, 0}, {0xFF4B, 7}}, WindowScene, {}},
       {{10, 0, "3333000033330000", "3333000033330000"}}},
      {"WX 3", {map, {{0xFF4A, 0}, {0xFF4B, 3}}, WindowScene, {}},
       {{10, 0, "0000000000000000", "0000333300003333"}}},
      {"WX 0", {map, {{0xFF4A, 0}, {0xFF4B, 0}}, WindowScene, {}},
       {{10, 0, "0000000000000000", "0333300003333000"}}},
      {"WX 166: its first column alone, at screen column 159", {map, {{0xFF4A, 0}, {0xFF4B, 166}}, WindowScene, {}},
       {{10, 150, "0000000003", "0000000003"}}},
  });
}

// Sprite entries as OAM stores: Y + 16, X + 8, tile, attributes.
std::vector<std::pair<uint16_t, uint8_t>> Sprites(std::initializer_list<std::array<uint8_t, 4>> entries,
                                                  std::vector<std::pair<uint16_t, uint8_t>> stores = {}) {
  uint16_t address = 0xFE00;
  for (const auto& entry : entries)
    for (uint8_t byte : entry) stores.push_back({address++, byte});
  return stores;
}

constexpr uint8_t Behind = 0x80;

TEST_F(AccurateRenderTest, BackgroundSwitchOff) {
  // Background colour 3, window colour 2, a sprite behind the background at x 16-23 and one
  // in front at x 40-47 (both colour 1), on lines 8-15.
  std::vector<Fill> maps = WholeMap(0x9800, 1);
  for (const Fill& f : WholeMap(0x9C00, 4)) maps.push_back(f);
  const auto stores = Sprites({{24, 24, 2, Behind}, {24, 48, 2, 0}}, {{0xFF4A, 0}, {0xFF4B, 7}});
  ExpectBothModes({
      {"LCDC bit 0 clear", {maps, stores, LcdOn | WindowMap9C00 | WindowOn | Tiles8000 | SpritesOn, {}},
       {{10, 8, "333333333333333333333333333333331111111133333333",
         "000000001111111100000000000000001111111100000000"},
        {20, 0, "3333333333", "0000000000"}}},
      {"LCDC bit 0 set", {maps, stores, LcdOn | WindowMap9C00 | WindowOn | Tiles8000 | SpritesOn | BackgroundOn, {}},
       {{10, 8, "222222222222222222222222222222221111111122222222",
         "222222222222222222222222222222221111111122222222"}}},
  });
}

constexpr uint8_t SpriteScene = LcdOn | Tiles8000 | SpritesOn | BackgroundOn;

TEST_F(AccurateRenderTest, SpritesPerLineAndTheirOrder) {
  // Sprite 0 at X 0 is off the screen but still covers the line; sprites 1-11 at x 12 * i.
  std::initializer_list<std::array<uint8_t, 4>> twelve = {
      {16, 0, 2, 0},       {16, 8 + 12, 2, 0},  {16, 8 + 24, 2, 0},  {16, 8 + 36, 2, 0},
      {16, 8 + 48, 2, 0},  {16, 8 + 60, 2, 0},  {16, 8 + 72, 2, 0},  {16, 8 + 84, 2, 0},
      {16, 8 + 96, 2, 0},  {16, 8 + 108, 2, 0}, {16, 8 + 120, 2, 0}, {16, 8 + 132, 2, 0}};
  ExpectBothModes({
      {"the first ten covering sprites", {{}, Sprites(twelve), SpriteScene, {}},
       {{4, 108, "11111111000011111111000011111111", "11111111000000000000000000000000"},
        {12, 108, "00000000000000000000000000000000", "00000000000000000000000000000000"}}},
      // Colour 1 at x 16-23 (sprite 0) and colour 2 at x 20-27 (sprite 1); colour 1 and
      // colour 2 both at x 40-47 (sprites 2 and 3).
      {"overlaps", {{}, Sprites({{16, 24, 2, 0}, {16, 28, 4, 0}, {16, 48, 2, 0}, {16, 48, 4, 0}}), SpriteScene, {}},
       {{3, 16, "11112222222200000000000022222222", "11111111222200000000000011111111"}}},
      // Colour 1 at x 20-27 (sprite 0) and colour 2 at x 16-23 (sprite 1): the smaller X is in
      // front although its index is higher.
      {"overlap where X order and index order disagree",
       {{}, Sprites({{16, 28, 2, 0}, {16, 24, 4, 0}}), SpriteScene, {}},
       {{3, 16, "222222221111", "222222221111"}}},
  });
}

TEST_F(AccurateRenderTest, FrontSpriteBehindTheBackgroundHidesTheOnesAfterIt) {
  // Background colour 3; sprite 0 (colour 1, behind the background) and sprite 1 (colour 2)
  // at the same place.
  ExpectBothModes({
      {"behind the background", {WholeMap(0x9800, 1), Sprites({{16, 24, 2, Behind}, {16, 24, 4, 0}}), SpriteScene, {}},
       {{3, 12, "3333222222223333", "3333333333333333"}}},
  });
}

// A sprite behind the background shows over its colour 0: by default wherever the background
// has the shade of colour 0, published wherever it has colour number 0, whatever the shade.
// Background colour 1 on columns 0-7, colour 0 on 8-15; a sprite of colour 2 behind it on both.
TEST_F(AccurateRenderTest, SpritesBehindTheBackgroundByColourNumber) {
  const auto stores = [](uint8_t bgp) {
    return Sprites({{16, 8, 4, Behind}, {16, 16, 4, Behind}}, {{0xFF47, bgp}});
  };
  const std::vector<Fill> map = {{0x9800, 16, 2, 2}};
  ExpectBothModes({
      {"colour n is shade n", {map, stores(0xE4), SpriteScene, {}},
       {{3, 0, "1111111122222222", "1111111122222222"}}},
      {"colours 0 and 1 both white", {map, stores(0xE0), SpriteScene, {}},
       {{3, 0, "2222222222222222", "0000000022222222"}}},
      {"colours 0 and 1 both light grey", {map, stores(0xE5), SpriteScene, {}},
       {{3, 0, "2222222222222222", "1111111122222222"}}},
  });
}

// No state holds the window's count: a state loaded in the middle of a frame goes on as if
// the window had been drawn on every line since WY, and the next frame counts from line 0
// again. The state loads in the default mode as well.
TEST_F(AccurateRenderTest, LoadedStatesRestartTheWindowCount) {
  const std::vector<uint8_t> image =
      SceneCart({BandedWindowMap(), {{0xFF4A, 0}, {0xFF4B, 7}}, WindowScene,
                 {{40, RegisterLcdc, WindowScene & ~WindowOn}, {80, RegisterLcdc, WindowScene}}});
  RunScene(image, 1);
  while (Machine.IoRegs[RegLY] != 90) RunTurns(1);
  const std::vector<uint8_t> state = EncodeState();
  RunScene(image, 1);
  ASSERT_TRUE(DecodeState(state));
  while (Machine.IoRegs[RegLY] != 110) RunTurns(1);
  EXPECT_EQ(LcdLineText(100, 0, 8), "33333333");  // drawn after the load: row 100
  const uint64_t end = Machine.TotalCycles + 2 * CyclesPerFrame;
  while (Machine.TotalCycles < end) RunTurns(100);
  EXPECT_EQ(LcdLineText(100, 0, 8), "11111111");  // row 60 again

  InstallCart(image);
  UseMode(Default);
  ASSERT_TRUE(DecodeState(state));
  const uint64_t later = Machine.TotalCycles + 2 * CyclesPerFrame;
  while (Machine.TotalCycles < later) RunTurns(100);
  EXPECT_EQ(LcdLineText(100, 0, 8), "33333333");
}

// The option word, in any case, chooses the published controller and line routines when the
// program starts: an MBC5 cartridge shows bank 1 at 0x4000 (kept at 0xC000), and with LCDC
// bit 0 clear the screen is white instead of black.
TEST_F(AccurateRenderTest, TheOptionChoosesThePublishedRoutinesAtStartUp) {
  ScopedTempDir dir;
  TestCart cart(0x10000, 0x19, 0x01);
  for (uint32_t bank = 0; bank < 4; bank++) cart.Rom[bank * 0x4000 + 0x1000] = uint8_t(bank);
  cart.LdAMem(0x5000).LdMemA(0xC000).LdA(LcdOn | Tiles8000).Emit({0xE0, RegisterLcdc}).LoopForever();
  WriteImageFile("mbc5.gb", cart.Build());
  for (const char* option : {"", "--ACCURATE", "--accurate"}) {
    ResetFrontEndForTest();
    Headless.KeyBuffer = {'x', HostExtendedKey(0x6B)};  // the close key comes at the second look
    if (*option)
      RunProgram({option, "mbc5.gb"});
    else
      RunProgram({"mbc5.gb"});
    const bool accurate = *option;
    ASSERT_EQ(Emulation.QuitRequest, QuitCloseKey) << option << ": " << Emulation.LastStopMessage;
    EXPECT_EQ(Machine.WorkRam[0], accurate ? 1 : 0) << option;
    EXPECT_EQ(LcdLineText(72, 0, 8), accurate ? "00000000" : "33333333") << option;
  }
}

}  // namespace
