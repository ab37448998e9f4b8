/*
 * Builds real zip archives by letting libzip write a temporary file and reading its bytes back. It
 * then patches fixed little-endian fields in the first local header and in its central directory
 * entry. The patching assumes the first local header sits at byte 0. It also assumes the end
 * record is exactly the last 22 bytes, meaning the archive has no comment.
 */
#include "tests/support/zip_files.h"

#include <unistd.h>
#include <zip.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

namespace {

// Fixed offsets inside a local file header: name length at 26, extra length at 28, the fixed part
// 30 bytes long, and the uncompressed size at 22.
constexpr size_t LocalNameLength = 26, LocalExtraLength = 28, LocalHeaderBytes = 30, LocalSize = 22;
// The uncompressed size lies 24 bytes into a central directory entry.
constexpr size_t CentralSize = 24;
// The end record is 22 bytes, with the central directory's offset at byte 16.
constexpr size_t EndRecordBytes = 22, EndCentralOffset = 16;

// Little-endian reads. The .at calls throw rather than read past the vector's end.
uint32_t Get32(const std::vector<uint8_t>& bytes, size_t at) {
  return uint32_t(bytes.at(at)) | uint32_t(bytes.at(at + 1)) << 8 | uint32_t(bytes.at(at + 2)) << 16 |
         uint32_t(bytes.at(at + 3)) << 24;
}
uint16_t Get16(const std::vector<uint8_t>& bytes, size_t at) { return uint16_t(bytes.at(at) | bytes.at(at + 1) << 8); }
void Put32(std::vector<uint8_t>& bytes, size_t at, uint32_t value) {
  for (int i = 0; i < 4; i++) bytes.at(at + size_t(i)) = uint8_t(value >> (8 * i));
}

}  // namespace

std::vector<uint8_t> MakeZip(const std::vector<ZipEntryBytes>& entries) {
  // libzip writes no file for an archive without entries: it is the end record alone.
  if (entries.empty()) {
    // The signature followed by zeros declares no entries, a directory of size 0 and offset 0.
    std::vector<uint8_t> end(EndRecordBytes, 0);
    end[0] = 'P', end[1] = 'K', end[2] = 5, end[3] = 6;
    return end;
  }
  // The process id in the name keeps test processes that run at the same time from sharing one
  // file.
  const std::string path = (std::filesystem::temp_directory_path() / ("lumo-zip-" + std::to_string(::getpid()) + ".zip")).string();
  int error = 0;
  zip_t* archive = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
  if (!archive) std::abort();
  for (const ZipEntryBytes& entry : entries) {
    if (entry.Name.ends_with("/")) {
      if (zip_dir_add(archive, entry.Name.c_str(), 0) < 0) std::abort();
      continue;
    }
    // With freep 0, libzip does not free the buffer and reads it at zip_close, so entry.Bytes must
    // stay alive until then, as it does here.
    zip_source_t* source = zip_source_buffer(archive, entry.Bytes.data(), entry.Bytes.size(), 0);
    if (!source) std::abort();
    const zip_int64_t index = zip_file_add(archive, entry.Name.c_str(), source, 0);
    if (index < 0) std::abort();
    if (zip_set_file_compression(archive, zip_uint64_t(index), entry.Deflated ? ZIP_CM_DEFLATE : ZIP_CM_STORE, 0) != 0)
      std::abort();
  }
  // libzip writes the archive file only when it is closed.
  if (zip_close(archive) != 0) std::abort();
  std::vector<uint8_t> bytes;
  FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) std::abort();
  uint8_t chunk[4096];
  size_t got;
  while ((got = std::fread(chunk, 1, sizeof chunk, file)) > 0) bytes.insert(bytes.end(), chunk, chunk + got);
  std::fclose(file);
  std::filesystem::remove(path);
  return bytes;
}

void SetFirstEntrySize(std::vector<uint8_t>& archive, uint32_t size) {
  Put32(archive, LocalSize, size);
  const size_t central = Get32(archive, archive.size() - EndRecordBytes + EndCentralOffset);
  // The central entry is found through the offset stored in the end record, so the two size fields
  // stay equal.
  Put32(archive, central + CentralSize, size);
}

size_t FirstEntryDataOffset(const std::vector<uint8_t>& archive) {
  // For example, a first entry named "a.txt" with no extra field gives 30 + 5 + 0 = 35.
  return LocalHeaderBytes + Get16(archive, LocalNameLength) + Get16(archive, LocalExtraLength);
}
