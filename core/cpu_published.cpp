// The published flag rules of the shared routines where they differ from the default ones.
#include "core/cpu.h"
#include "core/cpu_ops.h"

void AddToHlPublished(uint16_t value) {
  using namespace CpuOperand;
  const uint32_t hl = GetPair<HL>();
  const uint32_t sum = hl + value;
  const bool half = (hl & 0x0FFF) + (value & 0x0FFF) > 0x0FFF;
  SetPair<HL>(uint16_t(sum));
  SetFlags(FlagN | FlagH | FlagC, FlagIf(half, FlagH) | FlagIf(sum > 0xFFFF, FlagC));
}

void RotateLeftThroughCarrySettingZ(uint8_t& value) {
  RotateLeftThroughCarry(value);
  SetFlags(FlagZ, FlagIf(value == 0, FlagZ));
}

void RotateRightThroughCarrySettingZ(uint8_t& value) {
  RotateRightThroughCarry(value);
  SetFlags(FlagZ, FlagIf(value == 0, FlagZ));
}

void SubtractWithBorrow(uint8_t value) {
  MachineState& m = Machine;
  const uint8_t carry = CarryBit();
  const int32_t difference = int32_t(m.A) - value - carry;
  const bool halfBorrow = (m.A & 0x0F) < (value & 0x0F) + carry;
  m.A = uint8_t(difference);
  SetFlags(AllFlags, FlagIf(m.A == 0, FlagZ) | FlagN | FlagIf(halfBorrow, FlagH) | FlagIf(difference < 0, FlagC));
}

// H and C are the carries out of bits 3 and 7 when the low byte of SP and e (as an unsigned
// byte) are added, for either sign of e; Z and N are 0.
uint16_t OffsetSp(int8_t offset) {
  const uint32_t sp = Machine.SP;
  const uint8_t e = uint8_t(offset);
  SetFlags(AllFlags, FlagIf((sp & 0x0F) + (e & 0x0F) > 0x0F, FlagH) | FlagIf((sp & 0xFF) + e > 0xFF, FlagC));
  return uint16_t(sp + uint32_t(int32_t(offset)));
}

// After an addition, 0x60 when C was set or A is above 0x99 (C then set), and 0x06 when H was
// set or the low nibble is above 9; after a subtraction, 0x60 and 0x06 taken away by C and H
// alone. N keeps its value, H is cleared.
void DecimalAdjustPublished() {
  MachineState& m = Machine;
  uint8_t a = m.A;
  bool carry = m.F & FlagC;
  const bool half = m.F & FlagH;
  if (!(m.F & FlagN)) {
    if (carry || a > 0x99) a = uint8_t(a + 0x60), carry = true;
    if (half || (a & 0x0F) > 0x09) a = uint8_t(a + 0x06);
  } else {
    if (carry) a = uint8_t(a - 0x60);
    if (half) a = uint8_t(a - 0x06);
  }
  m.A = a;
  SetFlags(FlagZ | FlagH | FlagC, FlagIf(a == 0, FlagZ) | FlagIf(carry, FlagC));
}
