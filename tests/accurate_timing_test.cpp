// The timer and the LCD status interrupt in both behaviour modes, and save states that move
// between the modes. Small programs run through the real bus, processor and LCD timing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/bus_cycle.h"
#include "core/interrupts.h"
#include "core/lcd.h"
#include "core/lcd_dots.h"
#include "core/machine.h"
#include "core/mode.h"
#include "core/quit.h"
#include "core/savestate.h"
#include "core/timer.h"
#include "frontend/frame_end.h"
#include "host/headless.h"
#include "tests/support/cartbuilder.h"
#include "tests/support/cpu_fixture.h"
#include "tests/support/modes.h"

namespace {

class AccurateTimingTest : public ::testing::Test {
 protected:
  void TearDown() override { UseMode(Default); }

  void Start(const std::string& source, TestMode mode) { StartModeProgram(source, mode); }
  // Runs turns until the program has stored something at WORK_RAM (which starts at 0x55).
  static uint8_t Result() {
    Machine.WorkRam[0] = 0x55;
    for (uint32_t turns = 0; Machine.WorkRam[0] == 0x55 && turns < 100000; turns++) RunTurns(1);
    return Machine.WorkRam[0];
  }
};

// DIV is the upper byte of a counter of every cycle in both modes, dispatches included.
TEST_F(AccurateTimingTest, DividerCountsEveryCycleInBothModes) {
  for (TestMode mode : BothModes) {
    SCOPED_TRACE(ModeName(mode));
    Start(R"(
        ld a, INT_TIMER
        ldh (IE), a
        ld a, $05
        ldh (TAC), a
        ei
.loop:  push bc
        pop bc
        call .sub
        ld (WORK_RAM + 2), sp
        jr .loop
.sub:   ret
        ORG $0050
        reti
)",
          mode);
    for (uint32_t turn = 0; turn < 20000; turn++) {
      RunTurns(1);
      ASSERT_EQ(ReadByte(0xFF04), uint8_t(Machine.TotalCycles / 256)) << "after " << Machine.TotalCycles << " cycles";
    }
  }
}

// Eight 20-cycle instructions with TIMA counting every 16 cycles: by default TIMA steps at most
// once per instruction, published once per falling edge of counter bit 3.
TEST_F(AccurateTimingTest, TimaStepsAsOftenAsTheCyclesRequire) {
  const uint8_t expected[2] = {9, 11};
  for (TestMode mode : BothModes) {
    SCOPED_TRACE(ModeName(mode));
    Start(R"(
        ld a, $05
        ldh (TAC), a
        xor a
        ldh (DIV), a
        ldh (TIMA), a
        ld (WORK_RAM + $10), sp
        ld (WORK_RAM + $10), sp
        ld (WORK_RAM + $10), sp
        ld (WORK_RAM + $10), sp
        ld (WORK_RAM + $10), sp
        ld (WORK_RAM + $10), sp
        ld (WORK_RAM + $10), sp
        ld (WORK_RAM + $10), sp
        ldh a, (TIMA)
        ld (WORK_RAM), a
        jr @
)",
          mode);
    EXPECT_EQ(Result(), expected[mode]);
  }
}

// A write to DIV while the selected counter bit (bit 9 with TAC = 0x04) is 1 steps TIMA in the
// published mode; the wait loop puts the counter below or above 512 at the write.
TEST_F(AccurateTimingTest, DivWriteStepsTimaOnAFallingEdge) {
  struct Case {
    int Loops;
    uint8_t Tima[2];
  };
  for (const Case& c : {Case{20, {0, 0}}, Case{50, {0, 1}}}) {
    for (TestMode mode : BothModes) {
      SCOPED_TRACE(std::to_string(c.Loops) + " loops, " + ModeName(mode));
      Start("LOOPS EQU " + std::to_string(c.Loops) + R"(
        ld a, $04
        ldh (TAC), a
        ld b, LOOPS
.wait:  dec b
        jr nz, .wait
        ldh (DIV), a
        ldh a, (TIMA)
        ld (WORK_RAM), a
        jr @
)",
            mode);
      EXPECT_EQ(Result(), c.Tima[mode]);
      EXPECT_EQ(ReadByte(0xFF04), 0) << "DIV cleared";
    }
  }
}

