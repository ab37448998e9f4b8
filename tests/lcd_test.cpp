#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "core/bus.h"
#include "core/lcd.h"
#include "core/machine.h"
#include "frontend/frame_end.h"
#include "host/headless.h"
#include "tests/support/cartbuilder.h"
#include "tests/support/timing_steps.h"
#include "tests/support/video_scene.h"
#include "video/render.h"

namespace {

constexpr uint32_t StepsPerFrame = CyclesPerFrame / 4;

class LcdTest : public ::testing::Test {
 protected:
  void SetUp() override {
    InstallCart(TestCart().Build());
    Frames.NoSpeedLimit = 1;
  }
  uint8_t& Reg(IoReg reg) { return Io(reg); }
  uint8_t Mode() { return Io(RegSTAT) & 0x03; }
};

TEST_F(LcdTest, LyRunsThroughTheFrameAndVBlankBeginsWithLine144) {
  AdvanceToFrameStart();
  std::vector<uint8_t> lines;
  uint32_t vblankRequests = 0;
  for (uint32_t frame = 0; frame < 3; frame++) {
    for (uint32_t i = 0; i < StepsPerFrame; i++) {
      Reg(RegIF) = 0;
      AdvanceSteps(4);
      if (Reg(RegIF) & IntVBlank) {
        vblankRequests++;
        EXPECT_EQ(Machine.FrameCycles, VBlankStartCycle);
        EXPECT_EQ(Reg(RegLY), 144);
      }
      ASSERT_EQ(Reg(RegLY), Machine.FrameCycles / CyclesPerLine);
      ASSERT_EQ(Mode() == 1, Machine.FrameCycles >= VBlankStartCycle) << Machine.FrameCycles;
      if (lines.empty() || lines.back() != Reg(RegLY)) lines.push_back(Reg(RegLY));
    }
  }
  EXPECT_EQ(vblankRequests, 3u);
  ASSERT_EQ(lines.size(), 3u * 154 + 1);  // the last step begins the next frame
  for (size_t i = 0; i < lines.size(); i++) EXPECT_EQ(lines[i], i % 154);
}

TEST_F(LcdTest, ModesFollowTheLinePosition) {
  AdvanceToFrameStart();
  for (uint32_t i = 0; i < StepsPerFrame; i++) {
    AdvanceSteps(4);
    if (Machine.FrameCycles >= VBlankStartCycle) continue;
    uint32_t position = Machine.LineCycles;
    uint8_t expected = position <= 80 ? 2 : position <= 172 ? 3 : 0;
    ASSERT_EQ(Mode(), expected) << "line position " << position;
  }
}

TEST_F(LcdTest, ModeRequestsComeOncePerVisibleLineAndNeverForVBlank) {
  struct Case {
    uint8_t StatSelect;
    uint32_t RequestsPerFrame;
  };
  // LineCycles runs 4 cycles ahead of the frame after the wrap, so mode 2 is entered once more
  // just before V-blank begins.
  for (Case c : {Case{0x08, 144}, Case{0x20, 145}, Case{0x28, 289}, Case{0x10, 0}, Case{0x00, 0}}) {
    Reg(RegLYC) = 200;  // never equal
    Reg(RegSTAT) = uint8_t((Reg(RegSTAT) & 0x07) | c.StatSelect);
    AdvanceToFrameStart();
    uint32_t requests = 0;
    for (uint32_t i = 0; i < StepsPerFrame; i++) {
      Reg(RegIF) = 0;
      AdvanceSteps(4);
      if (Reg(RegIF) & IntLcdStat) requests++;
    }
    EXPECT_EQ(requests, c.RequestsPerFrame) << "STAT select " << int(c.StatSelect);
  }
}

TEST_F(LcdTest, CoincidenceRequestRepeatsAfterEveryInstructionOfTheLine) {
  Reg(RegLYC) = 0x90;
  Reg(RegSTAT) = 0x40;
  AdvanceToFrameStart();
  uint32_t requests = 0;
  for (uint32_t i = 0; i < StepsPerFrame; i++) {
    Reg(RegIF) = 0;  // the game clears it every time
    AdvanceSteps(4);
    bool onLine = Reg(RegLY) == 0x90;
    ASSERT_EQ((Reg(RegIF) & IntLcdStat) != 0, onLine);
    ASSERT_EQ((Reg(RegSTAT) & 0x04) != 0, onLine);
    requests += onLine;
  }
  EXPECT_EQ(requests, CyclesPerLine / 4);
}

TEST_F(LcdTest, EachVisibleLineIsHandedToTheRendererOnceOnEnteringMode3) {
  AdvanceToFrameStart();  // the last frame ended on line 143, so line 0 is new again
  for (uint32_t frame = 0; frame < 2; frame++) {
    std::vector<uint8_t> rendered;
    for (uint32_t i = 0; i < StepsPerFrame; i++) {
      uint8_t modeBefore = Mode();
      uint8_t lastBefore = Machine.LastRenderedLine;
      AdvanceSteps(4);
      if (Machine.LastRenderedLine != lastBefore) {
        EXPECT_EQ(Mode(), 3);
        EXPECT_NE(modeBefore, 3);
        EXPECT_EQ(Machine.LineCycles, 84u);  // the first step past position 80
        rendered.push_back(Machine.LastRenderedLine);
      }
    }
    ASSERT_EQ(rendered.size(), 144u);
    for (uint32_t line = 0; line < 144; line++) EXPECT_EQ(rendered[line], line);
  }
}

TEST_F(LcdTest, LineCyclesStandStillInVBlankAndRunAheadAfterTheWrap) {
  AdvanceToFrameStart();
  AdvanceSteps(4, VBlankStartCycle / 4);
  uint32_t frozen = Machine.LineCycles;
  AdvanceSteps(4, 100);
  EXPECT_EQ(Machine.LineCycles, frozen);
  // Bring the frame to 70,212, then a 24-cycle instruction wraps it to 12 and the line to 36.
  AdvanceSteps(4, (CyclesPerFrame - 12 - Machine.FrameCycles) / 4);
  ASSERT_EQ(Machine.FrameCycles, CyclesPerFrame - 12);
  AdvanceSteps(24);
  EXPECT_EQ(Machine.FrameCycles, 12u);
  EXPECT_EQ(Machine.LineCycles, 36u);
  AdvanceSteps(4, 200);
  EXPECT_EQ(Machine.LineCycles, (Machine.FrameCycles + 24) % CyclesPerLine);
}

TEST_F(LcdTest, WrittenLyReadsZeroUntilTheNextLineBegins) {
  AdvanceToFrameStart();
  AdvanceSteps(4, 3 * CyclesPerLine / 4 + 10);  // inside line 3
  ASSERT_EQ(Reg(RegLY), 3);
  WriteByte(0xFF44, 0x55);
  AdvanceSteps(4, 10);
  EXPECT_EQ(Reg(RegLY), 0);
  AdvanceSteps(4, CyclesPerLine / 4);
  EXPECT_EQ(Reg(RegLY), 4);
}

TEST_F(LcdTest, SwitchedOffLcdHoldsLyAtZeroButKeepsModesAndVBlank) {
  AdvanceToFrameStart();
  AdvanceSteps(4, 1000);
  Reg(RegLCDC) = 0x11;
  Reg(RegSTAT) = uint8_t(Reg(RegSTAT) | 0x04);  // coincidence flag as it stood
  Reg(RegLYC) = 0;
  uint8_t lastRendered = Machine.LastRenderedLine;
  uint8_t currentLine = Machine.CurrentLine;
  AdvanceToFrameStart();
  uint32_t presentedBefore = Frames.FramesPresented;
  uint32_t vblankRequests = 0;
  uint32_t modeChanges = 0;
  for (uint32_t i = 0; i < 2 * StepsPerFrame; i++) {
    Reg(RegIF) = 0;
    Reg(RegLY) = 0x20;  // even a stray value is put back at once
    uint8_t mode = Mode();
    AdvanceSteps(4);
    ASSERT_EQ(Reg(RegLY), 0);
    vblankRequests += (Reg(RegIF) & IntVBlank) != 0;
    modeChanges += Mode() != mode;
  }
  EXPECT_EQ(vblankRequests, 2u);
  EXPECT_EQ(modeChanges, 2u * (3 * 144 + 2));  // three per line, the early mode 2, V-blank
  EXPECT_EQ(Machine.LastRenderedLine, lastRendered);
  EXPECT_EQ(Machine.CurrentLine, currentLine);
  EXPECT_EQ(Reg(RegSTAT) & 0x04, 0x04);
  EXPECT_EQ(Frames.FramesPresented - presentedBefore, 2u);
}

// Whether every pixel of LcdBuffer holds the shade.
bool ScreenIs(uint8_t shade) {
  for (uint8_t pixel : Picture.LcdBuffer)
    if (pixel != shade) return false;
  return true;
}

TEST_F(LcdTest, OnlyPresentedFramesAreDrawnLineByLine) {
  PutSolidTile(TilesAt8000, 3);  // the whole background map shows tile 0: shade 3 under BGP 0xFC
  AdvanceToFrameStart();
  Frames.FrameSkip = 3;
  for (uint32_t frame = 1; frame <= 6; frame++) {
    std::fill(std::begin(Picture.LcdBuffer), std::end(Picture.LcdBuffer), ShadeNotDrawn);
    AdvanceSteps(4, StepsPerFrame);
    EXPECT_TRUE(ScreenIs(frame % 3 == 0 ? 3 : ShadeNotDrawn)) << "frame " << frame;
  }
}

TEST_F(LcdTest, PresentedFramesOfASwitchedOffLcdAreBlank) {
  PutSolidTile(TilesAt8000, 3);
  AdvanceToFrameStart();
  Reg(RegLCDC) = 0x11;
  std::fill(std::begin(Picture.LcdBuffer), std::end(Picture.LcdBuffer), 2);
  AdvanceSteps(4, StepsPerFrame);
  EXPECT_TRUE(ScreenIs(0));
  // A skipped frame is neither drawn nor blanked.
  Frames.FrameSkip = 2;
  std::fill(std::begin(Picture.LcdBuffer), std::end(Picture.LcdBuffer), 2);
  AdvanceSteps(4, StepsPerFrame);
  EXPECT_TRUE(ScreenIs(2));
}

TEST_F(LcdTest, FrameSkipPresentsOneFrameInThree) {
  Frames.FrameSkip = 3;
  Frames.SkipCounter = 1;
  Frames.NoSpeedLimit = 0;
  std::vector<uint32_t> presented;
  std::vector<uint32_t> sleeps;
  for (uint32_t frame = 0; frame < 9; frame++) {
    uint32_t sleptBefore = Headless.SleepCalls;
    AdvanceSteps(4, StepsPerFrame);
    presented.push_back(Frames.FramesPresented);
    sleeps.push_back(Headless.SleepCalls - sleptBefore);
  }
  EXPECT_EQ(presented, (std::vector<uint32_t>{0, 0, 1, 1, 1, 2, 2, 2, 3}));
  EXPECT_EQ(Headless.FramesStarted, 9u);  // the host hears of every V-blank, skipped or not
  // Only presented frames wait for the host clock.
  for (uint32_t frame = 0; frame < 9; frame++) EXPECT_EQ(sleeps[frame] > 0, frame % 3 == 2) << frame;
}

}  // namespace

namespace {

// A game that switches the LCD off reads LY = 0 and keeps getting V-blank interrupts.
TEST(LcdProgramTest, SwitchedOffLcdStillInterruptsEveryFrame) {
  TestCart cart;
  cart.StoreByte(0xFF40, 0x11).StoreByte(0xFFFF, IntVBlank).Emit({0x06, 0x00}).Ei();  // LD B,0
  const uint16_t loop = uint16_t(cart.Here);
  cart.LdAMem(0xFF44).Emit({0xB7, 0x20, 0x03}).Jp(loop);  // OR A; JR NZ,+3; JP loop
  cart.StoreByte(0xC000, 0xEE).LoopForever();             // reached only if LY was not 0
  cart.At(0x0040).Emit({0x04}).Reti();                    // INC B; RETI
  InstallCart(cart.Build());
  Frames.NoSpeedLimit = 1;
  while (Machine.TotalCycles < 5 * CyclesPerFrame) RunTurns(1);
  EXPECT_EQ(Machine.WorkRam[0], 0x00);
  EXPECT_EQ(Machine.B, 5);
}

}  // namespace
