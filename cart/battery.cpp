// Battery RAM files: a raw copy of the cartridge RAM per game, named after the ROM's CRC-32.
#include "cart/battery.h"

#include <cstdio>

#include "cart/rom.h"
#include "core/machine.h"
#include "host/host.h"

// The RAM size as a byte count that fits CartRam from 0xA000 on.
size_t BatteryRamBytes() {
  if (Cart.CartRamSize <= 0) return 0;
  size_t size = size_t(Cart.CartRamSize);
  return size <= CartRamArraySize - CartRamFileStart ? size : 0;
}

std::string BatteryDirectory() { return HostCurrentDirectory() + "\\battmem\\"; }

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

// A file of any length other than the RAM size is left unread.
void LoadBatteryRam() {
  std::string path = PerGameFileName(".ram");
  size_t size = BatteryRamBytes();
  if (size == 0) return;
  std::vector<uint8_t> data;
  if (HostFileExists(path) && HostFileLength(path) == int64_t(size) && HostReadFile(path, data, size) &&
      data.size() == size)
    for (size_t k = 0; k < size; k++) Machine.CartRam[CartRamFileStart + k] = data[k];
  StartBatteryTracking();
}

void SaveBatteryRam() {
  if (BatteryRamBytes() == 0) return;
  WriteBatteryRamFile();
}

// Written through a temporary file, so that a failed write keeps the previous file whole.
bool WriteBatteryRamFile() {
  size_t size = BatteryRamBytes();
  if (size == 0) return false;
  std::string directory = BatteryDirectory();
  if (!DirectoryExists(directory)) HostCreateDirectory(directory);
  return HostWriteFileAtomic(PerGameFileName(".ram"), Machine.CartRam + CartRamFileStart, size);
}
