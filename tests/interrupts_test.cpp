/*
 * Tests the machine's interrupt side: the serial stub, the joypad register, and the dispatch of a
 * pending interrupt. The first tests call each step directly on a freshly installed test
 * cartridge; the later ones run small TestCart programs through RunUntilPc and RunTurns.
 * DispatchTest fixes PC, SP, IME and the cycle counters, so each case can check the pushed return
 * address, the new vector, and that dispatch adds no cycles. The program tests read their results
 * from registers, work RAM and the stack top the handlers leave.
 */
#include <gtest/gtest.h>

#include <initializer_list>
#include <vector>

#include "core/bus.h"
#include "core/interrupts.h"
#include "core/lcd.h"
#include "core/machine.h"
#include "frontend/frame_end.h"
#include "host/headless.h"
#include "tests/support/cartbuilder.h"

namespace {

class InterruptsTest : public ::testing::Test {
 protected:
  // Installs a cartridge built from an empty TestCart, so only what a test writes afterwards
  // differs from the starting state.
  void SetUp() override { InstallCart(TestCart().Build()); }
  // Gives a writable reference into the I/O registers, so cases can set SB and IF directly without
  // going through WriteByte.
  uint8_t& Reg(IoReg reg) { return Io(reg); }
};

TEST_F(InterruptsTest, SerialTransfersEndAtOnceWithNothingConnected) {
  struct Case {
    uint8_t Sc;
    uint8_t SbAfter, IfAfter, ScAfter;
  };
  // Bit 7 of SC starts a transfer and bit 0 picks the internal clock. The stub ends a started
  // transfer by clearing bit 7, and only an internally clocked one fills SB with 0xFF and sets the
  // serial bit 0x08 in IF. 0xC1 also reads back as 0x01.
  const Case cases[] = {
      {0x81, 0xFF, 0x08, 0x01},  // internal clock: receives 0xFF, serial request
      {0x80, 0x5A, 0x00, 0x00},  // external clock: dropped without data or request
      {0xC1, 0xFF, 0x08, 0x01},
      {0x7F, 0x5A, 0x00, 0x7F},  // no transfer started: untouched
      {0x01, 0x5A, 0x00, 0x01},
  };
  for (const Case& c : cases) {
    // SB and IF are reset for each case, so a request raised by the previous row does not carry
    // over.
    Reg(RegSB) = 0x5A;
    Reg(RegIF) = 0x00;
    WriteByte(0xFF02, c.Sc);
    SerialStub();
    EXPECT_EQ(Reg(RegSB), c.SbAfter) << std::hex << int(c.Sc);
    EXPECT_EQ(Reg(RegIF), c.IfAfter) << std::hex << int(c.Sc);
    EXPECT_EQ(Reg(RegSC), c.ScAfter) << std::hex << int(c.Sc);
  }
  // The byte sent is reported to the host for each internally clocked transfer.
  EXPECT_EQ(Headless.SerialBytes, (std::vector<uint8_t>{0x5A, 0x5A}));
}

TEST_F(InterruptsTest, JoypadShowsTheHeldButtonsOfTheSelectedRow) {
  struct Case {
    std::initializer_list<Button> Held;
    uint8_t Written, Read;
  };
  // Buttons are active low and the select bits pick the row. Writing 0x20 selects the directions,
  // where Down clears bit 3 (0x27); writing 0x10 selects the buttons, where A clears bit 0 (0x1E).
  // With both or neither select bit low, the low nibble reads 0xF.
  const Case cases[] = {
      {{ButtonDown, ButtonA}, 0x20, 0x27},
      {{ButtonDown, ButtonA}, 0x10, 0x1E},
      {{ButtonDown, ButtonA}, 0x00, 0x0F},
      {{ButtonDown, ButtonA}, 0x30, 0x3F},
      {{ButtonUp, ButtonLeft, ButtonRight}, 0x20, 0x28},
      {{ButtonStart, ButtonSelect, ButtonB}, 0x10, 0x11},
      {{ButtonStart, ButtonSelect, ButtonB}, 0x20, 0x2F},
      {{}, 0x10, 0x1F},
      {{ButtonA}, 0xD5, 0xDE},  // the high nibble stays as written, the low one is replaced
  };
  for (const Case& c : cases) {
    // Every latch is cleared first, so only this row's buttons are held.
    Input = InputLatches{};
    for (Button b : c.Held) Input.ButtonState[b] = 1;
    WriteByte(0xFF00, c.Written);
    // The value read back, JoypadNibble and LastJoypadNibble must all agree on the nibble composed
    // here.
    ComposeJoypad();
    EXPECT_EQ(ReadByte(0xFF00), c.Read) << "written " << std::hex << int(c.Written);
    EXPECT_EQ(Machine.JoypadNibble, c.Read & 0x0F);
    EXPECT_EQ(Machine.LastJoypadNibble, c.Read & 0x0F);
  }
}

class DispatchTest : public InterruptsTest {
 protected:
  void SetUp() override {
    InterruptsTest::SetUp();
    Machine.PC = 0x1234;
    Machine.SP = 0xD000;
    Machine.IME = 1;
    Machine.TotalCycles = 5000000;  // past the hiscore guard window
    Machine.StepCycles = 12;
  }
  // Reads the little-endian return address at SP, low byte first.
  uint16_t Pushed() { return uint16_t(ReadByte(uint16_t(Machine.SP)) | ReadByte(uint16_t(Machine.SP + 1)) << 8); }
};

TEST_F(DispatchTest, LowestPendingEnabledBitWinsAndTakesNoTime) {
  struct Case {
    uint8_t Ie, If;
    uint16_t Vector;
    uint8_t IfAfter;
  };
  // IE & IF picks the bit, the lowest one wins, and the vector is 0x40 + 8 × bit. IE 0x18 with IF
  // 0x1F leaves 0x18, which is bit 3, so 0x58, and only that bit leaves IF (0x17). IE 0xFF with IF
  // 0xF0 takes bit 4, so bits 5 to 7 never count.
  const Case cases[] = {
      {0x05, 0x05, 0x0040, 0x04}, {0x1F, 0x1E, 0x0048, 0x1C}, {0x04, 0x1F, 0x0050, 0x1B},
      {0x18, 0x1F, 0x0058, 0x17}, {0xFF, 0xF0, 0x0060, 0xE0},
  };
  for (const Case& c : cases) {
    // Each case restarts from a fresh cartridge and the fixture's registers, since the previous
    // dispatch changed PC, SP and IME.
    SetUp();
    RegIE() = c.Ie;
    Reg(RegIF) = c.If;
    DispatchInterrupt();
    EXPECT_EQ(Machine.PC, c.Vector);
    EXPECT_EQ(Reg(RegIF), c.IfAfter);
    EXPECT_EQ(Machine.IME, 0);
    EXPECT_EQ(Machine.SP, 0xCFFEu);
    EXPECT_EQ(Pushed(), 0x1234);
    EXPECT_EQ(Machine.TotalCycles, 5000000u);
    EXPECT_EQ(Machine.StepCycles, 12);
  }
}

TEST_F(DispatchTest, NothingHappensWithoutAPendingEnabledBitOrWithoutIme) {
  struct Case {
    uint8_t Ie, If, Ime;
  };
  // The cases have only bits 5 to 7 pending, no overlap of IE and IF, or IME off with 0x1F
  // pending; in every one, PC, SP, IF and the halt flag must stay as they were.
  for (Case c : {Case{0xFF, 0xE0, 1}, Case{0x00, 0x1F, 1}, Case{0x1F, 0x1F, 0}, Case{0x0A, 0x05, 1}}) {
    SetUp();
    RegIE() = c.Ie;
    Reg(RegIF) = c.If;
    Machine.IME = c.Ime;
    Machine.Halted = 1;
    DispatchInterrupt();
    EXPECT_EQ(Machine.PC, 0x1234u);
    EXPECT_EQ(Machine.SP, 0xD000u);
    EXPECT_EQ(Machine.IME, c.Ime);
    EXPECT_EQ(Machine.Halted, 1);
    EXPECT_EQ(Reg(RegIF), c.If);
  }
}

TEST_F(DispatchTest, HaltIsLeftWithTheAddressAfterIt) {
  // A halted machine pushes the address after HALT, 0xC201, so the handler returns past the HALT
  // instead of onto it.
  Machine.PC = 0xC200;
  Machine.Halted = 1;
  RegIE() = Reg(RegIF) = 0x04;
  DispatchInterrupt();
  EXPECT_EQ(Machine.Halted, 0);
  EXPECT_EQ(Pushed(), 0xC201);
  EXPECT_EQ(Machine.PC, 0x0050u);
}

TEST_F(DispatchTest, PushWrapsTheStackPointerAtTheBottomOfTheAddressSpace) {
  // Pushing from SP 0 wraps, putting the high byte at 0xFFFF and the low byte at 0xFFFE, so the
  // high byte 0x12 lands in IE.
  Machine.SP = 0x0000;
  RegIE() = Reg(RegIF) = 0x01;
  DispatchInterrupt();
  EXPECT_EQ(Machine.SP, 0xFFFEu);
  EXPECT_EQ(Machine.HighRam[HighRamSize - 2], 0x34);
  EXPECT_EQ(RegIE(), 0x12);  // the high byte landed in IE at 0xFFFF
}

TEST_F(DispatchTest, PushGoesThroughTheHiscoreGuard) {
  // 1000 cycles is inside the guard window, and table entry 7 guards 0xFFF0, so of the two pushed
  // bytes only the one bound for 0xFFF1 is stored.
  Machine.TotalCycles = 1000;
  Machine.HiscoreGuardTable[7] = 0xFFF0;
  Machine.HighRam[0x70] = 0xAA;
  Machine.HighRam[0x71] = 0xBB;
  Machine.SP = 0xFFF2;
  RegIE() = Reg(RegIF) = 0x01;
  DispatchInterrupt();
  EXPECT_EQ(Machine.SP, 0xFFF0u);
  EXPECT_EQ(Machine.HighRam[0x71], 0x12);  // stored
  EXPECT_EQ(Machine.HighRam[0x70], 0xAA);  // guarded: dropped
  EXPECT_EQ(Machine.PC, 0x0040u);
}

}  // namespace

