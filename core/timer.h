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
// Advances the system counter by StepCycles; TIMA steps once for every falling edge of the
// selected bit, reloading from TMA and requesting the timer interrupt on each overflow.
void TickTimerPublished();

// Writes to DIV and TAC: the default ones are plain (DIV is cleared, TAC stored); the published
// ones clear the whole system counter, or move the selection, and step TIMA when that makes
// the timer's input (enable AND selected bit) fall.
void WriteDivDefault();
void WriteTacDefault(uint8_t value);
void WriteDivPublished();
void WriteTacPublished(uint8_t value);
