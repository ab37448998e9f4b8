// ROM with RAM and no controller (types 0x08 and 0x09, --accurate): 32 KB of ROM, and up to
// 8 KB of RAM at 0xA000-0xBFFF by plain address decoding: no enable, no banks, repeated when
// smaller. Writes to the ROM change nothing.
#include "cart/mbc_kinds.h"
#include "core/bus.h"

uint8_t RomRamRead(uint16_t address) {
  if (InCartRam(address)) return Cart.CartRamSize > 0 ? RamCell(0, address) : OpenBusByte;
  return MbcNoneRead(address);
}

void RomRamWrite(uint16_t address, uint8_t value) {
  if (address <= 0x7FFF) return;
  if (InCartRam(address)) {
    if (Cart.CartRamSize > 0) StoreRamCell(0, address, value);
    return;
  }
  SharedMbcWrite(address, value);
}
