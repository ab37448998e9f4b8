// The clock's counting, latch and registers.
#include "cart/rtc.h"

#include <cmath>

#include "cart/battery.h"
#include "host/host.h"


namespace {

constexpr uint8_t LastSecond = 59, LastMinute = 59, LastHour = 23;
constexpr uint32_t LastDay = RtcDaysPerCycle - 1;
constexpr uint64_t SecondsPerDay = 86400;
constexpr uint8_t LatchArmValue = 0x00, LatchTakeValue = 0x01;

int64_t HostTicksMark = 0;  // host clock, in crystal ticks, up to which the counters are counted

int64_t HostTicksNow() { return int64_t(std::floor(HostClockSeconds() * RtcTicksPerSecond)); }

uint32_t Day(const uint8_t* c) { return c[RtcDayLow] | uint32_t(c[RtcDayHigh] & RtcDayBit8) << 8; }

void SetDay(uint8_t* c, uint32_t day) {
  c[RtcDayLow] = uint8_t(day);
  c[RtcDayHigh] = uint8_t((c[RtcDayHigh] & ~RtcDayBit8) | ((day >> 8) & RtcDayBit8));
}

// One register's step: from its last normal value to 0 with a carry; any other value counts
// up within its bits, so an out-of-range value climbs to the bit limit and wraps to 0 without
// a carry.
bool StepCarries(uint8_t& counter, uint8_t last, uint8_t bits) {
  if (counter == last) {
    counter = 0;
    return true;
  }
  counter = uint8_t((counter + 1) & bits);
  return false;
}

void TickSecond(uint8_t* c) {
  if (!StepCarries(c[RtcSeconds], LastSecond, RtcKeptBits[RtcSeconds])) return;
  if (!StepCarries(c[RtcMinutes], LastMinute, RtcKeptBits[RtcMinutes])) return;
  if (!StepCarries(c[RtcHours], LastHour, RtcKeptBits[RtcHours])) return;
  const uint32_t day = Day(c);
  if (day == LastDay) c[RtcDayHigh] |= RtcDayCarry;
  SetDay(c, day == LastDay ? 0 : day + 1);
}

bool InNormalRange(const uint8_t* c) {
  return c[RtcSeconds] <= LastSecond && c[RtcMinutes] <= LastMinute && c[RtcHours] <= LastHour;
}

}  // namespace

void StartRtcAtNow() { HostTicksMark = HostTicksNow(); }

void CatchUpRtc() {
  const int64_t now = HostTicksNow();
  const int64_t elapsed = now - HostTicksMark;
  HostTicksMark = now;
  RtcState& rtc = Machine.Rtc;
  if (elapsed <= 0 || (rtc.Running[RtcDayHigh] & RtcHalt)) return;
  const uint64_t ticks = uint64_t(elapsed) + rtc.SubSecond;
  rtc.SubSecond = uint16_t(ticks % RtcTicksPerSecond);
  AdvanceRtc(ticks / RtcTicksPerSecond);
}

// Out-of-range values are counted a second at a time until they are back in range (at most
// eight hours of steps); from there the counters count as one number of seconds.
void AdvanceRtc(uint64_t seconds) {
  uint8_t* c = Machine.Rtc.Running;
  for (; seconds > 0 && !InNormalRange(c); seconds--) TickSecond(c);
  if (seconds == 0) return;
  constexpr uint64_t SecondsPerCycle = RtcDaysPerCycle * SecondsPerDay;
  if (seconds >= SecondsPerCycle) {
    c[RtcDayHigh] |= RtcDayCarry;  // at least one pass through day 511
    seconds %= SecondsPerCycle;
  }
  const uint64_t total = Day(c) * SecondsPerDay + c[RtcHours] * 3600u + c[RtcMinutes] * 60u + c[RtcSeconds] + seconds;
  uint64_t day = total / SecondsPerDay;
  if (day >= RtcDaysPerCycle) {
    c[RtcDayHigh] |= RtcDayCarry;
    day -= RtcDaysPerCycle;
  }
  const uint64_t inDay = total % SecondsPerDay;
  c[RtcHours] = uint8_t(inDay / 3600);
  c[RtcMinutes] = uint8_t(inDay / 60 % 60);
  c[RtcSeconds] = uint8_t(inDay % 60);
  SetDay(c, uint32_t(day));
}

uint8_t ReadRtcRegister(RtcRegister reg) { return Machine.Rtc.Latched[reg] & RtcKeptBits[reg]; }

void WriteRtcRegister(RtcRegister reg, uint8_t value) {
  CatchUpRtc();
  RtcState& rtc = Machine.Rtc;
  rtc.Running[reg] = value & RtcKeptBits[reg];
  if (reg == RtcSeconds) rtc.SubSecond = 0;
  Battery.RtcWritten = 1;
  Battery.CartRamStored = 1;  // the battery file is due as after a store into RAM
}

void WriteRtcLatch(uint8_t value) {
  RtcState& rtc = Machine.Rtc;
  if (rtc.LatchArmed && value == LatchTakeValue) {
    CatchUpRtc();
    for (int reg = 0; reg < RtcRegisterCount; reg++) rtc.Latched[reg] = rtc.Running[reg];
  }
  rtc.LatchArmed = value == LatchArmValue;
}
