// MBC3 with its clock (--accurate): the RAM enable also opens the clock, and the RAM bank
// register selects either a RAM bank (0x00-0x03) or a clock register (0x08-0x0C), whose
// latched value then answers at every address of 0xA000-0xBFFF. The selection's upper four
// bits have no lines; the selections in between answer nothing, as disabled RAM does.
#include "cart/mbc_kinds.h"
#include "cart/rtc.h"
#include "core/bus.h"

namespace {

constexpr uint8_t SelectionBits = 0x0F;
constexpr uint8_t LastRamSelection = 0x03;
constexpr uint8_t FirstClockSelection = 0x08;  // 0x08-0x0C: S, M, H, DL, DH

bool SelectsRam() { return Machine.RamBank <= LastRamSelection && Cart.CartRamSize > 0; }
bool SelectsClock() {
  return Machine.RamBank >= FirstClockSelection && Machine.RamBank < FirstClockSelection + RtcRegisterCount;
}
RtcRegister SelectedRegister() { return RtcRegister(Machine.RamBank - FirstClockSelection); }

}  // namespace

uint8_t Mbc3ClockRead(uint16_t address) {
  if (InBankedRom(address)) return BankedRomByte(Machine.RomBank == 0 ? 1 : Machine.RomBank, address);
  if (InCartRam(address)) {
    if (!PublishedMbc.CartRamOpen) return OpenBusByte;
    if (SelectsClock()) return ReadRtcRegister(SelectedRegister());
    return SelectsRam() ? RamCell(Machine.RamBank, address) : OpenBusByte;
  }
  return SharedMbcRead(address);
}

void Mbc3ClockWrite(uint16_t address, uint8_t value) {
  if (address <= 0x1FFF) {
    OpenCartRam(IsRamEnableValue(value));
  } else if (address <= 0x3FFF) {
    Mbc3Write(address, value);  // the 7-bit ROM bank
  } else if (address <= 0x5FFF) {
    Machine.RamBank = value & SelectionBits;
  } else if (address <= 0x7FFF) {
    WriteRtcLatch(value);
  } else if (InCartRam(address)) {
    if (!PublishedMbc.CartRamOpen) return;
    if (SelectsClock())
      WriteRtcRegister(SelectedRegister(), value);
    else if (SelectsRam())
      StoreRamCell(Machine.RamBank, address, value);
  } else {
    SharedMbcWrite(address, value);
  }
}
