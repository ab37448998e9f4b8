// Records of the history: whole frames and differences, compressed with LZ4, and their checked
// decoding.
#include <lz4.h>

#include <cstring>

#include "rewind/rewind.h"

namespace {

constexpr uint32_t CompareBlock = 32;  // bytes compared at a time when looking for changes
constexpr uint32_t NumberBytes = 5;    // the longest base-128 number of 32 bits

void PutNumber(uint8_t*& out, uint32_t value) {
  while (value >= 0x80) {
    *out++ = uint8_t(value | 0x80);
    value >>= 7;
  }
  *out++ = uint8_t(value);
}

// False when the number runs past end or does not fit 32 bits.
bool GetNumber(const uint8_t*& in, const uint8_t* end, uint32_t& value) {
  uint64_t result = 0;
  for (uint32_t k = 0; k < NumberBytes; k++) {
    if (in == end) return false;
    const uint8_t byte = *in++;
    result |= uint64_t(byte & 0x7F) << (7 * k);
    if (!(byte & 0x80)) {
      if (result > UINT32_MAX) return false;
      value = uint32_t(result);
      return true;
    }
  }
  return false;
}

void PutLength(uint8_t* out, uint32_t value) {
  for (int i = 0; i < 4; i++) out[i] = uint8_t(value >> (8 * i));
}

uint32_t GetLength(const uint8_t* in) {
  uint32_t value = 0;
  for (int i = 0; i < 4; i++) value |= uint32_t(in[i]) << (8 * i);
  return value;
}

// Whether a block of CompareBlock bytes differs, as eight-byte words.
inline bool BlockDiffers(const uint8_t* a, const uint8_t* b) {
  uint64_t x[CompareBlock / 8], y[CompareBlock / 8];
  std::memcpy(x, a, CompareBlock);
  std::memcpy(y, b, CompareBlock);
  uint64_t any = 0;
  for (uint32_t i = 0; i < CompareBlock / 8; i++) any |= x[i] ^ y[i];
  return any != 0;
}

// The runs of a difference, from frame start; false at the first run that is cut short or
// reaches past the frame. With apply, each run is XORed into the frame.
bool WalkRuns(const uint8_t* plain, size_t size, uint8_t* frame, uint32_t frameSize, bool apply) {
  const uint8_t* in = plain;
  const uint8_t* end = plain + size;
  uint64_t at = 0;
  while (in != end) {
    uint32_t skip = 0, length = 0;
    if (!GetNumber(in, end, skip) || !GetNumber(in, end, length)) return false;
    at += skip;
    if (length == 0 || length > size_t(end - in) || at + length > frameSize) return false;
    if (apply)
      for (uint32_t i = 0; i < length; i++) frame[at + i] ^= in[i];
    in += length;
    at += length;
  }
  return true;
}

size_t Compress(RewindRecordKind kind, const uint8_t* plain, uint32_t plainSize, uint8_t* record,
                size_t recordCapacity) {
  record[0] = kind;
  PutLength(record + 1, plainSize);
  const int packed = LZ4_compress_default(reinterpret_cast<const char*>(plain), reinterpret_cast<char*>(record + RecordHeaderSize),
                                          int(plainSize), int(recordCapacity - RecordHeaderSize));
  return RecordHeaderSize + size_t(packed > 0 ? packed : 0);
}

}  // namespace

// Changed blocks that follow each other make one run, so runs are at least one unchanged
// block apart: at most one run per two blocks, and a tail.
size_t MaxDifferenceSize(uint32_t frameSize) {
  const size_t runs = frameSize / (2 * CompareBlock) + 2;
  return frameSize + runs * 2 * NumberBytes;
}

size_t MaxRecordSize(uint32_t frameSize) {
  return RecordHeaderSize + size_t(LZ4_compressBound(int(MaxDifferenceSize(frameSize))));
}

size_t PackWholeFrame(const uint8_t* frame, uint32_t frameSize, uint8_t* record) {
  return Compress(RecordWhole, frame, frameSize, record, MaxRecordSize(frameSize));
}

size_t PackDifference(const uint8_t* frame, const uint8_t* earlier, uint32_t frameSize, uint8_t* plain,
                      uint8_t* record) {
  uint8_t* out = plain;
  uint32_t unchanged = 0;  // where the unchanged bytes since the last run begin
  uint32_t at = 0;
  while (at < frameSize) {
    const uint32_t block = frameSize - at < CompareBlock ? frameSize - at : CompareBlock;
    const bool differs = block == CompareBlock ? BlockDiffers(frame + at, earlier + at)
                                               : std::memcmp(frame + at, earlier + at, block) != 0;
    if (!differs) {
      at += block;
      continue;
    }
    uint32_t runEnd = at + block;
    while (runEnd < frameSize) {
      const uint32_t next = frameSize - runEnd < CompareBlock ? frameSize - runEnd : CompareBlock;
      const bool nextDiffers = next == CompareBlock ? BlockDiffers(frame + runEnd, earlier + runEnd)
                                                    : std::memcmp(frame + runEnd, earlier + runEnd, next) != 0;
      if (!nextDiffers) break;
      runEnd += next;
    }
    PutNumber(out, at - unchanged);
    PutNumber(out, runEnd - at);
    for (uint32_t i = at; i < runEnd; i++) *out++ = frame[i] ^ earlier[i];
    unchanged = at = runEnd;
  }
  return Compress(RecordDifference, plain, uint32_t(out - plain), record, MaxRecordSize(frameSize));
}

bool UnpackRecord(const uint8_t* record, size_t size, uint8_t* frame, uint32_t frameSize, uint8_t* plain) {
  if (size < RecordHeaderSize || size - RecordHeaderSize > size_t(INT32_MAX)) return false;
  const uint8_t kind = record[0];
  const uint32_t plainSize = GetLength(record + 1);
  if (kind == RecordWhole ? plainSize != frameSize : kind != RecordDifference || plainSize > MaxDifferenceSize(frameSize))
    return false;
  const int unpacked = LZ4_decompress_safe(reinterpret_cast<const char*>(record + RecordHeaderSize),
                                           reinterpret_cast<char*>(plain), int(size - RecordHeaderSize), int(plainSize));
  if (unpacked < 0 || uint32_t(unpacked) != plainSize) return false;
  if (kind == RecordWhole) {
    std::memcpy(frame, plain, frameSize);
    return true;
  }
  if (!WalkRuns(plain, plainSize, frame, frameSize, false)) return false;
  WalkRuns(plain, plainSize, frame, frameSize, true);
  return true;
}
