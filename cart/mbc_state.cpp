// What a state file keeps of the controllers beyond the fields of its layout: the clock (in
// the battery file's trailer form, then its sub-second count and latch), MMM01's registers and
// HuC1's port. The bytes are the same for each of them, each reading only its own part.
#include <cstring>

#include "cart/mbc.h"
#include "cart/rom.h"
#include "cart/rtc.h"

namespace {

constexpr uint32_t SubSecondOffset = RtcFileSize;         // 2 bytes
constexpr uint32_t LatchArmedOffset = SubSecondOffset + 2;
constexpr uint32_t Mmm01Offset = LatchArmedOffset + 1;    // the registers, then the map flag
constexpr uint32_t Huc1Offset = Mmm01Offset + Mmm01RegisterCount + 1;
constexpr uint32_t ExtrasSize = Huc1Offset + 1;
constexpr uint8_t Mmm01RegisterBits = 0x7F;

bool HasExtras() { return Cart.ClockRuns || Cart.MbcKind == MbcMmm01 || Cart.MbcKind == MbcHuc1; }

}  // namespace

std::vector<uint8_t> EncodeControllerExtras() {
  if (!HasExtras()) return {};
  const MachineState& m = Machine;
  std::vector<uint8_t> bytes(ExtrasSize, 0);
  if (Cart.ClockRuns) {
    const std::vector<uint8_t> clock = EncodeRtc();
    std::memcpy(bytes.data(), clock.data(), RtcFileSize);
  }
  bytes[SubSecondOffset] = uint8_t(m.Rtc.SubSecond);
  bytes[SubSecondOffset + 1] = uint8_t(m.Rtc.SubSecond >> 8);
  bytes[LatchArmedOffset] = m.Rtc.LatchArmed;
  std::memcpy(bytes.data() + Mmm01Offset, m.Mmm01Registers, Mmm01RegisterCount);
  bytes[Mmm01Offset + Mmm01RegisterCount] = m.Mmm01Mapped;
  bytes[Huc1Offset] = m.Huc1Infrared;
  return bytes;
}

void DecodeControllerExtras(const uint8_t* bytes, size_t size) {
  if (!HasExtras() || size < ExtrasSize) return;
  MachineState& m = Machine;
  if (Cart.ClockRuns) {
    DecodeRtc(bytes, RtcFileSize);
    m.Rtc.SubSecond = uint16_t((bytes[SubSecondOffset] | bytes[SubSecondOffset + 1] << 8) % RtcTicksPerSecond);
    m.Rtc.LatchArmed = bytes[LatchArmedOffset] & 1;
  }
  if (Cart.MbcKind == MbcMmm01) {
    for (uint32_t reg = 0; reg < Mmm01RegisterCount; reg++)
      m.Mmm01Registers[reg] = bytes[Mmm01Offset + reg] & Mmm01RegisterBits;
    m.Mmm01Mapped = bytes[Mmm01Offset + Mmm01RegisterCount] & 1;
  }
  if (Cart.MbcKind == MbcHuc1) m.Huc1Infrared = bytes[Huc1Offset] & 1;
}