// Small programs run through the real processor and the main loop's per-turn steps.
class InterruptProgramTest : public ::testing::Test {
 protected:
  void Install(TestCart& cart) {
    InstallCart(cart.Build());
    Frames.NoSpeedLimit = 1;
  }
  // Reads the word at SP little-endian, the same way DispatchTest::Pushed does.
  static uint16_t StackTop() { return uint16_t(ReadByte(uint16_t(Machine.SP)) | ReadByte(uint16_t(Machine.SP + 1)) << 8); }
};

TEST_F(InterruptProgramTest, TimerWakesAHaltAndTheHandlerReturnsToTheNextInstruction) {
  TestCart cart;
  // Starting the timer steps TIMA to 0xFF; the third HALT step overflows it.
  cart.StoreByte(0xFFFF, IntTimer).StoreByte(0xFF05, 0xFE).StoreByte(0xFF07, 0x05).Ei();
  // The address of HALT: the machine waits here, and the handler returns to the address after it.
  const uint16_t halt = uint16_t(cart.Here);
  cart.Halt().LdA(0x77).LoopForever();
  cart.At(0x0050).StoreByte(0xC000, 0x55).Reti();
  Install(cart);

  ASSERT_TRUE(RunUntilPc(halt, 100));
  RunTurns(2);
  EXPECT_EQ(Machine.Halted, 1);
  EXPECT_EQ(Machine.PC, halt);
  // The third turn overflows TIMA, wakes the halt and dispatches to the timer vector 0x0050 with
  // IME now off.
  RunTurns(1);
  ASSERT_EQ(Machine.PC, 0x0050u);
  EXPECT_EQ(Machine.Halted, 0);
  EXPECT_EQ(Machine.IME, 0);
  EXPECT_EQ(StackTop(), halt + 1);
  EXPECT_EQ(Io(RegIF) & IntTimer, 0);
  // RETI brings IME back and returns to halt + 1, after the handler has stored 0x55.
  ASSERT_TRUE(RunUntilPc(uint16_t(halt + 1), 100));
  EXPECT_EQ(Machine.IME, 1);
  EXPECT_EQ(Machine.WorkRam[0], 0x55);
  RunTurns(1);
  EXPECT_EQ(Machine.A, 0x77);
}

