// Zip archives through libzip: the list of file entries, and one entry inflated into memory
// no further than it declares.
#include <zip.h>

#include <string>
#include <vector>

#include "host/host.h"
#include "host/native_path.h"

namespace {

// Bytes inflated per zip_fread call; data gains at most this many per pass.
constexpr size_t ZipChunkBytes = 65536;

// Opened read-only, with the archive's directory checked against its local headers.
zip_t* OpenZip(const std::string& path) {
  int error = 0;
  return zip_open(NativePath(path).c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &error);
}

}  // namespace

// Lists the archive's file entries with their index and declared size; an entry whose stat fails
// or lacks a name or size fails the whole listing, leaving entries empty.
bool HostListZip(const std::string& path, std::vector<HostZipEntry>& entries) {
  entries.clear();
  zip_t* archive = OpenZip(path);
  if (!archive) return false;
  const zip_int64_t count = zip_get_num_entries(archive, 0);
  bool ok = count >= 0;
  for (zip_int64_t i = 0; ok && i < count; i++) {
    zip_stat_t info;
    zip_stat_init(&info);
    if (zip_stat_index(archive, zip_uint64_t(i), 0, &info) != 0 || !(info.valid & ZIP_STAT_NAME) ||
        !(info.valid & ZIP_STAT_SIZE)) {
      ok = false;
      break;
    }
    std::string name = info.name;
    // Names ending in '/' are directory entries and are skipped.
    if (!name.empty() && name.back() == '/') continue;
    entries.push_back({name, zip_uint64_t(i), info.size});
  }
  zip_discard(archive);
  if (!ok) entries.clear();
  return ok;
}

// data receives at most entry.Size bytes, while inflated counts every byte the stream yields until
// it passes countLimit.
HostZipResult HostReadZipEntry(const std::string& path, const HostZipEntry& entry, std::vector<uint8_t>& data,
                               uint64_t countLimit, uint64_t& inflated) {
  data.clear();
  inflated = 0;
  zip_t* archive = OpenZip(path);
  if (!archive) return HostZipDamaged;
  zip_file_t* file = zip_fopen_index(archive, entry.Index, 0);
  if (!file) {
    zip_discard(archive);
    return HostZipDamaged;
  }
  data.reserve(size_t(entry.Size < countLimit ? entry.Size : countLimit));
  std::vector<uint8_t> chunk(ZipChunkBytes);
  HostZipResult result = HostZipWhole;
  // At least one chunk is read past countLimit: with countLimit 100, a first read of 65,536 bytes
  // stops the loop.
  while (inflated <= countLimit) {
    const zip_int64_t got = zip_fread(file, chunk.data(), chunk.size());
    if (got < 0) {  // also a wrong CRC-32, found at the end
      // A Longer result already found is kept.
      if (result == HostZipWhole) result = HostZipDamaged;
      break;
    }
    if (got == 0) break;
    if (inflated < entry.Size) {
      // Only bytes up to the declared size are kept: with Size 100,000 and 65,536 already
      // inflated, a full chunk keeps 34,464.
      const uint64_t keep = entry.Size - inflated < uint64_t(got) ? entry.Size - inflated : uint64_t(got);
      data.insert(data.end(), chunk.begin(), chunk.begin() + std::ptrdiff_t(keep));
    }
    inflated += uint64_t(got);
    if (inflated > entry.Size) result = HostZipLonger;
  }
  // A read that ended short of the declared size counts as Damaged.
  if (result == HostZipWhole && inflated != entry.Size) result = HostZipDamaged;
  zip_fclose(file);
  zip_discard(archive);
  return result;
}
