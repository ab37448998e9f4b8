// The processor in both behaviour modes: the instructions whose cost or flags differ, HALT with
// IME 0, the delay of EI, the time a dispatch takes, and STOP. Each case runs the same code in
// both modes and names the default result and the published one.
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

#include "core/cpu.h"
#include "core/interrupts.h"
#include "core/lcd.h"
#include "core/mode.h"
#include "frontend/cmdline.h"
#include "host/host.h"
#include "tests/support/cpu_fixture.h"
#include "tests/support/front_support.h"
#include "tests/support/modes.h"
#include "video/render.h"

namespace {

constexpr uint8_t Z = FlagZ, N = FlagN, H = FlagH, C = FlagC;

class AccurateCpuTest : public CpuTest {
 protected:
  void TearDown() override { UseMode(Default); }
};

// ---- One instruction at a time: cost and flags

enum Watch : uint8_t { WatchBc, WatchHl, WatchSp };

struct Outcome {
  uint8_t Cycles, A, F;
  uint16_t Watched;  // the register pair the row names
};

struct InstructionRow {
  const char* Name;
  std::vector<uint8_t> Code;  // at 0xC100
  uint8_t A, F;
  uint16_t Bc, Hl, Sp;
  uint8_t AtHl;         // the byte at HL
  uint16_t StackWord;   // the word at SP
  Watch Watched;
  Outcome Expected[2];  // default, published
};

// Registers before each row unless it says otherwise: A = 0, F = 0, BC = 0, HL = 0xC800 with
// the byte 0 there, SP = 0xCFFE with the word 0xC400 there.
const InstructionRow InstructionRows[] = {
    // Costs of jumps, calls, returns, RST and BIT b,(HL)
    {"JR e", {0x18, 0x05}, 0, 0, 0, 0xC800, 0xCFFE, 0, 0xC400, WatchSp, {{8, 0, 0, 0xCFFE}, {12, 0, 0, 0xCFFE}}},
    {"JR NZ,e taken", {0x20, 0x05}, 0, 0, 0, 0xC800, 0xCFFE, 0, 0xC400, WatchSp, {{8, 0, 0, 0xCFFE}, {12, 0, 0, 0xCFFE}}},
    {"JR NZ,e not taken", {0x20, 0x05}, 0, Z, 0, 0xC800, 0xCFFE, 0, 0xC400, WatchSp, {{8, 0, Z, 0xCFFE}, {8, 0, Z, 0xCFFE}}},
    {"JP a16", {0xC3, 0x00, 0xC2}, 0, 0, 0, 0xC800, 0xCFFE, 0, 0xC400, WatchSp, {{12, 0, 0, 0xCFFE}, {16, 0, 0, 0xCFFE}}},
    {"JP Z,a16 taken", {0xCA, 0x00, 0xC2}, 0, Z, 0, 0xC800, 0xCFFE, 0, 0xC400, WatchSp, {{12, 0, Z, 0xCFFE}, {16, 0, Z, 0xCFFE}}},
    {"JP Z,a16 not taken", {0xCA, 0x00, 0xC2}, 0, 0, 0, 0xC800, 0xCFFE, 0, 0xC400, WatchSp, {{12, 0, 0, 0xCFFE}, {12, 0, 0, 0xCFFE}}},
    {"CALL a16", {0xCD, 0x00, 0xC2}, 0, 0, 0, 0xC800, 0xCFFE, 0, 0xC400, WatchSp, {{12, 0, 0, 0xCFFC}, {24, 0, 0, 0xCFFC}}},
    {"CALL NC,a16 taken", {0xD4, 0x00, 0xC2}, 0, 0, 0, 0xC800, 0xCFFE, 0, 0xC400, WatchSp, {{12, 0, 0, 0xCFFC}, {24, 0, 0, 0xCFFC}}},
    {"CALL NC,a16 not taken", {0xD4, 0x00, 0xC2}, 0, C, 0, 0xC800, 0xCFFE, 0, 0xC400, WatchSp, {{12, 0, C, 0xCFFE}, {12, 0, C, 0xCFFE}}},
    {"RET", {0xC9}, 0, 0, 0, 0xC800, 0xCFFE, 0, 0xC400, WatchSp, {{8, 0, 0, 0xD000}, {16, 0, 0, 0xD000}}},
    {"RETI", {0xD9}, 0, 0, 0, 0xC800, 0xCFFE, 0, 0xC400, WatchSp, {{8, 0, 0, 0xD000}, {16, 0, 0, 0xD000}}},
    {"RET C taken", {0xD8}, 0, C, 0, 0xC800, 0xCFFE, 0, 0xC400, WatchSp, {{8, 0, C, 0xD000}, {20, 0, C, 0xD000}}},
    {"RET C not taken", {0xD8}, 0, 0, 0, 0xC800, 0xCFFE, 0, 0xC400, WatchSp, {{8, 0, 0, 0xCFFE}, {8, 0, 0, 0xCFFE}}},
    {"RST 0x38", {0xFF}, 0, 0, 0, 0xC800, 0xCFFE, 0, 0xC400, WatchSp, {{32, 0, 0, 0xCFFC}, {16, 0, 0, 0xCFFC}}},
    {"BIT 0,(HL)", {0xCB, 0x46}, 0, C, 0, 0xC800, 0xCFFE, 0x00, 0xC400, WatchHl, {{16, 0, Z | H | C, 0xC800}, {12, 0, Z | H | C, 0xC800}}},
    {"BIT 0,B", {0xCB, 0x40}, 0, 0, 0x0100, 0xC800, 0xCFFE, 0, 0xC400, WatchBc, {{8, 0, H, 0x0100}, {8, 0, H, 0x0100}}},
    // Flags
    {"ADD HL,BC carry out of bit 11", {0x09}, 0, 0, 0x0001, 0x0FFF, 0xCFFE, 0, 0xC400, WatchHl, {{8, 0, 0, 0x1000}, {8, 0, H, 0x1000}}},
    {"ADD HL,BC without it", {0x09}, 0, H | Z, 0x0001, 0x0001, 0xCFFE, 0, 0xC400, WatchHl, {{8, 0, H | Z, 0x0002}, {8, 0, Z, 0x0002}}},
    {"ADD HL,BC carry out of bits 3 and 7 only", {0x09}, 0, H, 0x0001, 0x00FF, 0xCFFE, 0, 0xC400, WatchHl, {{8, 0, H, 0x0100}, {8, 0, 0, 0x0100}}},
    {"ADD HL,BC carry out of bit 11 alone", {0x09}, 0, 0, 0x0100, 0x0F00, 0xCFFE, 0, 0xC400, WatchHl, {{8, 0, 0, 0x1000}, {8, 0, H, 0x1000}}},
    {"ADD SP,+1 from 0xD0FF", {0xE8, 0x01}, 0, Z | N, 0, 0xC800, 0xD0FF, 0, 0xC400, WatchSp, {{16, 0, 0, 0xD100}, {16, 0, H | C, 0xD100}}},
    {"ADD SP,-1 from 0x0000", {0xE8, 0xFF}, 0, 0, 0, 0xC800, 0x0000, 0, 0x0000, WatchSp, {{16, 0, C, 0xFFFF}, {16, 0, 0, 0xFFFF}}},
    {"LD HL,SP-1 from 0xD000", {0xF8, 0xFF}, 0, 0, 0, 0xC800, 0xD000, 0, 0xC400, WatchHl, {{12, 0, C, 0xCFFF}, {12, 0, 0, 0xCFFF}}},
    {"LD HL,SP+8 from 0xD0F8", {0xF8, 0x08}, 0, 0, 0, 0xC800, 0xD0F8, 0, 0xC400, WatchHl, {{12, 0, 0, 0xD100}, {12, 0, H | C, 0xD100}}},
    {"SBC A,0xFF with carry", {0xDE, 0xFF}, 0x23, C, 0, 0xC800, 0xCFFE, 0, 0xC400, WatchHl, {{8, 0x23, N, 0xC800}, {8, 0x23, N | H | C, 0xC800}}},
    {"SBC A,0x0F with carry", {0xDE, 0x0F}, 0x23, C, 0, 0xC800, 0xCFFE, 0, 0xC400, WatchHl, {{8, 0x13, N, 0xC800}, {8, 0x13, N | H, 0xC800}}},
    {"SBC A,0x03 with carry: the carry in borrows", {0xDE, 0x03}, 0x23, C, 0, 0xC800, 0xCFFE, 0, 0xC400, WatchHl, {{8, 0x1F, N | H, 0xC800}, {8, 0x1F, N | H, 0xC800}}},
    {"SBC A,B without the edge", {0x98}, 0x10, 0, 0x0100, 0xC800, 0xCFFE, 0, 0xC400, WatchBc, {{4, 0x0F, N | H, 0x0100}, {4, 0x0F, N | H, 0x0100}}},
    {"DAA of 0x9A with H", {0x27}, 0x9A, H, 0, 0xC800, 0xCFFE, 0, 0xC400, WatchHl, {{4, 0xA0, 0, 0xC800}, {4, 0x00, Z | C, 0xC800}}},
    {"DAA of 0x7D", {0x27}, 0x7D, 0, 0, 0xC800, 0xCFFE, 0, 0xC400, WatchHl, {{4, 0x83, 0, 0xC800}, {4, 0x83, 0, 0xC800}}},
    {"POP AF", {0xF1}, 0, 0, 0, 0xC800, 0xCFFE, 0, 0x123C, WatchSp, {{12, 0x12, 0x3C, 0xD000}, {12, 0x12, 0x30, 0xD000}}},
    {"RL B to 0", {0xCB, 0x10}, 0, 0, 0x8000, 0xC800, 0xCFFE, 0, 0xC400, WatchBc, {{8, 0, C, 0x0000}, {8, 0, Z | C, 0x0000}}},
    {"RR (HL) to 0", {0xCB, 0x1E}, 0, 0, 0, 0xC800, 0xCFFE, 0x01, 0xC400, WatchHl, {{16, 0, C, 0xC800}, {16, 0, Z | C, 0xC800}}},
    {"RL C not 0", {0xCB, 0x11}, 0, C, 0x0040, 0xC800, 0xCFFE, 0, 0xC400, WatchBc, {{8, 0, 0, 0x0081}, {8, 0, 0, 0x0081}}},
    {"RLA to 0", {0x17}, 0x80, 0, 0, 0xC800, 0xCFFE, 0, 0xC400, WatchHl, {{4, 0, C, 0xC800}, {4, 0, C, 0xC800}}},
    {"RRA to 0", {0x1F}, 0x01, 0, 0, 0xC800, 0xCFFE, 0, 0xC400, WatchHl, {{4, 0, C, 0xC800}, {4, 0, C, 0xC800}}},
};

TEST_F(AccurateCpuTest, InstructionCostsAndFlagsInEachMode) {
  for (const InstructionRow& row : InstructionRows) {
    for (TestMode mode : BothModes) {
      SCOPED_TRACE(std::string(row.Name) + ", " + ModeName(mode));
      UseMode(mode);
      Machine.A = row.A, Machine.F = row.F;
      SetBc(row.Bc), SetHl(row.Hl);
      Machine.SP = row.Sp;
      WriteByte(0xC800, row.AtHl);
      WriteByte(uint16_t(row.Sp), uint8_t(row.StackWord));
      WriteByte(uint16_t(row.Sp + 1), uint8_t(row.StackWord >> 8));
      Code(row.Code);
      const uint64_t before = Machine.TotalCycles;
      Step();
      const Outcome& expected = row.Expected[mode];
      const uint16_t watched = row.Watched == WatchBc   ? uint16_t(Machine.B << 8 | Machine.C)
                               : row.Watched == WatchHl ? Hl()
                                                        : uint16_t(Machine.SP);
      EXPECT_EQ(Machine.StepCycles, expected.Cycles);
      EXPECT_EQ(Machine.TotalCycles - before, expected.Cycles);
      EXPECT_EQ(Machine.A, expected.A);
      EXPECT_EQ(Machine.F, expected.F);
      EXPECT_EQ(watched, expected.Watched);
    }
  }
}

// The published DAA differs from the default table only after an addition with H set and no
// carry, on 0x9A-0x9F, a case no addition of two decimal numbers gives.
TEST_F(AccurateCpuTest, DaaDiffersOnlyWhereTheTableSaysSo) {
  for (uint32_t flags = 0; flags < 8; flags++) {
    for (uint32_t a = 0; a < 256; a++) {
      const uint8_t f = uint8_t((flags & 1 ? N : 0) | (flags & 2 ? H : 0) | (flags & 4 ? C : 0));
      uint8_t result[2], resultFlags[2];
      for (TestMode mode : BothModes) {
        UseMode(mode);
        Machine.A = uint8_t(a), Machine.F = f;
        Code({0x27});
        Step();
        result[mode] = Machine.A, resultFlags[mode] = Machine.F;
      }
      const bool differs = f == H && a >= 0x9A && a <= 0x9F;
      EXPECT_EQ(result[0] != result[1] || resultFlags[0] != resultFlags[1], differs)
          << "A " << a << " flags " << int(f) << ": " << int(result[0]) << "/" << int(resultFlags[0]) << " against "
          << int(result[1]) << "/" << int(resultFlags[1]);
      if (differs) {
        EXPECT_EQ(result[1], uint8_t(a + 0x66));
        EXPECT_EQ(resultFlags[1] & C, C);
      }
    }
  }
}

// ---- HALT, EI, the dispatch and STOP, as small programs in ROM

class AccurateProgramTest : public ::testing::Test {
 protected:
  void TearDown() override { UseMode(Default); }

