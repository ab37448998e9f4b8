// The published processor's instructions at M-cycle grain: each handler makes its reads, writes
// and internal cycles in the published order through ReadCycle, WriteCycle and IdleCycle
// (core/bus_cycle.h), after the opcode fetch that the step made. As in the default handlers, PC
// stays on the opcode until the handler advances it by the length or loads a new one; operand
// bytes are read at PC + 1 and PC + 2 (the bus address wraps). An instruction that only works on
// registers in its one M-cycle, with the default flags, keeps its default handler: Default in
// the grids below stands for the default table's entry.
#include <iterator>

#include "core/bus_cycle.h"
#include "core/cpu.h"
#include "core/cpu_ops.h"

namespace {

using namespace CpuOperand;

uint16_t Hl() { return GetPair<HL>(); }

// The instruction's byte at PC + offset, in an M-cycle of its own.
uint8_t OperandCycle(uint32_t offset) { return ReadCycle(uint16_t(Machine.PC + offset)); }

// The two bytes after the opcode, low first.
uint16_t Operand16Cycles() {
  const uint8_t low = OperandCycle(1);
  return uint16_t(OperandCycle(2) << 8 | low);
}

// The stack in M-cycles: high byte first on a push, low byte first on a pop (with the guard).
void PushCycles(uint16_t value) { PushWith<WriteCycle>(value); }
bool PopCycles(uint16_t& value) { return PopWith<ReadCycle>(value); }

// ---- 8-bit loads

template <Reg8 To> void LdRHl() {  // LD r,(HL): F, R[HL]
  Machine.*To = ReadCycle(Hl());
  Machine.PC += 1;
}

template <Reg8 From> void LdHlR() {  // LD (HL),r: F, W[HL]
  WriteCycle(Hl(), Machine.*From);
  Machine.PC += 1;
}

template <Reg8 To> void LdRD8() {  // LD r,d8: F, R n
  Machine.*To = OperandCycle(1);
  Machine.PC += 2;
}

void LdHlD8() {  // 0x36 LD (HL),d8: F, R n, W[HL]
  const uint8_t value = OperandCycle(1);
  WriteCycle(Hl(), value);
  Machine.PC += 2;
}

template <Pair P> void LdRrA() {  // LD (BC),A; LD (DE),A: F, W[rr]
  WriteCycle(GetPair<P>(), Machine.A);
  Machine.PC += 1;
}

template <Pair P> void LdARr() {  // LD A,(BC); LD A,(DE): F, R[rr]
  Machine.A = ReadCycle(GetPair<P>());
  Machine.PC += 1;
}

template <int Step> void LdHlStepA() {  // LD (HL+),A; LD (HL-),A: F, W[HL]
  const uint16_t address = Hl();
  WriteCycle(address, Machine.A);
  SetPair<HL>(uint16_t(address + Step));
  Machine.PC += 1;
}

template <int Step> void LdAHlStep() {  // LD A,(HL+); LD A,(HL-): F, R[HL]
  const uint16_t address = Hl();
  Machine.A = ReadCycle(address);
  SetPair<HL>(uint16_t(address + Step));
  Machine.PC += 1;
}

void LdA16A() {  // 0xEA LD (a16),A: F, R low, R high, W
  const uint16_t address = Operand16Cycles();
  WriteCycle(address, Machine.A);
  Machine.PC += 3;
}

void LdAA16() {  // 0xFA LD A,(a16): F, R low, R high, R
  const uint16_t address = Operand16Cycles();
  Machine.A = ReadCycle(address);
  Machine.PC += 3;
}

void LdhA8A() {  // 0xE0 LDH (a8),A: F, R n, W[0xFF00 + n]
  const uint8_t offset = OperandCycle(1);
  WriteCycle(uint16_t(IoPageBase | offset), Machine.A);
  Machine.PC += 2;
}

void LdhAA8() {  // 0xF0 LDH A,(a8): F, R n, R[0xFF00 + n]
  const uint8_t offset = OperandCycle(1);
  Machine.A = ReadCycle(uint16_t(IoPageBase | offset));
  Machine.PC += 2;
}

void LdhCA() {  // 0xE2 LD (C),A: F, W[0xFF00 + C]
  WriteCycle(uint16_t(IoPageBase | Machine.C), Machine.A);
  Machine.PC += 1;
}

void LdhAC() {  // 0xF2 LD A,(C): F, R[0xFF00 + C]
  Machine.A = ReadCycle(uint16_t(IoPageBase | Machine.C));
  Machine.PC += 1;
}

// ---- 16-bit loads and the stack

template <Pair P> void LdRrD16() {  // LD rr,d16: F, R low, R high
  SetPair<P>(Operand16Cycles());
  Machine.PC += 3;
}

void LdA16Sp() {  // 0x08 LD (a16),SP: F, R low, R high, W SP low, W SP high
  const uint16_t address = Operand16Cycles();
  WriteCycle(address, uint8_t(Machine.SP));
  WriteCycle(uint16_t(address + 1), uint8_t(Machine.SP >> 8));
  Machine.PC += 3;
}

void LdSpHl() {  // 0xF9 LD SP,HL: F, I
  IdleCycle();
  Machine.SP = Hl();
  Machine.PC += 1;
}

template <Pair P> void PushRr() {  // PUSH rr: F, I, W high, W low
  IdleCycle();
  PushCycles(GetPair<P>());
  Machine.PC += 1;
}

template <Pair P> void PopRr() {  // POP rr: F, R low, R high
  uint16_t value;
  if (!PopCycles(value)) return;
  SetPair<P>(value);
  Machine.PC += 1;
}

void PopAf() {  // 0xF1 POP AF: F, R low, R high; bits 0-3 of F read as 0
  uint16_t value;
  if (!PopCycles(value)) return;
  Machine.A = uint8_t(value >> 8);
  Machine.F = uint8_t(value & AllFlags);
  Machine.PC += 1;
}

void LdHlSpE() {  // 0xF8 LD HL,SP+e: F, R e, I
  const int8_t offset = int8_t(OperandCycle(1));
  IdleCycle();
  SetPair<HL>(OffsetSp(offset));
  Machine.PC += 2;
}

// ---- Arithmetic and logic

using AluOperation = void (*)(uint8_t);

template <AluOperation Op> void AluHl() {  // op A,(HL): F, R[HL]
  Op(ReadCycle(Hl()));
  Machine.PC += 1;
}

template <AluOperation Op> void AluD8() {  // op A,d8: F, R n
  Op(OperandCycle(1));
  Machine.PC += 2;
}

template <Reg8 R> void SbcAR() {  // SBC A,r: F
  SubtractWithBorrow(Machine.*R);
  Machine.PC += 1;
}

void IncHl() {  // 0x34 INC (HL): F, R[HL], W[HL]
  const uint16_t address = Hl();
  const uint8_t value = ReadCycle(address);
  WriteCycle(address, Incremented(value));
  Machine.PC += 1;
}

void DecHl() {  // 0x35 DEC (HL): F, R[HL], W[HL]
  const uint16_t address = Hl();
  uint8_t value = ReadCycle(address);
  DecByte(value);
  WriteCycle(address, value);
  Machine.PC += 1;
}

template <Pair P> void Inc16Rr() {  // INC rr: F, I
  IdleCycle();
  SetPair<P>(uint16_t(GetPair<P>() + 1));
  Machine.PC += 1;
}

template <Pair P> void Dec16Rr() {  // DEC rr: F, I
  IdleCycle();
  SetPair<P>(uint16_t(GetPair<P>() - 1));
  Machine.PC += 1;
}

template <Pair P> void AddHlRr() {  // ADD HL,rr: F, I
  IdleCycle();
  AddToHlPublished(GetPair<P>());
  Machine.PC += 1;
}

void AddSpE() {  // 0xE8 ADD SP,e: F, R e, I, I
  const int8_t offset = int8_t(OperandCycle(1));
  IdleCycle();
  IdleCycle();
  Machine.SP = OffsetSp(offset);
  Machine.PC += 2;
}

void Daa() {  // 0x27 DAA: F
  DecimalAdjustPublished();
  Machine.PC += 1;
}

// ---- Jumps, calls and returns: the operands are read whether or not the condition holds

void JpA16() {  // 0xC3 JP a16: F, R low, R high, I
  const uint16_t target = Operand16Cycles();
  IdleCycle();
  Machine.PC = target;
}

template <Condition Cc> void JpCcA16() {  // JP cc,a16: F, R low, R high (, I when taken)
  const uint16_t target = Operand16Cycles();
  if (!ConditionHolds<Cc>()) {
    Machine.PC += 3;
    return;
  }
  IdleCycle();
  Machine.PC = target;
}

void JrE() {  // 0x18 JR e: F, R e, I
  const int8_t offset = int8_t(OperandCycle(1));
  IdleCycle();
  Machine.PC += uint32_t(2 + offset);
}

template <Condition Cc> void JrCcE() {  // JR cc,e: F, R e (, I when taken)
  const int8_t offset = int8_t(OperandCycle(1));
  if (!ConditionHolds<Cc>()) {
    Machine.PC += 2;
    return;
  }
  IdleCycle();
  Machine.PC += uint32_t(2 + offset);
}

void CallA16() {  // 0xCD CALL a16: F, R low, R high, I, W high, W low
  const uint16_t target = Operand16Cycles();
  IdleCycle();
  PushCycles(uint16_t(Machine.PC + 3));
  Machine.PC = target;
}

template <Condition Cc> void CallCcA16() {  // CALL cc,a16: F, R low, R high (, I, W high, W low when taken)
  const uint16_t target = Operand16Cycles();
  if (!ConditionHolds<Cc>()) {
    Machine.PC += 3;
    return;
  }
  IdleCycle();
  PushCycles(uint16_t(Machine.PC + 3));
  Machine.PC = target;
}

void Ret() {  // 0xC9 RET: F, R low, R high, I
  uint16_t target;
  if (!PopCycles(target)) return;
  IdleCycle();
  Machine.PC = target;
}

void Reti() {  // 0xD9 RETI: as RET; IME is 1 for the check that ends the instruction
  uint16_t target;
  if (!PopCycles(target)) return;
  IdleCycle();
  Machine.PC = target;
  Machine.IME = 1;
}

template <Condition Cc> void RetCc() {  // RET cc: F, I (, R low, R high, I when taken)
  IdleCycle();
  if (!ConditionHolds<Cc>()) {
    Machine.PC += 1;
    return;
  }
  Ret();
}

template <uint16_t Vector> void Rst() {  // RST n: F, I, W high, W low
  IdleCycle();
  PushCycles(uint16_t(Machine.PC + 1));
  Machine.PC = Vector;
}

void PrefixCb() {  // 0xCB: F, F, then the CB instruction's own cycles
  PublishedCbOps[OperandCycle(1)]();
}

// ---- The CB-prefixed forms on (HL)

template <ByteOperation Op> void ModifyHl() {  // op (HL): F, F, R[HL], W[HL]
  const uint16_t address = Hl();
  uint8_t value = ReadCycle(address);
  Op(value);
  WriteCycle(address, value);
  Machine.PC += 2;
}

template <int N> void BitHl() {  // BIT b,(HL): F, F, R[HL]
  TestBit<N>(ReadCycle(Hl()));
  Machine.PC += 2;
}

// ---- One name per opcode

constexpr OpHandler Default = nullptr;  // the default table's handler

constexpr OpHandler
    LdBcD16 = LdRrD16<BC>, LdDeD16 = LdRrD16<DE>, LdHlD16 = LdRrD16<HL>, LdSpD16 = LdRrD16<SP>,
    Inc16Bc = Inc16Rr<BC>, Inc16De = Inc16Rr<DE>, Inc16Hl = Inc16Rr<HL>, Inc16Sp = Inc16Rr<SP>,
    Dec16Bc = Dec16Rr<BC>, Dec16De = Dec16Rr<DE>, Dec16Hl = Dec16Rr<HL>, Dec16Sp = Dec16Rr<SP>,
    AddHlBc = AddHlRr<BC>, AddHlDe = AddHlRr<DE>, AddHlHl = AddHlRr<HL>, AddHlSp = AddHlRr<SP>,
    LdBD8 = LdRD8<B>, LdCD8 = LdRD8<C>, LdDD8 = LdRD8<D>, LdED8 = LdRD8<E>,
    LdHD8 = LdRD8<H>, LdLD8 = LdRD8<L>, LdAD8 = LdRD8<A>,
    LdBcA = LdRrA<BC>, LdDeA = LdRrA<DE>, LdABc = LdARr<BC>, LdADe = LdARr<DE>,
    LdHliA = LdHlStepA<+1>, LdHldA = LdHlStepA<-1>, LdAHli = LdAHlStep<+1>, LdAHld = LdAHlStep<-1>,
    LdBHl = LdRHl<B>, LdCHl = LdRHl<C>, LdDHl = LdRHl<D>, LdEHl = LdRHl<E>,
    LdHHl = LdRHl<H>, LdLHl = LdRHl<L>, LdAHl = LdRHl<A>,
    LdHlB = LdHlR<B>, LdHlC = LdHlR<C>, LdHlD = LdHlR<D>, LdHlE = LdHlR<E>,
    LdHlH = LdHlR<H>, LdHlL = LdHlR<L>, LdHlA = LdHlR<A>,
    AddAHl = AluHl<Add8>, AdcAHl = AluHl<AddWithCarry>, SubHl = AluHl<Sub8>, SbcAHl = AluHl<SubtractWithBorrow>,
    AndHl = AluHl<And8>, XorHl = AluHl<Xor8>, OrHl = AluHl<Or8>, CpHl = AluHl<Cp8>,
    AddAD8 = AluD8<Add8>, AdcAD8 = AluD8<AddWithCarry>, SubD8 = AluD8<Sub8>, SbcAD8 = AluD8<SubtractWithBorrow>,
    AndD8 = AluD8<And8>, XorD8 = AluD8<Xor8>, OrD8 = AluD8<Or8>, CpD8 = AluD8<Cp8>,
    SbcAB = SbcAR<B>, SbcAC = SbcAR<C>, SbcAD = SbcAR<D>, SbcAE = SbcAR<E>,
    SbcAH = SbcAR<H>, SbcAL = SbcAR<L>, SbcAA = SbcAR<A>,
    JrNzE = JrCcE<IfNz>, JrZE = JrCcE<IfZ>, JrNcE = JrCcE<IfNc>, JrCE = JrCcE<IfC>,
    JpNzA16 = JpCcA16<IfNz>, JpZA16 = JpCcA16<IfZ>, JpNcA16 = JpCcA16<IfNc>, JpCA16 = JpCcA16<IfC>,
    CallNzA16 = CallCcA16<IfNz>, CallZA16 = CallCcA16<IfZ>, CallNcA16 = CallCcA16<IfNc>, CallCA16 = CallCcA16<IfC>,
    RetNz = RetCc<IfNz>, RetZ = RetCc<IfZ>, RetNc = RetCc<IfNc>, RetC = RetCc<IfC>,
    PushBc = PushRr<BC>, PushDe = PushRr<DE>, PushHl = PushRr<HL>, PushAf = PushRr<AF>,
    PopBc = PopRr<BC>, PopDe = PopRr<DE>, PopHl = PopRr<HL>,
    Rst00 = Rst<0x00>, Rst08 = Rst<0x08>, Rst10 = Rst<0x10>, Rst18 = Rst<0x18>,
    Rst20 = Rst<0x20>, Rst28 = Rst<0x28>, Rst30 = Rst<0x30>, Rst38 = Rst<0x38>,
    Halt = HaltPublished, Ei = EiPublished, Stop = StopPublished;

// The published table before the default entries are put in.
constexpr OpHandler BaseGrid[256] = {
    //         x0       x1        x2        x3        x4          x5       x6       x7       x8        x9        xA       xB         xC         xD        xE       xF
    /* 0x00 */ Default, LdBcD16,  LdBcA,    Inc16Bc,  Default,    Default, LdBD8,   Default, LdA16Sp,  AddHlBc,  LdABc,   Dec16Bc,   Default,   Default,  LdCD8,   Default,
    /* 0x10 */ Stop,    LdDeD16,  LdDeA,    Inc16De,  Default,    Default, LdDD8,   Default, JrE,      AddHlDe,  LdADe,   Dec16De,   Default,   Default,  LdED8,   Default,
    /* 0x20 */ JrNzE,   LdHlD16,  LdHliA,   Inc16Hl,  Default,    Default, LdHD8,   Daa,     JrZE,     AddHlHl,  LdAHli,  Dec16Hl,   Default,   Default,  LdLD8,   Default,
    /* 0x30 */ JrNcE,   LdSpD16,  LdHldA,   Inc16Sp,  IncHl,      DecHl,   LdHlD8,  Default, JrCE,     AddHlSp,  LdAHld,  Dec16Sp,   Default,   Default,  LdAD8,   Default,
    /* 0x40 */ Default, Default,  Default,  Default,  Default,    Default, LdBHl,   Default, Default,  Default,  Default, Default,   Default,   Default,  LdCHl,   Default,
    /* 0x50 */ Default, Default,  Default,  Default,  Default,    Default, LdDHl,   Default, Default,  Default,  Default, Default,   Default,   Default,  LdEHl,   Default,
    /* 0x60 */ Default, Default,  Default,  Default,  Default,    Default, LdHHl,   Default, Default,  Default,  Default, Default,   Default,   Default,  LdLHl,   Default,
    /* 0x70 */ LdHlB,   LdHlC,    LdHlD,    LdHlE,    LdHlH,      LdHlL,   Halt,    LdHlA,   Default,  Default,  Default, Default,   Default,   Default,  LdAHl,   Default,
    /* 0x80 */ Default, Default,  Default,  Default,  Default,    Default, AddAHl,  Default, Default,  Default,  Default, Default,   Default,   Default,  AdcAHl,  Default,
    /* 0x90 */ Default, Default,  Default,  Default,  Default,    Default, SubHl,   Default, SbcAB,    SbcAC,    SbcAD,   SbcAE,     SbcAH,     SbcAL,    SbcAHl,  SbcAA,
    /* 0xA0 */ Default, Default,  Default,  Default,  Default,    Default, AndHl,   Default, Default,  Default,  Default, Default,   Default,   Default,  XorHl,   Default,
    /* 0xB0 */ Default, Default,  Default,  Default,  Default,    Default, OrHl,    Default, Default,  Default,  Default, Default,   Default,   Default,  CpHl,    Default,
    /* 0xC0 */ RetNz,   PopBc,    JpNzA16,  JpA16,    CallNzA16,  PushBc,  AddAD8,  Rst00,   RetZ,     Ret,      JpZA16,  PrefixCb,  CallZA16,  CallA16,  AdcAD8,  Rst08,
    /* 0xD0 */ RetNc,   PopDe,    JpNcA16,  Default,  CallNcA16,  PushDe,  SubD8,   Rst10,   RetC,     Reti,     JpCA16,  Default,   CallCA16,  Default,  SbcAD8,  Rst18,
    /* 0xE0 */ LdhA8A,  PopHl,    LdhCA,    Default,  Default,    PushHl,  AndD8,   Rst20,   AddSpE,   Default,  LdA16A,  Default,   Default,   Default,  XorD8,   Rst28,
    /* 0xF0 */ LdhAA8,  PopAf,    LdhAC,    Default,  Default,    PushAf,  OrD8,    Rst30,   LdHlSpE,  LdSpHl,   LdAA16,  Ei,        Default,   Default,  CpD8,    Rst38,
};
static_assert(std::size(BaseGrid) == 256);

template <Reg8 R> constexpr OpHandler Rl = ModifyR<RotateLeftThroughCarrySettingZ, R>;   // RL r: Z from the result
template <Reg8 R> constexpr OpHandler Rr = ModifyR<RotateRightThroughCarrySettingZ, R>;  // RR r: Z from the result
constexpr OpHandler RlcHl = ModifyHl<RotateLeftCircular>, RrcHl = ModifyHl<RotateRightCircular>,
                    RlHl = ModifyHl<RotateLeftThroughCarrySettingZ>, RrHl = ModifyHl<RotateRightThroughCarrySettingZ>,
                    SlaHl = ModifyHl<ShiftLeftArithmetic>, SraHl = ModifyHl<ShiftRightArithmetic>,
                    SwapHl = ModifyHl<SwapNibbles>, SrlHl = ModifyHl<ShiftRightLogical>;
template <int N> constexpr OpHandler ResHl = ModifyHl<ResetBit<N>>;
template <int N> constexpr OpHandler SetHl = ModifyHl<SetBit<N>>;

// The register forms keep their default handlers (F, F: the prefix handler reads the second
// byte), but for RL and RR, whose flags differ.
constexpr OpHandler CbGrid[256] = {
    //         x0       x1       x2       x3       x4       x5       x6         x7       x8       x9       xA       xB       xC       xD       xE         xF
    /* 0x00 */ Default, Default, Default, Default, Default, Default, RlcHl,     Default, Default, Default, Default, Default, Default, Default, RrcHl,     Default,
    /* 0x10 */ Rl<B>,   Rl<C>,   Rl<D>,   Rl<E>,   Rl<H>,   Rl<L>,   RlHl,      Rl<A>,   Rr<B>,   Rr<C>,   Rr<D>,   Rr<E>,   Rr<H>,   Rr<L>,   RrHl,      Rr<A>,
    /* 0x20 */ Default, Default, Default, Default, Default, Default, SlaHl,     Default, Default, Default, Default, Default, Default, Default, SraHl,     Default,
    /* 0x30 */ Default, Default, Default, Default, Default, Default, SwapHl,    Default, Default, Default, Default, Default, Default, Default, SrlHl,     Default,
    /* 0x40 */ Default, Default, Default, Default, Default, Default, BitHl<0>,  Default, Default, Default, Default, Default, Default, Default, BitHl<1>,  Default,
    /* 0x50 */ Default, Default, Default, Default, Default, Default, BitHl<2>,  Default, Default, Default, Default, Default, Default, Default, BitHl<3>,  Default,
    /* 0x60 */ Default, Default, Default, Default, Default, Default, BitHl<4>,  Default, Default, Default, Default, Default, Default, Default, BitHl<5>,  Default,
    /* 0x70 */ Default, Default, Default, Default, Default, Default, BitHl<6>,  Default, Default, Default, Default, Default, Default, Default, BitHl<7>,  Default,
    /* 0x80 */ Default, Default, Default, Default, Default, Default, ResHl<0>,  Default, Default, Default, Default, Default, Default, Default, ResHl<1>,  Default,
    /* 0x90 */ Default, Default, Default, Default, Default, Default, ResHl<2>,  Default, Default, Default, Default, Default, Default, Default, ResHl<3>,  Default,
    /* 0xA0 */ Default, Default, Default, Default, Default, Default, ResHl<4>,  Default, Default, Default, Default, Default, Default, Default, ResHl<5>,  Default,
    /* 0xB0 */ Default, Default, Default, Default, Default, Default, ResHl<6>,  Default, Default, Default, Default, Default, Default, Default, ResHl<7>,  Default,
    /* 0xC0 */ Default, Default, Default, Default, Default, Default, SetHl<0>,  Default, Default, Default, Default, Default, Default, Default, SetHl<1>,  Default,
    /* 0xD0 */ Default, Default, Default, Default, Default, Default, SetHl<2>,  Default, Default, Default, Default, Default, Default, Default, SetHl<3>,  Default,
    /* 0xE0 */ Default, Default, Default, Default, Default, Default, SetHl<4>,  Default, Default, Default, Default, Default, Default, Default, SetHl<5>,  Default,
    /* 0xF0 */ Default, Default, Default, Default, Default, Default, SetHl<6>,  Default, Default, Default, Default, Default, Default, Default, SetHl<7>,  Default,
};
static_assert(std::size(CbGrid) == 256);

// The default tables are constant-initialised, so they are complete before this runs.
bool FillTable(OpHandler (&table)[256], const OpHandler (&grid)[256], const OpHandler* defaults) {
  for (uint32_t i = 0; i < 256; i++) table[i] = grid[i] != Default ? grid[i] : defaults[i];
  return true;
}

}  // namespace

OpHandler PublishedBaseOps[256];
OpHandler PublishedCbOps[256];

static const bool PublishedTablesFilled =
    FillTable(PublishedBaseOps, BaseGrid, BaseOps) && FillTable(PublishedCbOps, CbGrid, CbOps);
