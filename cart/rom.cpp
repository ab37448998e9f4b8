// Reading the ROM file: existence, size limits, the logo and the checksums.
#include "cart/rom.h"

#include "core/quit.h"
#include "host/host.h"
#include "video/message.h"

const uint8_t CartridgeLogo[48] = {
    0xCE, 0xED, 0x66, 0x66, 0xCC, 0x0D, 0x00, 0x0B, 0x03, 0x73, 0x00, 0x83, 0x00, 0x0C, 0x00, 0x0D,
    0x00, 0x08, 0x11, 0x1F, 0x88, 0x89, 0x00, 0x0E, 0xDC, 0xCC, 0x6E, 0xE6, 0xDD, 0xDD, 0xD9, 0x99,
    0xBB, 0xBB, 0x67, 0x63, 0x6E, 0x0E, 0xEC, 0xCC, 0xDD, 0xDC, 0x99, 0x9F, 0xBB, 0xB9, 0x33, 0x3E,
};

CartridgeInfo Cart;

namespace {

constexpr uint32_t HeaderChecksumFirst = 0x0134;  // the header checksum sums 0x0134..0x014C
constexpr uint32_t HeaderChecksumLast = 0x014C;

// The part after the last "/", and of that the part after the last "\".
std::string BareFileName(const std::string& path) {
  std::string name = path;
  size_t slash = name.find_last_of('/');
  if (slash != std::string::npos) name = name.substr(slash + 1);
  size_t backslash = name.find_last_of('\\');
  if (backslash != std::string::npos) name = name.substr(backslash + 1);
  return name;
}

bool LogoMatches(const std::vector<uint8_t>& image) {
  for (uint32_t i = 0; i < sizeof CartridgeLogo; i++)
    if (image[HeaderLogo + i] != CartridgeLogo[i]) return false;
  return true;
}

// The image's CRC-32 and its checks, whether it came from a file or an archive.
bool AcceptRomImage(std::vector<uint8_t>& image) {
  if (!RomSizeAccepted(image.size())) return false;
  Cart.RomImage = std::move(image);

  Cart.RomCrc32 = ComputeCrc32(Cart.RomImage.data(), Cart.RomImage.size());
  if (!LogoMatches(Cart.RomImage)) {
    FatalStop("ERROR: THE FILE IS NOT A VALID GAMEBOY ROM!", 0);
    return false;
  }
  if (CheckRomChecksums(uint32_t(Cart.RomImage.size())) != 0)
    OsdMessage = "WARNING: CHECKSUM ERROR!\nTHIS ROM IS PROBABLY CORRUPTED.";
  return true;
}

}  // namespace

bool RomSizeAccepted(uint64_t length) {
  if (length < RomMinimumSize) {
    FatalStop("ERROR: THE FILE IS TOO SMALL TO BE A VALID GAMEBOY ROM!", 0);
    return false;
  }
  if (length > RomMaximumSize) {
    FatalStop("ERROR: THE FILE IS TOO BIG TO BE A VALID GAMEBOY ROM!", 0);
    return false;
  }
  return true;
}

bool LoadRom(const std::string& path) {
  Cart.RomFileName = BareFileName(path);
  // A directory at the path exists but cannot be opened as a ROM.
  if (!HostFileExists(path) && !HostDirectoryExists(path)) {
    FatalStop("ERROR: THE SPECIFIED ROM FILE DOESN'T EXISTS!", 0);
    return false;
  }
  int64_t length = HostFileLength(path);
  if (length < 0) {
    FatalStop("ERROR: THE SPECIFIED ROM FILE COULD NOT BE OPENED!", 0);
    return false;
  }
  std::vector<uint8_t> image;
  if (IsZipArchive(path)) {
    if (!ReadZippedRom(path, image)) return false;
    return AcceptRomImage(image);
  }
  if (!RomSizeAccepted(uint64_t(length))) return false;

  // One byte more than the limit is read, so that a file that grew since its length was
  // taken is still refused by size and never read whole.
  if (!HostReadFile(path, image, uint64_t(RomMaximumSize) + 1)) {
    FatalStop("ERROR: THE SPECIFIED ROM FILE COULD NOT BE OPENED!", 0);
    return false;
  }
  return AcceptRomImage(image);
}

uint8_t CheckRomChecksums(uint32_t length) {
  uint8_t sum = 0;
  for (uint32_t i = HeaderChecksumFirst; i <= HeaderChecksumLast; i++) sum = uint8_t(sum + RomByte(i));
  if (RomByte(HeaderChecksum) != uint8_t(0xE7 - sum)) return 1;

  if (length > Cart.RomImage.size()) length = uint32_t(Cart.RomImage.size());
  uint16_t global = 0;
  for (uint32_t i = 0; i < length; i++)
    if (i != HeaderGlobalChecksum && i != HeaderGlobalChecksum + 1) global = uint16_t(global + Cart.RomImage[i]);
  uint8_t verdict = 0;
  if (RomByte(HeaderGlobalChecksum) != uint8_t(global >> 8)) verdict = 3;
  if (RomByte(HeaderGlobalChecksum + 1) != uint8_t(global & 0xFF)) verdict = 2;
  return verdict;
}