  void Start(const std::string& source, TestMode mode) { StartModeProgram(source, mode); }
  static uint8_t Ram(uint16_t offset) { return Machine.WorkRam[offset]; }
};

// A timer request comes 16 TIMA steps of 16 cycles after the start; IME stays 0 throughout.
const char* const HaltProgram = R"(
        di
        ld a, $FF
        ld (WORK_RAM + 1), a
        ld a, INT_TIMER
        ldh (IE), a
        ld a, $F0
        ldh (TIMA), a
        ld a, $05
        ldh (TAC), a
        ld a, PENDING
        ldh (IF), a
        xor a
        halt
        inc a
        ld (WORK_RAM), a
        jr @
        ORG $0050
        ld a, $EE
        ld (WORK_RAM + 1), a
        jr @
)";

struct HaltCase {
  const char* Name;
  uint8_t PendingAtHalt;  // IF when HALT runs
  uint8_t Incremented[2];  // A after INC A: twice with the HALT quirk
  bool Waited[2];          // whether the HALT waited for the timer request
};

TEST_F(AccurateProgramTest, HaltWithImeZero) {
  const HaltCase cases[] = {
      {"nothing pending", 0x00, {2, 1}, {false, true}},
      {"a request already pending", IntTimer, {2, 2}, {false, false}},
      {"only a request IE does not enable pending", IntVBlank, {2, 1}, {false, true}},
  };
  for (const HaltCase& c : cases) {
    for (TestMode mode : BothModes) {
      SCOPED_TRACE(std::string(c.Name) + ", " + ModeName(mode));
      Start("PENDING EQU " + std::to_string(c.PendingAtHalt) + "\n" + HaltProgram, mode);
      Machine.WorkRam[0] = 0x55;
      uint32_t turns = 0;
      while (Ram(0) == 0x55 && turns++ < 10000) RunTurns(1);
      EXPECT_EQ(Ram(0), c.Incremented[mode]);
      EXPECT_EQ(Machine.TotalCycles >= 16 * 16, c.Waited[mode]) << Machine.TotalCycles << " cycles";
      RunTurns(100);
      EXPECT_EQ(Ram(1), 0xFF) << "no dispatch with IME 0";
      if (c.Waited[mode]) {
        EXPECT_EQ(Io(RegIF) & IntTimer, IntTimer) << "the request that ended the wait stays";
      }
    }
  }
}

