// The 256 CB-prefixed instructions: rotates, shifts and swap, then BIT, RES and SET, each on
// a register or on the byte at HL. All are two bytes long; bits 0-3 of F are never touched.
#include <iterator>

#include "core/cpu.h"
#include "core/cpu_ops.h"

namespace {

using namespace CpuOperand;

// ---- The instructions, as the table names them

template <Reg8 R> constexpr OpHandler Rlc = ModifyR<RotateLeftCircular, R>;      // RLC r
template <Reg8 R> constexpr OpHandler Rrc = ModifyR<RotateRightCircular, R>;     // RRC r
template <Reg8 R> constexpr OpHandler Rl = ModifyR<RotateLeftThroughCarry, R>;   // RL r
template <Reg8 R> constexpr OpHandler Rr = ModifyR<RotateRightThroughCarry, R>;  // RR r
template <Reg8 R> constexpr OpHandler Sla = ModifyR<ShiftLeftArithmetic, R>;     // SLA r
template <Reg8 R> constexpr OpHandler Sra = ModifyR<ShiftRightArithmetic, R>;    // SRA r
template <Reg8 R> constexpr OpHandler Swap = ModifyR<SwapNibbles, R>;            // SWAP r
template <Reg8 R> constexpr OpHandler Srl = ModifyR<ShiftRightLogical, R>;       // SRL r
constexpr OpHandler RlcHl = ModifyHl<RotateLeftCircular>;                        // RLC (HL)
constexpr OpHandler RrcHl = ModifyHl<RotateRightCircular>;                       // RRC (HL)
constexpr OpHandler RlHl = ModifyHl<RotateLeftThroughCarry>;                     // RL (HL)
constexpr OpHandler RrHl = ModifyHl<RotateRightThroughCarry>;                    // RR (HL)
constexpr OpHandler SlaHl = ModifyHl<ShiftLeftArithmetic>;                       // SLA (HL)
constexpr OpHandler SraHl = ModifyHl<ShiftRightArithmetic>;                      // SRA (HL)
constexpr OpHandler SwapHl = ModifyHl<SwapNibbles>;                              // SWAP (HL)
constexpr OpHandler SrlHl = ModifyHl<ShiftRightLogical>;                         // SRL (HL)

template <int N, Reg8 R> void Bit() {  // BIT b,r
  TestBit<N>(Machine.*R);
  Machine.PC += 2;
}

template <int N> void BitHl() {  // BIT b,(HL): reads only
  TestBit<N>(ReadByte(GetPair<HL>()));
  Machine.PC += 2;
}

template <int N, Reg8 R> constexpr OpHandler Res = ModifyR<ResetBit<N>, R>;  // RES b,r
template <int N, Reg8 R> constexpr OpHandler Set = ModifyR<SetBit<N>, R>;    // SET b,r
template <int N> constexpr OpHandler ResHl = ModifyHl<ResetBit<N>>;          // RES b,(HL)
template <int N> constexpr OpHandler SetHl = ModifyHl<SetBit<N>>;            // SET b,(HL)

}  // namespace

