// ROMs inside zip archives: which entry is the ROM, and its size limits applied to what the
// entry declares before anything is inflated.
#include <algorithm>
#include <cctype>

#include "cart/rom.h"
#include "core/quit.h"
#include "host/host.h"

namespace {

constexpr uint8_t ZipEntryMagic[4] = {'P', 'K', 0x03, 0x04};
constexpr uint8_t ZipEmptyMagic[4] = {'P', 'K', 0x05, 0x06};
constexpr const char* RomExtensions[] = {"gb", "gbc", "sgb"};

constexpr char ZipDamaged[] = "ERROR: THE ZIP FILE IS DAMAGED OR CANNOT BE READ!";
constexpr char ZipWithoutRom[] = "ERROR: THE ZIP FILE HOLDS NO GAMEBOY ROM!";

std::string LowerCase(std::string text) {
  for (char& c : text) c = char(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// A ROM entry by its extension. The resource copies that some packers add beside each file
// ("__MACOSX/...", "._game.gb") are not ROMs.
bool IsRomEntry(const std::string& name) {
  const size_t slash = name.find_last_of('/');
  const std::string bare = slash == std::string::npos ? name : name.substr(slash + 1);
  if (bare.starts_with("._") || name.starts_with("__MACOSX/")) return false;
  const size_t dot = bare.find_last_of('.');
  if (dot == std::string::npos) return false;
  const std::string extension = LowerCase(bare.substr(dot + 1));
  for (const char* rom : RomExtensions)
    if (extension == rom) return true;
  return false;
}

}  // namespace

bool IsZipArchive(const std::string& path) {
  std::vector<uint8_t> head;
  if (!HostReadFile(path, head, sizeof ZipEntryMagic) || head.size() != sizeof ZipEntryMagic) return false;
  return std::equal(head.begin(), head.end(), ZipEntryMagic) || std::equal(head.begin(), head.end(), ZipEmptyMagic);
}

bool ReadZippedRom(const std::string& path, std::vector<uint8_t>& image) {
  std::vector<HostZipEntry> entries;
  if (!HostListZip(path, entries)) {
    FatalStop(ZipDamaged, 0);
    return false;
  }
  const HostZipEntry* rom = nullptr;
  for (const HostZipEntry& entry : entries)
    if (IsRomEntry(entry.Name)) {
      rom = &entry;
      break;
    }
  if (!rom) {
    FatalStop(ZipWithoutRom, 0);
    return false;
  }
  if (!RomSizeAccepted(rom->Size)) return false;
  // An entry that runs on past its size is followed to one byte past the largest ROM, so that
  // one that would not fit is refused as too big, and a shorter overrun as damage.
  uint64_t inflated = 0;
  switch (HostReadZipEntry(path, *rom, image, uint64_t(RomMaximumSize) + 1, inflated)) {
    case HostZipWhole:
      return true;
    case HostZipLonger:
      if (!RomSizeAccepted(inflated)) return false;
      break;
    case HostZipDamaged:
      break;
  }
  image.clear();
  FatalStop(ZipDamaged, 0);
  return false;
}