// EI with a V-blank request pending: the handler stores A. By default the interrupt is taken
// right after EI; published, after the instruction that follows it, and EI then DI admits none.
TEST_F(AccurateProgramTest, EiTakesEffectAfterTheNextInstruction) {
  struct Case {
    const char* Name;
    const char* AfterEi;
    uint8_t Stored[2];  // A stored by the handler; 0xFF: no dispatch
  };
  const Case cases[] = {
      {"EI, INC A", "inc a", {0x00, 0x01}},
      {"EI, DI", "di", {0x00, 0xFF}},
      {"EI, EI, INC A", "ei\n        inc a", {0x00, 0x00}},
  };
  for (const Case& c : cases) {
    for (TestMode mode : BothModes) {
      SCOPED_TRACE(std::string(c.Name) + ", " + ModeName(mode));
      Start(std::string(R"(
        di
        ld a, $FF
        ld (WORK_RAM), a
        ld a, INT_VBLANK
        ldh (IE), a
        ldh (IF), a
        xor a
        ei
        )") + c.AfterEi + R"(
        inc a
        inc a
        jr @
        ORG $0040
        ld (WORK_RAM), a
        jr @
)",
            mode);
      RunTurns(40);
      EXPECT_EQ(Ram(0), c.Stored[mode]);
    }
  }
}

