#include "cart/mbc_kinds.h"

// Not written yet: acts as a cartridge without a controller.
uint8_t Mbc1Read(uint16_t address) { return MbcNoneRead(address); }
void Mbc1Write(uint16_t address, uint8_t value) { MbcNoneWrite(address, value); }
