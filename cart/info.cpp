// The cartridge information screen.
#include "cart/info.h"

#include <cstdio>

#include "cart/rom.h"
#include "host/host.h"
#include "video/message.h"

namespace {

constexpr uint32_t InfoKeyWaitMs = 50;  // the information screen looks for a key this often

std::string UpperCased(std::string text) {
  for (char& c : text)
    if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
  return text;
}

}  // namespace

std::string CartridgeInfoText() {
  char crc[9];
  std::snprintf(crc, sizeof crc, "%08X", unsigned(Cart.RomCrc32));
  return "TITLE: " + Cart.GameTitle + "\n\n" +
         "CRC32: " + crc + "\n\n" +
         "LICENSEE: " + Cart.LicenseeName + "\n\n" +
         "CART TYPE: " + Cart.CartTypeName + "\n\n" +
         "BATTERY: " + (Cart.HasBattery ? "Yes" : "No") + "\n\n" +
         "ROM SIZE: " + std::to_string(Cart.HeaderRomSize / 1024) + " KIB\n\n" +
         "RAM SIZE: " + std::to_string(Cart.CartRamSize / 1024) + " KIB\n\n" +
         "PRESS ANY KEY...";
}

// The key stays in the keyboard buffer; the main loop's close-key check takes it later.
void ShowCartridgeInfo() {
  ShowMessage(UpperCased(CartridgeInfoText()), false);
  while (!HostKeyAvailable() && !HostQuitRequested()) HostSleepMs(InfoKeyWaitMs);
}
