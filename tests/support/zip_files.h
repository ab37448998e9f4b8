// Zip archives for the tests, made with libzip, and the byte surgery that turns them into the
// broken archives a loader must refuse.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct ZipEntryBytes {
  std::string Name;
  std::vector<uint8_t> Bytes;
  bool Deflated = true;  // false: stored as it is
};

// The archive's bytes, entries in the given order (a name ending in "/" is a directory);
// aborts when libzip fails.
std::vector<uint8_t> MakeZip(const std::vector<ZipEntryBytes>& entries);
// Puts a size into what the first entry declares once inflated, in its local header and in
// the central directory, so that the archive stays consistent with itself.
void SetFirstEntrySize(std::vector<uint8_t>& archive, uint32_t size);
// Where the first entry's stored or compressed data begins.
size_t FirstEntryDataOffset(const std::vector<uint8_t>& archive);
