// Every opcode, unprefixed and prefixed, executed once: its cost in StepCycles and how far it
// moves PC, against charts typed in from the instruction set's documentation.
#include <gtest/gtest.h>

#include "core/cpu.h"
#include "core/machine.h"
#include "core/quit.h"
#include "tests/support/cpu_fixture.h"

namespace {

// Cost by opcode; U = undefined, P = the CB prefix (costed by the second chart).
constexpr int U = -1, P = -2;
constexpr int BaseCost[256] = {
    //        x0  x1  x2  x3  x4  x5  x6  x7  x8  x9  xA  xB  xC  xD  xE  xF
    /* 0x00 */ 4, 12,  8,  8,  4,  4,  8,  4, 20,  8,  8,  8,  4,  4,  8,  4,
    /* 0x10 */ 4, 12,  8,  8,  4,  4,  8,  4,  8,  8,  8,  8,  4,  4,  8,  4,
    /* 0x20 */ 8, 12,  8,  8,  4,  4,  8,  4,  8,  8,  8,  8,  4,  4,  8,  4,
    /* 0x30 */ 8, 12,  8,  8, 12, 12, 12,  4,  8,  8,  8,  8,  4,  4,  8,  4,
    /* 0x40 */ 4,  4,  4,  4,  4,  4,  8,  4,  4,  4,  4,  4,  4,  4,  8,  4,
    /* 0x50 */ 4,  4,  4,  4,  4,  4,  8,  4,  4,  4,  4,  4,  4,  4,  8,  4,
    /* 0x60 */ 4,  4,  4,  4,  4,  4,  8,  4,  4,  4,  4,  4,  4,  4,  8,  4,
    /* 0x70 */ 8,  8,  8,  8,  8,  8,  4,  8,  4,  4,  4,  4,  4,  4,  8,  4,
    /* 0x80 */ 4,  4,  4,  4,  4,  4,  8,  4,  4,  4,  4,  4,  4,  4,  8,  4,
    /* 0x90 */ 4,  4,  4,  4,  4,  4,  8,  4,  4,  4,  4,  4,  4,  4,  8,  4,
    /* 0xA0 */ 4,  4,  4,  4,  4,  4,  8,  4,  4,  4,  4,  4,  4,  4,  8,  4,
    /* 0xB0 */ 4,  4,  4,  4,  4,  4,  8,  4,  4,  4,  4,  4,  4,  4,  8,  4,
    /* 0xC0 */ 8, 12, 12, 12, 12, 16,  8, 32,  8,  8, 12,  P, 12, 12,  8, 32,
    /* 0xD0 */ 8, 12, 12,  U, 12, 16,  8, 32,  8,  8, 12,  U, 12,  U,  8, 32,
    /* 0xE0 */12, 12,  8,  U,  U, 16,  8, 32, 16,  4, 16,  U,  U,  U,  8, 32,
    /* 0xF0 */12, 12,  8,  4,  U, 16,  8, 32, 12,  8, 16,  4,  U,  U,  8, 32,
};

// Length by opcode where PC simply moves on; J = the instruction loads PC itself or may
// (jumps, calls, returns, RST, HALT, STOP), U and P as above.
constexpr int J = 0;
constexpr int BaseLength[256] = {
    //        x0 x1 x2 x3 x4 x5 x6 x7 x8 x9 xA xB xC xD xE xF
    /* 0x00 */ 1, 3, 1, 1, 1, 1, 2, 1, 3, 1, 1, 1, 1, 1, 2, 1,
    /* 0x10 */ J, 3, 1, 1, 1, 1, 2, 1, J, 1, 1, 1, 1, 1, 2, 1,
    /* 0x20 */ J, 3, 1, 1, 1, 1, 2, 1, J, 1, 1, 1, 1, 1, 2, 1,
    /* 0x30 */ J, 3, 1, 1, 1, 1, 2, 1, J, 1, 1, 1, 1, 1, 2, 1,
    /* 0x40 */ 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1,
    /* 0x50 */ 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1,
    /* 0x60 */ 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1,
    /* 0x70 */ 1, 1, 1, 1, 1, 1, J, 1, 1, 1, 1, 1, 1, 1, 1, 1,
    /* 0x80 */ 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1,
    /* 0x90 */ 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1,
    /* 0xA0 */ 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1,
    /* 0xB0 */ 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1,
    /* 0xC0 */ J, 1, J, J, J, 1, 2, J, J, J, J, P, J, J, 2, J,
    /* 0xD0 */ J, 1, J, U, J, 1, 2, J, J, J, J, U, J, U, 2, J,
    /* 0xE0 */ 2, 1, 1, U, U, 1, 2, J, 2, J, 3, U, U, U, 2, J,
    /* 0xF0 */ 2, 1, 1, 1, U, 1, 2, J, 2, 1, 3, 1, U, U, 2, J,
};

// Cost by the second byte of a CB-prefixed opcode: 16 for the (HL) forms, 8 otherwise.
constexpr int CbCost[256] = {
    //        x0  x1  x2  x3  x4  x5  x6  x7  x8  x9  xA  xB  xC  xD  xE  xF
    /* 0x00 */ 8,  8,  8,  8,  8,  8, 16,  8,  8,  8,  8,  8,  8,  8, 16,  8,
    /* 0x10 */ 8,  8,  8,  8,  8,  8, 16,  8,  8,  8,  8,  8,  8,  8, 16,  8,
    /* 0x20 */ 8,  8,  8,  8,  8,  8, 16,  8,  8,  8,  8,  8,  8,  8, 16,  8,
    /* 0x30 */ 8,  8,  8,  8,  8,  8, 16,  8,  8,  8,  8,  8,  8,  8, 16,  8,
    /* 0x40 */ 8,  8,  8,  8,  8,  8, 16,  8,  8,  8,  8,  8,  8,  8, 16,  8,
    /* 0x50 */ 8,  8,  8,  8,  8,  8, 16,  8,  8,  8,  8,  8,  8,  8, 16,  8,
    /* 0x60 */ 8,  8,  8,  8,  8,  8, 16,  8,  8,  8,  8,  8,  8,  8, 16,  8,
    /* 0x70 */ 8,  8,  8,  8,  8,  8, 16,  8,  8,  8,  8,  8,  8,  8, 16,  8,
    /* 0x80 */ 8,  8,  8,  8,  8,  8, 16,  8,  8,  8,  8,  8,  8,  8, 16,  8,
    /* 0x90 */ 8,  8,  8,  8,  8,  8, 16,  8,  8,  8,  8,  8,  8,  8, 16,  8,
    /* 0xA0 */ 8,  8,  8,  8,  8,  8, 16,  8,  8,  8,  8,  8,  8,  8, 16,  8,
    /* 0xB0 */ 8,  8,  8,  8,  8,  8, 16,  8,  8,  8,  8,  8,  8,  8, 16,  8,
    /* 0xC0 */ 8,  8,  8,  8,  8,  8, 16,  8,  8,  8,  8,  8,  8,  8, 16,  8,
    /* 0xD0 */ 8,  8,  8,  8,  8,  8, 16,  8,  8,  8,  8,  8,  8,  8, 16,  8,
    /* 0xE0 */ 8,  8,  8,  8,  8,  8, 16,  8,  8,  8,  8,  8,  8,  8, 16,  8,
    /* 0xF0 */ 8,  8,  8,  8,  8,  8, 16,  8,  8,  8,  8,  8,  8,  8, 16,  8,
};

constexpr uint8_t CostSentinel = 0x77;  // left in StepCycles to see whether a step wrote it

class CpuCyclesTest : public CpuTest {
 protected:
  // Runs one instruction at 0xC100 from a fixed state: operands 0x00 0xC2 (a16 = 0xC200 in
  // work RAM, a8 = 0x00, e = 0), pairs pointing into work RAM, C = 0x80 (LD (C) reaches
  // high RAM), SP = 0xD000 and the given flags.
  void RunOne(std::initializer_list<uint8_t> code, uint8_t flags) {
    Emulation.QuitRequest = QuitNone;
    Machine.A = 0x12, Machine.F = flags, Machine.IME = 0, Machine.Halted = 0, Machine.HaltBug = 0;
    SetBc(0xC880), SetDe(0xC900), SetHl(TestHl);
    Machine.SP = TestStackTop;
    Machine.StepCycles = CostSentinel;
    Code(std::vector<uint8_t>(code));
    CpuStep();
  }
};

TEST_F(CpuCyclesTest, EveryUnprefixedOpcodeCostsWhatTheChartSaysTakenOrNot) {
  for (int opcode = 0; opcode < 256; opcode++) {
    if (BaseCost[opcode] == P) continue;
    for (uint8_t flags : {uint8_t(0x00), uint8_t(0xF0)}) {  // every condition once true, once false
      RunOne({uint8_t(opcode), 0x00, 0xC2}, flags);
      SCOPED_TRACE(testing::Message() << "opcode 0x" << std::hex << opcode << " flags 0x" << int(flags));
      if (BaseCost[opcode] == U) {
        EXPECT_EQ(Machine.StepCycles, CostSentinel);
        EXPECT_EQ(Machine.PC, TestRamCode);
        continue;
      }
      EXPECT_EQ(Machine.StepCycles, BaseCost[opcode]);
      if (BaseLength[opcode] != J) {
        EXPECT_EQ(Machine.PC, uint32_t(TestRamCode + BaseLength[opcode]));
      }
    }
  }
}

TEST_F(CpuCyclesTest, EveryPrefixedOpcodeCostsWhatTheChartSaysAndIsTwoBytesLong) {
  for (int second = 0; second < 256; second++) {
    RunOne({0xCB, uint8_t(second)}, 0x00);
    EXPECT_EQ(Machine.StepCycles, CbCost[second]) << std::hex << second;
    EXPECT_EQ(Machine.PC, uint32_t(TestRamCode + 2)) << std::hex << second;
  }
}

TEST_F(CpuCyclesTest, TheCostIsAddedToTotalCycles) {
  Machine.TotalCycles = 100;
  RunOne({0x08, 0x00, 0xC2}, 0x00);  // LD (a16),SP
  EXPECT_EQ(Machine.TotalCycles, 120u);
  RunOne({0xCB, 0x46}, 0x00);  // BIT 0,(HL)
  EXPECT_EQ(Machine.TotalCycles, 136u);
}

}  // namespace