// A TAC write with the counter at 0x3FF0 and TAC 0xFC (on, bit 9, which is 1): the published
// timer steps when the write makes its input fall: another bit that is 0, or the timer off. The
// write comes in the instruction's third M-cycle, 12 cycles after the counter value set here.
TEST_F(AccurateTimingTest, TacWriteStepsTimaWhenItsInputFalls) {
  struct Case {
    uint8_t Tac;
    uint8_t Tima[2];
  };
  const Case cases[] = {{0x05, {0, 1}}, {0x04, {0, 0}}, {0x07, {0, 0}}, {0x00, {0, 1}}, {0x01, {0, 1}}, {0xFC, {0, 0}}};
  for (const Case& c : cases) {
    for (TestMode mode : BothModes) {
      SCOPED_TRACE("TAC " + std::to_string(c.Tac) + ", " + ModeName(mode));
      InstallCart(TestCart().Build());
      UseMode(mode);
      Io(RegTAC) = 0xFC;
      Io(RegTIMA) = 0;
      Io(RegDIV) = 0x3F;
      Machine.DividerCountdown = 0xFF - (0xF0 - 12);
      Machine.A = c.Tac;
      for (uint16_t i = 0; i < 2; i++) WriteByte(uint16_t(0xC100 + i), i == 0 ? 0xE0 : 0x07);  // LDH (TAC),A
      Machine.PC = 0xC100;
      RunSteps(1);
      EXPECT_EQ(Io(RegTIMA), c.Tima[mode]);
    }
  }
}

// The LCD status interrupt, counted by its handler over two whole frames after the first. By
// default each mode select requests on entering its mode (mode 1 never) and the coincidence
// after every instruction; published, one request per rising edge of the combined line. From
// the second frame on, mode 2 begins on line 144 a few cycles before V-blank (the line position
// runs ahead of the frame position by the cost of the instruction that wrapped the frame).
TEST_F(AccurateTimingTest, LcdStatusRequestsPerFrame) {
  struct Case {
    const char* Name;
    uint8_t Stat;
    int PerFrame[2];  // -1: more than one, repeated while LY = LYC
  };
  const Case cases[] = {
      {"LY = LYC", 0x40, {-1, 1}},
      {"mode 1", 0x10, {0, 1}},
      {"mode 0", 0x08, {144, 144}},
      {"mode 2, also briefly before V-blank on line 144", 0x20, {145, 145}},
      {"modes 0 and 2: mode 2 follows mode 0 with the line high", 0x28, {289, 145}},
  };
  for (const Case& c : cases) {
    for (TestMode mode : BothModes) {
      SCOPED_TRACE(std::string(c.Name) + ", " + ModeName(mode));
      Start("STATVALUE EQU " + std::to_string(c.Stat) + R"(
        ld a, 64
        ldh (LYC), a
        ld a, STATVALUE
        ldh (STAT), a
        ld a, INT_STAT
        ldh (IE), a
        xor a
        ldh (IF), a
        ei
        jr @
        ORG $0048
        push hl
        ld hl, WORK_RAM + 8
        inc (hl)
        jr nz, .counted
        inc hl
        inc (hl)
.counted:
        pop hl
        reti
)",
            mode);
      uint32_t turns = 0;
      auto atLine100 = [] {
        Mode.CatchUp();  // the stored fields as they stand now
        return Machine.TotalCycles > CyclesPerFrame && Io(RegLY) == 100 &&
               (Io(RegSTAT) & StatModeMask) == ModeHBlank && Machine.LineCycles > 400;
      };
      while (!atLine100() && turns++ < 100000) RunTurns(1);
      Machine.WorkRam[8] = Machine.WorkRam[9] = 0;  // no handler runs at this point of the line
      const uint64_t end = Machine.TotalCycles + 2 * CyclesPerFrame;
      while (Machine.TotalCycles < end) RunTurns(1);
      const uint32_t count = Machine.WorkRam[8] | Machine.WorkRam[9] << 8;
      if (c.PerFrame[mode] < 0)
        EXPECT_GT(count, 2u * 2);
      else
        EXPECT_EQ(count, 2u * c.PerFrame[mode]);
    }
  }
}

