// The 244 unprefixed instructions and their dispatch table. A family of opcodes that differ
// only in a register, pair or condition shares one template; the table names one
// instantiation per opcode, so nothing is decoded while running. Each handler advances PC by
// its length or loads a new PC; CpuStep stores the cost from OpcodeCycles.
#include <iterator>

#include "core/cpu.h"
#include "core/cpu_ops.h"
#include "core/quiet_stretch.h"

namespace {

using namespace CpuOperand;

// ---- 8-bit loads

template <Reg8 To, Reg8 From> void LdRR() {  // LD r,r'
  Machine.*To = Machine.*From;
  Machine.PC += 1;
}

template <Reg8 To> void LdRHl() {  // LD r,(HL)
  Machine.*To = ReadByte(GetPair<HL>());
  Machine.PC += 1;
}

template <Reg8 From> void LdHlR() {  // LD (HL),r
  WriteByte(GetPair<HL>(), Machine.*From);
  Machine.PC += 1;
}

template <Reg8 To> void LdRD8() {  // LD r,d8
  Machine.*To = ReadD8();
  Machine.PC += 2;
}

void LdHlD8() {  // 0x36 LD (HL),d8
  WriteByte(GetPair<HL>(), ReadD8());
  Machine.PC += 2;
}

template <Pair P> void LdRrA() {  // LD (BC),A; LD (DE),A
  WriteByte(GetPair<P>(), Machine.A);
  Machine.PC += 1;
}

template <Pair P> void LdARr() {  // LD A,(BC); LD A,(DE)
  Machine.A = ReadByte(GetPair<P>());
  Machine.PC += 1;
}

// LD (HL+),A; LD (HL-),A: HL steps after the access and wraps within 16 bits.
template <int Step> void LdHlStepA() {
  const uint16_t address = GetPair<HL>();
  WriteByte(address, Machine.A);
  SetPair<HL>(uint16_t(address + Step));
  Machine.PC += 1;
}

// LD A,(HL+); LD A,(HL-)
template <int Step> void LdAHlStep() {
  const uint16_t address = GetPair<HL>();
  Machine.A = ReadByte(address);
  SetPair<HL>(uint16_t(address + Step));
  Machine.PC += 1;
}

void LdA16A() {  // 0xEA LD (a16),A
  WriteByte(ReadD16(), Machine.A);
  Machine.PC += 3;
}

void LdAA16() {  // 0xFA LD A,(a16)
  Machine.A = ReadByte(ReadD16());
  Machine.PC += 3;
}

void LdhA8A() {  // 0xE0 LDH (a8),A
  WriteByte(uint16_t(IoPageBase | ReadD8()), Machine.A);
  Machine.PC += 2;
}

void LdhAA8() {  // 0xF0 LDH A,(a8)
  Machine.A = ReadIoPage(ReadD8());
  Machine.PC += 2;
}

void LdhCA() {  // 0xE2 LD (C),A
  WriteByte(uint16_t(IoPageBase | Machine.C), Machine.A);
  Machine.PC += 1;
}

void LdhAC() {  // 0xF2 LD A,(C)
  Machine.A = ReadIoPage(Machine.C);
  Machine.PC += 1;
}

// ---- 16-bit loads and the stack

template <Pair P> void LdRrD16() {  // LD rr,d16
  SetPair<P>(ReadD16());
  Machine.PC += 3;
}

// 0x08 LD (a16),SP. With a16 = 0xFFFF the high byte goes to 0x0000 (the bus address wraps).
void LdA16Sp() {
  const uint16_t address = ReadD16();
  WriteByte(address, uint8_t(Machine.SP));
  WriteByte(uint16_t(address + 1), uint8_t(Machine.SP >> 8));
  Machine.PC += 3;
}

void LdSpHl() {  // 0xF9 LD SP,HL
  Machine.SP = GetPair<HL>();
  Machine.PC += 1;
}

// 0xF8 LD HL,SP+e: C = (SP > result) for either sign of e.
void LdHlSpE() {
  const int8_t offset = int8_t(ReadD8());
  const uint32_t sp = Machine.SP;
  const uint32_t result = (sp + uint32_t(int32_t(offset))) & 0xFFFF;
  SetPair<HL>(uint16_t(result));
  SetFlags(AllFlags, HalfCarryInto12(offset, sp, result) | FlagIf(sp > result, FlagC));
  Machine.PC += 2;
}

template <Pair P> void PushRr() {  // PUSH rr
  PushWord(GetPair<P>());
  Machine.PC += 1;
}

template <Pair P> void PopRr() {  // POP rr; POP AF loads all eight bits of F
  uint16_t value;
  if (!PopWord(value)) return;
  SetPair<P>(value);
  Machine.PC += 1;
}

// ---- 8-bit arithmetic and logic on A (the operations are shared: core/cpu.h)

using AluOperation = void (*)(uint8_t);

template <AluOperation Op, Reg8 R> void AluR() {  // op A,r
  Op(Machine.*R);
  Machine.PC += 1;
}

template <AluOperation Op> void AluHl() {  // op A,(HL)
  Op(ReadByte(GetPair<HL>()));
  Machine.PC += 1;
}

template <AluOperation Op> void AluD8() {  // op A,d8
  Op(ReadD8());
  Machine.PC += 2;
}

// ---- Increments and decrements

template <Reg8 R> void IncR() {  // INC r
  Machine.*R = Incremented(Machine.*R);
  Machine.PC += 1;
}

template <Reg8 R> void DecR() {  // DEC r
  DecByte(Machine.*R);
  Machine.PC += 1;
}

// 0x34 INC (HL): one read, one write.
void IncHl() {
  const uint16_t address = GetPair<HL>();
  WriteByte(address, Incremented(ReadByte(address)));
  Machine.PC += 1;
}

// 0x35 DEC (HL): one read, one write.
void DecHl() {
  const uint16_t address = GetPair<HL>();
  uint8_t value = ReadByte(address);
  DecByte(value);
  WriteByte(address, value);
  Machine.PC += 1;
}

template <Pair P> void Inc16Rr() {  // INC rr: 0xFFFF becomes 0x0000
  SetPair<P>(uint16_t(GetPair<P>() + 1));
  Machine.PC += 1;
}

template <Pair P> void Dec16Rr() {  // DEC rr: 0x0000 becomes 0xFFFF
  SetPair<P>(uint16_t(GetPair<P>() - 1));
  Machine.PC += 1;
}

template <Pair P> void AddHlRr() {  // ADD HL,rr
  AddToHl(GetPair<P>());
  Machine.PC += 1;
}

void AddSpE() {  // 0xE8 ADD SP,e
  AddToSp(int8_t(ReadD8()));
  Machine.PC += 2;
}

// ---- Rotates of A and flag operations

void Rlca() {  // 0x07 RLCA
  RotateLeftCircularA();
  Machine.PC += 1;
}

void Rrca() {  // 0x0F RRCA
  RotateRightCircularA();
  Machine.PC += 1;
}

void Rla() {  // 0x17 RLA
  RotateLeftThroughCarry(Machine.A);
  Machine.PC += 1;
}

void Rra() {  // 0x1F RRA
  RotateRightThroughCarry(Machine.A);
  Machine.PC += 1;
}

// The decimal adjust: by N, C and H before the instruction and by the nibbles of A, the
// first matching row gives the amount added to A and the new C.
struct DaaRow {
  uint8_t N, C, H;
  uint8_t LowMin, LowMax, HighMin, HighMax;
  uint8_t Add, NewC;
};
constexpr DaaRow DaaTable[] = {
    // N  C  H  low      high       add  new C
    {0, 0, 0, 0x0, 0x9, 0x0, 0x9, 0x00, 0},
    {0, 0, 0, 0x0, 0x9, 0xA, 0xF, 0x60, 1},
    {0, 0, 0, 0xA, 0xF, 0x0, 0x8, 0x06, 0},
    {0, 0, 0, 0xA, 0xF, 0x9, 0xF, 0x66, 1},
    {0, 0, 1, 0x0, 0xF, 0x0, 0x9, 0x06, 0},
    {0, 0, 1, 0x0, 0xF, 0xA, 0xF, 0x66, 1},
    {0, 1, 0, 0x0, 0x9, 0x0, 0xF, 0x60, 1},
    {0, 1, 0, 0xA, 0xF, 0x0, 0xF, 0x66, 1},
    {0, 1, 1, 0x0, 0xF, 0x0, 0xF, 0x66, 1},
    {1, 0, 0, 0x0, 0xF, 0x0, 0xF, 0x00, 0},
    {1, 0, 1, 0x0, 0xF, 0x0, 0xF, 0xFA, 0},
    {1, 1, 0, 0x0, 0xF, 0x0, 0xF, 0xA0, 1},
    {1, 1, 1, 0x0, 0xF, 0x0, 0xF, 0x9A, 1},
};

// 0x27 DAA: N keeps its value, H is cleared.
void Daa() {
  MachineState& m = Machine;
  const uint8_t n = (m.F & FlagN) ? 1 : 0, c = CarryBit(), h = (m.F & FlagH) ? 1 : 0;
  const uint8_t low = m.A & 0x0F, high = m.A >> 4;
  for (const DaaRow& row : DaaTable) {
    if (row.N != n || row.C != c || row.H != h) continue;
    if (low < row.LowMin || low > row.LowMax || high < row.HighMin || high > row.HighMax) continue;
    m.A = uint8_t(m.A + row.Add);
    SetFlags(FlagZ | FlagH | FlagC, FlagIf(m.A == 0, FlagZ) | FlagIf(row.NewC, FlagC));
    break;
  }
  m.PC += 1;
}

void Cpl() {  // 0x2F CPL
  Machine.A ^= 0xFF;
  SetFlags(FlagN | FlagH, FlagN | FlagH);
  Machine.PC += 1;
}

void Scf() {  // 0x37 SCF
  SetFlags(FlagN | FlagH | FlagC, FlagC);
  Machine.PC += 1;
}

void Ccf() {  // 0x3F CCF
  SetFlags(FlagN | FlagH | FlagC, FlagIf(!CarryBit(), FlagC));
  Machine.PC += 1;
}

void Nop() {  // 0x00 NOP
  Machine.PC += 1;
}

// ---- Jumps, calls and returns (the conditional ones and CALL a16: core/cpu_ops.h). Relative
// jumps add e to the 32-bit PC without reduction, so running off either end of the address
// space is caught at the next fetch.

void JpA16() {  // 0xC3 JP a16
  Machine.PC = ReadD16();
}

void JpHl() {  // 0xE9 JP (HL)
  Machine.PC = GetPair<HL>();
}

void JrE() {  // 0x18 JR e
  Machine.PC += uint32_t(2 + int8_t(ReadD8()));
}

void Ret() {  // 0xC9 RET
  uint16_t target;
  if (PopWord(target)) Machine.PC = target;
}

void Reti() {  // 0xD9 RETI
  uint16_t target;
  if (!PopWord(target)) return;
  Machine.PC = target;
  Machine.IME = 1;
  EventNow();  // the dispatch of this turn may take an interrupt
}

template <uint16_t Vector> void Rst() {  // RST n
  PushWord(uint16_t(Machine.PC + 1));
  Machine.PC = Vector;
}

// ---- Control

// 0x76 HALT. With IME 1 the processor waits on the HALT until an interrupt is dispatched.
// With IME 0 it does not halt: the next fetch reads the following byte twice. IME and the
// other flags are compared with 1, so that any other value a loaded state may hold reads as 0.
void Halt() {
  MachineState& m = Machine;
  if (m.IME == 1) {
    m.Halted = 1;
    HaltWaited = true;
    EventNow();
  } else {
    m.PC += 1;
    m.HaltBug = 1;
  }
}

void Di() {  // 0xF3 DI
  Machine.IME = 0;
  Machine.PC += 1;
}

void Ei() {  // 0xFB EI: takes effect at once, before the dispatch of the same turn
  Machine.IME = 1;
  EventNow();
  Machine.PC += 1;
}

// ---- One name per opcode

constexpr OpHandler
    // 0x01-0x3E: 16-bit loads and arithmetic, INC r, DEC r, LD r,d8, LD (rr),A, LD A,(rr)
    LdBcD16 = LdRrD16<BC>, LdDeD16 = LdRrD16<DE>, LdHlD16 = LdRrD16<HL>, LdSpD16 = LdRrD16<SP>,
    Inc16Bc = Inc16Rr<BC>, Inc16De = Inc16Rr<DE>, Inc16Hl = Inc16Rr<HL>, Inc16Sp = Inc16Rr<SP>,
    Dec16Bc = Dec16Rr<BC>, Dec16De = Dec16Rr<DE>, Dec16Hl = Dec16Rr<HL>, Dec16Sp = Dec16Rr<SP>,
    AddHlBc = AddHlRr<BC>, AddHlDe = AddHlRr<DE>, AddHlHl = AddHlRr<HL>, AddHlSp = AddHlRr<SP>,
    IncB = IncR<B>, IncC = IncR<C>, IncD = IncR<D>, IncE = IncR<E>, IncH = IncR<H>, IncL = IncR<L>, IncA = IncR<A>,
    DecB = DecR<B>, DecC = DecR<C>, DecD = DecR<D>, DecE = DecR<E>, DecH = DecR<H>, DecL = DecR<L>, DecA = DecR<A>,
    LdBD8 = LdRD8<B>, LdCD8 = LdRD8<C>, LdDD8 = LdRD8<D>, LdED8 = LdRD8<E>,
    LdHD8 = LdRD8<H>, LdLD8 = LdRD8<L>, LdAD8 = LdRD8<A>,
    LdBcA = LdRrA<BC>, LdDeA = LdRrA<DE>, LdABc = LdARr<BC>, LdADe = LdARr<DE>,
    LdHliA = LdHlStepA<+1>, LdHldA = LdHlStepA<-1>, LdAHli = LdAHlStep<+1>, LdAHld = LdAHlStep<-1>,
    // 0x40-0x7F: LD r,r', LD r,(HL), LD (HL),r
    LdBB = LdRR<B, B>, LdBC = LdRR<B, C>, LdBD = LdRR<B, D>, LdBE = LdRR<B, E>,
    LdBH = LdRR<B, H>, LdBL = LdRR<B, L>, LdBHl = LdRHl<B>, LdBA = LdRR<B, A>,
    LdCB = LdRR<C, B>, LdCC = LdRR<C, C>, LdCD = LdRR<C, D>, LdCE = LdRR<C, E>,
    LdCH = LdRR<C, H>, LdCL = LdRR<C, L>, LdCHl = LdRHl<C>, LdCA = LdRR<C, A>,
    LdDB = LdRR<D, B>, LdDC = LdRR<D, C>, LdDD = LdRR<D, D>, LdDE = LdRR<D, E>,
    LdDH = LdRR<D, H>, LdDL = LdRR<D, L>, LdDHl = LdRHl<D>, LdDA = LdRR<D, A>,
    LdEB = LdRR<E, B>, LdEC = LdRR<E, C>, LdED = LdRR<E, D>, LdEE = LdRR<E, E>,
    LdEH = LdRR<E, H>, LdEL = LdRR<E, L>, LdEHl = LdRHl<E>, LdEA = LdRR<E, A>,
    LdHB = LdRR<H, B>, LdHC = LdRR<H, C>, LdHD = LdRR<H, D>, LdHE = LdRR<H, E>,
    LdHH = LdRR<H, H>, LdHL = LdRR<H, L>, LdHHl = LdRHl<H>, LdHA = LdRR<H, A>,
    LdLB = LdRR<L, B>, LdLC = LdRR<L, C>, LdLD = LdRR<L, D>, LdLE = LdRR<L, E>,
    LdLH = LdRR<L, H>, LdLL = LdRR<L, L>, LdLHl = LdRHl<L>, LdLA = LdRR<L, A>,
    LdHlB = LdHlR<B>, LdHlC = LdHlR<C>, LdHlD = LdHlR<D>, LdHlE = LdHlR<E>,
    LdHlH = LdHlR<H>, LdHlL = LdHlR<L>, LdHlA = LdHlR<A>,
    LdAB = LdRR<A, B>, LdAC = LdRR<A, C>, LdAD = LdRR<A, D>, LdAE = LdRR<A, E>,
    LdAH = LdRR<A, H>, LdAL = LdRR<A, L>, LdAHl = LdRHl<A>, LdAA = LdRR<A, A>,
    // 0x80-0xBF and the d8 forms: ADD, ADC, SUB, SBC, AND, XOR, OR, CP
    AddAB = AluR<Add8, B>, AddAC = AluR<Add8, C>, AddAD = AluR<Add8, D>, AddAE = AluR<Add8, E>,
    AddAH = AluR<Add8, H>, AddAL = AluR<Add8, L>, AddAHl = AluHl<Add8>, AddAA = AluR<Add8, A>,
    AdcAB = AluR<AddWithCarry, B>, AdcAC = AluR<AddWithCarry, C>, AdcAD = AluR<AddWithCarry, D>,
    AdcAE = AluR<AddWithCarry, E>, AdcAH = AluR<AddWithCarry, H>, AdcAL = AluR<AddWithCarry, L>,
    AdcAHl = AluHl<AddWithCarry>, AdcAA = AluR<AddWithCarry, A>,
    SubB = AluR<Sub8, B>, SubC = AluR<Sub8, C>, SubD = AluR<Sub8, D>, SubE = AluR<Sub8, E>,
    SubH = AluR<Sub8, H>, SubL = AluR<Sub8, L>, SubHl = AluHl<Sub8>, SubA = AluR<Sub8, A>,
    SbcAB = AluR<SubtractWithCarry, B>, SbcAC = AluR<SubtractWithCarry, C>, SbcAD = AluR<SubtractWithCarry, D>,
    SbcAE = AluR<SubtractWithCarry, E>, SbcAH = AluR<SubtractWithCarry, H>, SbcAL = AluR<SubtractWithCarry, L>,
    SbcAHl = AluHl<SubtractWithCarry>, SbcAA = AluR<SubtractWithCarry, A>,
    AndB = AluR<And8, B>, AndC = AluR<And8, C>, AndD = AluR<And8, D>, AndE = AluR<And8, E>,
    AndH = AluR<And8, H>, AndL = AluR<And8, L>, AndHl = AluHl<And8>, AndA = AluR<And8, A>,
    XorB = AluR<Xor8, B>, XorC = AluR<Xor8, C>, XorD = AluR<Xor8, D>, XorE = AluR<Xor8, E>,
    XorH = AluR<Xor8, H>, XorL = AluR<Xor8, L>, XorHl = AluHl<Xor8>, XorA = AluR<Xor8, A>,
    OrB = AluR<Or8, B>, OrC = AluR<Or8, C>, OrD = AluR<Or8, D>, OrE = AluR<Or8, E>,
    OrH = AluR<Or8, H>, OrL = AluR<Or8, L>, OrHl = AluHl<Or8>, OrA = AluR<Or8, A>,
    CpB = AluR<Cp8, B>, CpC = AluR<Cp8, C>, CpD = AluR<Cp8, D>, CpE = AluR<Cp8, E>,
    CpH = AluR<Cp8, H>, CpL = AluR<Cp8, L>, CpHl = AluHl<Cp8>, CpA = AluR<Cp8, A>,
    AddAD8 = AluD8<Add8>, AdcAD8 = AluD8<AddWithCarry>, SubD8 = AluD8<Sub8>, SbcAD8 = AluD8<SubtractWithCarry>,
    AndD8 = AluD8<And8>, XorD8 = AluD8<Xor8>, OrD8 = AluD8<Or8>, CpD8 = AluD8<Cp8>,
    // 0xC0-0xFF: conditional flow, the stack, RST
    JrNzE = JrCcE<IfNz>, JrZE = JrCcE<IfZ>, JrNcE = JrCcE<IfNc>, JrCE = JrCcE<IfC>,
    JpNzA16 = JpCcA16<IfNz>, JpZA16 = JpCcA16<IfZ>, JpNcA16 = JpCcA16<IfNc>, JpCA16 = JpCcA16<IfC>,
    CallNzA16 = CallCcA16<IfNz>, CallZA16 = CallCcA16<IfZ>, CallNcA16 = CallCcA16<IfNc>, CallCA16 = CallCcA16<IfC>,
    RetNz = RetCc<IfNz>, RetZ = RetCc<IfZ>, RetNc = RetCc<IfNc>, RetC = RetCc<IfC>,
    PushBc = PushRr<BC>, PushDe = PushRr<DE>, PushHl = PushRr<HL>, PushAf = PushRr<AF>,
    PopBc = PopRr<BC>, PopDe = PopRr<DE>, PopHl = PopRr<HL>, PopAf = PopRr<AF>,
    Rst00 = Rst<0x00>, Rst08 = Rst<0x08>, Rst10 = Rst<0x10>, Rst18 = Rst<0x18>,
    Rst20 = Rst<0x20>, Rst28 = Rst<0x28>, Rst30 = Rst<0x30>, Rst38 = Rst<0x38>,
    // The undefined opcodes
    UndefD3 = Undefined<0xD3>, UndefDB = Undefined<0xDB>, UndefDD = Undefined<0xDD>, UndefE3 = Undefined<0xE3>,
    UndefE4 = Undefined<0xE4>, UndefEB = Undefined<0xEB>, UndefEC = Undefined<0xEC>, UndefED = Undefined<0xED>,
    UndefF4 = Undefined<0xF4>, UndefFC = Undefined<0xFC>, UndefFD = Undefined<0xFD>;

}  // namespace

