// The divider DIV and the programmable timer TIMA/TMA/TAC.
#pragma once
#include <cstdint>

constexpr uint8_t TimerEnable = 0x04;        // TAC bit that runs the timer
constexpr uint32_t DividerPeriod = 256;      // cycles per DIV increment
// Cycles per TIMA step, by TAC bits 0-1.
constexpr uint32_t TimerPeriods[4] = {1024, 16, 64, 256};
// The published timer: TIMA counts the falling edges of this bit of the 16-bit system counter,
// by TAC bits 0-1 (each bit falls once per period above).
constexpr uint8_t TimerCounterBits[4] = {9, 3, 5, 7};

// Advances DIV and TIMA by StepCycles; at most one TIMA step per call.
void TickTimer();

// The published timer. Its 16-bit system counter is not a field of its own: DIV is its upper
// byte and 0xFF - DividerCountdown its lower byte, so a state saved in either mode loads in the
// other.
uint16_t SystemCounter();
// Sets DIV and DividerCountdown from a system counter value (its low 16 bits).
void SetSystemCounter(uint32_t counter);
// The selected bit of TAC falls once every 2^shift cycles of the counter: the number of falls
// while it runs from a to b is (b >> shift) - (a >> shift).
inline uint32_t TimerEdgeShift(uint8_t tac) { return TimerCounterBits[tac & 0x03] + 1u; }
// The timer's input: TAC's enable bit AND the selected bit of the counter.
inline bool TimerInput(uint8_t tac, uint32_t counter) {
  return (tac & TimerEnable) && (counter >> TimerCounterBits[tac & 0x03] & 1);
}

// Writes to DIV and TAC by default: DIV is cleared, TAC stored.
void WriteDivDefault();
void WriteTacDefault(uint8_t value);

// ---- The published timer at M-cycle grain, a clocked component (core/clock.h). TIMA counts
// the falling edges of the selected counter bit; when it overflows it reads 0 for the rest of
// that M-cycle (A) and the next one (B) loads TMA and requests the timer interrupt. A write to
// TIMA in A cancels the reload, one in B is ignored; a write to TMA in B reaches TIMA too. The
// frame sequencer of the sound unit steps when counter bit 12 falls.

constexpr uint32_t SequencerCounterShift = 13;  // bit 12 falls once every 2^13 cycles
constexpr uint16_t PublishedStartupCounter = 0xABC8;  // the counter when the start-up program hands over

void CatchUpTimer();                // the counter, TIMA and the sequencer steps brought to the clock
void RestartTimer();                // from the stored fields at the clock, no reload pending
uint64_t OldestTimerCycle();        // the cycle it is up to
void SetBackTimer(uint64_t cycles);
// Register writes at the clock, as the processor's M-cycle makes them. A DIV or TAC write that
// makes the timer's input fall steps TIMA (DIV also the sequencer when bit 12 was 1).
void WriteDivCycle();
void WriteTacCycle(uint8_t value);
void WriteTimaCycle(uint8_t value);
void WriteTmaCycle(uint8_t value);
// STOP: the counter stays at 0 for this M-cycle, without a falling edge.
void HoldDivider();
// Before a save: a reload due in the next M-cycle is done now, so that no state holds one.
void SettleTimer();
