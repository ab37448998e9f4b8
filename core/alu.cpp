// The arithmetic routines that several instructions share. Each sets only the flags its
// rule names; bits 0-3 of F are never touched.
#include "core/cpu.h"
#include "core/cpu_ops.h"

// H is set exactly when the low nibble was 0.
void DecByte(uint8_t& value) {
  const uint8_t old = value;
  value = uint8_t(old - 1);
  SetFlags(FlagZ | FlagN | FlagH, FlagIf(value == 0, FlagZ) | FlagN | FlagIf((old & 0x0F) < (value & 0x0F), FlagH));
}

// H and Z stay as they were: the half carry is not computed.
void AddToHl(uint16_t value) {
  using namespace CpuOperand;
  const uint32_t sum = uint32_t(GetPair<HL>()) + value;
  SetPair<HL>(uint16_t(sum));
  SetFlags(FlagN | FlagC, FlagIf(sum > 0xFFFF, FlagC));
}

// C: the sum left 0x0000-0xFFFF, upwards for e > 0 and downwards for e <= 0.
void AddToSp(int8_t offset) {
  MachineState& m = Machine;
  const uint32_t before = m.SP;
  const uint32_t after = (before + uint32_t(int32_t(offset))) & 0xFFFF;
  const bool carry = offset > 0 ? after < before : after > before;
  m.SP = after;
  SetFlags(AllFlags, HalfCarryInto12(offset, before, after) | FlagIf(carry, FlagC));
}

// Z is cleared even when the result is 0.
void RotateLeftThroughCarry(uint8_t& value) {
  const uint8_t old = value;
  value = uint8_t(old << 1 | CarryBit());
  SetFlags(AllFlags, FlagIf(old & 0x80, FlagC));
}

// Z is cleared even when the result is 0.
void RotateRightThroughCarry(uint8_t& value) {
  const uint8_t old = value;
  value = uint8_t(old >> 1 | CarryBit() << 7);
  SetFlags(AllFlags, FlagIf(old & 0x01, FlagC));
}

// C and H compare the result with A instead of tracking the borrow, so with x + carry = 256,
// or a low nibble plus carry of 16, the compared bits are equal and the flag is 0.
void SubtractWithCarry(uint8_t value) {
  MachineState& m = Machine;
  const uint8_t before = m.A;
  const uint8_t result = uint8_t(before - value - CarryBit());
  m.A = result;
  SetFlags(AllFlags, FlagIf(result == 0, FlagZ) | FlagN | FlagIf((before & 0x0F) < (result & 0x0F), FlagH) |
                         FlagIf(before < result, FlagC));
}

void AddWithCarry(uint8_t value) {
  MachineState& m = Machine;
  const uint8_t carry = CarryBit();
  const uint32_t sum = uint32_t(m.A) + value + carry;
  const bool half = (m.A & 0x0F) + (value & 0x0F) + carry > 0x0F;
  m.A = uint8_t(sum);
  SetFlags(AllFlags, FlagIf(m.A == 0, FlagZ) | FlagIf(half, FlagH) | FlagIf(sum > 0xFF, FlagC));
}

void RotateRightCircularA() {
  MachineState& m = Machine;
  const uint8_t old = m.A;
  m.A = uint8_t(old >> 1 | old << 7);
  SetFlags(AllFlags, FlagIf(old & 0x01, FlagC));
}

void RotateLeftCircularA() {
  MachineState& m = Machine;
  const uint8_t old = m.A;
  m.A = uint8_t(old << 1 | old >> 7);
  SetFlags(AllFlags, FlagIf(old & 0x80, FlagC));
}
