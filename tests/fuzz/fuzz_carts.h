// The cartridges that the file fuzz targets and their seeds use: one of each controller kind,
// with and without battery RAM, and images shorter than their headers declare.
#pragma once
#include <cstdint>
#include <vector>

struct FuzzCartKind {
  uint8_t Type, RomSizeCode, RamSizeCode;
  uint32_t ImageSize;
};

constexpr FuzzCartKind FuzzCartKinds[8] = {
    {0x00, 0x00, 0x00, 0x8000},   // no controller
    {0x03, 0x01, 0x03, 0x10000},  // MBC1, 32 KB battery RAM
    {0x06, 0x01, 0x00, 0x10000},  // MBC2, 512 cells of battery RAM
    {0x13, 0x02, 0x02, 0x20000},  // MBC3, 8 KB battery RAM
    {0x1B, 0x02, 0x04, 0x20000},  // MBC5, 128 KB battery RAM
    {0x01, 0x00, 0x00, 0x8000},   // MBC1 without RAM
    {0x11, 0x05, 0x01, 0x8000},   // MBC3, 2 KB RAM, image far shorter than the header's 1 MB
    {0x19, 0x54, 0x00, 0x6001},   // MBC5, image far shorter than the header's 1.5 MB
};

// The image of a cartridge kind: a program that switches the LCD, the timer and every
// interrupt on, walks through ROM and RAM banks, copies OAM by DMA and halts between
// interrupts; it runs for ever. The same kind always gives the same image.
std::vector<uint8_t> FuzzCartImage(const FuzzCartKind& kind);
// The image of the kind that the low three bits of a fuzz input's control byte choose, built
// once per kind and kept for the runs that follow.
const std::vector<uint8_t>& FuzzCartOfControl(uint8_t control);
