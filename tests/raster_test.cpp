// Raster programs in both modes: a write made while line 60 is drawn (a palette, the scroll, the
// window switched on), and the drawing's length with ten sprites on the line. By default a line
// is drawn whole as it enters mode 3, so the writes show from the next line on; published they
// show from the column that leaves after them.
//
// The write's dot follows from the published timing: the LY = LYC request comes at dot 4 of
// line 60 while the processor waits in HALT; the M-cycle that sees it and the dispatch end at
// dot 24, so that N NOPs at 0x0048 end at dot 20 + 4N, and LDH (n),A after LD A,n writes at dot
// 40 + 4N. Column x leaves at dot 96 + x (SCX 0, no sprites): a palette written then shows from
// column 4N - 56 on. The main loop puts the register back after the RETI: with LD A,n its write
// comes at dot 76 + 4N (column 4N - 20), with XOR A at 72 + 4N (column 4N - 24). The scroll
// shows from the tile after the one that holds the next column to leave.
#include <gtest/gtest.h>

#include <string>

#include "core/machine.h"
#include "core/mode.h"
#include "core/quit.h"
#include "tests/support/cartbuilder.h"
#include "tests/support/modes.h"
#include "tests/support/video_scene.h"

namespace {

constexpr uint32_t Line = 60;
constexpr uint32_t Nops = 30;                      // the write at dot 160, the one putting it back at 196
constexpr uint32_t WriteColumn = 4 * Nops - 56;    // 64
constexpr uint32_t RestoreColumn = 4 * Nops - 20;  // 100

// Tile 1 colour 1, tile 2 colour 2, tile 3 colour 3; the background map's columns show tiles 1
// and 2 in turn, the window map tile 3. The LCD is switched on with LCDC and the registers set
// by setup, and line 60 requests the LCD status interrupt.
std::string Program(const std::string& lcdc, const std::string& setup, const std::string& handler,
                    const std::string& main) {
  return R"(
        xor a
        ldh (LCDC), a
        ld hl, VRAM + 16
        ld b, 8
.tile1: ld a, $FF
        ld (hl+), a
        xor a
        ld (hl+), a
        dec b
        jr nz, .tile1
        ld b, 8
.tile2: xor a
        ld (hl+), a
        ld a, $FF
        ld (hl+), a
        dec b
        jr nz, .tile2
        ld b, 16
        ld a, $FF
.tile3: ld (hl+), a
        dec b
        jr nz, .tile3
        ld hl, TILE_MAP_0
.map:   ld a, l
        and 1
        inc a
        ld (hl+), a
        ld a, h
        cp $9C
        jr nz, .map
.window: ld a, 3
        ld (hl+), a
        ld a, h
        cp $A0
        jr nz, .window
        ld hl, OAM
        ld b, 160
        xor a
.oam:   ld (hl+), a
        dec b
        jr nz, .oam
        ld a, $E4
        ldh (BGP), a
        ldh (OBP0), a
        xor a
        ldh (WY), a
        ld a, 60
        ldh (LYC), a
)" + setup + R"(
        ld a, $40
        ldh (STAT), a
        ld a, INT_STAT
        ldh (IE), a
        ld a, )" + lcdc + R"(
        ldh (LCDC), a
        xor a
        ldh (IF), a
        ei
.main:  halt
)" + main + R"(
        jr .main
        ORG $0048
)" + handler + R"(
        reti
)";
}

std::string Nop30() { return "        DS " + std::to_string(Nops) + ", 0\n"; }

// Runs the program for a few frames in a mode.
void RunProgramFor(const std::string& source, TestMode mode) {
  StartModeProgram(source, mode);
  const uint64_t end = Machine.TotalCycles + 5 * 70224;
  while (Machine.TotalCycles < end && Emulation.QuitRequest == QuitNone) RunTurns(100);
  ASSERT_EQ(Emulation.QuitRequest, QuitNone) << Emulation.LastStopMessage;
}

class RasterTest : public ::testing::Test {
 protected:
  void TearDown() override { UseMode(Default); }
};

// The background's shades on line 60: tiles 1 and 2 in turn from column shift on (a shift of 8
// shows the next map column), through a palette where colour n has shade shades[n].
std::string Background(uint32_t shift, const char* shades = "0123") {
  std::string line;
  for (uint32_t x = 0; x < 160; x++) line += shades[((x + shift) / 8) % 2 ? 2 : 1];
  return line;
}

// Columns from..to-1 of one picture, the rest of another.
std::string Spliced(const std::string& outside, const std::string& inside, uint32_t from, uint32_t to) {
  return outside.substr(0, from) + inside.substr(from, to - from) + outside.substr(to);
}

