// The bound check of banked ROM reads, shared by every controller.
#include "cart/mbc_kinds.h"
#include "core/quit.h"

std::string InvalidRomAddressMessage() {
  return "INVALID ROM ADDRESS!\nCURBANK=" + std::to_string(Machine.RomBank);
}

uint8_t StopAtInvalidRomAddress(const std::string& message) {
  if (Emulation.QuitRequest != QuitEnded) FatalStop(message, 0);
  return InvalidRomByte;
}
