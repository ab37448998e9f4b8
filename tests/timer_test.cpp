/*
 * Checks the divider and timer counter against cycle counts. The tests treat AdvanceSteps(cost, n)
 * as n instructions of cost cycles each. Registers are poked directly through Io, while the
 * internal counters DividerCountdown and TimerAccumulator are read or set on Machine to check the
 * arithmetic.
 */
#include <gtest/gtest.h>

#include <vector>

#include "core/bus.h"
#include "core/machine.h"
#include "core/timer.h"
#include "frontend/frame_end.h"
#include "tests/support/cartbuilder.h"
#include "tests/support/timing_steps.h"

namespace {

class TimerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Each test starts from a freshly installed cartridge, so registers and counters carry nothing
    // over from an earlier test.
    InstallCart(TestCart().Build());
    Frames.NoSpeedLimit = 1;
  }
  uint8_t& Reg(IoReg reg) { return Io(reg); }
};

TEST_F(TimerTest, DividerCountsEvery256CyclesFromTheReset) {
  Reg(RegDIV) = 0x00;
  // The first increment comes with the instruction that brings the cycles to 256 or more.
  AdvanceSteps(4, 63);
  // 63 × 4 = 252 cycles, still short of 256.
  EXPECT_EQ(Reg(RegDIV), 0x00);
  AdvanceSteps(4);
  EXPECT_EQ(Reg(RegDIV), 0x01);
  AdvanceSteps(4, 63);
  EXPECT_EQ(Reg(RegDIV), 0x01);
  AdvanceSteps(4);
  EXPECT_EQ(Reg(RegDIV), 0x02);
}

TEST_F(TimerTest, DividerFollowsTotalCyclesForMixedInstructionCosts) {
  const uint8_t costs[] = {4, 8, 12, 16, 20, 24, 32, 8, 4, 24, 12};
  Reg(RegDIV) = 0x00;
  uint64_t total = 0;
  for (uint32_t i = 0; i < 5000; i++) {
    uint8_t cost = costs[i % std::size(costs)];
    AdvanceSteps(cost);
    total += cost;
    // The check divides the running total by 256 and truncates to 8 bits, so it also covers the
    // wrap of DIV past 0xFF.
    ASSERT_EQ(Reg(RegDIV), uint8_t(total / 256)) << "after " << total << " cycles";
  }
}

TEST_F(TimerTest, DividerWriteClearsItWithoutMovingThePhase) {
  AdvanceSteps(4, 100);  // 400 cycles: one increment, 112 cycles into the next period
  // 400 − 256 = 144 cycles into the second period, hence a countdown of 255 − 144.
  EXPECT_EQ(Machine.DividerCountdown, 255 - 144);
  // A write through the bus clears DIV but keeps the countdown. The next increment therefore comes
  // at 512 total cycles, not at 400 + 256.
  WriteByte(0xFF04, 0x77);
  EXPECT_EQ(Reg(RegDIV), 0x00);
  AdvanceSteps(4, 27);  // 508 cycles
  EXPECT_EQ(Reg(RegDIV), 0x00);
  AdvanceSteps(4);  // 512 cycles
  EXPECT_EQ(Reg(RegDIV), 0x01);
}

TEST_F(TimerTest, EachRateStepsTimaOncePerPeriod) {
  struct Case {
    uint8_t Tac;
    uint32_t Period;
  };
  // The low two TAC bits pick the period (0 → 1024, 1 → 16, 2 → 64, 3 → 256) and bit 2 switches
  // the timer on.
  for (Case c : {Case{0x04, 1024}, Case{0x05, 16}, Case{0x06, 64}, Case{0x07, 256}}) {
    Reg(RegTAC) = c.Tac;
    Reg(RegTIMA) = 0;
    Machine.TimerAccumulator = 0;
    // One 4-cycle instruction short of a period. For 0x05 that is 3 × 4 = 12 cycles, so TIMA stays
    // 0.
    AdvanceSteps(4, c.Period / 4 - 1);
    EXPECT_EQ(Reg(RegTIMA), 0) << "TAC " << int(c.Tac);
    AdvanceSteps(4);
    EXPECT_EQ(Reg(RegTIMA), 1) << "TAC " << int(c.Tac);
    // Three more whole periods bring TIMA to 4 and leave no remainder.
    AdvanceSteps(4, 3 * c.Period / 4);
    EXPECT_EQ(Reg(RegTIMA), 4) << "TAC " << int(c.Tac);
    EXPECT_EQ(Machine.TimerAccumulator, 0u);
  }
}

TEST_F(TimerTest, AtMostOneTimaStepPerInstructionTheRestStaysAccumulated) {
  Reg(RegTAC) = 0x05;  // 16 cycles
  for (uint32_t k = 1; k <= 10; k++) {
    AdvanceSteps(24);
    EXPECT_EQ(Reg(RegTIMA), k);
    // Each 24-cycle step takes one 16-cycle period and leaves 8, so after k steps the backlog is
    // 8k, which is 80 at k = 10.
    EXPECT_EQ(Machine.TimerAccumulator, 8 * k);
  }
  // Cheaper instructions work the backlog off, one period each.
  AdvanceSteps(4);
  EXPECT_EQ(Reg(RegTIMA), 11);
  // 80 + 4 = 84, minus one period of 16 gives 68.
  EXPECT_EQ(Machine.TimerAccumulator, 80u + 4 - 16);
}

TEST_F(TimerTest, OverflowReloadsFromTmaAndRequestsWhateverIeHolds) {
  Reg(RegTAC) = 0x05;
  Reg(RegTMA) = 0x42;
  Reg(RegTIMA) = 0xFF;
  Reg(RegIF) = 0x00;
  RegIE() = 0x00;
  // 12 + 4 = 16 completes a period, so 0xFF wraps, reloads 0x42 and sets the IF bit even though IE
  // is 0.
  Machine.TimerAccumulator = 12;
  AdvanceSteps(4);
  EXPECT_EQ(Reg(RegTIMA), 0x42);
  EXPECT_EQ(Reg(RegIF) & IntTimer, IntTimer);
  EXPECT_EQ(Machine.TimerAccumulator, 0u);
}

TEST_F(TimerTest, SwitchedOffTimerKeepsItsAccumulatorAndResumes) {
  Reg(RegTAC) = 0x05;
  AdvanceSteps(12);
  EXPECT_EQ(Machine.TimerAccumulator, 12u);
  Reg(RegTAC) = 0x01;  // off
  AdvanceSteps(4, 50);
  // With bit 2 clear, 50 × 4 = 200 cycles leave the accumulator untouched.
  EXPECT_EQ(Machine.TimerAccumulator, 12u);
  EXPECT_EQ(Reg(RegTIMA), 0);
  Reg(RegTAC) = 0x05;
  AdvanceSteps(4);
  EXPECT_EQ(Reg(RegTIMA), 1);
  EXPECT_EQ(Machine.TimerAccumulator, 0u);
  // A change of period keeps the accumulator too.
  AdvanceSteps(8);
  Reg(RegTAC) = 0x06;
  AdvanceSteps(4);
  // 8 left after the switch, plus 4, gives 12, still below the new period of 64.
  EXPECT_EQ(Machine.TimerAccumulator, 12u);
}

}  // namespace