TEST_F(InterruptProgramTest, EiAndRetiTakePendingInterruptsInTheirOwnTurn) {
  TestCart cart;
  // IE and IF both get 0x05, which is V-blank and timer, before interrupts are enabled.
  cart.LdA(0x05).LdMemA(0xFFFF).LdMemA(0xFF0F);
  const uint16_t ei = uint16_t(cart.Here);
  cart.Ei().Nop().LoopForever();
  cart.At(0x0040).Reti();
  cart.At(0x0050).StoreByte(0xC000, 0x99).Reti();
  Install(cart);

  ASSERT_TRUE(RunUntilPc(ei, 100));
  RunTurns(1);  // EI, then the V-blank dispatch
  EXPECT_EQ(Machine.PC, 0x0040u);
  EXPECT_EQ(Io(RegIF), IntTimer);
  // The return address is ei + 1, the Nop, which has not run yet.
  EXPECT_EQ(StackTop(), ei + 1);
  uint64_t cycles = Machine.TotalCycles;
  RunTurns(1);  // RETI, then the timer dispatch with the same return address
  EXPECT_EQ(Machine.PC, 0x0050u);
  EXPECT_EQ(Io(RegIF), 0);
  EXPECT_EQ(StackTop(), ei + 1);
  EXPECT_EQ(Machine.IME, 0);
  EXPECT_EQ(Machine.TotalCycles, cycles + 8);  // only the RETI took time
  ASSERT_TRUE(RunUntilPc(uint16_t(ei + 1), 100));
  EXPECT_EQ(Machine.WorkRam[0], 0x99);
}