const OpHandler CbOps[256] = {
    //         x0        x1        x2        x3        x4        x5        x6        x7        x8        x9        xA        xB        xC        xD        xE        xF
    /* 0x00 */ Rlc<B>,   Rlc<C>,   Rlc<D>,   Rlc<E>,   Rlc<H>,   Rlc<L>,   RlcHl,    Rlc<A>,   Rrc<B>,   Rrc<C>,   Rrc<D>,   Rrc<E>,   Rrc<H>,   Rrc<L>,   RrcHl,    Rrc<A>,
    /* 0x10 */ Rl<B>,    Rl<C>,    Rl<D>,    Rl<E>,    Rl<H>,    Rl<L>,    RlHl,     Rl<A>,    Rr<B>,    Rr<C>,    Rr<D>,    Rr<E>,    Rr<H>,    Rr<L>,    RrHl,     Rr<A>,
    /* 0x20 */ Sla<B>,   Sla<C>,   Sla<D>,   Sla<E>,   Sla<H>,   Sla<L>,   SlaHl,    Sla<A>,   Sra<B>,   Sra<C>,   Sra<D>,   Sra<E>,   Sra<H>,   Sra<L>,   SraHl,    Sra<A>,
    /* 0x30 */ Swap<B>,  Swap<C>,  Swap<D>,  Swap<E>,  Swap<H>,  Swap<L>,  SwapHl,   Swap<A>,  Srl<B>,   Srl<C>,   Srl<D>,   Srl<E>,   Srl<H>,   Srl<L>,   SrlHl,    Srl<A>,
    /* 0x40 */ Bit<0,B>, Bit<0,C>, Bit<0,D>, Bit<0,E>, Bit<0,H>, Bit<0,L>, BitHl<0>, Bit<0,A>, Bit<1,B>, Bit<1,C>, Bit<1,D>, Bit<1,E>, Bit<1,H>, Bit<1,L>, BitHl<1>, Bit<1,A>,
    /* 0x50 */ Bit<2,B>, Bit<2,C>, Bit<2,D>, Bit<2,E>, Bit<2,H>, Bit<2,L>, BitHl<2>, Bit<2,A>, Bit<3,B>, Bit<3,C>, Bit<3,D>, Bit<3,E>, Bit<3,H>, Bit<3,L>, BitHl<3>, Bit<3,A>,
    /* 0x60 */ Bit<4,B>, Bit<4,C>, Bit<4,D>, Bit<4,E>, Bit<4,H>, Bit<4,L>, BitHl<4>, Bit<4,A>, Bit<5,B>, Bit<5,C>, Bit<5,D>, Bit<5,E>, Bit<5,H>, Bit<5,L>, BitHl<5>, Bit<5,A>,
    /* 0x70 */ Bit<6,B>, Bit<6,C>, Bit<6,D>, Bit<6,E>, Bit<6,H>, Bit<6,L>, BitHl<6>, Bit<6,A>, Bit<7,B>, Bit<7,C>, Bit<7,D>, Bit<7,E>, Bit<7,H>, Bit<7,L>, BitHl<7>, Bit<7,A>,
    /* 0x80 */ Res<0,B>, Res<0,C>, Res<0,D>, Res<0,E>, Res<0,H>, Res<0,L>, ResHl<0>, Res<0,A>, Res<1,B>, Res<1,C>, Res<1,D>, Res<1,E>, Res<1,H>, Res<1,L>, ResHl<1>, Res<1,A>,
    /* 0x90 */ Res<2,B>, Res<2,C>, Res<2,D>, Res<2,E>, Res<2,H>, Res<2,L>, ResHl<2>, Res<2,A>, Res<3,B>, Res<3,C>, Res<3,D>, Res<3,E>, Res<3,H>, Res<3,L>, ResHl<3>, Res<3,A>,
    /* 0xA0 */ Res<4,B>, Res<4,C>, Res<4,D>, Res<4,E>, Res<4,H>, Res<4,L>, ResHl<4>, Res<4,A>, Res<5,B>, Res<5,C>, Res<5,D>, Res<5,E>, Res<5,H>, Res<5,L>, ResHl<5>, Res<5,A>,
    /* 0xB0 */ Res<6,B>, Res<6,C>, Res<6,D>, Res<6,E>, Res<6,H>, Res<6,L>, ResHl<6>, Res<6,A>, Res<7,B>, Res<7,C>, Res<7,D>, Res<7,E>, Res<7,H>, Res<7,L>, ResHl<7>, Res<7,A>,
    /* 0xC0 */ Set<0,B>, Set<0,C>, Set<0,D>, Set<0,E>, Set<0,H>, Set<0,L>, SetHl<0>, Set<0,A>, Set<1,B>, Set<1,C>, Set<1,D>, Set<1,E>, Set<1,H>, Set<1,L>, SetHl<1>, Set<1,A>,
    /* 0xD0 */ Set<2,B>, Set<2,C>, Set<2,D>, Set<2,E>, Set<2,H>, Set<2,L>, SetHl<2>, Set<2,A>, Set<3,B>, Set<3,C>, Set<3,D>, Set<3,E>, Set<3,H>, Set<3,L>, SetHl<3>, Set<3,A>,
    /* 0xE0 */ Set<4,B>, Set<4,C>, Set<4,D>, Set<4,E>, Set<4,H>, Set<4,L>, SetHl<4>, Set<4,A>, Set<5,B>, Set<5,C>, Set<5,D>, Set<5,E>, Set<5,H>, Set<5,L>, SetHl<5>, Set<5,A>,
    /* 0xF0 */ Set<6,B>, Set<6,C>, Set<6,D>, Set<6,E>, Set<6,H>, Set<6,L>, SetHl<6>, Set<6,A>, Set<7,B>, Set<7,C>, Set<7,D>, Set<7,E>, Set<7,H>, Set<7,L>, SetHl<7>, Set<7,A>,
};
static_assert(std::size(CbOps) == 256);

// 0xCB: the second byte selects the handler and the cost.
void PrefixCb() {
  const uint8_t second = ReadD8();
  Machine.StepCycles = CbOpcodeCycles[second];
  CbOps[second]();
}
