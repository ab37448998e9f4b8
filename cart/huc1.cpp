// HuC1 (--accurate): a ROM bank at 0x2000 and a RAM bank at 0x4000 as on MBC1, but no RAM
// enable: 0x0E written to 0x0000-0x1FFF turns 0xA000-0xBFFF into the infrared port, any other
// value back into RAM. The port's sensor never sees light; its LED is written to and dropped.
#include "cart/mbc_kinds.h"
#include "core/bus.h"

namespace {

constexpr uint8_t InfraredSelect = 0x0E;
constexpr uint8_t NoLightSeen = 0xC0;  // 0xC1 would be light
constexpr uint8_t RomBankBits = 0x3F;
constexpr uint8_t RamBankBits = 0x03;

bool HasRam() { return Cart.CartRamSize > 0; }

}  // namespace

uint8_t Huc1Read(uint16_t address) {
  if (InBankedRom(address)) return BankedRomByte(Machine.RomBank, address);
  if (InCartRam(address)) {
    if (Machine.Huc1Infrared) return NoLightSeen;
    return HasRam() ? RamCell(Machine.RamBank, address) : OpenBusByte;
  }
  return SharedMbcRead(address);
}

void Huc1Write(uint16_t address, uint8_t value) {
  MachineState& m = Machine;
  if (address <= 0x1FFF) {
    m.Huc1Infrared = value == InfraredSelect;
  } else if (address <= 0x3FFF) {
    m.RomBank = value & RomBankBits;
  } else if (address <= 0x5FFF) {
    m.RamBank = value & RamBankBits;
  } else if (address <= 0x7FFF) {
    // no register here
  } else if (InCartRam(address)) {
    if (!m.Huc1Infrared && HasRam()) StoreRamCell(m.RamBank, address, value);
  } else {
    SharedMbcWrite(address, value);
  }
}
