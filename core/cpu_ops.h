// What the instruction handlers share: the handler type and the two dispatch tables, the
// operand names their templates take, operand fetch, register pairs, flags and the stack.
// Only the processor's files include it; the small helpers are expanded inside each handler.
#pragma once
#include <cstdint>

#include "core/bus.h"
#include "core/machine.h"
#include "core/mode.h"

// One handler per opcode (OpHandler, core/mode.h).
extern const OpHandler BaseOps[256];  // by opcode; 0xCB enters CbOps
extern const OpHandler CbOps[256];    // by the second byte of a CB-prefixed opcode
// The published processor's tables at M-cycle grain: the ones above with every handler that
// accesses memory, takes more than one M-cycle or has other flags replaced, filled before main
// runs (core/cpu_cycle.cpp).
extern OpHandler PublishedBaseOps[256];  // 0xCB enters PublishedCbOps
extern OpHandler PublishedCbOps[256];

// Handlers defined outside the base table's file, and the frame's ways of ending a run.
void PrefixCb();                     // 0xCB: reads the second byte, dispatches through CbOps
void Stop();                         // 0x10 STOP: ends the run with a message
void UnknownOpcode(uint8_t opcode);  // an undefined opcode: message and quit request
void StackOverflow();                // the stack guard's fatal stop
template <uint8_t Opcode> void Undefined() { UnknownOpcode(Opcode); }  // 0xD3, 0xDB, ... 0xFD

constexpr uint16_t IoPageBase = 0xFF00;      // LDH and LD (C) reach 0xFF00 + n
constexpr int32_t StackGuardLimit = 0xFFFE;  // a pop with SP (signed) at or above this is fatal

// Operand names for the handler templates: registers, register pairs, conditions.
using Reg8 = uint8_t MachineState::*;
namespace CpuOperand {
inline constexpr Reg8 A = &MachineState::A;
inline constexpr Reg8 B = &MachineState::B;
inline constexpr Reg8 C = &MachineState::C;
inline constexpr Reg8 D = &MachineState::D;
inline constexpr Reg8 E = &MachineState::E;
inline constexpr Reg8 H = &MachineState::H;
inline constexpr Reg8 L = &MachineState::L;
enum Pair : uint8_t { BC, DE, HL, SP, AF };
enum Condition : uint8_t { IfNz, IfZ, IfNc, IfC };
}  // namespace CpuOperand

template <CpuOperand::Pair P> inline uint16_t GetPair() {
  using namespace CpuOperand;
  const MachineState& m = Machine;
  if constexpr (P == BC) return uint16_t(m.B << 8 | m.C);
  if constexpr (P == DE) return uint16_t(m.D << 8 | m.E);
  if constexpr (P == HL) return uint16_t(m.H << 8 | m.L);
  if constexpr (P == SP) return uint16_t(m.SP);
  if constexpr (P == AF) return uint16_t(m.A << 8 | m.F);
}

// AF takes all eight bits of F.
template <CpuOperand::Pair P> inline void SetPair(uint16_t value) {
  using namespace CpuOperand;
  MachineState& m = Machine;
  const uint8_t high = uint8_t(value >> 8), low = uint8_t(value);
  if constexpr (P == BC) m.B = high, m.C = low;
  if constexpr (P == DE) m.D = high, m.E = low;
  if constexpr (P == HL) m.H = high, m.L = low;
  if constexpr (P == SP) m.SP = value;
  if constexpr (P == AF) m.A = high, m.F = low;
}

template <CpuOperand::Condition Cc> inline bool ConditionHolds() {
  using namespace CpuOperand;
  const uint8_t f = Machine.F;
  if constexpr (Cc == IfNz) return !(f & FlagZ);
  if constexpr (Cc == IfZ) return f & FlagZ;
  if constexpr (Cc == IfNc) return !(f & FlagC);
  if constexpr (Cc == IfC) return f & FlagC;
}

// Operand bytes follow the opcode. An instruction at 0xFFFE or 0xFFFF takes its operands
// from 0x0000 on: the bus address wraps.
inline uint8_t ReadD8() { return ReadByte(uint16_t(Machine.PC + 1)); }
inline uint16_t ReadWordAt(uint32_t address) {
  const uint8_t low = ReadByte(uint16_t(address));
  return uint16_t(ReadByte(uint16_t(address + 1)) << 8 | low);
}
inline uint16_t ReadD16() { return ReadWordAt(Machine.PC + 1); }

