// The cartridge's human-readable description and the information screen.
#pragma once
#include <cstdint>
#include <string>

// The header fields below are read from the header that starts header bytes into the ROM
// (0, or the last 32 KB of an MMM01 cartridge).
// The title area up to the first byte 0 or >= 0x80, trimmed of spaces.
std::string DecodeHeaderTitle(uint32_t header = 0);
// The display title: CRC table, header-title table, or the title-cased header title.
std::string DecodeGameTitle(uint32_t crc, const std::string& headerTitle);
std::string DecodeLicenseeName(uint32_t header = 0);
// The information screen's text, before it is upper-cased.
std::string CartridgeInfoText();
// Shows the information screen and waits for a key (which is not taken).
void ShowCartridgeInfo();