// The LCD switched off at the start of V-blank for five frames, then on again. By default its
// timing runs on and V-blank is requested every frame; published it stops (LY 0, STAT mode 0,
// no request) and, switched on, begins line 0 at once, with the next V-blank 144 lines later.
TEST_F(AccurateTimingTest, LcdSwitchedOffAndOn) {
  struct Expected {
    int VBlanksWhileOff;
    uint32_t ModesWhileOff;  // bit m: STAT showed mode m
  };
  const Expected expected[2] = {{5, 0x0F}, {0, 0x01}};
  for (TestMode mode : BothModes) {
    SCOPED_TRACE(ModeName(mode));
    Start(R"(
        ld a, INT_VBLANK
        ldh (IE), a
.wait:  ldh a, (LY)
        cp 144
        jr nz, .wait
        xor a
        ldh (IF), a
        ldh (LCDC), a
        ei
        jr @
        ORG $0040
        push hl
        ld hl, WORK_RAM + 8
        inc (hl)
        pop hl
        reti
)",
          mode);
    while (Io(RegLCDC) & LcdcDisplayOn) RunTurns(1);
    Machine.WorkRam[8] = 0;
    uint32_t modes = 0;
    const uint64_t off = Machine.TotalCycles;
    while (Machine.TotalCycles < off + 5 * CyclesPerFrame) {
      RunTurns(1);
      EXPECT_EQ(ReadByte(0xFF44), 0);
      modes |= 1u << (ReadByte(0xFF41) & StatModeMask);
    }
    EXPECT_EQ(Machine.WorkRam[8], expected[mode].VBlanksWhileOff);
    EXPECT_EQ(modes, expected[mode].ModesWhileOff);

    if (mode == Published) {
      RegIE() = 0;
      WritePublishedBus(0xFF40, 0x91);
      const uint64_t on = Machine.TotalCycles;
      while (!(Io(RegIF) & IntVBlank)) RunTurns(1);
      EXPECT_NEAR(double(Machine.TotalCycles - on), double(VBlankLine * CyclesPerLine), 12);
    }
  }
}

// A state saved in one mode loads in the other: the same layout, and what the published mode
// keeps beyond it (the system counter, the status line) is worked out from the stored fields.
TEST_F(AccurateTimingTest, StatesMoveBetweenTheModes) {
  for (TestMode saver : BothModes) {
    const TestMode loader = saver == Published ? Default : Published;
    SCOPED_TRACE(std::string("saved ") + ModeName(saver) + ", loaded " + ModeName(loader));
    Start(R"(
        ld a, 0
        ldh (LYC), a
        ld a, $40
        ldh (STAT), a
        ld a, $05
        ldh (TAC), a
.loop:  ld hl, WORK_RAM + 1
        inc (hl)
        jr .loop
)",
          saver);
    RunTurns(30000);
    const std::vector<uint8_t> image = EncodeState();
    const uint8_t div = Io(RegDIV);
    const uint16_t counter = SystemCounter();

    UseMode(loader);
    Machine.WorkRam[1] = 0;
    Io(RegDIV) = 0;
    ASSERT_TRUE(DecodeState(image));
    EXPECT_EQ(EncodeState(), image) << "every field back as saved";
    EXPECT_EQ(Io(RegDIV), div);
    EXPECT_EQ(SystemCounter(), counter);
    // STAT selects LY = LYC alone: the status line is the stored coincidence flag.
    EXPECT_EQ(DotLcd.LineHigh, (Io(RegSTAT) & StatCoincidence) != 0);
    // The next DIV step comes when the counter's lower byte runs over, in either mode.
    const uint32_t toNextStep = 0x100 - (counter & 0xFF);
    const uint64_t start = Machine.TotalCycles;
    while (Machine.TotalCycles - start < toNextStep) {
      EXPECT_EQ(Io(RegDIV), div);
      RunTurns(1);
    }
    EXPECT_EQ(Io(RegDIV), uint8_t(div + 1));
    EXPECT_GT(Machine.WorkRam[1], 0) << "the program runs on";
  }
}

// What the published mode holds between two instructions beyond the stored fields is settled
// when a state is saved, and a state saved during a published wait goes on in the default mode:
// each program is saved in the published mode after its turns (0: once it waits; the timer
// overflows in the last M-cycle of the last NOP), then loaded in both modes and run on.
struct SettledCase {
  const char* Name;
  const char* Program;
  uint32_t Turns;
  bool (*Saved)();                    // the settled fields, as the state holds them
  uint8_t RanOn[2];                   // WORK_RAM + 1 after 20000 more turns; default, published
};