// LDH and LD (C) reach 0xFF00 + n: the I/O registers, through the chain of regions (their page
// is never mapped), and high RAM from 0xFF80 on, read straight from its array as the chain reads
// it, since polling loops read it most.
constexpr uint8_t HighRamLow = 0x80;
inline uint8_t ReadIoPage(uint8_t low) {
  if (low >= HighRamLow) return Machine.HighRam[low - HighRamLow];
  return ReadChain(uint16_t(IoPageBase | low));
}

// Flags: FlagIf gives the flag bit when the condition holds; SetFlags replaces the flags in
// mask and keeps every other bit of F, bits 0-3 included.
constexpr uint8_t AllFlags = FlagZ | FlagN | FlagH | FlagC;
constexpr uint8_t FlagIf(bool condition, uint8_t flag) { return condition ? flag : 0; }
inline void SetFlags(uint8_t mask, uint8_t values) { Machine.F = uint8_t((Machine.F & ~mask) | values); }
inline uint8_t CarryBit() { return (Machine.F & FlagC) ? 1 : 0; }

// ADD SP,e and LD HL,SP+e: H is the carry into bit 12 of the 16-bit sum.
inline uint8_t HalfCarryInto12(int8_t offset, uint32_t before, uint32_t after) {
  return FlagIf((uint32_t(int32_t(offset)) ^ before ^ after) & 0x1000, FlagH);
}

// ---- The operations that a register form and a memory form share

// 8-bit arithmetic and logic on A. A in the flag rules is the value before.
inline void Add8(uint8_t x) {
  MachineState& m = Machine;
  const uint32_t sum = uint32_t(m.A) + x;
  const bool half = (m.A & 0x0F) + (x & 0x0F) > 0x0F;
  m.A = uint8_t(sum);
  SetFlags(AllFlags, FlagIf(m.A == 0, FlagZ) | FlagIf(half, FlagH) | FlagIf(sum > 0xFF, FlagC));
}

// CP x: the flags of SUB x, A unchanged.
inline void Cp8(uint8_t x) {
  const uint8_t a = Machine.A;
  SetFlags(AllFlags, FlagIf(a == x, FlagZ) | FlagN | FlagIf((a & 0x0F) < (x & 0x0F), FlagH) | FlagIf(a < x, FlagC));
}

inline void Sub8(uint8_t x) {
  Cp8(x);
  Machine.A = uint8_t(Machine.A - x);
}

inline void And8(uint8_t x) {
  Machine.A &= x;
  SetFlags(AllFlags, FlagIf(Machine.A == 0, FlagZ) | FlagH);
}

inline void Xor8(uint8_t x) {
  Machine.A ^= x;
  SetFlags(AllFlags, FlagIf(Machine.A == 0, FlagZ));
}

inline void Or8(uint8_t x) {
  Machine.A |= x;
  SetFlags(AllFlags, FlagIf(Machine.A == 0, FlagZ));
}

// INC r, INC (HL)
inline uint8_t Incremented(uint8_t old) {
  const uint8_t value = uint8_t(old + 1);
  SetFlags(FlagZ | FlagN | FlagH, FlagIf(value == 0, FlagZ) | FlagIf((old & 0x0F) == 0x0F, FlagH));
  return value;
}

// What each CB-prefixed operation does to its operand byte.
inline void RotateLeftCircular(uint8_t& value) {  // RLC
  const uint8_t old = value;
  value = uint8_t(old << 1 | old >> 7);
  SetFlags(AllFlags, FlagIf(value == 0, FlagZ) | FlagIf(old & 0x80, FlagC));
}

inline void RotateRightCircular(uint8_t& value) {  // RRC
  const uint8_t old = value;
  value = uint8_t(old >> 1 | old << 7);
  SetFlags(AllFlags, FlagIf(value == 0, FlagZ) | FlagIf(old & 0x01, FlagC));
}

inline void ShiftLeftArithmetic(uint8_t& value) {  // SLA
  const uint8_t old = value;
  value = uint8_t(old << 1);
  SetFlags(AllFlags, FlagIf(value == 0, FlagZ) | FlagIf(old & 0x80, FlagC));
}

inline void ShiftRightArithmetic(uint8_t& value) {  // SRA: bit 7 stays
  const uint8_t old = value;
  value = uint8_t(old >> 1 | (old & 0x80));
  SetFlags(AllFlags, FlagIf(value == 0, FlagZ) | FlagIf(old & 0x01, FlagC));
}

inline void SwapNibbles(uint8_t& value) {  // SWAP
  value = uint8_t(value << 4 | value >> 4);
  SetFlags(AllFlags, FlagIf(value == 0, FlagZ));
}