TEST_F(RasterTest, WritesWhileALineIsDrawn) {
  const std::string lcdcOn = "LCDC_ON | LCDC_TILES_8000 | LCDC_WIN_MAP_1 | LCDC_BG_ON";
  struct Case {
    const char* Name;
    std::string Setup, Handler, Main;
    std::string Published;  // line 60; by default it keeps the picture of before the write
  };
  const std::string plain = Background(0);
  const Case cases[] = {
      {"BGP reversed from column 64 to 100", "",
       Nop30() + "        ld a, $1B\n        ldh (BGP), a\n", "        ld a, $E4\n        ldh (BGP), a\n",
       Spliced(plain, Background(0, "3210"), WriteColumn, RestoreColumn)},
      {"SCX a tile on at column 64 and back at 96, each from the tile after", "",
       Nop30() + "        ld a, 8\n        ldh (SCX), a\n", "        xor a\n        ldh (SCX), a\n",
       Spliced(plain, Background(8), 72, 104)},
      // Off again at dot 196: the window's start stalled the drawing by 6 dots, so 94 columns
      // have left; its tile that holds column 94 ends at 96.
      {"window switched on with WX at column 80, off again at column 94",
       "        ld a, 87\n        ldh (WX), a\n",
       Nop30() + "        ld a, " + lcdcOn + " | LCDC_WIN_ON\n        ldh (LCDC), a\n",
       "        ld a, " + lcdcOn + "\n        ldh (LCDC), a\n", Spliced(plain, std::string(160, '3'), 80, 96)},
      {"window switched on after WX's column (40) has passed", "        ld a, 47\n        ldh (WX), a\n",
       Nop30() + "        ld a, " + lcdcOn + " | LCDC_WIN_ON\n        ldh (LCDC), a\n",
       "        ld a, " + lcdcOn + "\n        ldh (LCDC), a\n", plain},
  };
  for (const Case& c : cases) {
    for (TestMode mode : BothModes) {
      SCOPED_TRACE(std::string(c.Name) + ", " + ModeName(mode));
      RunProgramFor(Program(lcdcOn, c.Setup, c.Handler, c.Main), mode);
      EXPECT_EQ(LcdLineText(Line), mode == Published ? c.Published : plain);
      EXPECT_EQ(LcdLineText(Line - 1), plain);
    }
  }
}

// Ten sprites on line 60, each on a tile of its own at X 8, 24, ... 152 (and sprites of colour
// 3): published, the drawing lasts 172 + 107 dots (11 for each, less 3 for the first), so
// mode 0 begins at dot 363 instead of 256. The handler polls STAT from dot 44 on, once every 36
// dots, counting the reads until mode 0: 10 reads with the sprites, 7 without. By default the
// sprites cost nothing.
TEST_F(RasterTest, TenSpritesMakeTheDrawingLonger) {
  std::string sprites;
  for (uint32_t i = 0; i < 10; i++)
    sprites += "        ld a, " + std::to_string(16 + Line) + "\n        ld (hl+), a\n        ld a, " +
               std::to_string(8 + 16 * i) + "\n        ld (hl+), a\n        ld a, 3\n        ld (hl+), a\n" +
               "        xor a\n        ld (hl+), a\n";
  const std::string handler = R"(
        ld b, 0
.poll:  inc b
        ldh a, (STAT)
        and 3
        jr nz, .poll
        ld a, b
        ld (WORK_RAM), a
)";
  const std::string lcdc = "LCDC_ON | LCDC_TILES_8000 | LCDC_OBJ_ON | LCDC_BG_ON";
  uint8_t reads[2][2];  // [mode][with sprites]
  for (TestMode mode : BothModes) {
    for (int withSprites = 0; withSprites < 2; withSprites++) {
      SCOPED_TRACE(std::string(ModeName(mode)) + (withSprites ? ", ten sprites" : ", no sprites"));
      RunProgramFor(Program(lcdc, withSprites ? "        ld hl, OAM\n" + sprites : "", handler, ""), mode);
      reads[mode][withSprites] = Machine.WorkRam[0];
      if (withSprites) {
        std::string line = Background(0);
        for (uint32_t i = 0; i < 10; i++) line.replace(16 * i, 8, "33333333");
        EXPECT_EQ(LcdLineText(Line), line);
      }
    }
  }
  EXPECT_EQ(reads[Published][0], 7);
  EXPECT_EQ(reads[Published][1], 10);
  EXPECT_EQ(reads[Default][1], reads[Default][0]);
}

}  // namespace