const OpHandler BaseOps[256] = {
    //         x0       x1        x2        x3        x4          x5       x6       x7      x8        x9        xA       xB         xC         xD        xE       xF
    /* 0x00 */ Nop,     LdBcD16,  LdBcA,    Inc16Bc,  IncB,       DecB,    LdBD8,   Rlca,   LdA16Sp,  AddHlBc,  LdABc,   Dec16Bc,   IncC,      DecC,     LdCD8,   Rrca,
    /* 0x10 */ Stop,    LdDeD16,  LdDeA,    Inc16De,  IncD,       DecD,    LdDD8,   Rla,    JrE,      AddHlDe,  LdADe,   Dec16De,   IncE,      DecE,     LdED8,   Rra,
    /* 0x20 */ JrNzE,   LdHlD16,  LdHliA,   Inc16Hl,  IncH,       DecH,    LdHD8,   Daa,    JrZE,     AddHlHl,  LdAHli,  Dec16Hl,   IncL,      DecL,     LdLD8,   Cpl,
    /* 0x30 */ JrNcE,   LdSpD16,  LdHldA,   Inc16Sp,  IncHl,      DecHl,   LdHlD8,  Scf,    JrCE,     AddHlSp,  LdAHld,  Dec16Sp,   IncA,      DecA,     LdAD8,   Ccf,
    /* 0x40 */ LdBB,    LdBC,     LdBD,     LdBE,     LdBH,       LdBL,    LdBHl,   LdBA,   LdCB,     LdCC,     LdCD,    LdCE,      LdCH,      LdCL,     LdCHl,   LdCA,
    /* 0x50 */ LdDB,    LdDC,     LdDD,     LdDE,     LdDH,       LdDL,    LdDHl,   LdDA,   LdEB,     LdEC,     LdED,    LdEE,      LdEH,      LdEL,     LdEHl,   LdEA,
    /* 0x60 */ LdHB,    LdHC,     LdHD,     LdHE,     LdHH,       LdHL,    LdHHl,   LdHA,   LdLB,     LdLC,     LdLD,    LdLE,      LdLH,      LdLL,     LdLHl,   LdLA,
    /* 0x70 */ LdHlB,   LdHlC,    LdHlD,    LdHlE,    LdHlH,      LdHlL,   Halt,    LdHlA,  LdAB,     LdAC,     LdAD,    LdAE,      LdAH,      LdAL,     LdAHl,   LdAA,
    /* 0x80 */ AddAB,   AddAC,    AddAD,    AddAE,    AddAH,      AddAL,   AddAHl,  AddAA,  AdcAB,    AdcAC,    AdcAD,   AdcAE,     AdcAH,     AdcAL,    AdcAHl,  AdcAA,
    /* 0x90 */ SubB,    SubC,     SubD,     SubE,     SubH,       SubL,    SubHl,   SubA,   SbcAB,    SbcAC,    SbcAD,   SbcAE,     SbcAH,     SbcAL,    SbcAHl,  SbcAA,
    /* 0xA0 */ AndB,    AndC,     AndD,     AndE,     AndH,       AndL,    AndHl,   AndA,   XorB,     XorC,     XorD,    XorE,      XorH,      XorL,     XorHl,   XorA,
    /* 0xB0 */ OrB,     OrC,      OrD,      OrE,      OrH,        OrL,     OrHl,    OrA,    CpB,      CpC,      CpD,     CpE,       CpH,       CpL,      CpHl,    CpA,
    /* 0xC0 */ RetNz,   PopBc,    JpNzA16,  JpA16,    CallNzA16,  PushBc,  AddAD8,  Rst00,  RetZ,     Ret,      JpZA16,  PrefixCb,  CallZA16,  CallA16,  AdcAD8,  Rst08,
    /* 0xD0 */ RetNc,   PopDe,    JpNcA16,  UndefD3,  CallNcA16,  PushDe,  SubD8,   Rst10,  RetC,     Reti,     JpCA16,  UndefDB,   CallCA16,  UndefDD,  SbcAD8,  Rst18,
    /* 0xE0 */ LdhA8A,  PopHl,    LdhCA,    UndefE3,  UndefE4,    PushHl,  AndD8,   Rst20,  AddSpE,   JpHl,     LdA16A,  UndefEB,   UndefEC,   UndefED,  XorD8,   Rst28,
    /* 0xF0 */ LdhAA8,  PopAf,    LdhAC,    Di,       UndefF4,    PushAf,  OrD8,    Rst30,  LdHlSpE,  LdSpHl,   LdAA16,  Ei,        UndefFC,   UndefFD,  CpD8,    Rst38,
};
static_assert(std::size(BaseOps) == 256);
