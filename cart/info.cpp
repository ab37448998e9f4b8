#include "cart/info.h"

std::string DecodeHeaderTitle() { return ""; }
std::string DecodeGameTitle(uint32_t, const std::string&) { return ""; }
std::string DecodeLicenseeName() { return ""; }
std::string CartridgeInfoText() { return ""; }
void ShowCartridgeInfo() {}
