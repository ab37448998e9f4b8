// The programs assembled at build time, run on the real bus, processor and LCD timing:
// the start-up program, the demo cartridge and the two benchmark cartridges.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "cart/rom.h"
#include "core/interrupts.h"
#include "core/lcd.h"
#include "core/machine.h"
#include "core/quit.h"
#include "tests/support/cartbuilder.h"
#include "video/render.h"

namespace {

constexpr uint32_t CyclesPerFrameCount = 70224;

std::vector<uint8_t> ReadFile(const char* path) {
  std::ifstream file(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// Runs main-loop turns for a number of frames' worth of cycles, or until a quit request.
void RunFrames(uint32_t frames) {
  uint64_t end = Machine.TotalCycles + uint64_t(frames) * CyclesPerFrameCount;
  while (Machine.TotalCycles < end && Emulation.QuitRequest == QuitNone) RunTurns(100);
}

// Pixel (x, y) of the 48 x 8 logo as the header format stores it: 4 x 4 blocks of two
// bytes, a nibble per row, the upper halves of the twelve blocks first.
bool LogoPixel(const uint8_t* logo, int x, int y) {
  int index = (y < 4 ? 0 : 24) + (x / 4) * 2 + (y % 4) / 2;
  int nibble = y % 2 == 0 ? logo[index] >> 4 : logo[index] & 0x0F;
  return (nibble >> (3 - x % 4)) & 1;
}

// Colour number of pixel (x, y) of the background map at $9800, tiles at $8000.
int BackgroundPixel(int x, int y) {
  uint8_t tile = Machine.VideoRam[0x1800 + (y / 8) * 32 + x / 8];
  const uint8_t* row = &Machine.VideoRam[tile * 16 + (y % 8) * 2];
  int bit = 7 - x % 8;
  return ((row[0] >> bit) & 1) | (((row[1] >> bit) & 1) << 1);
}

class StartupProgram : public ::testing::Test {
 protected:
  void SetUp() override {
    TestCart cart;
    cart.LoopForever();
    InstallCart(cart.Build());
    Machine.BootImageMapped = 1;
    ResetMachine();
  }
};

TEST_F(StartupProgram, HandsOverAt0100WithTheCartridgeRegisters) {
  ASSERT_EQ(Machine.PC, 0x0000u);
  ASSERT_TRUE(RunUntilPc(0x0100, 3000000));
  const MachineState& m = Machine;
  EXPECT_EQ(m.BootImageMapped, 0);
  EXPECT_EQ(m.A, 0x01);
  EXPECT_EQ(m.F, 0xB0);
  EXPECT_EQ(m.B, 0x00);
  EXPECT_EQ(m.C, 0x13);
  EXPECT_EQ(m.D, 0x00);
  EXPECT_EQ(m.E, 0xD8);
  EXPECT_EQ(m.H, 0x01);
  EXPECT_EQ(m.L, 0x4D);
  EXPECT_EQ(m.SP, 0xFFFEu);
  EXPECT_EQ(m.IME, 0);
  EXPECT_EQ(m.IoRegs[RegLCDC], 0x91);
  EXPECT_EQ(m.IoRegs[RegSCY], 0x00);
  EXPECT_EQ(m.IoRegs[RegBGP], 0xFC);
  EXPECT_EQ(Emulation.QuitRequest, QuitNone);
  // The logo rises for 20 frames and stays for 10. Kept short so that most of the hiscore
  // guard's 4,000,000-cycle window is left for the game's own start.
  EXPECT_GE(m.TotalCycles, 30u * CyclesPerFrameCount);
  EXPECT_LE(m.TotalCycles, 40u * CyclesPerFrameCount);
  // The cartridge runs on from 0x0100.
  RunTurns(10);
  EXPECT_EQ(Machine.PC, TestCodeStart);
}

TEST_F(StartupProgram, DrawsTheHeaderLogoDoubledInTheMiddle) {
  ASSERT_TRUE(RunUntilPc(0x0100, 3000000));
  // Video memory: the logo at twice its size, 96 x 16 pixels from map column 4, row 8.
  for (int y = 0; y < 16; y++)
    for (int x = 0; x < 96; x++)
      ASSERT_EQ(BackgroundPixel(32 + x, 64 + y), LogoPixel(CartridgeLogo, x / 2, y / 2) ? 3 : 0)
          << "logo pixel " << x << "," << y;
  // Nothing else on the screen's part of the map.
  for (int y = 0; y < 144; y++)
    for (int x = 0; x < 160; x++)
      if (x < 32 || x >= 128 || y < 64 || y >= 80) {
        ASSERT_EQ(BackgroundPixel(x, y), 0) << x << "," << y;
      }
  // And the last frame shows it there.
  for (int y = 0; y < 144; y++)
    for (int x = 0; x < 160; x++) {
      bool logo = x >= 32 && x < 128 && y >= 64 && y < 80 && LogoPixel(CartridgeLogo, (x - 32) / 2, (y - 64) / 2);
      ASSERT_EQ(LcdPixel(x, y), logo ? 3 : 0) << x << "," << y;
    }
}

class DemoCartridge : public ::testing::Test {
 protected:
  void SetUp() override {
    std::vector<uint8_t> image = ReadFile(LUMO_DEMO_CARTRIDGE);
    ASSERT_EQ(image.size(), 0x8000u);
    InstallCart(image);
  }
  uint16_t Counter(uint16_t address) { return Machine.CartRam[address] | Machine.CartRam[address + 1] << 8; }
};

constexpr uint16_t SaveStarts = 0xA004;   // BCD, low byte first
constexpr uint16_t SavePresses = 0xA006;

TEST_F(DemoCartridge, RunsAfterTheStartupProgram) {
  Machine.BootImageMapped = 1;
  ResetMachine();
  RunFrames(120);
  EXPECT_EQ(Emulation.QuitRequest, QuitNone) << Emulation.LastStopMessage;
  EXPECT_EQ(Emulation.LastStopMessage, "");
  EXPECT_EQ(Machine.BootImageMapped, 0);
  EXPECT_EQ(RegIE(), IntVBlank);
  EXPECT_EQ(Machine.IoRegs[RegLCDC], 0xF3);
  EXPECT_EQ(std::string(&Machine.CartRam[0xA000], &Machine.CartRam[0xA004]), "LUMO");
  EXPECT_EQ(Counter(SaveStarts), 0x0001);
  // The ball, copied to OAM by DMA in the V-blank handler.
  EXPECT_EQ(Machine.Oam[0], 16 + 112);
  EXPECT_EQ(Machine.Oam[2], 1);
}

TEST_F(DemoCartridge, KeysMoveTheBallAndCountIntoBatteryRam) {
  // Counters left from an earlier run, as a battery file would bring them.
  const char magic[] = "LUMO";
  std::copy(magic, magic + 4, &Machine.CartRam[0xA000]);
  Machine.CartRam[SaveStarts] = 0x99, Machine.CartRam[SaveStarts + 1] = 0x00;
  Machine.CartRam[SavePresses] = 0x09, Machine.CartRam[SavePresses + 1] = 0x00;
  RunFrames(10);  // the set-up, with the LCD off, takes about six frames
  EXPECT_EQ(Counter(SaveStarts), 0x0100);
  uint8_t y = Machine.Oam[0], x = Machine.Oam[1];

  Input.ButtonState[ButtonLeft] = 1;
  Input.ButtonState[ButtonUp] = 1;
  RunFrames(10);
  Input.ButtonState[ButtonLeft] = 0;
  Input.ButtonState[ButtonUp] = 0;
  RunFrames(2);
  EXPECT_LT(Machine.Oam[1], x);
  EXPECT_LT(Machine.Oam[0], y);
  EXPECT_EQ(Machine.Oam[3] & 0x20, 0x20);  // facing left

  for (int press = 0; press < 2; press++) {
    Input.ButtonState[ButtonA] = 1;
    RunFrames(3);
    Input.ButtonState[ButtonA] = 0;
    RunFrames(3);
  }
  EXPECT_EQ(Counter(SavePresses), 0x0011);
  // The status bar in the window map shows both counters.
  EXPECT_EQ(std::string(&Machine.VideoRam[0x1C20], &Machine.VideoRam[0x1C34]), " STARTS 0100  A 0011");

  Input.ButtonState[ButtonSelect] = 1;
  RunFrames(3);
  Input.ButtonState[ButtonSelect] = 0;
  RunFrames(2);
  EXPECT_EQ(Counter(SavePresses), 0x0000);
  EXPECT_EQ(Emulation.QuitRequest, QuitNone) << Emulation.LastStopMessage;
}

TEST_F(DemoCartridge, KeepsTheBallOnTheScreenAboveTheStatusBar) {
  RunFrames(10);
  Input.ButtonState[ButtonDown] = 1;
  Input.ButtonState[ButtonRight] = 1;
  Input.ButtonState[ButtonB] = 1;
  RunFrames(120);
  EXPECT_EQ(Machine.Oam[0], 16 + 128 - 8);
  EXPECT_EQ(Machine.Oam[1], 8 + 160 - 8);
  Input.ButtonState[ButtonDown] = 0;
  Input.ButtonState[ButtonRight] = 0;
  Input.ButtonState[ButtonUp] = 1;
  Input.ButtonState[ButtonLeft] = 1;
  RunFrames(120);
  EXPECT_EQ(Machine.Oam[0], 16);
  EXPECT_EQ(Machine.Oam[1], 8);
  EXPECT_EQ(Emulation.QuitRequest, QuitNone) << Emulation.LastStopMessage;
}

// The benchmark cartridges: "busy" never halts, "waiting" sleeps in HALT between frames.
TEST(BenchCartridges, BusyLoopsThroughItsBanksWithoutHalting) {
  std::vector<uint8_t> image = ReadFile(LUMO_BUSY_CARTRIDGE);
  ASSERT_EQ(image.size(), 0x10000u);
  InstallCart(image);
  bool banks[4] = {};
  uint64_t end = Machine.TotalCycles + 30 * CyclesPerFrameCount;
  while (Machine.TotalCycles < end && Emulation.QuitRequest == QuitNone) {
    RunTurns(97);
    ASSERT_EQ(Machine.Halted, 0);
    if (Machine.RomBank < 4) banks[Machine.RomBank] = true;
  }
  EXPECT_EQ(Emulation.QuitRequest, QuitNone) << Emulation.LastStopMessage;
  EXPECT_TRUE(banks[1] && banks[2] && banks[3]);
  EXPECT_NE(Machine.WorkRam[0x110] | Machine.WorkRam[0x111], 0);  // the loop counter
  EXPECT_EQ(Machine.IoRegs[RegLCDC] & 0x80, 0x80);
}

TEST(BenchCartridges, WaitingSpendsMostOfEachFrameInHalt) {
  std::vector<uint8_t> image = ReadFile(LUMO_WAITING_CARTRIDGE);
  ASSERT_EQ(image.size(), 0x8000u);
  InstallCart(image);
  RunFrames(10);
  uint16_t framesBefore = Machine.WorkRam[0x100] | Machine.WorkRam[0x101] << 8;
  uint32_t turns = 0, halted = 0;
  uint64_t end = Machine.TotalCycles + 60 * CyclesPerFrameCount;
  while (Machine.TotalCycles < end && Emulation.QuitRequest == QuitNone) {
    RunTurns(1);
    turns++;
    halted += Machine.Halted;
  }
  uint16_t framesAfter = Machine.WorkRam[0x100] | Machine.WorkRam[0x101] << 8;
  EXPECT_EQ(Emulation.QuitRequest, QuitNone) << Emulation.LastStopMessage;
  EXPECT_NEAR(framesAfter - framesBefore, 60, 1);
  EXPECT_GT(halted, turns * 9 / 10);
}

}  // namespace
