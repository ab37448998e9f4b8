// Jumps, calls, returns and RST: targets, the stack, conditions, and one cost whether taken
// or not.
#include <gtest/gtest.h>

#include "core/machine.h"
#include "tests/support/cpu_fixture.h"

namespace {

constexpr uint8_t Z = FlagZ, N = FlagN, H = FlagH, C = FlagC;

class CpuFlowTest : public CpuTest {};

TEST_F(CpuFlowTest, JrMinusTwoLoopsOnItselfAtEightCyclesATurn) {
  Code({0x18, 0xFE});
  Step(3);
  EXPECT_EQ(Machine.PC, TestRamCode);
  EXPECT_EQ(Machine.StepCycles, 8);
  EXPECT_EQ(Machine.TotalCycles, 24u);
}

TEST_F(CpuFlowTest, RelativeJumpsCountFromTheNextInstruction) {
  Code({0x18, 0x05});  // JR +5
  Step();
  EXPECT_EQ(Machine.PC, TestRamCode + 7u);
  Code({0x18, 0x80});  // JR -128
  Step();
  EXPECT_EQ(Machine.PC, TestRamCode + 2u - 128u);
}

// Each conditional kind under each of its four conditions, once holding and once not.
// The flags that hold a condition also set the other condition's flag the opposite way.
TEST_F(CpuFlowTest, ConditionsDecideAndCostsStayTheSame) {
  const uint8_t holds[4] = {C | N | H, Z, Z | N | H, C};  // NZ, Z, NC, C
  const uint8_t fails[4] = {Z, C | N | H, C, Z | N | H};
  for (int cc = 0; cc < 4; cc++) {
    for (bool taken : {true, false}) {
      SCOPED_TRACE(testing::Message() << "condition " << cc << (taken ? " taken" : " not taken"));
      const uint8_t flags = taken ? holds[cc] : fails[cc];

      Machine.F = flags;
      Code({uint8_t(0x20 | cc << 3), 0x10});  // JR cc,+0x10
      Step();
      EXPECT_EQ(Machine.PC, taken ? TestRamCode + 0x12u : TestRamCode + 2u);
      EXPECT_EQ(Machine.StepCycles, 8);

      Machine.F = flags;
      Code({uint8_t(0xC2 | cc << 3), 0x00, 0xC3});  // JP cc,0xC300
      Step();
      EXPECT_EQ(Machine.PC, taken ? 0xC300u : TestRamCode + 3u);
      EXPECT_EQ(Machine.StepCycles, 12);

      Machine.F = flags;
      Machine.SP = TestStackTop;
      Code({uint8_t(0xC4 | cc << 3), 0x00, 0xC3});  // CALL cc,0xC300
      Step();
      EXPECT_EQ(Machine.PC, taken ? 0xC300u : TestRamCode + 3u);
      EXPECT_EQ(Machine.SP, taken ? TestStackTop - 2u : TestStackTop);
      EXPECT_EQ(Machine.StepCycles, 12);

      Machine.F = flags;
      Machine.SP = TestStackTop - 2;
      WriteByte(TestStackTop - 2, 0x00);
      WriteByte(TestStackTop - 1, 0xC4);
      Code({uint8_t(0xC0 | cc << 3)});  // RET cc
      Step();
      EXPECT_EQ(Machine.PC, taken ? 0xC400u : TestRamCode + 1u);
      EXPECT_EQ(Machine.SP, taken ? TestStackTop : TestStackTop - 2u);
      EXPECT_EQ(Machine.StepCycles, 8);
    }
  }
}

TEST_F(CpuFlowTest, CallPushesTheReturnAddressHighByteFirst) {
  Code({0xCD, 0x34, 0x12});  // CALL 0x1234
  Step();
  EXPECT_EQ(ReadByte(0xCFFF), 0xC1);
  EXPECT_EQ(ReadByte(0xCFFE), 0x03);
  EXPECT_EQ(Machine.SP, 0xCFFEu);
  EXPECT_EQ(Machine.PC, 0x1234u);
  EXPECT_EQ(Machine.StepCycles, 12);
}

// The push comes before the target is read: a CALL whose operand bytes are the two stack
// bytes it pushes jumps to its own return address.
TEST_F(CpuFlowTest, CallReadsItsTargetAfterThePush) {
  Code(0xCFFD, {0xCD, 0x34, 0x12});
  Step();
  EXPECT_EQ(Machine.PC, 0xD000u);
}

TEST_F(CpuFlowTest, RstPushesTheNextAddressAndJumpsToItsVector) {
  for (int n = 0; n < 8; n++) {
    Machine.SP = TestStackTop;
    Code({uint8_t(0xC7 | n << 3)});
    Step();
    EXPECT_EQ(Machine.PC, uint32_t(n * 8));
    EXPECT_EQ(ReadByte(0xCFFF), 0xC1);
    EXPECT_EQ(ReadByte(0xCFFE), 0x01);
    EXPECT_EQ(Machine.SP, 0xCFFEu);
    EXPECT_EQ(Machine.StepCycles, 32);
  }
}

TEST_F(CpuFlowTest, JpForms) {
  Code({0xC3, 0x00, 0xC2});  // JP 0xC200
  Step();
  EXPECT_EQ(Machine.PC, 0xC200u);
  EXPECT_EQ(Machine.StepCycles, 12);
  SetHl(0xC345);
  Code({0xE9});  // JP (HL)
  Step();
  EXPECT_EQ(Machine.PC, 0xC345u);
  EXPECT_EQ(Machine.StepCycles, 4);
}

// A small program in ROM: a counting loop, a call and a return, with its total cost.
TEST_F(CpuFlowTest, LoopCallAndReturnInRom) {
  TestCart cart;
  cart.Emit({0x06, 0x05,         // 0x0150 LD B,5
             0x3E, 0x00,         // 0x0152 LD A,0
             0x80,               // 0x0154 loop: ADD A,B
             0x05,               // 0x0155 DEC B
             0x20, 0xFC,         // 0x0156 JR NZ,loop
             0xCD, 0x00, 0x02,   // 0x0158 CALL 0x0200
             0x18, 0xFE});       // 0x015B JR -2
  cart.At(0x0200).Emit({0x4F,    // LD C,A
                        0xC9});  // RET
  Install(cart);
  Step(2 + 2 + 5 * 3 + 3);  // NOP, JP 0x0150 at 0x0100; then the program up to its last loop
  EXPECT_EQ(Machine.PC, 0x015Bu);
  EXPECT_EQ(Machine.A, 15);
  EXPECT_EQ(Machine.C, 15);
  EXPECT_EQ(Machine.SP, TestStackTop);
  EXPECT_EQ(Machine.TotalCycles, 4u + 12u + 8u + 8u + 5u * (4u + 4u + 8u) + 12u + 4u + 8u);
}

}  // namespace