// EI, HALT with a request pending: the interrupt is taken with the HALT's own address as the
// return address in both modes, so that the HALT runs (and waits) after the handler.
TEST_F(AccurateCpuTest, EiThenHaltWithARequestPendingReturnsToTheHalt) {
  for (TestMode mode : BothModes) {
    SCOPED_TRACE(ModeName(mode));
    UseMode(mode);
    Machine.SP = TestStackTop;
    RegIE() = IntVBlank;
    Io(RegIF) = IntVBlank;
    Code({0xFB, 0x76, 0x3C});  // EI; HALT; INC A
    ASSERT_TRUE(RunUntilPc(0x0040, 3));
    EXPECT_EQ(ReadByte(TestStackTop - 2), 0x01);
    EXPECT_EQ(ReadByte(TestStackTop - 1), 0xC1);
    EXPECT_EQ(Machine.Halted, 0);
  }
}

// The request is written by the instruction before the NOP: by default the dispatch follows that
// instruction at once and takes no time; published, the NOP's fetch finds the request and the
// dispatch takes its place and twenty cycles. Either way the NOP is where the handler returns.
TEST_F(AccurateCpuTest, ADispatchTakesTwentyCyclesInThePublishedMode) {
  for (TestMode mode : BothModes) {
    SCOPED_TRACE(ModeName(mode));
    UseMode(mode);
    Machine.SP = TestStackTop;
    Machine.IME = 1;
    RegIE() = IntTimer;
    Io(RegIF) = 0;
    Code({0x3E, IntTimer, 0xE0, 0x0F, 0x00});  // LD A,INT_TIMER; LDH (IF),A; NOP
    const uint64_t before = Machine.TotalCycles;
    ASSERT_TRUE(RunUntilPc(0x0050, 3));
    EXPECT_EQ(Machine.SP, TestStackTop - 2u);
    EXPECT_EQ(ReadByte(TestStackTop - 2), 0x04) << "returns to the NOP";
    EXPECT_EQ(Machine.TotalCycles - before, mode == Published ? 8u + 12u + 20u : 8u + 12u);
  }
}