TEST_F(InterruptProgramTest, HaltLoopIsWokenOncePerTimerOverflow) {
  TestCart cart;
  // TIMA starts at 0xF0 and reloads to 0xF0 from TMA, so each overflow is 16 timer steps away.
  cart.StoreByte(0xFF06, 0xF0).StoreByte(0xFF05, 0xF0).StoreByte(0xFFFF, IntTimer);
  cart.StoreByte(0xFF07, 0x05);  // an overflow every 16 x 16 cycles
  cart.Emit({0x06, 0x00, 0x0E, 0x00}).Ei();                                           // LD B,0; LD C,0
  cart.Halt().Emit({0x0C, 0x18, 0xFC});                                               // HALT; INC C; JR -4
  cart.At(0x0050).Emit({0x04}).Reti();                                                // INC B; RETI
  Install(cart);
  while (Machine.TotalCycles < 100 * 256) RunTurns(1);
  EXPECT_GE(Machine.B, 98);
  EXPECT_LE(Machine.B, 100);
  // C equal to B means each wake from HALT ran the handler exactly once.
  EXPECT_EQ(Machine.C, Machine.B);
}

TEST_F(InterruptProgramTest, ProgramsSeeTheSerialStubAndTheJoypadRowTheyJustSelected) {
  TestCart cart;
  // SC 0x81 starts an internally clocked transfer, which the stub ends at once, so the very next
  // reads already see it finished.
  cart.StoreByte(0xFF01, 0x42).StoreByte(0xFF02, 0x81);
  cart.LdAMem(0xFF02).LdMemA(0xC000).LdAMem(0xFF01).LdMemA(0xC001);
  cart.StoreByte(0xFF00, 0x20).LdAMem(0xFF00).LdMemA(0xC002);
  cart.StoreByte(0xFF00, 0x10).LdAMem(0xFF00).LdMemA(0xC003);
  const uint16_t end = uint16_t(cart.Here);
  cart.LoopForever();
  Install(cart);
  // Down and A are held as in the joypad unit test, so the two rows must read 0x27 and 0x1E again.
  Input.ButtonState[ButtonDown] = 1;
  Input.ButtonState[ButtonA] = 1;
  ASSERT_TRUE(RunUntilPc(end, 100));
  EXPECT_EQ(Machine.WorkRam[0], 0x01);  // SC after the transfer
  EXPECT_EQ(Machine.WorkRam[1], 0xFF);  // SB: nothing answered
  EXPECT_EQ(Io(RegIF) & IntSerial, IntSerial);
  EXPECT_EQ(Headless.SerialBytes, (std::vector<uint8_t>{0x42}));
  // Each read shows the row selected by the write just before it.
  EXPECT_EQ(Machine.WorkRam[2], 0x27);
  EXPECT_EQ(Machine.WorkRam[3], 0x1E);
}
