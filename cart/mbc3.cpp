// MBC3 without its clock: a 7-bit ROM bank at 0x2000 and a 2-bit RAM bank at 0x4000 (the
// clock register numbers 0x08-0x0C select RAM banks 0-3 and 0).
#include "cart/battery.h"
#include "cart/mbc_kinds.h"
#include "cart/rom.h"
#include "core/bus.h"

uint8_t Mbc3Read(uint16_t address) {
  if (address >= 0x4000 && address <= 0x7FFF) return Mbc2BankedRead(address);
  if (address >= 0xA000 && address <= 0xBFFF) return CartRamCell(Machine.RamBank, address);
  return SharedMbcRead(address);
}

void Mbc3Write(uint16_t address, uint8_t value) {
  MachineState& m = Machine;
  if (address <= 0x1FFF) return;  // RAM enable: RAM is always enabled
  if (address <= 0x3FFF) {
    m.RomBank = value & 0x7Fu;
    return;
  }
  if (address <= 0x5FFF) {
    m.RamBank = value & 0x03;
    return;
  }
  if (address >= 0xA000 && address <= 0xBFFF) {
    CartRamCell(m.RamBank, address) = value;
    Battery.CartRamStored = 1;
    return;
  }
  SharedMbcWrite(address, value);  // 0x6000-0x7FFF lands in shadow memory
}
