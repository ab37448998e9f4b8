// The execution frame: HALT with and without IME, EI, DI and RETI, the stack guard, the
// undefined opcodes, STOP, and a program counter that leaves the address space.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "core/cpu.h"
#include "core/machine.h"
#include "core/quit.h"
#include "host/headless.h"
#include "tests/support/cpu_fixture.h"

namespace {

class CpuFrameTest : public CpuTest {};

// ---- HALT

TEST_F(CpuFrameTest, HaltWithoutImeRunsTheNextOneByteInstructionTwice) {
  Machine.IME = 0;
  Machine.A = 0x10;
  Code({0x76, 0x3C, 0x00});  // HALT; INC A; NOP
  Step();
  EXPECT_EQ(Machine.Halted, 0);
  EXPECT_EQ(Machine.HaltBug, 1);
  EXPECT_EQ(Machine.PC, TestRamCode + 1u);
  EXPECT_EQ(Machine.StepCycles, 4);
  Step(2);
  EXPECT_EQ(Machine.A, 0x12);
  EXPECT_EQ(Machine.HaltBug, 0);
  EXPECT_EQ(Machine.PC, TestRamCode + 2u);
}

TEST_F(CpuFrameTest, HaltWithoutImeGivesATwoByteInstructionItsOwnOpcodeAsOperand) {
  Machine.IME = 0;
  Machine.B = 0x20;
  Code({0x76, 0x3E, 0x05});  // HALT; LD A,0x05 -> A = 0x3E, then 0x05 (DEC B) runs as an opcode
  Step(2);
  EXPECT_EQ(Machine.A, 0x3E);
  EXPECT_EQ(Machine.PC, TestRamCode + 2u);
  Step();
  EXPECT_EQ(Machine.B, 0x1F);
  EXPECT_EQ(Machine.PC, TestRamCode + 3u);
}

TEST_F(CpuFrameTest, HaltWithImeWaitsOnTheHaltAtFourCyclesAStep) {
  Machine.IME = 1;
  Code({0x76, 0x3C});
  Machine.A = 0;
  for (int i = 1; i <= 5; i++) {
    Step();
    EXPECT_EQ(Machine.PC, TestRamCode);
    EXPECT_EQ(Machine.Halted, 1);
    EXPECT_EQ(Machine.StepCycles, 4);
    EXPECT_EQ(Machine.TotalCycles, uint64_t(4 * i));
  }
  EXPECT_EQ(Machine.A, 0);
  EXPECT_EQ(Machine.HaltBug, 0);
}

// ---- EI, DI, RETI

TEST_F(CpuFrameTest, EiAndDiTakeEffectAtOnce) {
  Code({0xFB, 0xF3});
  Step();
  EXPECT_EQ(Machine.IME, 1);
  EXPECT_EQ(Machine.StepCycles, 4);
  Step();
  EXPECT_EQ(Machine.IME, 0);
  EXPECT_EQ(Machine.PC, TestRamCode + 2u);
}

// The dispatch that follows EI in the same main-loop turn already takes the interrupt.
TEST_F(CpuFrameTest, EiLetsTheDispatchOfTheSameTurnTakeAPendingInterrupt) {
  RegIE() = IntTimer;
  Machine.IoRegs[RegIF] = IntTimer;
  Code({0xFB, 0x00});  // EI; NOP
  RunTurns(1);
  EXPECT_EQ(Machine.PC, 0x0050u);
  EXPECT_EQ(Machine.IME, 0);
  EXPECT_EQ(ReadByte(0xCFFF), 0xC1);
  EXPECT_EQ(ReadByte(0xCFFE), 0x01);
}

TEST_F(CpuFrameTest, RetiReturnsAndSetsIme) {
  Machine.SP = 0xCFFE;
  WriteByte(0xCFFE, 0x34);
  WriteByte(0xCFFF, 0xC2);
  Code({0xD9});
  Step();
  EXPECT_EQ(Machine.PC, 0xC234u);
  EXPECT_EQ(Machine.SP, 0xD000u);
  EXPECT_EQ(Machine.IME, 1);
  EXPECT_EQ(Machine.StepCycles, 8);
}

// ---- The stack guard

// Every instruction that pops stops the program when SP is at 0xFFFE or above, before it
// reads anything; RET cc checks only when its condition holds.
TEST_F(CpuFrameTest, PopsWithSpAtTheTopStopTheProgram) {
  struct Case {
    const char* Name;
    uint8_t Opcode;
    uint8_t Flags;
    uint32_t Sp;
    bool Fatal;
  };
  const Case cases[] = {
      {"RET at 0xFFFE", 0xC9, 0, 0xFFFE, true},
      {"RET at 0xFFFF", 0xC9, 0, 0xFFFF, true},
      {"RETI at 0xFFFE", 0xD9, 0, 0xFFFE, true},
      {"POP BC at 0xFFFE", 0xC1, 0, 0xFFFE, true},
      {"POP AF at 0xFFFF", 0xF1, 0, 0xFFFF, true},
      {"RET Z taken at 0xFFFE", 0xC8, FlagZ, 0xFFFE, true},
      {"RET NZ not taken at 0xFFFE", 0xC0, FlagZ, 0xFFFE, false},
      {"RET at 0xFFFD", 0xC9, 0, 0xFFFD, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    Install(TestCart());
    Machine.F = c.Flags;
    Machine.SP = c.Sp;
    Machine.IME = 0;
    Machine.B = 0x77;
    Machine.TotalCycles = 1000;
    Code({c.Opcode});
    Step();
    EXPECT_EQ(Headless.Exited, c.Fatal);
    if (!c.Fatal) continue;
    EXPECT_EQ(Headless.ExitCode, 0);
    EXPECT_EQ(Emulation.LastStopMessage, "FATAL ERROR: STACK OVERFLOW!");
    EXPECT_EQ(Emulation.QuitRequest, QuitEnded);
    // Nothing was popped and the step ended there.
    EXPECT_EQ(Machine.SP, c.Sp);
    EXPECT_EQ(Machine.PC, TestRamCode);
    EXPECT_EQ(Machine.B, 0x77);
    EXPECT_EQ(Machine.IME, 0);
    EXPECT_EQ(Machine.TotalCycles, 1000u);
  }
}

TEST_F(CpuFrameTest, RetWithSpAt0xFFFDReadsHighRamAndIe) {
  Machine.SP = 0xFFFD;
  WriteByte(0xFFFD, 0x34);
  WriteByte(0xFFFE, 0xC2);
  RegIE() = 0x99;
  Code({0xC9});
  Step();
  EXPECT_FALSE(Headless.Exited);
  EXPECT_EQ(Machine.PC, 0xC234u);
  EXPECT_EQ(Machine.SP, 0xFFFFu);
}

// ---- Undefined opcodes and STOP

TEST_F(CpuFrameTest, UndefinedOpcodesStopTheRunWithTheirAddress) {
  const uint8_t undefined[] = {0xD3, 0xDB, 0xDD, 0xE3, 0xE4, 0xEB, 0xEC, 0xED, 0xF4, 0xFC, 0xFD};
  for (uint8_t opcode : undefined) {
    TestCart cart;
    cart.Emit({opcode});
    Install(cart);
    Machine.PC = 0x0150;
    Machine.StepCycles = 12;  // as left by an earlier instruction
    Machine.TotalCycles = 100;
    Step();
    char expected[40];
    std::snprintf(expected, sizeof expected, "UNKNOWN OPCODE AT 0150: %02X", opcode);
    EXPECT_EQ(Emulation.LastStopMessage, expected);
    EXPECT_EQ(Emulation.QuitRequest, QuitExit);
    EXPECT_FALSE(Headless.Exited);  // the main loop ends the run through its exit sequence
    EXPECT_EQ(Machine.PC, 0x0150u);
    EXPECT_EQ(Machine.StepCycles, 12);
    EXPECT_EQ(Machine.TotalCycles, 112u);  // the after-instruction work ran with the old cost
  }
}

TEST_F(CpuFrameTest, StopEndsTheRunWithOneOfTwoTexts) {
  struct Case {
    uint8_t Second;
    const char* Text;
  };
  const Case cases[] = {
      {0x00, "GOT A STOP INSTRUCTION AT 0150"},
      {0x01, "GOT AN UNKNOWN STOP-LIKE INSTRUCTION!\nADDRESS: 0150\nOPCODE: 10 01"},
      {0xAB, "GOT AN UNKNOWN STOP-LIKE INSTRUCTION!\nADDRESS: 0150\nOPCODE: 10 AB"},
  };
  for (const Case& c : cases) {
    TestCart cart;
    cart.Emit({0x10, c.Second});
    Install(cart);
    Machine.PC = 0x0150;
    Step();
    EXPECT_EQ(Emulation.LastStopMessage, c.Text);
    EXPECT_EQ(Emulation.QuitRequest, QuitExit);
    EXPECT_FALSE(Headless.Exited);
    EXPECT_EQ(Machine.PC, 0x0150u);
    EXPECT_EQ(Machine.StepCycles, 4);
  }
}

// ---- The program counter at the end of the address space

TEST_F(CpuFrameTest, RunningPast0xFFFFEndsTheProgramWithCode4AndTheCycleCount) {
  RegIE() = 0x00;  // NOP at 0xFFFF
  Machine.PC = 0xFFFF;
  Machine.TotalCycles = 123456789;
  Step();
  EXPECT_EQ(Machine.PC, 0x10000u);
  EXPECT_FALSE(Headless.Exited);
  Machine.StepCycles = 8;
  CpuStep();
  EXPECT_TRUE(Headless.Exited);
  EXPECT_EQ(Headless.ExitCode, 4);
  EXPECT_EQ(Emulation.LastStopMessage, "FATAL ERROR: PROGRAM COUNTER (PC) EXCEEDED FFFF!\n\nEXECUTED 123456793 CYCLES");
  EXPECT_EQ(Emulation.QuitRequest, QuitEnded);
  EXPECT_EQ(Machine.TotalCycles, 123456793u);  // the failed step added nothing
  EXPECT_EQ(Machine.PC, 0x10000u);
}

TEST_F(CpuFrameTest, RelativeJumpsOffEitherEndAreCaughtAtTheNextFetch) {
  Code(0xFFF0, {0x18, 0x20});  // JR +0x20 from high RAM: 0xFFF2 + 0x20
  Step();
  EXPECT_EQ(Machine.PC, 0x10012u);
  Step();
  EXPECT_TRUE(Headless.Exited);
  EXPECT_EQ(Headless.ExitCode, 4);

  TestCart cart;
  cart.At(0x0000).Emit({0x18, 0x80});  // JR -128 at 0x0000: no reduction, far above 0xFFFF
  Install(cart);
  Machine.PC = 0x0000;
  Step();
  EXPECT_GT(Machine.PC, 0xFFFFu);
  Step();
  EXPECT_TRUE(Headless.Exited);
  EXPECT_EQ(Headless.ExitCode, 4);
}

// An instruction at 0xFFFF takes its operand from 0x0000: the bus address wraps.
TEST_F(CpuFrameTest, OperandsPast0xFFFFComeFromTheStartOfTheAddressSpace) {
  TestCart cart;
  cart.At(0x0000).Emit({0x42});
  Install(cart);
  RegIE() = 0x3E;  // LD A,d8 at 0xFFFF
  Machine.PC = 0xFFFF;
  Step();
  EXPECT_EQ(Machine.A, 0x42);
  EXPECT_EQ(Machine.PC, 0x10001u);
  Step();
  EXPECT_EQ(Headless.ExitCode, 4);
}

// A fatal stop from the bus in the middle of an instruction ends the step at once.
TEST_F(CpuFrameTest, AFatalStopInsideAnInstructionSkipsTheAfterInstructionWork) {
  Machine.A = 0xF2;  // an OAM DMA source above the limit
  Machine.TotalCycles = 50;
  Code({0xE0, 0x46});  // LDH (0x46),A
  Step();
  EXPECT_TRUE(Headless.Exited);
  EXPECT_EQ(Emulation.QuitRequest, QuitEnded);
  EXPECT_EQ(Machine.TotalCycles, 50u);
}

}  // namespace
