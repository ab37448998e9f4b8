// Cartridges without a controller: 32 KB of ROM; writes to ROM and to 0xA000-0xBFFF land in
// the shadow memory, and only the latter are read back.
#include "cart/mbc_kinds.h"
#include "cart/rom.h"
#include "core/bus.h"

uint8_t MbcNoneRead(uint16_t address) {
  if (address >= 0x4000 && address <= 0x7FFF) return RomByte(address);
  return SharedMbcRead(address);
}

int64_t MbcNoneBankedOffset() { return WholeBankOffset(RomBankSize, false); }

void MbcNoneWrite(uint16_t address, uint8_t value) { SharedMbcWrite(address, value); }
