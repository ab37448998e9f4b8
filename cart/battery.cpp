// Battery RAM files: a raw copy of the cartridge RAM per game, named after the ROM's CRC-32;
// for a cartridge whose clock runs, followed by the clock's 48-byte trailer (cart/rtc.h).
#include "cart/battery.h"

#include <cstdio>

#include "cart/rom.h"
#include "cart/rtc.h"
#include "core/machine.h"
#include "host/host.h"

bool CartKeepsBatteryFile() { return Cart.HasBattery == 1 && (Cart.CartRamSize > 0 || Cart.ClockRuns == 1); }

// The RAM size as a byte count that fits CartRam from 0xA000 on.
size_t BatteryRamBytes() {
  if (Cart.CartRamSize <= 0) return 0;
  size_t size = size_t(Cart.CartRamSize);
  return size <= CartRamArraySize - CartRamFileStart ? size : 0;
}

std::string PerGameFolder;

std::string BatteryDirectory() { return PerGameFolder.empty() ? HostCurrentDirectory() + "\\battmem\\" : PerGameFolder; }

std::string PerGameFileName(const std::string& extension) {
  char crc[9];
  std::snprintf(crc, sizeof crc, "%08X", unsigned(Cart.RomCrc32));
  return BatteryDirectory() + crc + extension;
}

bool DirectoryExists(std::string path) {
  if (!path.empty() && path.back() == '\\') path.pop_back();
  if (path.empty()) return false;
  return HostDirectoryExists(path);
}

bool BatteryFileHasContent() { return BatteryRamBytes() > 0 || Cart.ClockRuns == 1; }

namespace {

// A clock cartridge's file: at least as long as the RAM, it gives the RAM; the bytes after it
// set the clock, which starts at zero when they are not a trailer (an old file without one, a
// damaged one). A file shorter than the RAM is left unread.
void LoadRamAndClock(const std::string& path, size_t size) {
  const int64_t length = HostFileExists(path) ? HostFileLength(path) : -1;
  std::vector<uint8_t> data;
  if (length < int64_t(size) || !HostReadFile(path, data, size + RtcFileSize) || data.size() < size) return;
  for (size_t k = 0; k < size; k++) Machine.CartRam[CartRamFileStart + k] = data[k];
  const bool trailerFits = uint64_t(length) - size <= RtcFileSize;
  DecodeRtc(data.data() + size, trailerFits ? data.size() - size : 0);
}

}  // namespace

// Without a clock, a file of any length other than the RAM size is left unread.
void LoadBatteryRam() {
  std::string path = PerGameFileName(".ram");
  size_t size = BatteryRamBytes();
  if (!BatteryFileHasContent()) return;
  std::vector<uint8_t> data;
  if (Cart.ClockRuns) {
    LoadRamAndClock(path, size);
  } else if (HostFileExists(path) && HostFileLength(path) == int64_t(size) && HostReadFile(path, data, size) &&
             data.size() == size) {
    for (size_t k = 0; k < size; k++) Machine.CartRam[CartRamFileStart + k] = data[k];
  }
  StartBatteryTracking();
}

void SaveBatteryRam() {
  if (!BatteryFileHasContent()) return;
  WriteBatteryRamFile();
}

// Written through a temporary file, so that a failed write keeps the previous file whole; the
// clock's trailer goes in the same write as the RAM.
bool WriteBatteryRamFile() {
  size_t size = BatteryRamBytes();
  if (!BatteryFileHasContent()) return false;
  std::string directory = BatteryDirectory();
  if (!DirectoryExists(directory)) HostCreateDirectory(directory);
  const uint8_t* ram = Machine.CartRam + CartRamFileStart;
  if (!Cart.ClockRuns) return HostWriteFileAtomic(PerGameFileName(".ram"), ram, size);
  std::vector<uint8_t> file(ram, ram + size);
  const std::vector<uint8_t> clock = EncodeRtc();
  file.insert(file.end(), clock.begin(), clock.end());
  return HostWriteFileAtomic(PerGameFileName(".ram"), file.data(), file.size());
}
