// The cartridge ROM image, its file name and CRC-32, the decoded header, and the checks
// that decide whether a cartridge can run.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

constexpr uint32_t RomMinimumSize = 16384;
constexpr uint32_t RomMaximumSize = 4194304;
constexpr uint32_t RomBankSize = 0x4000;

// Header offsets.
constexpr uint32_t HeaderLogo = 0x0104;          // 48 bytes
constexpr uint32_t HeaderTitleStart = 0x0134;    // 16 bytes
constexpr uint32_t HeaderNewLicensee = 0x0144;   // 2 bytes
constexpr uint32_t HeaderCartType = 0x0147;
constexpr uint32_t HeaderRomSizeCode = 0x0148;
constexpr uint32_t HeaderRamSizeCode = 0x0149;
constexpr uint32_t HeaderOldLicensee = 0x014B;
constexpr uint32_t HeaderChecksum = 0x014D;
constexpr uint32_t HeaderGlobalChecksum = 0x014E;  // 2 bytes, high byte first

// The logo bitmap every cartridge carries at 0x0104-0x0133.
extern const uint8_t CartridgeLogo[48];

// 6 and up run only with --accurate; without it their cartridges are MbcUnsupported.
enum MbcKindValue : int8_t {
  MbcNone = 0, Mbc1 = 1, Mbc2 = 2, Mbc3 = 3, Mbc5 = 5, MbcRomRam = 6, MbcMmm01 = 7, MbcHuc1 = 8, MbcUnsupported = -1
};
constexpr int MbcKindCount = 9;  // 0..8

// The cartridge: its ROM image and file, and the values decoded once from its header.
struct CartridgeInfo {
  std::vector<uint8_t> RomImage;  // the file's bytes (a zipped ROM's inflated bytes); at least 16 KB once loaded
  std::string RomFileName;        // the bare file name (the path as typed until LoadRom)
  uint32_t RomCrc32;              // CRC-32 of RomImage
  int8_t MbcKind;            // MbcKindValue
  uint8_t HasBattery;        // 0 or 1
  uint8_t HasRumble;         // 0 or 1
  uint8_t HasRtc;            // 0 or 1
  uint8_t ClockRuns;         // 0 or 1; 1: the MBC3 clock is emulated (--accurate)
  uint8_t Mbc1Multicart;     // 0 or 1; 1: an MBC1 board wired for several games, told by its layout (--accurate)
  uint32_t HeaderRomSize;    // bytes, 0 when the size code is unknown
  int32_t CartRamSize;       // bytes, 0 when none; 512 for MBC2
  std::string CartTypeName;
  std::string HeaderTitle;
  std::string GameTitle;
  std::string LicenseeName;
};
extern CartridgeInfo Cart;

// The ROM byte at an offset; 0xFF past the end of the file.
inline uint8_t RomByte(uint32_t offset) { return offset < Cart.RomImage.size() ? Cart.RomImage[offset] : 0xFF; }

// Reads and checks the ROM file, or the ROM inside a zip archive. False when it stopped the
// program with a message.
bool LoadRom(const std::string& path);
// Stops with the "too small" or "too big" message when a length is outside the accepted range.
bool RomSizeAccepted(uint64_t length);
// Whether the file begins as a zip archive does, whatever its name: "PK\3\4" (a first entry)
// or "PK\5\6" (an empty archive).
bool IsZipArchive(const std::string& path);
// Inflates the ROM entry of a zip archive into image: the first file entry in archive order
// named .gb, .gbc or .sgb (any case). Refused by its declared size before inflating, and when
// it inflates past that size. False when it stopped the program with a message.
bool ReadZippedRom(const std::string& path, std::vector<uint8_t>& image);
uint32_t ComputeCrc32(const uint8_t* bytes, size_t length);
// 0 both checksums right, 1 header checksum wrong, 2 low global byte wrong, 3 high byte only.
uint8_t CheckRomChecksums(uint32_t length);
// Fills Cart from RomImage and RomCrc32; the type through the mode's Mode.DecodeCartType.
void DecodeCartridgeHeader();
// The type, its controller's wiring and the sizes into Cart; the offset of the header in the
// ROM back. The default console: the header at 0x0100 of bank 0, the types that start without
// --accurate. The published one: also the types that run only then, MMM01's header in the
// ROM's last 32 KB, the clock of MBC3 with a timer, and the multi-game MBC1 board.
uint32_t DecodeDefaultCartType();
uint32_t DecodePublishedCartType();
// False when it refused the cartridge with a message.
bool CheckCartridgeSupported();