inline void ShiftRightLogical(uint8_t& value) {  // SRL
  const uint8_t old = value;
  value = uint8_t(old >> 1);
  SetFlags(AllFlags, FlagIf(value == 0, FlagZ) | FlagIf(old & 0x01, FlagC));
}

template <int Bit> void ResetBit(uint8_t& value) { value = uint8_t(value & ~(1 << Bit)); }

template <int Bit> void SetBit(uint8_t& value) { value = uint8_t(value | 1 << Bit); }

template <int Bit> void TestBit(uint8_t value) {  // BIT: C stays
  SetFlags(FlagZ | FlagN | FlagH, FlagIf(!(value & 1 << Bit), FlagZ) | FlagH);
}

// Pushes a 16-bit value, high byte first. Each decrement wraps SP within 0x0000-0xFFFF, so
// a push with SP at 0x0000 or 0x0001 goes on at 0xFFFF and never leaves the address space.
// PushWord writes through WriteByte; PushWith through the given routine (the published
// processor's WriteCycle).
void PushWord(uint16_t value);
template <void (*Write)(uint16_t, uint8_t)> inline void PushWith(uint16_t value) {
  MachineState& m = Machine;
  m.SP = (m.SP - 1) & 0xFFFF;
  Write(uint16_t(m.SP), uint8_t(value >> 8));
  m.SP = (m.SP - 1) & 0xFFFF;
  Write(uint16_t(m.SP), uint8_t(value));
}

// Pops a 16-bit value, low byte first. The stack guard runs first: with SP (as a signed
// value) at 0xFFFE or above the program ends and nothing is popped; false then. PopWord reads
// through ReadByte, PopWith through the given routine.
template <uint8_t (*Read)(uint16_t)> inline bool PopWith(uint16_t& value) {
  MachineState& m = Machine;
  if (int32_t(m.SP) >= StackGuardLimit) {
    StackOverflow();
    return false;
  }
  const uint8_t low = Read(uint16_t(m.SP++));
  value = uint16_t(Read(uint16_t(m.SP++)) << 8 | low);
  return true;
}
inline bool PopWord(uint16_t& value) { return PopWith<ReadByte>(value); }

// CB-prefixed operand access: a register in place, or the byte at HL read once and written once.
using ByteOperation = void (*)(uint8_t&);

template <ByteOperation Op, Reg8 R> void ModifyR() {
  Op(Machine.*R);
  Machine.PC += 2;
}

template <ByteOperation Op> void ModifyHl() {
  const uint16_t address = GetPair<CpuOperand::HL>();
  uint8_t value = ReadByte(address);
  Op(value);
  WriteByte(address, value);
  Machine.PC += 2;
}

// ---- Conditional jumps, calls and returns, shared by both processors. Taken, they cost what
// the cost grid says, or TakenCycles where that is not 0 (the published taken costs).

template <CpuOperand::Condition Cc, uint8_t TakenCycles = 0> void JrCcE() {  // JR cc,e: e is read only when taken
  if (ConditionHolds<Cc>()) {
    Machine.PC += uint32_t(2 + int8_t(ReadD8()));
    if constexpr (TakenCycles != 0) Machine.StepCycles = TakenCycles;
  } else {
    Machine.PC += 2;
  }
}

template <CpuOperand::Condition Cc, uint8_t TakenCycles = 0> void JpCcA16() {  // JP cc,a16: the operand is read only when taken
  if (ConditionHolds<Cc>()) {
    Machine.PC = ReadD16();
    if constexpr (TakenCycles != 0) Machine.StepCycles = TakenCycles;
  } else {
    Machine.PC += 3;
  }
}

// 0xCD CALL a16: the return address is pushed before the target is read.
inline void CallA16() {
  const uint32_t pc = Machine.PC;
  PushWord(uint16_t(pc + 3));
  Machine.PC = ReadWordAt(pc + 1);
}

template <CpuOperand::Condition Cc, uint8_t TakenCycles = 0> void CallCcA16() {  // CALL cc,a16
  if (ConditionHolds<Cc>()) {
    CallA16();
    if constexpr (TakenCycles != 0) Machine.StepCycles = TakenCycles;
  } else {
    Machine.PC += 3;
  }
}

template <CpuOperand::Condition Cc, uint8_t TakenCycles = 0> void RetCc() {  // RET cc: the stack guard runs only when taken
  if (!ConditionHolds<Cc>()) {
    Machine.PC += 1;
    return;
  }
  uint16_t target;
  if (!PopWord(target)) return;
  Machine.PC = target;
  if constexpr (TakenCycles != 0) Machine.StepCycles = TakenCycles;
}