const SettledCase SettledCases[] = {
    {"HALT with IME 0: by default the wait ends, the byte after it runs once", R"(
        di
        xor a
        halt
        inc a
        ld (WORK_RAM + 1), a
        jr @
)",
     0, [] { return Machine.Halted == HaltNoDispatch; }, {1, 0x55}},
    {"STOP waiting for a button: by default it ends", R"(
        xor a
        ldh (P1), a
        stop
        ld a, $77
        ld (WORK_RAM + 1), a
        jr @
)",
     0, [] { return Machine.Halted == HaltStopped; }, {0x77, 0x55}},
    {"a TIMA reload due in the next M-cycle is done", R"(
        ld a, $42
        ldh (TMA), a
        ld a, $05
        ldh (TAC), a
        xor a
        ldh (IF), a
        ldh (DIV), a
        ld a, $FF
        ldh (TIMA), a
        nop
        nop
        nop
        jr @
)",
     14, [] { return Io(RegTIMA) == 0x42 && (Io(RegIF) & IntTimer); }, {0x55, 0x55}},
    {"an OAM DMA transfer under way is copied", R"(
        ld a, $C1
        ldh (DMA), a
        jr @
)",
     4, [] { return Machine.Oam[0] == 0x5A && Machine.Oam[159] == (159 ^ 0x5A); }, {0x55, 0x55}},
    {"a serial transfer under way is ended", R"(
        ld a, $5A
        ldh (SB), a
        ld a, $81
        ldh (SC), a
        jr @
)",
     6, [] { return Io(RegSB) == 0xFF && !(Io(RegSC) & SerialStart) && (Io(RegIF) & IntSerial); }, {0x55, 0x55}},
};

TEST_F(AccurateTimingTest, StatesSettleWhatLiesBetweenInstructions) {
  for (const SettledCase& c : SettledCases) {
    Start(c.Program, Published);
    for (uint32_t i = 0; i < 160; i++) Machine.WorkRam[0x100 + i] = uint8_t(i ^ 0x5A);
    if (c.Turns != 0) {
      RunTurns(c.Turns);
    } else {
      for (uint32_t turns = 0; Machine.Halted == 0 && turns < 1000; turns++) RunTurns(1);
    }
    const std::vector<uint8_t> image = EncodeState();
    EXPECT_TRUE(c.Saved()) << c.Name;
    for (TestMode loader : BothModes) {
      SCOPED_TRACE(std::string(c.Name) + ", loaded " + ModeName(loader));
      UseMode(loader);
      ASSERT_TRUE(DecodeState(image));
      if (loader == Published) {
        EXPECT_EQ(EncodeState(), image) << "nothing left to settle";
      }
      Machine.WorkRam[1] = 0x55;
      RunTurns(20000);
      EXPECT_EQ(Emulation.QuitRequest, QuitNone);
      EXPECT_EQ(Machine.WorkRam[1], c.RanOn[loader]);
    }
  }
}

// When the host clock goes back, the speed limiter sets the clock back to 0 at a frame's end:
// every cycle the clocked components hold moves with it, so the timer's requests (one per 4096
// cycles) and the frames go on at their pace.
TEST_F(AccurateTimingTest, TheClockSetBackByTheSpeedLimiterKeepsThePace) {
  Start(R"(
        ld a, INT_TIMER
        ldh (IE), a
        ld a, $05
        ldh (TAC), a
        ei
.loop:  jr .loop
        ORG $0050
        push hl
        ld hl, WORK_RAM
        inc (hl)
        pop hl
        reti
)",
        Published);
  Frames.NoSpeedLimit = 0;
  RunTurns(20000);
  Machine.PaceReference = Headless.ClockSeconds + 30.0;  // the host clock now reads earlier
  const uint32_t frames = Frames.FramesPresented;
  for (uint64_t before = Machine.TotalCycles; Machine.TotalCycles >= before;) RunTurns(1);
  EXPECT_LT(Machine.TotalCycles, 5000u) << "the clock went back to what the timer still needed";
  Machine.WorkRam[0] = 0;
  const uint64_t end = Machine.TotalCycles + 2 * CyclesPerFrame;
  while (Machine.TotalCycles < end) RunTurns(1);
  EXPECT_NEAR(Machine.WorkRam[0], 2 * CyclesPerFrame / 4096, 1);
  EXPECT_GE(Frames.FramesPresented, frames + 2);
}

// Loading a state whose status line is already high makes no request in the published mode.
TEST_F(AccurateTimingTest, ALoadedStateWithTheLineHighMakesNoRequest) {
  Start("        jr @\n", Published);
  RunTurns(10);
  Io(RegLYC) = Io(RegLY);
  Io(RegSTAT) = uint8_t((Io(RegSTAT) & 0x07) | StatLycSelect | StatCoincidence);
  Io(RegIF) = 0;
  const std::vector<uint8_t> image = EncodeState();
  DotLcd.LineHigh = 0;
  ASSERT_TRUE(DecodeState(image));
  RunTurns(1);
  EXPECT_EQ(Io(RegIF) & IntLcdStat, 0);
}

}  // namespace
