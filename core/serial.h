// The serial port of the published mode, a clocked component (core/clock.h). A transfer with
// the internal clock shifts one bit out of SB and one bit in (a 1: nothing is connected) at
// each fall of the system counter's bit 8, 8192 times a second; after the eighth, SC bit 7
// clears and the serial interrupt is requested. With the external clock nothing ever clocks
// the transfer: SC bit 7 stays set, as on a console with no cable. (The default mode's stub,
// SerialStub in core/interrupts.h, ends every transfer at once.)
#pragma once
#include <cstdint>

constexpr uint32_t SerialClockShift = 9;  // counter bit 8 falls once every 2^9 cycles
constexpr uint8_t SerialBits = 8;

void CatchUpSerial();
// From the stored fields: SC bit 7 with the internal clock starts a whole transfer now.
void RestartSerial();
uint64_t OldestSerialCycle();  // NoEvent: it holds only cycles to come
void SetBackSerial(uint64_t cycles);
// A write to SC at the clock: with bit 7 and the internal clock a transfer starts (again); with
// bit 7 clear none runs.
void WriteSerialControlCycle(uint8_t value);
// The system counter, at counter, is cleared at the clock: a transfer's clock falls if bit 8
// was 1, and counts its next fall from 0.
void SerialDividerCleared(uint32_t counter);
// Before a save: a transfer that runs ends now, so that no state holds one half done.
void SettleSerial();
