// The processor: one instruction per CpuStep, and the arithmetic routines that several
// instructions share.
#pragma once
#include <cstdint>

// Executes one instruction and the after-instruction work (timer, LCD timing), by the rules of
// the mode in use: Mode.Step.
void CpuStep();
// The same with the default tables and timing, and with the published ones at M-cycle grain
// (core/cpu_step.h: the instruction or an M-cycle of waiting, then the interrupt check).
void CpuStepDefault();
void CpuStepPublished();
// Set by a HALT that leaves the processor waiting (by default with IME 1 only); the main loop
// clears it before each instruction and looks at it after (core/halt_batch.h).
extern bool HaltWaited;
// Pushes a 16-bit value high byte first through WriteByte, SP wrapping below 0x0000; used by
// the instructions and by the interrupt dispatch.
void PushWord(uint16_t value);

// Cycle costs, indexed by opcode and by the second byte of CB-prefixed opcodes. An entry 0
// in OpcodeCycles has no cost of its own: the CB prefix (its second table decides) and the
// undefined opcodes (they leave StepCycles as it was).
extern const uint8_t OpcodeCycles[256];
extern const uint8_t CbOpcodeCycles[256];
// The published costs: the same grids with the published values; a conditional jump, call or
// return that is taken adds its extra cost in its handler.
extern const uint8_t PublishedOpcodeCycles[256];
extern const uint8_t PublishedCbOpcodeCycles[256];

// The shared arithmetic routines; flags not named in their rules are left unchanged.
void DecByte(uint8_t& value);              // DEC r, DEC (HL)
void AddToHl(uint16_t value);              // ADD HL,rr: H is not computed
void AddToSp(int8_t offset);               // ADD SP,e
void RotateLeftThroughCarry(uint8_t& value);   // RLA, RL: Z always cleared
void RotateRightThroughCarry(uint8_t& value);  // RRA, RR: Z always cleared
void SubtractWithCarry(uint8_t value);     // SBC A,x
void AddWithCarry(uint8_t value);          // ADC A,x
void RotateRightCircularA();               // RRCA
void RotateLeftCircularA();                // RLCA

// The published flag rules of the routines above where they differ.
void AddToHlPublished(uint16_t value);            // ADD HL,rr: H from bit 11
void RotateLeftThroughCarrySettingZ(uint8_t& value);   // RL: Z from the result
void RotateRightThroughCarrySettingZ(uint8_t& value);  // RR: Z from the result
void SubtractWithBorrow(uint8_t value);           // SBC A,x: H and C are the borrows
uint16_t OffsetSp(int8_t offset);                 // ADD SP,e and LD HL,SP+e: SP + e, flags of the low byte
void DecimalAdjustPublished();                    // DAA

// ---- The published processor's waits and interrupts at M-cycle grain (core/cpu_wait.cpp)

// The handlers of HALT, EI and STOP. EI runs the instruction after it in the same step.
void HaltPublished();
void EiPublished();
void StopPublished();
// One M-cycle of waiting in HALT (Halted 1 or HaltNoDispatch) or STOP (HaltStopped), and the
// wake-up from HALT.
void WaitCyclePublished();
// The interrupt dispatch after the fetch M-cycle that found it, which was its first: four more
// M-cycles. The interrupt is the highest-priority pending, enabled one as IE and IF stand after
// the first push (none: the vector is 0x0000).
void DispatchPublished();
// The published step looks for interrupts itself; the main loop's look between two
// instructions (DispatchInterrupt) leaves them to it.
void TakeInterruptAtFetch(uint8_t pendingInterrupts);
