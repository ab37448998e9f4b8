// The published serial port: the internally clocked transfer, bit by bit.
#include "core/clock.h"
#include "core/hooks.h"
#include "core/machine.h"
#include "core/serial.h"
#include "core/timer.h"

namespace {

constexpr uint8_t SerialInternalClock = 0x01;  // SC bit 0
constexpr uint8_t SerialReceivedBit = 0x01;    // what comes in with nothing connected

uint8_t BitsLeft = 0;          // 0..8; 0: no internally clocked transfer runs
uint64_t NextFall = NoEvent;   // clock of the next fall of counter bit 8 while one runs
uint8_t Outgoing = 0;          // the byte SB held when the transfer started, for the host

void Reschedule() { ScheduleEvent(ClockSerial, BitsLeft != 0 ? NextFall : NoEvent); }

// One bit out, one bit in; the last ends the transfer.
void ShiftBit() {
  uint8_t* io = Machine.IoRegs;
  io[RegSB] = uint8_t(io[RegSB] << 1 | SerialReceivedBit);
  NextFall += 1u << SerialClockShift;
  if (--BitsLeft != 0) return;
  io[RegSC] &= uint8_t(~SerialStart);
  io[RegIF] |= IntSerial;
  NextFall = NoEvent;
  Hooks.SerialSent(Outgoing);
}

void StartTransfer() {
  CatchUpTimer();
  const uint32_t counter = SystemCounter();
  BitsLeft = SerialBits;
  Outgoing = Machine.IoRegs[RegSB];
  NextFall = Machine.TotalCycles + (((counter >> SerialClockShift) + 1) << SerialClockShift) - counter;
}

}  // namespace

void CatchUpSerial() {
  while (BitsLeft != 0 && NextFall <= Machine.TotalCycles) ShiftBit();
  Reschedule();
}

void RestartSerial() {
  BitsLeft = 0;
  NextFall = NoEvent;
  const uint8_t sc = Machine.IoRegs[RegSC];
  if ((sc & SerialStart) && (sc & SerialInternalClock)) StartTransfer();
  Reschedule();
}

uint64_t OldestSerialCycle() { return NoEvent; }

void SetBackSerial(uint64_t cycles) {
  if (NextFall != NoEvent) NextFall -= cycles;
}

void WriteSerialControlCycle(uint8_t value) {
  CatchUpSerial();
  Machine.IoRegs[RegSC] = value;
  BitsLeft = 0;
  NextFall = NoEvent;
  if ((value & SerialStart) && (value & SerialInternalClock)) StartTransfer();
  Reschedule();
}

void SerialDividerCleared(uint32_t counter) {
  CatchUpSerial();
  if (BitsLeft == 0) return;
  if (counter >> (SerialClockShift - 1) & 1) ShiftBit();
  if (BitsLeft != 0) NextFall = Machine.TotalCycles + (1u << SerialClockShift);
  Reschedule();
}

void SettleSerial() {
  CatchUpSerial();
  while (BitsLeft != 0) ShiftBit();
  Reschedule();
}
