// MBC1: five low bank bits at 0x2000, two high bits at 0x4000 that extend the ROM bank
// (model 1) or select the RAM bank (model 2), the model at 0x6000.
#include "cart/battery.h"
#include "cart/mbc_kinds.h"
#include "cart/rom.h"
#include "core/bus.h"

namespace {

constexpr uint32_t UnbankedRomSize = 0x8000;  // a 32 KB cartridge ignores its bank registers

uint64_t Mbc1Bank() {
  const MachineState& m = Machine;
  return m.Mbc1Model == 2 ? m.RomBank : ((uint64_t(m.Mbc1HighBits) * 32) | m.RomBank);
}

uint8_t Mbc1BankedRead(uint16_t address) {
  if (Cart.HeaderRomSize == UnbankedRomSize) return RomByte(address);
  uint64_t offset = Mbc1Bank() * RomBankSize + (address - 0x4000u);
  if (offset >= Cart.HeaderRomSize)
    return StopAtInvalidRomAddress(InvalidRomAddressMessage() + "\nMBC1 MODEL=" + std::to_string(Machine.Mbc1Model));
  return RomByte(uint32_t(offset));
}

uint8_t& Mbc1RamCell(uint16_t address) {
  return CartRamCell(Machine.Mbc1Model == 2 ? Machine.Mbc1HighBits : 0, address);
}

}  // namespace

uint8_t Mbc1Read(uint16_t address) {
  if (address >= 0x4000 && address <= 0x7FFF) return Mbc1BankedRead(address);
  if (address >= 0xA000 && address <= 0xBFFF) return Mbc1RamCell(address);
  return SharedMbcRead(address);
}

int64_t Mbc1BankedOffset() {
  if (Cart.HeaderRomSize == UnbankedRomSize) return WholeBankOffset(RomBankSize, false);
  return WholeBankOffset(Mbc1Bank() * RomBankSize, true);
}

void Mbc1Write(uint16_t address, uint8_t value) {
  MachineState& m = Machine;
  if (address <= 0x1FFF) return;  // RAM enable: RAM is always enabled
  if (address <= 0x3FFF) {
    m.RomBank = value & 0x1Fu;
    if (m.RomBank == 0) m.RomBank = 1;
    return;
  }
  if (address <= 0x5FFF) {
    m.Mbc1HighBits = value & 0x03;
    return;
  }
  if (address <= 0x7FFF) {
    m.Mbc1Model = (value & 0x01) ? 2 : 1;
    return;
  }
  if (address >= 0xA000 && address <= 0xBFFF) {
    Mbc1RamCell(address) = value;
    Battery.CartRamStored = 1;
    return;
  }
  SharedMbcWrite(address, value);
}
