// Every memory access at its own M-cycle in the published mode: where in an instruction each
// read and write falls, seen through the timer (a write to DIV clears the system counter, a read
// of TIMA around its reload), and the cost of every handler against the published cost grids.
// By default each instruction's accesses happen at its start and its cycles count after them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/cpu.h"
#include "core/timer.h"
#include "tests/support/cpu_fixture.h"
#include "tests/support/modes.h"

namespace {

class AccurateAccessTest : public CpuTest {
 protected:
  void TearDown() override { UseMode(Default); }
};

// ---- Writes: a DIV write leaves the counter at the cycles that follow it in the instruction

struct DivWriteRow {
  const char* Name;
  std::vector<uint8_t> Code;  // at 0xC100
  uint16_t Hl, Sp;
  uint16_t CounterAfter[2];   // default (the whole cost), published
};

const DivWriteRow DivWriteRows[] = {
    {"LD (HL),A writes in its 2nd M-cycle of 2", {0x77}, 0xFF04, 0xD000, {8, 0}},
    {"LDH (n),A in its 3rd of 3", {0xE0, 0x04}, 0xC800, 0xD000, {12, 0}},
    {"LD (nn),A in its 4th of 4", {0xEA, 0x04, 0xFF}, 0xC800, 0xD000, {16, 0}},
    {"LD (nn),SP: the low byte in its 4th of 5", {0x08, 0x04, 0xFF}, 0xC800, 0xD000, {20, 4}},
    {"LD (nn),SP: the high byte in its 5th", {0x08, 0x03, 0xFF}, 0xC800, 0xD000, {20, 0}},
    {"INC (HL): the write in its 3rd of 3", {0x34}, 0xFF04, 0xD000, {12, 0}},
    {"SET 0,(HL): the write in its 4th of 4", {0xCB, 0xC6}, 0xFF04, 0xD000, {16, 0}},
    {"PUSH BC: the high byte in its 3rd of 4", {0xC5}, 0xC800, 0xFF05, {16, 4}},
    {"PUSH BC: the low byte in its 4th", {0xC5}, 0xC800, 0xFF06, {16, 0}},
    {"CALL nn: the high byte in its 5th of 6", {0xCD, 0x00, 0xC2}, 0xC800, 0xFF05, {12, 4}},
    {"RST 0x38: the high byte in its 3rd of 4", {0xFF}, 0xC800, 0xFF05, {32, 4}},
};

TEST_F(AccurateAccessTest, EachWriteFallsInItsOwnMCycle) {
  for (const DivWriteRow& row : DivWriteRows) {
    for (TestMode mode : BothModes) {
      SCOPED_TRACE(std::string(row.Name) + ", " + ModeName(mode));
      UseMode(mode);
      SetHl(row.Hl);
      Machine.SP = row.Sp;
      Code(row.Code);
      SetSystemCounter(0);
      Step();
      EXPECT_EQ(SystemCounter(), row.CounterAfter[mode]);
    }
  }
}

// The dispatch pushes the high byte of PC in its 3rd M-cycle of 5 (counting the fetch it
// replaces); by default it takes no time after the NOP.
TEST_F(AccurateAccessTest, TheDispatchPushesInItsThirdAndFourthMCycles) {
  const uint16_t counterAfter[2] = {4, 8};
  for (TestMode mode : BothModes) {
    SCOPED_TRACE(ModeName(mode));
    UseMode(mode);
    Machine.SP = 0xFF05;
    Machine.IME = 1;
    RegIE() = IntVBlank;
    Io(RegIF) = IntVBlank;
    Code({0x00});  // NOP
    SetSystemCounter(0);
    RunTurns(1);
    EXPECT_EQ(Machine.PC, 0x0040u);
    EXPECT_EQ(SystemCounter(), counterAfter[mode]);
  }
}

// ---- TIMA around its reload: with TAC 0x05 (bit 3) and the counter at 8 when the instruction
// starts, its M-cycles end at 12, 16 (the overflow: TIMA reads 0), 20 (the reload: TMA, and the
// request), 24. A NOP follows. By default TIMA steps when 16 cycles have gathered, after the
// instruction that completes them, and reloads at once.

struct ReloadRow {
  const char* Name;
  std::vector<uint8_t> Code;  // at 0xC100, then NOP
  uint16_t Hl;
  uint8_t A[2], Tima[2], Requested[2];  // A after, TIMA after, IF bit 2; default, published
};

constexpr uint8_t NewValue = 0x10;  // what B and A hold for the writes
constexpr uint8_t Tma = 0x42;

const ReloadRow ReloadRows[] = {
    {"LD A,(HL) reads in the overflow's M-cycle", {0x7E}, 0xFF05, {0xFF, 0x00}, {0xFF, Tma}, {0, 1}},
    {"LDH A,(n) reads in the reload's", {0xF0, 0x05}, 0xC800, {0xFF, Tma}, {Tma, Tma}, {1, 1}},
    {"LD A,(nn) reads after it", {0xFA, 0x05, 0xFF}, 0xC800, {0xFF, Tma}, {Tma, Tma}, {1, 1}},
    {"LD (HL),B to TIMA in the overflow's M-cycle cancels the reload", {0x70}, 0xFF05,
     {NewValue, NewValue}, {NewValue, NewValue}, {0, 0}},
    {"LDH (n),A to TIMA in the reload's is lost", {0xE0, 0x05}, 0xC800, {NewValue, NewValue},
     {NewValue + 1, Tma}, {0, 1}},
    {"LDH (n),A to TMA in the reload's reaches TIMA", {0xE0, 0x06}, 0xC800, {NewValue, NewValue},
     {NewValue, NewValue}, {1, 1}},
    {"LD (HL),B to TMA in the overflow's is loaded", {0x70}, 0xFF06, {NewValue, NewValue}, {0xFF, NewValue},
     {0, 1}},
};

TEST_F(AccurateAccessTest, TimaReadsZeroForOneMCycleThenTheReloadFollowsItsWriteRules) {
  for (const ReloadRow& row : ReloadRows) {
    for (TestMode mode : BothModes) {
      SCOPED_TRACE(std::string(row.Name) + ", " + ModeName(mode));
      UseMode(mode);
      std::vector<uint8_t> code = row.Code;
      code.push_back(0x00);
      Code(code);
      SetHl(row.Hl);
      Machine.A = Machine.B = NewValue;
      Io(RegTAC) = 0x05, Io(RegTIMA) = 0xFF, Io(RegTMA) = Tma, Io(RegIF) = 0;
      Machine.TimerAccumulator = 0;
      SetSystemCounter(8);
      Step(2);
      EXPECT_EQ(Machine.A, row.A[mode]);
      EXPECT_EQ(Io(RegTIMA), row.Tima[mode]);
      EXPECT_EQ((Io(RegIF) & IntTimer) != 0, row.Requested[mode] != 0);
    }
  }
}

// ---- Costs: every handler of the published tables takes the cycles of the published grids,
// a conditional jump, call or return not taken (the rows of accurate_cpu_test take them).

// Registers for which no condition holds and every operand address is in work RAM.
void PrepareNotTaken() {
  Machine.F = FlagZ | FlagC;  // NZ and NC fail; Z and C hold, so those opcodes get F 0 instead
  Machine.B = 0xC8, Machine.C = 0x00, Machine.D = 0xC8, Machine.E = 0x10;
  Machine.H = 0xC8, Machine.L = 0x20, Machine.SP = 0xCFF0;
}

bool EndsTheRunOrWaits(uint8_t opcode) {
  switch (opcode) {
    case 0x10: case 0x76:                                      // STOP, HALT
    case 0xD3: case 0xDB: case 0xDD: case 0xE3: case 0xE4:     // undefined
    case 0xEB: case 0xEC: case 0xED: case 0xF4: case 0xFC: case 0xFD:
    case 0xFB:                                                 // EI runs the next instruction too
      return true;
    default:
      return false;
  }
}

bool TakenWithZOrC(uint8_t opcode) {
  switch (opcode) {
    case 0x28: case 0x38: case 0xC8: case 0xD8: case 0xCA: case 0xDA: case 0xCC: case 0xDC: return true;
    default: return false;
  }
}

TEST_F(AccurateAccessTest, EveryHandlerTakesThePublishedCost) {
  UseMode(Published);
  for (uint32_t opcode = 0; opcode < 256; opcode++) {
    if (EndsTheRunOrWaits(uint8_t(opcode))) continue;
    const bool prefixed = opcode == 0xCB;
    for (uint32_t second = 0; second < (prefixed ? 256u : 1u); second++) {
      SCOPED_TRACE("opcode " + std::to_string(opcode) + (prefixed ? " " + std::to_string(second) : ""));
      PrepareNotTaken();
      if (TakenWithZOrC(uint8_t(opcode))) Machine.F = 0;
      Code({uint8_t(opcode), uint8_t(prefixed ? second : 0x20), 0xC8});
      const uint64_t before = Machine.TotalCycles;
      Step();
      const uint8_t expected = prefixed ? PublishedCbOpcodeCycles[second] : PublishedOpcodeCycles[opcode];
      ASSERT_EQ(Machine.TotalCycles - before, expected);
    }
  }
}

}  // namespace
