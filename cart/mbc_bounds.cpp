// The bound check of banked ROM reads, shared by every controller.
#include "cart/mbc_kinds.h"
#include "cart/rom.h"
#include "core/quit.h"

std::string InvalidRomAddressMessage() {
  return "INVALID ROM ADDRESS!\nCURBANK=" + std::to_string(Machine.RomBank);
}

// A bank counts only if its last byte fits; callers pass checkHeader false when the bank is always
// bank 1, so only the file length bounds it.
int64_t WholeBankOffset(uint64_t offset, bool checkHeader) {
  const uint64_t end = offset + RomBankSize;
  if (end > Cart.RomImage.size() || (checkHeader && end > Cart.HeaderRomSize)) return -1;
  return int64_t(offset);
}

uint8_t StopAtInvalidRomAddress(const std::string& message) {
  // Once QuitRequest is QuitEnded, further bad reads skip FatalStop and just yield InvalidRomByte.
  if (Emulation.QuitRequest != QuitEnded) FatalStop(message, 0);
  return InvalidRomByte;
}
