// MBC5: a 9-bit ROM bank (low eight bits at 0x2000, the ninth at 0x3000) that may select
// bank 0, and a 4-bit RAM bank at 0x4000.
#include "cart/battery.h"
#include "cart/mbc_kinds.h"
#include "cart/rom.h"
#include "core/bus.h"
#include "core/quit.h"

namespace {

constexpr uint32_t Mbc5HighBankBit = 0x100;

// The message goes through StopEmulation, so the read completes and the instruction ends
// before the main loop quits; the program is ending, so later reads in the same
// instruction yield the same byte without another message.
uint8_t Mbc5BankedRead(uint16_t address) {
  uint64_t offset = uint64_t(Machine.RomBank) * RomBankSize + (address - 0x4000u);
  if (offset < Cart.HeaderRomSize) return RomByte(uint32_t(offset));
  if (Emulation.QuitRequest == QuitNone) StopEmulation(InvalidRomAddressMessage());
  return InvalidRomByte;
}

}  // namespace

int64_t Mbc5BankedOffset() { return WholeBankOffset(uint64_t(Machine.RomBank) * RomBankSize, true); }

uint8_t Mbc5Read(uint16_t address) {
  if (address >= 0x4000 && address <= 0x7FFF) return Mbc5BankedRead(address);
  if (address >= 0xA000 && address <= 0xBFFF) return CartRamCell(Machine.RamBank, address);
  return SharedMbcRead(address);
}

void Mbc5Write(uint16_t address, uint8_t value) {
  MachineState& m = Machine;
  if (address <= 0x1FFF) return;  // RAM enable: RAM is always enabled
  if (address <= 0x2FFF) {
    m.RomBank = (m.RomBank & Mbc5HighBankBit) | value;
    return;
  }
  if (address <= 0x3FFF) {
    if (value & 0x01)
      m.RomBank |= Mbc5HighBankBit;
    else
      m.RomBank &= 0xFF;
    return;
  }
  if (address <= 0x5FFF) {
    m.RamBank = value & 0x0F;
    return;
  }
  if (address >= 0xA000 && address <= 0xBFFF) {
    CartRamCell(m.RamBank, address) = value;
    Battery.CartRamStored = 1;
    return;
  }
  SharedMbcWrite(address, value);  // 0x6000-0x7FFF lands in shadow memory
}
