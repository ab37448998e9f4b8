// The CB-prefixed instructions: the documented edge cases, and every one of the 256 second
// bytes checked against a model that decodes the byte (group, operation, operand) the way
// the instruction set's chart describes it.
#include <gtest/gtest.h>

#include <vector>

#include "core/machine.h"
#include "tests/support/cpu_fixture.h"

namespace {

constexpr uint8_t Z = FlagZ, N = FlagN, H = FlagH, C = FlagC;
constexpr uint8_t LowBits = 0x0A;  // bits 0-3 of F; no CB instruction changes them

class CpuCbTest : public CpuTest {};

struct EdgeCase {
  const char* Name;
  uint8_t Second;       // the byte after 0xCB
  uint8_t Value;        // the operand before: register, or the byte at HL
  uint8_t Flags;
  uint8_t ExpectValue;
  uint8_t ExpectFlags;
};

uint8_t& OperandOf(uint8_t second) {
  uint8_t* const registers[8] = {&Machine.B, &Machine.C, &Machine.D, &Machine.E,
                                 &Machine.H, &Machine.L, nullptr,    &Machine.A};
  return *registers[second & 7];
}

TEST_F(CpuCbTest, DocumentedEdgeCases) {
  const EdgeCase cases[] = {
      {"RL C of 0x80 without carry gives 0 with Z clear", 0x11, 0x80, Z, 0x00, C},
      {"RLC C of 0x80", 0x01, 0x80, 0, 0x01, C},
      {"RR (HL) of 0x01 without carry gives 0 with Z clear", 0x1E, 0x01, Z, 0x00, C},
      {"RL B brings the carry in", 0x10, 0x00, C, 0x01, 0},
      {"RR A brings the carry in", 0x1F, 0x00, C, 0x80, 0},
      {"SWAP A of 0xF0 clears C", 0x37, 0xF0, C | N | H, 0x0F, 0},
      {"SWAP A of 0 sets Z", 0x37, 0x00, 0, 0x00, Z},
      {"SRA B of 0x81", 0x28, 0x81, 0, 0xC0, C},
      {"SRL B of 0x81", 0x38, 0x81, Z, 0x40, C},
      {"SLA D of 0x80 to zero", 0x22, 0x80, 0, 0x00, Z | C},
      {"RRC E of 0x01", 0x0B, 0x01, 0, 0x80, C},
      {"BIT 7,H of 0x7F sets Z and H, keeps C", 0x7C, 0x7F, C | N, 0x7F, Z | H | C},
      {"BIT 7,H of 0x80 clears Z, keeps no C", 0x7C, 0x80, Z, 0x80, H},
      {"BIT 0,(HL)", 0x46, 0xFE, 0, 0xFE, Z | H},
      {"RES 0,(HL) changes no flag", 0x86, 0xFF, Z | C, 0xFE, Z | C},
      {"SET 7,(HL) changes no flag", 0xFE, 0x00, N | H, 0x80, N | H},
  };
  for (const EdgeCase& c : cases) {
    SCOPED_TRACE(c.Name);
    const bool memory = (c.Second & 7) == 6;
    SetHl(TestHl);
    if (memory)
      WriteByte(TestHl, c.Value);
    else
      OperandOf(c.Second) = c.Value;
    Machine.F = uint8_t(c.Flags | LowBits);
    Code({0xCB, c.Second});
    Step();
    EXPECT_EQ(memory ? ReadByte(TestHl) : OperandOf(c.Second), c.ExpectValue);
    EXPECT_EQ(Machine.F, uint8_t(c.ExpectFlags | LowBits)) << std::hex << int(Machine.F);
    EXPECT_EQ(Machine.StepCycles, memory ? 16 : 8);
  }
}

// What a CB instruction should do, decoded from its second byte. Returns the new operand
// value and sets flags (Z N H C bits of F) as the chart says.
uint8_t ModelResult(uint8_t second, uint8_t value, uint8_t& flags) {
  const int group = second >> 6, field = second >> 3 & 7;
  const uint8_t carryIn = (flags & C) ? 1 : 0;
  if (group == 1) {  // BIT: C stays
    flags = uint8_t((flags & C) | H | ((value >> field & 1) ? 0 : Z));
    return value;
  }
  if (group == 2) return uint8_t(value & ~(1 << field));  // RES, no flags
  if (group == 3) return uint8_t(value | 1 << field);     // SET, no flags
  uint8_t result = 0, carry = 0;
  switch (field) {
    case 0: result = uint8_t(value << 1 | value >> 7), carry = value >> 7; break;          // RLC
    case 1: result = uint8_t(value >> 1 | value << 7), carry = value & 1; break;           // RRC
    case 2: result = uint8_t(value << 1 | carryIn), carry = value >> 7; break;             // RL
    case 3: result = uint8_t(value >> 1 | carryIn << 7), carry = value & 1; break;         // RR
    case 4: result = uint8_t(value << 1), carry = value >> 7; break;                       // SLA
    case 5: result = uint8_t(value >> 1 | (value & 0x80)), carry = value & 1; break;       // SRA
    case 6: result = uint8_t(value << 4 | value >> 4), carry = 0; break;                   // SWAP
    case 7: result = uint8_t(value >> 1), carry = value & 1; break;                        // SRL
  }
  const bool zeroAllowed = field != 2 && field != 3;  // RL and RR never set Z
  flags = uint8_t((carry ? C : 0) | (zeroAllowed && result == 0 ? Z : 0));
  return result;
}

TEST_F(CpuCbTest, EverySecondByteActsOnItsOperandAndNothingElse) {
  const uint8_t values[] = {0x00, 0x01, 0x80, 0x81, 0x5A, 0xF0, 0xFF};
  for (int second = 0; second < 256; second++) {
    for (uint8_t value : values) {
      for (uint8_t flagsIn : {uint8_t(0x00), uint8_t(Z | N | H | C)}) {
        SCOPED_TRACE(testing::Message() << "CB " << std::hex << second << " value " << int(value)
                                        << " flags " << int(flagsIn));
        // Distinct register contents, so that a handler on the wrong register shows.
        Machine.A = 0xA1, Machine.B = 0xB2, Machine.C = 0xC3, Machine.D = 0xD4, Machine.E = 0xE5;
        SetHl(TestHl);
        WriteByte(TestHl, 0x3C);
        Machine.F = uint8_t(flagsIn | LowBits);
        const bool memory = (second & 7) == 6;
        if (memory)
          WriteByte(TestHl, value);
        else
          OperandOf(uint8_t(second)) = value;
        uint8_t MachineState::*const registers[7] = {&MachineState::A, &MachineState::B, &MachineState::C,
                                                     &MachineState::D, &MachineState::E, &MachineState::H,
                                                     &MachineState::L};
        uint8_t before[7];
        for (int r = 0; r < 7; r++) before[r] = Machine.*registers[r];

        uint8_t expectFlags = flagsIn;
        const uint8_t expectValue = ModelResult(uint8_t(second), value, expectFlags);
        Code({0xCB, uint8_t(second)});
        Step();

        ASSERT_EQ(Machine.F, uint8_t(expectFlags | LowBits));
        if (memory) {
          ASSERT_EQ(ReadByte(TestHl), expectValue);
        } else {
          ASSERT_EQ(OperandOf(uint8_t(second)), expectValue);
        }
        // Every other register is untouched (with (HL) as operand, H and L stay too).
        const int operandIndex[8] = {1, 2, 3, 4, 5, 6, -1, 0};
        for (int r = 0; r < 7; r++) {
          if (r == operandIndex[second & 7]) continue;
          ASSERT_EQ(Machine.*registers[r], before[r]) << "register " << r;
        }
        if (!memory) {
          ASSERT_EQ(ReadByte(TestHl), 0x3C);
        }
        ASSERT_EQ(Machine.SP, TestStackTop);
      }
    }
  }
}

// BIT on (HL) only reads; RES and SET read once and write once. LY shows the difference:
// every write to 0xFF44 clears it.
TEST_F(CpuCbTest, BitOnHlWritesNothing) {
  SetHl(0xFF44);
  Machine.IoRegs[RegLY] = 0x05;
  Code({0xCB, 0x46});  // BIT 0,(HL)
  Step();
  EXPECT_EQ(Machine.IoRegs[RegLY], 0x05);
  EXPECT_EQ(Machine.F & Z, 0);
  EXPECT_EQ(Machine.StepCycles, 16);

  Code({0xCB, 0xFE});  // SET 7,(HL): the write clears LY whatever the value
  Step();
  EXPECT_EQ(Machine.IoRegs[RegLY], 0x00);
}

TEST_F(CpuCbTest, WritesToAGuardedAddressAreDroppedEarlyInTheRun) {
  Machine.HiscoreGuardTable[0] = 0xC900;
  WriteByte(0xC900, 0x00);
  Machine.WorkRam[0x900] = 0x01;
  SetHl(0xC900);
  Code({0xCB, 0xFE, 0xCB, 0x86});  // SET 7,(HL); RES 0,(HL)
  Step(2);
  EXPECT_EQ(Machine.WorkRam[0x900], 0x01);
  EXPECT_EQ(Machine.StepCycles, 16);
}

}  // namespace
