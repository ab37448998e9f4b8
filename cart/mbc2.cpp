// MBC2: a 4-bit ROM bank at 0x2000 and 512 built-in 4-bit RAM cells at 0xA000-0xA1FF.
#include "cart/battery.h"
#include "cart/mbc_kinds.h"
#include "cart/rom.h"
#include "core/bus.h"

namespace {

constexpr uint32_t UnbankedRomSize = 0x8000;  // a 32 KB cartridge ignores its bank register
constexpr uint16_t Mbc2RamEnd = 0xA1FF;       // above it, 0xA200-0xBFFF is shadow memory
constexpr uint8_t Mbc2CellMask = 0x0F;        // the cells hold four bits

}  // namespace

uint8_t Mbc2BankedRead(uint16_t address) {
  const MachineState& m = Machine;
  if (m.RomBank == 0 || Cart.HeaderRomSize == UnbankedRomSize) return RomByte(address);
  uint64_t offset = uint64_t(m.RomBank) * RomBankSize + (address - 0x4000u);
  if (offset >= Cart.HeaderRomSize) return StopAtInvalidRomAddress(InvalidRomAddressMessage() + ")");
  return RomByte(uint32_t(offset));
}

int64_t Mbc2BankedOffset() {
  const MachineState& m = Machine;
  if (m.RomBank == 0 || Cart.HeaderRomSize == UnbankedRomSize) return WholeBankOffset(RomBankSize, false);
  return WholeBankOffset(uint64_t(m.RomBank) * RomBankSize, true);
}

uint8_t Mbc2Read(uint16_t address) {
  if (address >= 0x4000 && address <= 0x7FFF) return Mbc2BankedRead(address);
  if (address >= 0xA000 && address <= Mbc2RamEnd) return CartRamCell(0, address);
  return SharedMbcRead(address);
}

void Mbc2Write(uint16_t address, uint8_t value) {
  if (address <= 0x1FFF) return;  // RAM enable: RAM is always enabled
  if (address <= 0x3FFF) {
    Machine.RomBank = value & 0x0Fu;
    return;
  }
  if (address >= 0xA000 && address <= Mbc2RamEnd) {
    CartRamCell(0, address) = value & Mbc2CellMask;
    Battery.CartRamStored = 1;
    return;
  }
  SharedMbcWrite(address, value);  // 0x4000-0x7FFF and 0xA200-0xBFFF land in shadow memory
}
