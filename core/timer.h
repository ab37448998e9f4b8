// The divider DIV and the programmable timer TIMA/TMA/TAC.
#pragma once
#include <cstdint>

constexpr uint8_t TimerEnable = 0x04;        // TAC bit that runs the timer
constexpr uint32_t DividerPeriod = 256;      // cycles per DIV increment
// Cycles per TIMA step, by TAC bits 0-1.
constexpr uint32_t TimerPeriods[4] = {1024, 16, 64, 256};

// Advances DIV and TIMA by StepCycles; at most one TIMA step per call.
void TickTimer();
