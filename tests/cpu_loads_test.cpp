// Loads, the stack and the wiring of the regular opcode blocks: each opcode reaches the
// register, pair and operation that its encoding names.
#include <gtest/gtest.h>

#include <vector>

#include "core/machine.h"
#include "tests/support/cpu_fixture.h"

namespace {

using Register = uint8_t MachineState::*;
// Register operands by their three-bit code; 6 is (HL).
constexpr Register RegisterByCode[8] = {&MachineState::B, &MachineState::C, &MachineState::D, &MachineState::E,
                                        &MachineState::H, &MachineState::L, nullptr,          &MachineState::A};

// What FillRegisters puts into each operand, by code.
constexpr uint8_t Fills[8] = {0xB2, 0xC3, 0xD4, 0xE5, uint8_t(TestHl >> 8), uint8_t(TestHl & 0xFF), 0x6E, 0xA1};

class CpuLoadsTest : public CpuTest {
 protected:
  // Distinct contents in every register and in the byte at HL (0xC800).
  void FillRegisters() {
    for (int code = 0; code < 8; code++)
      if (code != 6) Machine.*RegisterByCode[code] = Fills[code];
    Machine.F = 0x00;
    WriteByte(TestHl, Fills[6]);
  }
  static uint8_t Operand(int code) { return code == 6 ? ReadByte(TestHl) : Machine.*RegisterByCode[code]; }
};

TEST_F(CpuLoadsTest, EveryLdRRMovesItsSourceIntoItsDestination) {
  for (int opcode = 0x40; opcode <= 0x7F; opcode++) {
    if (opcode == 0x76) continue;  // HALT
    const int to = opcode >> 3 & 7, from = opcode & 7;
    FillRegisters();
    const uint8_t expected = Operand(from);
    Code({uint8_t(opcode)});
    Step();
    // LD (HL),H and LD (HL),L store a byte of the address; H and L themselves are unchanged.
    EXPECT_EQ(to == 6 ? ReadByte(TestHl) : Machine.*RegisterByCode[to], expected) << std::hex << opcode;
    for (int other = 0; other < 8; other++) {
      if (other == to || other == 6) continue;
      EXPECT_EQ(Operand(other), Fills[other]) << std::hex << opcode;
    }
  }
}

TEST_F(CpuLoadsTest, LdRD8IncAndDecReachTheRegisterOfBits5To3) {
  for (int code = 0; code < 8; code++) {
    const uint8_t ld = uint8_t(0x06 | code << 3), inc = uint8_t(0x04 | code << 3), dec = uint8_t(0x05 | code << 3);
    FillRegisters();
    Code({ld, 0x40, inc, inc, dec});  // LD r,0x40; INC r; INC r; DEC r
    Step(4);
    EXPECT_EQ(Operand(code), 0x41) << code;
    for (int other = 0; other < 8; other++) {
      if (other == code || other == 6) continue;
      EXPECT_EQ(Operand(other), Fills[other]) << code << other;
    }
  }
}

// The register, (HL) and d8 forms of each of the eight operations agree on result and flags.
TEST_F(CpuLoadsTest, EveryArithmeticOpcodeMatchesItsImmediateForm) {
  const uint8_t accumulators[] = {0x00, 0x0F, 0x3C, 0x99, 0xFF};
  for (int opcode = 0x80; opcode <= 0xBF; opcode++) {
    const int operation = opcode >> 3 & 7, code = opcode & 7;
    for (uint8_t a : accumulators) {
      for (uint8_t flags : {uint8_t(0x00), uint8_t(0xF0)}) {
        FillRegisters();
        Machine.A = a, Machine.F = flags;
        const uint8_t x = Operand(code);
        Code({uint8_t(opcode)});
        Step();
        const uint8_t resultA = Machine.A, resultF = Machine.F;

        FillRegisters();
        Machine.A = a, Machine.F = flags;
        Code({uint8_t(0xC6 | operation << 3), x});
        Step();
        EXPECT_EQ(resultA, Machine.A) << std::hex << opcode << " A " << int(a);
        EXPECT_EQ(resultF, Machine.F) << std::hex << opcode << " A " << int(a);
      }
    }
  }
}

TEST_F(CpuLoadsTest, SixteenBitOpcodesReachTheirPair) {
  // LD rr,d16 then INC rr, INC rr, DEC rr, for BC, DE, HL, SP.
  uint16_t (*const pairs[4])() = {
      [] { return uint16_t(Machine.B << 8 | Machine.C); }, [] { return uint16_t(Machine.D << 8 | Machine.E); },
      [] { return uint16_t(Machine.H << 8 | Machine.L); }, [] { return uint16_t(Machine.SP); }};
  for (int p = 0; p < 4; p++) {
    FillRegisters();
    Machine.SP = TestStackTop;
    const uint8_t base = uint8_t(p << 4);
    Code({uint8_t(base | 0x01), 0xFF, 0xFF, uint8_t(base | 0x03), uint8_t(base | 0x03), uint8_t(base | 0x0B)});
    Step(4);
    EXPECT_EQ(pairs[p](), 0x0000) << p;  // 0xFFFF + 1 + 1 - 1
    for (int other = 0; other < 4; other++) {
      if (other == p) continue;
      const uint16_t fills[4] = {0xB2C3, 0xD4E5, TestHl, TestStackTop};
      EXPECT_EQ(pairs[other](), fills[other]) << p << other;
    }
  }
  // PUSH rr, POP into the next pair along.
  FillRegisters();
  Machine.SP = TestStackTop;
  Machine.F = 0xF0;
  Code({0xC5, 0xD1, 0xE5, 0xC1, 0xF5, 0xE1});  // PUSH BC; POP DE; PUSH HL; POP BC; PUSH AF; POP HL
  Step(6);
  EXPECT_EQ(pairs[1](), 0xB2C3);
  EXPECT_EQ(pairs[0](), TestHl);
  EXPECT_EQ(pairs[2](), 0xA1F0);
  EXPECT_EQ(Machine.SP, TestStackTop);
}

TEST_F(CpuLoadsTest, LoadsThroughPairsAndAddresses) {
  FillRegisters();
  SetBc(0xC300), SetDe(0xC301);
  Machine.A = 0x11;
  Code({0x02, 0x3E, 0x22, 0x12, 0x0A, 0x1A});  // LD (BC),A; LD A,0x22; LD (DE),A; LD A,(BC); LD A,(DE)
  Step(4);
  EXPECT_EQ(ReadByte(0xC300), 0x11);
  EXPECT_EQ(ReadByte(0xC301), 0x22);
  EXPECT_EQ(Machine.A, 0x11);
  Step();
  EXPECT_EQ(Machine.A, 0x22);

  // LD (a16),A; LD A,(a16)
  Code({0x3E, 0x5C, 0xEA, 0x34, 0xC2, 0x3E, 0x00, 0xFA, 0x34, 0xC2});
  Step(4);
  EXPECT_EQ(ReadByte(0xC234), 0x5C);
  EXPECT_EQ(Machine.A, 0x5C);

  // LDH (a8),A and LD (C),A reach high RAM; LDH A,(a8) and LD A,(C) read it back.
  Machine.C = 0x81;
  Code({0x3E, 0x77, 0xE0, 0x80, 0x3E, 0x88, 0xE2, 0xF0, 0x80, 0x47, 0xF2});
  Step(5);
  EXPECT_EQ(ReadByte(0xFF80), 0x77);
  EXPECT_EQ(ReadByte(0xFF81), 0x88);
  EXPECT_EQ(Machine.A, 0x77);
  Step(2);  // LD B,A; LD A,(C)
  EXPECT_EQ(Machine.B, 0x77);
  EXPECT_EQ(Machine.A, 0x88);

  // LD SP,HL
  SetHl(0xC456);
  Code({0xF9});
  Step();
  EXPECT_EQ(Machine.SP, 0xC456u);
}

TEST_F(CpuLoadsTest, LdhReadsIoRegistersDirectlyAndWritesThroughTheirRules) {
  Machine.IoRegs[RegLY] = 0x42;
  Code({0xF0, 0x44, 0x3E, 0x99, 0xE0, 0x44});  // LDH A,(0x44); LD A,0x99; LDH (0x44),A
  Step();
  EXPECT_EQ(Machine.A, 0x42);
  Step(2);
  EXPECT_EQ(Machine.IoRegs[RegLY], 0x00);
}

TEST_F(CpuLoadsTest, HlIncrementAndDecrementWrap) {
  SetHl(0xFFFF);
  Machine.A = 0x1F;
  Code({0x22});  // LD (HL+),A: writes IE
  Step();
  EXPECT_EQ(RegIE(), 0x1F);
  EXPECT_EQ(Hl(), 0x0000);

  Code({0x3A});  // LD A,(HL-) at 0x0000: the ROM's first byte
  Step();
  EXPECT_EQ(Machine.A, ReadByte(0x0000));
  EXPECT_EQ(Hl(), 0xFFFF);

  SetHl(0xC300);
  Machine.A = 0x44;
  Code({0x32, 0x2A});  // LD (HL-),A; LD A,(HL+)
  WriteByte(0xC2FF, 0x55);
  Step(2);
  EXPECT_EQ(ReadByte(0xC300), 0x44);
  EXPECT_EQ(Machine.A, 0x55);
  EXPECT_EQ(Hl(), 0xC300);
}

TEST_F(CpuLoadsTest, LdA16SpStoresLowThenHighAndWrapsAtTheTop) {
  Machine.SP = 0xBEEF;
  Code({0x08, 0x00, 0xC3});
  Step();
  EXPECT_EQ(ReadByte(0xC300), 0xEF);
  EXPECT_EQ(ReadByte(0xC301), 0xBE);

  // At 0xFFFF the high byte goes to address 0x0000, which without a controller lands in the
  // shadow memory and never shows in ROM reads.
  const uint8_t romByte = ReadByte(0x0000);
  Machine.SP = 0xD0C0;
  Code({0x08, 0xFF, 0xFF});
  Step();
  EXPECT_EQ(RegIE(), 0xC0);
  EXPECT_EQ(Machine.ShadowMemory[0x0000], 0xD0);
  EXPECT_EQ(ReadByte(0x0000), romByte);
}

TEST_F(CpuLoadsTest, PushesWrapSpBelowZeroToTheTop) {
  SetBc(0x1234);
  Machine.SP = 0x0001;
  Code({0xC5});  // PUSH BC: 0x12 to 0x0000 (shadow memory), 0x34 to 0xFFFF (IE)
  Step();
  EXPECT_EQ(Machine.SP, 0xFFFFu);
  EXPECT_EQ(RegIE(), 0x34);
  EXPECT_EQ(Machine.ShadowMemory[0x0000], 0x12);

  Machine.SP = 0x0000;
  Code({0xC5});
  Step();
  EXPECT_EQ(Machine.SP, 0xFFFEu);
  EXPECT_EQ(RegIE(), 0x12);
  EXPECT_EQ(ReadByte(0xFFFE), 0x34);
}

}  // namespace
