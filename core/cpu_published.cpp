// The published processor: the handlers whose published behaviour differs from the default
// ones (flags, taken costs, HALT, EI, STOP), the shared flag routines they use, and the two
// dispatch tables, which are the default tables with those handlers put in.
#include <algorithm>
#include <span>

#include "core/cpu.h"
#include "core/cpu_ops.h"
#include "core/interrupts.h"
#include "core/lcd.h"
#include "core/timer.h"
#include "video/render.h"

// Taken conditional instructions cost more than the cost grid's not-taken value.
constexpr uint8_t JrTakenCycles = 12;
constexpr uint8_t JpTakenCycles = 16;
constexpr uint8_t CallTakenCycles = 24;
constexpr uint8_t RetTakenCycles = 20;
constexpr uint8_t HaltOpcode = 0x76;

// ---- The shared routines with published flags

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

namespace {

using namespace CpuOperand;

// ADD SP,e and LD HL,SP+e: H and C are the carries out of bits 3 and 7 when the low byte of SP
// and e (as an unsigned byte) are added, for either sign of e; Z and N are 0.
uint16_t OffsetSp(int8_t offset) {
  const uint32_t sp = Machine.SP;
  const uint8_t e = uint8_t(offset);
  SetFlags(AllFlags, FlagIf((sp & 0x0F) + (e & 0x0F) > 0x0F, FlagH) | FlagIf((sp & 0xFF) + e > 0xFF, FlagC));
  return uint16_t(sp + uint32_t(int32_t(offset)));
}

template <Pair P> void AddHlRr() {  // ADD HL,rr
  AddToHlPublished(GetPair<P>());
  Machine.PC += 1;
}

void AddSpE() {  // 0xE8 ADD SP,e
  Machine.SP = OffsetSp(int8_t(ReadD8()));
  Machine.PC += 2;
}

void LdHlSpE() {  // 0xF8 LD HL,SP+e
  SetPair<HL>(OffsetSp(int8_t(ReadD8())));
  Machine.PC += 2;
}

template <Reg8 R> void SbcAR() {  // SBC A,r
  SubtractWithBorrow(Machine.*R);
  Machine.PC += 1;
}

void SbcAHl() {  // 0x9E SBC A,(HL)
  SubtractWithBorrow(ReadByte(GetPair<HL>()));
  Machine.PC += 1;
}

void SbcAD8() {  // 0xDE SBC A,d8
  SubtractWithBorrow(ReadD8());
  Machine.PC += 2;
}

// 0x27 DAA: after an addition, 0x60 when C was set or A is above 0x99 (C then set), and 0x06
// when H was set or the low nibble is above 9; after a subtraction, 0x60 and 0x06 taken away
// by C and H alone. N keeps its value, H is cleared.
void Daa() {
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
  m.PC += 1;
}

void PopAf() {  // 0xF1 POP AF: bits 0-3 of F read as 0
  uint16_t value;
  if (!PopWord(value)) return;
  Machine.A = uint8_t(value >> 8);
  Machine.F = uint8_t(value & AllFlags);
  Machine.PC += 1;
}

template <Condition Cc> void JrCcE() {  // JR cc,e
  if (ConditionHolds<Cc>()) {
    Machine.PC += uint32_t(2 + int8_t(ReadD8()));
    Machine.StepCycles = JrTakenCycles;
  } else {
    Machine.PC += 2;
  }
}

template <Condition Cc> void JpCcA16() {  // JP cc,a16
  if (ConditionHolds<Cc>()) {
    Machine.PC = ReadD16();
    Machine.StepCycles = JpTakenCycles;
  } else {
    Machine.PC += 3;
  }
}

template <Condition Cc> void CallCcA16() {  // CALL cc,a16: the push comes before the target is read
  if (ConditionHolds<Cc>()) {
    const uint32_t pc = Machine.PC;
    PushWord(uint16_t(pc + 3));
    Machine.PC = ReadWordAt(pc + 1);
    Machine.StepCycles = CallTakenCycles;
  } else {
    Machine.PC += 3;
  }
}

template <Condition Cc> void RetCc() {  // RET cc: the stack guard runs only when taken
  if (!ConditionHolds<Cc>()) {
    Machine.PC += 1;
    return;
  }
  uint16_t target;
  if (!PopWord(target)) return;
  Machine.PC = target;
  Machine.StepCycles = RetTakenCycles;
}

// 0x76 HALT. With IME 1, as by default: the processor waits until the dispatch takes the
// interrupt. With IME 0 and nothing pending it waits too (Halted, PC on the HALT) and, once an
// enabled interrupt is pending, goes on after the HALT without a dispatch. With IME 0 and an
// interrupt already pending it does not wait: the next fetch reads the following byte twice.
void Halt() {
  MachineState& m = Machine;
  const bool pending = RegIE() & m.IoRegs[RegIF] & InterruptBitsMask;
  if (m.IME) {
    m.Halted = 1;
    HaltWaited = true;
  } else if (m.Halted) {
    if (pending) {
      m.Halted = 0;
      m.PC += 1;
    }
  } else if (pending) {
    m.PC += 1;
    m.HaltBug = 1;
  } else {
    m.Halted = 1;
  }
}

// 0xFB EI: IME becomes 1 after the instruction that follows, so no interrupt is taken between
// the two. EI runs out its own cycles, sets IME, and runs that instruction in the same turn,
// whose after-instruction work then follows as for any instruction. The instruction in between
// sees IME 1 only where it reads it itself: a HALT with a request already pending does not run
// (its 4 cycles pass) and the dispatch returns to it, so that it runs again and waits.
void Ei() {
  MachineState& m = Machine;
  m.PC += 1;
  if (m.IME) return;
  AfterInstructionPublished();
  m.IME = 1;
  const bool pending = RegIE() & m.IoRegs[RegIF] & InterruptBitsMask;
  if (pending && m.PC <= AddressSpaceEnd && ReadByte(uint16_t(m.PC)) == HaltOpcode) {
    m.StepCycles = PublishedOpcodeCycles[HaltOpcode];
    return;
  }
  ExecutePublished();
}

bool AnyButtonHeld() {
  for (uint8_t held : Input.ButtonState)
    if (held) return true;
  return false;
}

// 0x10 STOP: the processor and the divider stop until a button is held, then PC moves past the
// two bytes. Waiting, the instruction runs again every 4 cycles while the LCD timing goes on;
// the picture is cleared on entry and no line is drawn, DIV stays 0 and no interrupt is
// dispatched (Halted = HaltStopped).
void Stop() {
  MachineState& m = Machine;
  if (m.Halted != HaltStopped) {
    m.Halted = HaltStopped;
    WriteDivPublished();
    ClearLcdBuffer();
  }
  if (AnyButtonHeld()) {
    m.Halted = 0;
    m.PC += 2;
    return;
  }
  m.IoRegs[RegDIV] = 0;
  m.DividerCountdown = 0xFF;
}

// ---- The tables: the default ones with these entries replaced

struct HandlerChange {
  uint8_t Opcode;
  OpHandler Handler;
};

constexpr HandlerChange BaseChanges[] = {
    {0x09, AddHlRr<BC>},    // ADD HL,BC
    {0x19, AddHlRr<DE>},    // ADD HL,DE
    {0x29, AddHlRr<HL>},    // ADD HL,HL
    {0x39, AddHlRr<SP>},    // ADD HL,SP
    {0xE8, AddSpE},         // ADD SP,e
    {0xF8, LdHlSpE},        // LD HL,SP+e
    {0x98, SbcAR<B>},       // SBC A,B
    {0x99, SbcAR<C>},       // SBC A,C
    {0x9A, SbcAR<D>},       // SBC A,D
    {0x9B, SbcAR<E>},       // SBC A,E
    {0x9C, SbcAR<H>},       // SBC A,H
    {0x9D, SbcAR<L>},       // SBC A,L
    {0x9E, SbcAHl},         // SBC A,(HL)
    {0x9F, SbcAR<A>},       // SBC A,A
    {0xDE, SbcAD8},         // SBC A,d8
    {0x27, Daa},            // DAA
    {0xF1, PopAf},          // POP AF
    {0x20, JrCcE<IfNz>},    // JR NZ,e
    {0x28, JrCcE<IfZ>},     // JR Z,e
    {0x30, JrCcE<IfNc>},    // JR NC,e
    {0x38, JrCcE<IfC>},     // JR C,e
    {0xC2, JpCcA16<IfNz>},  // JP NZ,a16
    {0xCA, JpCcA16<IfZ>},   // JP Z,a16
    {0xD2, JpCcA16<IfNc>},  // JP NC,a16
    {0xDA, JpCcA16<IfC>},   // JP C,a16
    {0xC4, CallCcA16<IfNz>},  // CALL NZ,a16
    {0xCC, CallCcA16<IfZ>},   // CALL Z,a16
    {0xD4, CallCcA16<IfNc>},  // CALL NC,a16
    {0xDC, CallCcA16<IfC>},   // CALL C,a16
    {0xC0, RetCc<IfNz>},    // RET NZ
    {0xC8, RetCc<IfZ>},     // RET Z
    {0xD0, RetCc<IfNc>},    // RET NC
    {0xD8, RetCc<IfC>},     // RET C
    {0x76, Halt},           // HALT
    {0xFB, Ei},             // EI
    {0x10, Stop},           // STOP
    {0xCB, PrefixCbPublished},  // the CB prefix, into PublishedCbOps
};

constexpr HandlerChange CbChanges[] = {
    {0x10, ModifyR<RotateLeftThroughCarrySettingZ, B>},   // RL B
    {0x11, ModifyR<RotateLeftThroughCarrySettingZ, C>},   // RL C
    {0x12, ModifyR<RotateLeftThroughCarrySettingZ, D>},   // RL D
    {0x13, ModifyR<RotateLeftThroughCarrySettingZ, E>},   // RL E
    {0x14, ModifyR<RotateLeftThroughCarrySettingZ, H>},   // RL H
    {0x15, ModifyR<RotateLeftThroughCarrySettingZ, L>},   // RL L
    {0x16, ModifyHl<RotateLeftThroughCarrySettingZ>},     // RL (HL)
    {0x17, ModifyR<RotateLeftThroughCarrySettingZ, A>},   // RL A
    {0x18, ModifyR<RotateRightThroughCarrySettingZ, B>},  // RR B
    {0x19, ModifyR<RotateRightThroughCarrySettingZ, C>},  // RR C
    {0x1A, ModifyR<RotateRightThroughCarrySettingZ, D>},  // RR D
    {0x1B, ModifyR<RotateRightThroughCarrySettingZ, E>},  // RR E
    {0x1C, ModifyR<RotateRightThroughCarrySettingZ, H>},  // RR H
    {0x1D, ModifyR<RotateRightThroughCarrySettingZ, L>},  // RR L
    {0x1E, ModifyHl<RotateRightThroughCarrySettingZ>},    // RR (HL)
    {0x1F, ModifyR<RotateRightThroughCarrySettingZ, A>},  // RR A
};

// The default tables are constant-initialised, so they are complete before this runs.
bool FillTable(OpHandler (&table)[256], const OpHandler* from, std::span<const HandlerChange> changes) {
  std::copy(from, from + 256, table);
  for (const HandlerChange& change : changes) table[change.Opcode] = change.Handler;
  return true;
}

}  // namespace

OpHandler PublishedBaseOps[256];
OpHandler PublishedCbOps[256];

static const bool PublishedTablesFilled =
    FillTable(PublishedBaseOps, BaseOps, BaseChanges) && FillTable(PublishedCbOps, CbOps, CbChanges);

void PrefixCbPublished() {
  const uint8_t second = ReadD8();
  Machine.StepCycles = PublishedCbOpcodeCycles[second];
  PublishedCbOps[second]();
}
