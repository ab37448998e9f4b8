// Results and flags of the arithmetic, logic, rotate and flag instructions, run as one-
// instruction programs. Bits 0-3 of F are set to 0101 before every case and must survive.
#include <gtest/gtest.h>

#include <vector>

#include "core/cpu.h"
#include "core/machine.h"
#include "tests/support/cpu_fixture.h"

namespace {

// Short names for the flag masks so the case tables stay on one line each.
constexpr uint8_t Z = FlagZ, N = FlagN, H = FlagH, C = FlagC;
constexpr uint8_t LowBits = 0x05;  // bits 0-3 of F; only POP AF may change them

// One single-instruction case: the registers and (HL) before, and what they must hold after.
struct ByteCase {
  const char* Name;
  std::vector<uint8_t> Code;  // one instruction
  uint8_t A, B, Flags;        // before; B is the register operand, (HL) the byte at 0xC800
  uint8_t ExpectA, ExpectB, ExpectFlags;
  // Default 0 lets register-only cases leave these fields out; the check then also proves (HL)
  // stayed 0.
  uint8_t Memory = 0, ExpectMemory = 0;
};

class CpuAluTest : public CpuTest {
 protected:
  // Loads A, B, F and the byte at TestHl, places the code, runs one instruction, then compares
  // everything. LowBits is OR'd into both the start and expected F, so any change to bits 0-3
  // fails.
  void Check(const ByteCase& c) {
    SCOPED_TRACE(c.Name);
    Machine.A = c.A, Machine.B = c.B, Machine.F = uint8_t(c.Flags | LowBits);
    WriteByte(TestHl, c.Memory);
    Code(c.Code);
    Step();
    EXPECT_EQ(Machine.A, c.ExpectA);
    EXPECT_EQ(Machine.B, c.ExpectB);
    EXPECT_EQ(Machine.F, uint8_t(c.ExpectFlags | LowBits)) << std::hex << int(Machine.F);
    EXPECT_EQ(ReadByte(TestHl), c.ExpectMemory);
    // PC must move exactly past the instruction, which checks its length and that nothing jumped.
    EXPECT_EQ(Machine.PC, TestRamCode + c.Code.size());
  }
};

// Example: ADD 0x3A + 0xC6 = 0x100, which keeps 0x00 and sets Z. 0xA + 0x6 carries out of the low
// nibble for H, and the ninth bit gives C. SUB 0x3E - 0x0F = 0x2F borrows in the low nibble (E <
// F) for H, and 0x3E - 0x40 wraps to 0xFE with C.
TEST_F(CpuAluTest, EightBitArithmeticAndLogic) {
  const ByteCase cases[] = {
      {"ADD A,B carries out of both nibbles to zero", {0x80}, 0x3A, 0xC6, 0, 0x00, 0xC6, Z | H | C},
      {"ADD A,d8 half carry only", {0xC6, 0x01}, 0x0F, 0, N | C, 0x10, 0, H},
      {"ADD A,(HL)", {0x86}, 0x20, 0, Z, 0x25, 0, 0, 0x05, 0x05},
      {"ADC A,B adds the carry to the half carry", {0x88}, 0xE1, 0x0F, C, 0xF1, 0x0F, H},
      {"ADC A,d8 0xFF + 0 + 1 wraps to zero", {0xCE, 0x00}, 0xFF, 0, C, 0x00, 0, Z | H | C},
      {"ADC A,B without carry in", {0x88}, 0x01, 0x01, 0, 0x02, 0x01, 0},
      {"SUB B equal values", {0x90}, 0x3E, 0x3E, C, 0x00, 0x3E, Z | N},
      {"SUB A", {0x97}, 0x5A, 0, H | C, 0x00, 0, Z | N},
      {"SUB B borrows from bit 4", {0x90}, 0x3E, 0x0F, 0, 0x2F, 0x0F, N | H},
      {"SUB d8 borrows out of bit 8", {0xD6, 0x40}, 0x3E, 0, 0, 0xFE, 0, N | C},
      {"SBC A,0x0F with carry: 0x23 -> 0x13, no flags", {0xDE, 0x0F}, 0x23, 0, C, 0x13, 0, N},
      {"SBC A,0xEF with carry: 0x23 -> 0x33 with C only", {0xDE, 0xEF}, 0x23, 0, C, 0x33, 0, N | C},
      {"SBC A,0xFF with carry leaves A and clears C", {0xDE, 0xFF}, 0x55, 0, C | H, 0x55, 0, N},
      {"SBC A,0xFF with carry on zero sets Z", {0xDE, 0xFF}, 0x00, 0, C, 0x00, 0, Z | N},
      {"SBC A,B nibble plus carry of 16 gives no H", {0x98}, 0x10, 0x0F, C, 0x00, 0x0F, Z | N},
      {"SBC A,B ordinary borrow from bit 4", {0x98}, 0x20, 0x01, C, 0x1E, 0x01, N | H},
      {"SBC A,B ordinary borrow out of bit 8", {0x98}, 0x10, 0x20, 0, 0xF0, 0x20, N | C},
      {"SBC A,(HL)", {0x9E}, 0x09, 0, C, 0x03, 0, N, 0x05, 0x05},
      {"AND B to zero sets Z and H, clears C", {0xA0}, 0x5A, 0xA5, C | N, 0x00, 0xA5, Z | H},
      {"AND d8", {0xE6, 0x0F}, 0xFF, 0, C, 0x0F, 0, H},
      {"XOR A", {0xAF}, 0x77, 0, N | H | C, 0x00, 0, Z},
      {"XOR (HL)", {0xAE}, 0xF0, 0, Z, 0x0F, 0, 0, 0xFF, 0xFF},
      {"OR B of zeros", {0xB0}, 0x00, 0x00, N | H | C, 0x00, 0x00, Z},
      {"OR d8", {0xF6, 0x05}, 0x50, 0, Z, 0x55, 0, 0},
      {"CP B leaves A", {0xB8}, 0x3C, 0x2F, 0, 0x3C, 0x2F, N | H},
      {"CP d8 equal", {0xFE, 0x3C}, 0x3C, 0, C, 0x3C, 0, Z | N},
      {"CP d8 greater", {0xFE, 0x40}, 0x3C, 0, 0, 0x3C, 0, N | C},
  };
  for (const ByteCase& c : cases) Check(c);
}

// INC and DEC set Z, N and H but keep C as it was. DEC 0x00 gives 0xFF with H and leaves the old
// C, while the old Z is cleared.
TEST_F(CpuAluTest, IncrementsAndDecrementsKeepCarry) {
  const ByteCase cases[] = {
      {"INC B wraps to zero", {0x04}, 0, 0xFF, C | N, 0, 0x00, Z | H | C},
      {"INC B half carry", {0x04}, 0, 0x0F, 0, 0, 0x10, H},
      {"INC B plain", {0x04}, 0, 0x01, N | Z, 0, 0x02, 0},
      {"INC A", {0x3C}, 0x7F, 0, 0, 0x80, 0, H},
      {"DEC B from 0x10", {0x05}, 0, 0x10, 0, 0, 0x0F, N | H},
      {"DEC B from 0x00 wraps without Z", {0x05}, 0, 0x00, C | Z, 0, 0xFF, N | H | C},
      {"DEC B to zero", {0x05}, 0, 0x01, 0, 0, 0x00, Z | N},
      {"DEC A", {0x3D}, 0x02, 0, H, 0x01, 0, N},
      {"INC (HL)", {0x34}, 0, 0, C, 0, 0, H | C, 0x2F, 0x30},
      {"DEC (HL)", {0x35}, 0, 0, 0, 0, 0, Z | N, 0x01, 0x00},
  };
  for (const ByteCase& c : cases) Check(c);
}

// These rotates clear Z even for a zero result, e.g. RLA of 0x80 gives 0x00 with only C. CPL sets
// N and H and keeps Z and C, SCF clears N and H, and CCF inverts C.
TEST_F(CpuAluTest, RotatesOfAAlwaysClearZ) {
  const ByteCase cases[] = {
      {"RLCA", {0x07}, 0x80, 0, Z | N | H, 0x01, 0, C},
      {"RLCA of zero", {0x07}, 0x00, 0, Z | C, 0x00, 0, 0},
      {"RRCA", {0x0F}, 0x01, 0, Z, 0x80, 0, C},
      {"RLA to zero clears Z", {0x17}, 0x80, 0, Z, 0x00, 0, C},
      {"RLA brings the carry in", {0x17}, 0x40, 0, C, 0x81, 0, 0},
      {"RRA to zero clears Z", {0x1F}, 0x01, 0, Z, 0x00, 0, C},
      {"RRA brings the carry in", {0x1F}, 0x02, 0, C | H, 0x81, 0, 0},
      {"CPL", {0x2F}, 0x35, 0, Z | C, 0xCA, 0, Z | N | H | C},
      {"SCF", {0x37}, 0, 0, Z | N | H, 0, 0, Z | C},
      {"CCF with carry", {0x3F}, 0, 0, N | H | C, 0, 0, 0},
      {"CCF without carry", {0x3F}, 0, 0, Z, 0, 0, Z | C},
  };
  for (const ByteCase& c : cases) Check(c);
}

// The decimal adjust, row by row: by N, C and H and the nibbles of A, first match wins.
struct DaaRow {
  // The N, C and H flags a row applies to; a chart lookup needs all three to match.
  int N, C, H;
  // Inclusive ranges for the low and high nibble of A.
  int LowMin, LowMax, HighMin, HighMax;
  // Add is added modulo 256, so 0xFA subtracts 6, 0xA0 subtracts 0x60 and 0x9A subtracts 0x66.
  // NewC is the carry afterwards.
  int Add, NewC;
};
// Rows are searched in order. For N, C and H all 0, a low nibble of 10-15 with a high nibble of
// 0-8 matches the 0x06 row before the 0x66 row for 9-15 is reached.
constexpr DaaRow DaaChart[] = {
    {0, 0, 0, 0, 9, 0, 9, 0x00, 0},     {0, 0, 0, 0, 9, 10, 15, 0x60, 1},  {0, 0, 0, 10, 15, 0, 8, 0x06, 0},
    {0, 0, 0, 10, 15, 9, 15, 0x66, 1},  {0, 0, 1, 0, 15, 0, 9, 0x06, 0},   {0, 0, 1, 0, 15, 10, 15, 0x66, 1},
    {0, 1, 0, 0, 9, 0, 15, 0x60, 1},    {0, 1, 0, 10, 15, 0, 15, 0x66, 1}, {0, 1, 1, 0, 15, 0, 15, 0x66, 1},
    {1, 0, 0, 0, 15, 0, 15, 0x00, 0},   {1, 0, 1, 0, 15, 0, 15, 0xFA, 0},  {1, 1, 0, 0, 15, 0, 15, 0xA0, 1},
    {1, 1, 1, 0, 15, 0, 15, 0x9A, 1},
};

// Runs DAA on all 2048 combinations of A and N, C, H against the chart. Z is always set
// beforehand, so it must be recomputed from the result; H must always end clear and N unchanged.
TEST_F(CpuAluTest, DaaFollowsTheWholeChartForEveryValueAndFlagCombination) {
  for (int flags = 0; flags < 8; flags++) {
    // Bit 2 of the loop counter is N, bit 1 is C and bit 0 is H.
    const int n = flags >> 2 & 1, c = flags >> 1 & 1, h = flags & 1;
    for (int a = 0; a < 256; a++) {
      const DaaRow* match = nullptr;
      for (const DaaRow& row : DaaChart) {
        if (row.N == n && row.C == c && row.H == h && (a & 15) >= row.LowMin && (a & 15) <= row.LowMax &&
            a >> 4 >= row.HighMin && a >> 4 <= row.HighMax) {
          match = &row;
          break;
        }
      }
      // Every combination must hit a row, or the chart itself has a gap.
      ASSERT_NE(match, nullptr);
      // Example: A = 0x9A with no flags matches the 0x66 row; 0x9A + 0x66 = 0x100 truncates to
      // 0x00, giving Z and NewC 1.
      const uint8_t result = uint8_t(a + match->Add);
      Machine.A = uint8_t(a);
      Machine.F = uint8_t((n ? N : 0) | (c ? C : 0) | (h ? H : 0) | FlagZ | LowBits);
      Code({0x27});
      Step();
      ASSERT_EQ(Machine.A, result) << "A " << a << " NCH " << n << c << h;
      const uint8_t expectFlags = uint8_t((result == 0 ? Z : 0) | (n ? N : 0) | (match->NewC ? C : 0) | LowBits);
      ASSERT_EQ(Machine.F, expectFlags) << "A " << a << " NCH " << n << c << h;
    }
  }
}

// Example: 0x45 + 0x38 = 0x7D; the low D is above 9, so adding 6 gives 0x83. 0x19 + 0x28 = 0x41
// sets H, and adding 6 gives 0x47. 0x90 + 0x90 = 0x20 with C, and adding 0x60 gives 0x80 with C
// kept.
TEST_F(CpuAluTest, DaaAfterDecimalAdditions) {
  struct Case {
    uint8_t Left, Right, ExpectA, ExpectFlags;
  };
  const Case cases[] = {
      {0x45, 0x38, 0x83, 0},      // 0x7D, no flags: low nibble adjusted
      {0x99, 0x01, 0x00, Z | C},  // 0x9A: both nibbles adjusted, carry out
      {0x19, 0x28, 0x47, 0},      // 0x41 with H: low nibble adjusted from the half carry
      {0x90, 0x90, 0x80, C},      // 0x20 with C
  };
  for (const Case& c : cases) {
    Machine.F = LowBits;
    Code({0x3E, c.Left, 0xC6, c.Right, 0x27});  // LD A,left; ADD A,right; DAA
    // Runs all three instructions: the load, the add and DAA.
    Step(3);
    EXPECT_EQ(Machine.A, c.ExpectA) << std::hex << int(c.Left) << "+" << int(c.Right);
    EXPECT_EQ(Machine.F, uint8_t(c.ExpectFlags | LowBits)) << std::hex << int(c.Left) << "+" << int(c.Right);
  }
  // H after an addition: the low nibble is not examined, 0x9A becomes 0xA0 without carry.
  Machine.A = 0x9A, Machine.F = H | LowBits;
  Code({0x27});
  Step();
  EXPECT_EQ(Machine.A, 0xA0);
  EXPECT_EQ(Machine.F, LowBits);
}

// BC is only an input; its value after the instruction is not checked.
struct WordCase {
  const char* Name;
  std::vector<uint8_t> Code;
  uint16_t Sp, Hl, Bc;
  uint8_t Flags;
  uint16_t ExpectSp, ExpectHl;
  uint8_t ExpectFlags;
};

// Each case sets SP, HL, BC and F, runs one instruction, and compares SP, HL and F. Example: ADD
// HL,BC with 0x1234 + 0x0101 = 0x1335 does not carry, so C is cleared while Z keeps its old value.
TEST_F(CpuAluTest, SixteenBitAdditions) {
  const WordCase cases[] = {
      {"ADD HL,BC into bit 12 leaves H clear", {0x09}, 0xD000, 0x0FFF, 0x0001, N, 0xD000, 0x1000, 0},
      {"ADD HL,BC leaves H set", {0x09}, 0xD000, 0x0FFF, 0x0001, H, 0xD000, 0x1000, H},
      {"ADD HL,BC carry out, Z stays clear", {0x09}, 0xD000, 0xFFFF, 0x0001, 0, 0xD000, 0x0000, C},
      {"ADD HL,BC no carry clears C, Z stays set", {0x09}, 0xD000, 0x1234, 0x0101, Z | C, 0xD000, 0x1335, Z},
      {"ADD HL,HL", {0x29}, 0xD000, 0x8001, 0, 0, 0xD000, 0x0002, C},
      {"ADD HL,SP", {0x39}, 0x1111, 0x2222, 0, N, 0x1111, 0x3333, 0},
      {"LD HL,SP-1 from 0xD000", {0xF8, 0xFF}, 0xD000, 0, 0, Z | N, 0xD000, 0xCFFF, C},
      {"ADD SP,-1 from 0xD000", {0xE8, 0xFF}, 0xD000, 0, 0, Z | N | C, 0xCFFF, 0, 0},
      {"LD HL,SP-1 from 0x0000", {0xF8, 0xFF}, 0x0000, 0, 0, C, 0x0000, 0xFFFF, 0},
      {"ADD SP,-1 from 0x0000", {0xE8, 0xFF}, 0x0000, 0, 0, 0, 0xFFFF, 0, C},
      {"ADD SP,+1 into bit 12", {0xE8, 0x01}, 0x0FFF, 0, 0, C, 0x1000, 0, H},
      {"LD HL,SP+1 into bit 12", {0xF8, 0x01}, 0x0FFF, 0, 0, C, 0x0FFF, 0x1000, H},
      {"ADD SP,+1 past 0xFFFF", {0xE8, 0x01}, 0xFFFF, 0, 0, 0, 0x0000, 0, H | C},
      {"LD HL,SP+1 past 0xFFFF", {0xF8, 0x01}, 0xFFFF, 0, 0, 0, 0xFFFF, 0x0000, H | C},
      {"ADD SP,0 carries nothing", {0xE8, 0x00}, 0x1234, 0, 0, Z | H | C, 0x1234, 0, 0},
      {"ADD SP,-2 without crossing bit 12", {0xE8, 0xFE}, 0x1000, 0, 0, 0, 0x0FFE, 0, 0},
      {"LD HL,SP-2 sets C whenever the sum stays above 0", {0xF8, 0xFE}, 0x1000, 0, 0, 0, 0x1000, 0x0FFE, C},
      {"ADD SP,+0x7F low byte carry is not C", {0xE8, 0x7F}, 0x00FF, 0, 0, 0, 0x017E, 0, 0},
  };
  for (const WordCase& c : cases) {
    SCOPED_TRACE(c.Name);
    Machine.SP = c.Sp, SetHl(c.Hl), SetBc(c.Bc), Machine.F = uint8_t(c.Flags | LowBits);
    Code(c.Code);
    Step();
    EXPECT_EQ(Machine.SP, c.ExpectSp);
    EXPECT_EQ(Hl(), c.ExpectHl);
    EXPECT_EQ(Machine.F, uint8_t(c.ExpectFlags | LowBits)) << std::hex << int(Machine.F);
  }
}

// POP AF takes F from 0xCFF0 and A from 0xCFF1, leaving SP at 0xCFF2. PUSH BC then writes 0xCFF1
// and 0xCFF0, and PUSH AF writes A to 0xCFEF and F to 0xCFEE.
TEST_F(CpuAluTest, PopAfLoadsAllEightBitsAndPushAfStoresThem) {
  Machine.SP = 0xCFF0;
  WriteByte(0xCFF0, 0x3C);  // F
  WriteByte(0xCFF1, 0x12);  // A
  Code({0xF1, 0xC5, 0xF5});  // POP AF; PUSH BC; PUSH AF
  SetBc(0x0000);
  Step(3);
  EXPECT_EQ(Machine.A, 0x12);
  EXPECT_EQ(Machine.F, 0x3C);  // Z 0, N 0, H 1, C 1, and 0xC in bits 0-3
  EXPECT_EQ(ReadByte(0xCFEF), 0x12);
  EXPECT_EQ(ReadByte(0xCFEE), 0x3C);

  // The low bits travel on through flag-changing instructions.
  Code({0xAF, 0x3C});  // XOR A; INC A
  // XOR A sets Z and clears the other upper flags; INC A to 1 then clears Z without a half carry.
  // Only the 0xC from POP AF remains, giving 0x0C.
  Step(2);
  EXPECT_EQ(Machine.F, 0x0C);
}

}  // namespace