// The program draws black lines, enables the V-blank interrupt (its handler counts), waits for
// V-blank and stops.
const char* const StopProgram = R"(
        ld a, $FF
        ldh (BGP), a
        xor a
        ld (WORK_RAM + 1), a
        ld a, INT_VBLANK
        ldh (IE), a
.wait:  ldh a, (LY)
        cp 140
        jr nz, .wait
        xor a
        ldh (IF), a
        ldh (P1), a
        ei
        stop
        ld a, $77
        ld (WORK_RAM), a
        jr @
        ORG $0040
        push hl
        ld hl, WORK_RAM + 1
        inc (hl)
        pop hl
        reti
)";

TEST_F(AccurateProgramTest, StopEndsTheRunByDefault) {
  Start(StopProgram, Default);
  RunTurns(100000);
  EXPECT_EQ(Emulation.QuitRequest, QuitExit);
  EXPECT_EQ(Emulation.LastStopMessage.rfind("GOT A STOP INSTRUCTION AT ", 0), 0u) << Emulation.LastStopMessage;
}

TEST_F(AccurateProgramTest, PublishedStopWaitsBlankAndStillUntilAButtonIsHeld) {
  Start(StopProgram, Published);
  uint32_t turns = 0;
  while (Machine.Halted != HaltStopped && turns++ < 100000) RunTurns(1);
  ASSERT_EQ(Machine.Halted, HaltStopped);
  const uint32_t stopAt = Machine.PC;
  const uint8_t vblanks = Ram(1);

  const uint64_t frames = 5;
  const uint64_t end = Machine.TotalCycles + frames * CyclesPerFrame;
  while (Machine.TotalCycles < end) {
    RunTurns(1);
    ASSERT_EQ(ReadByte(0xFF04), 0x00) << "DIV is held at 0";
  }
  EXPECT_EQ(Emulation.QuitRequest, QuitNone);
  EXPECT_EQ(Machine.PC, stopAt);
  EXPECT_EQ(Ram(0), 0x00);
  EXPECT_EQ(Ram(1), vblanks) << "no interrupt is taken while stopped";
  EXPECT_TRUE(std::all_of(std::begin(Picture.LcdBuffer), std::end(Picture.LcdBuffer), [](uint8_t s) { return s == 0; }))
      << "the picture is blank";

  Input.ButtonState[ButtonStart] = 1;
  RunTurns(1);
  EXPECT_EQ(Machine.Halted, 0);
  RunTurns(50);  // the pending V-blank request is taken first
  EXPECT_EQ(Ram(0), 0x77) << "on after the two bytes of STOP";
  const uint64_t later = Machine.TotalCycles + 2 * CyclesPerFrame;
  while (Machine.TotalCycles < later) RunTurns(1);
  EXPECT_GT(Ram(1), vblanks) << "interrupts are taken again";
  EXPECT_EQ(LcdPixel(0, 0), ShadeDarkest) << "lines are drawn again";
}

// The whole program: the option word switches the mode at start-up, so the stopping program
// runs on until the close key instead of ending with the STOP message.
TEST(AccurateStartUpTest, TheOptionWordSelectsThePublishedMode) {
  ResetFrontEndForTest();
  ScopedTempDir dir;
  WriteImageFile("stop.gb", AssembleCart(StopProgram));
  Headless.KeyBuffer = {'x', HostExtendedKey(0x6B)};  // the close key, taken at the second look
  RunProgram({"--AcCuRaTe", "stop.gb"});
  EXPECT_EQ(Mode.Step, CpuStepPublished);
  EXPECT_EQ(Emulation.QuitRequest, QuitCloseKey);
  EXPECT_EQ(Machine.Halted, HaltStopped);
  EXPECT_EQ(Emulation.LastStopMessage, "");
  ResetFrontEndForTest();
  EXPECT_EQ(Mode.Step, CpuStepDefault);
}

}  // namespace
