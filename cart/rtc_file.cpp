// The clock's 48-byte trailer, in the layout other programs write after the RAM of a clock
// cartridge: the five counters and the five latched registers as 32-bit little-endian values
// (the register in the low byte), then the UNIX time of the save as a 64-bit value.
#include <cstring>

#include "cart/rtc.h"
#include "host/host.h"

namespace {

constexpr uint32_t RegisterFieldSize = 4;
constexpr uint32_t LatchedOffset = RtcRegisterCount * RegisterFieldSize;  // 20
constexpr uint32_t TimeOffset = 2 * LatchedOffset;                       // 40
static_assert(TimeOffset + 8 == RtcFileSize && TimeOffset + 4 == RtcOldFileSize);

uint64_t LittleEndian(const uint8_t* bytes, uint32_t size) {
  uint64_t value = 0;
  for (uint32_t i = 0; i < size; i++) value |= uint64_t(bytes[i]) << (8 * i);
  return value;
}

void PutLittleEndian(uint8_t* bytes, uint64_t value, uint32_t size) {
  for (uint32_t i = 0; i < size; i++) bytes[i] = uint8_t(value >> (8 * i));
}

}  // namespace

std::vector<uint8_t> EncodeRtc() {
  CatchUpRtc();
  const RtcState& rtc = Machine.Rtc;
  std::vector<uint8_t> bytes(RtcFileSize, 0);
  for (uint32_t reg = 0; reg < RtcRegisterCount; reg++) {
    bytes[reg * RegisterFieldSize] = rtc.Running[reg];
    bytes[LatchedOffset + reg * RegisterFieldSize] = rtc.Latched[reg];
  }
  PutLittleEndian(bytes.data() + TimeOffset, uint64_t(HostUnixTime()), 8);
  return bytes;
}

void DecodeRtc(const uint8_t* bytes, size_t size) {
  RtcState& rtc = Machine.Rtc;
  std::memset(&rtc, 0, sizeof rtc);
  StartRtcAtNow();
  if (size != RtcFileSize && size != RtcOldFileSize) return;
  for (uint32_t reg = 0; reg < RtcRegisterCount; reg++) {
    rtc.Running[reg] = bytes[reg * RegisterFieldSize] & RtcKeptBits[reg];
    rtc.Latched[reg] = bytes[LatchedOffset + reg * RegisterFieldSize] & RtcKeptBits[reg];
  }
  // The 44-byte form's 32-bit time is unsigned; the 64-bit one is signed.
  const int64_t saved = size == RtcFileSize ? int64_t(LittleEndian(bytes + TimeOffset, 8))
                                            : int64_t(LittleEndian(bytes + TimeOffset, 4));
  const int64_t now = HostUnixTime();
  if (saved <= 0 || saved > now || (rtc.Running[RtcDayHigh] & RtcHalt)) return;
  AdvanceRtc(uint64_t(now - saved));
}
