// Records of the history: whole frames and differences, compressed with LZ4, and their checked
// decoding.
#include <lz4.h>

#include <bit>
#include <cstring>

#include "rewind/rewind.h"

namespace {

constexpr uint32_t CompareChunk = 512;  // bytes compared at once when looking for changes
constexpr uint32_t CompareBlock = 8;    // bytes compared at a time within a chunk that changed: a word
constexpr uint32_t NumberBytes = 5;     // the longest base-128 number of 32 bits
constexpr uint32_t MaxPieces = 64;      // pieces of a frame: the state's areas and numbers, the picture

LZ4_stream_t Compressor;

inline void PutNumber(uint8_t*& out, uint32_t value) {
  if (value < 0x80) [[likely]] {
    *out++ = uint8_t(value);
    return;
  }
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

// Eight bytes as a number, the first byte lowest, on any host.
inline uint64_t Word(const uint8_t* bytes) {
  uint64_t word;
  std::memcpy(&word, bytes, sizeof word);
  if constexpr (std::endian::native == std::endian::big) word = __builtin_bswap64(word);
  return word;
}

inline void PutWord(uint8_t* bytes, uint64_t word, uint32_t count) {
  for (uint32_t i = 0; i < count; i++) bytes[i] = uint8_t(word >> (8 * i));
}

// How a run stores its XORed bytes: whole, or two or four to a byte when every one of them is
// below 16 or below 4 (a picture's shades, small counts), low bits first.
enum RunPacking : uint8_t { PackedBytes = 0, PackedNibbles = 1, PackedPairs = 2, PackingCount = 3 };
constexpr uint8_t PackingBits[PackingCount] = {8, 4, 2};
constexpr uint64_t BelowFour = 0xFCFCFCFCFCFCFCFCull;     // bits that no byte below 4 has
constexpr uint64_t BelowSixteen = 0xF0F0F0F0F0F0F0F0ull;  // bits that no byte below 16 has

uint32_t StoredBytes(uint32_t length, RunPacking packing) {
  const uint32_t perByte = 8 / PackingBits[packing];
  return uint32_t((uint64_t(length) + perByte - 1) / perByte);
}

// The XORed byte i of a run as stored.
inline uint8_t StoredByte(const uint8_t* stored, uint32_t i, RunPacking packing) {
  const uint8_t bits = PackingBits[packing];
  const uint32_t perByte = 8 / bits;
  return uint8_t((stored[i / perByte] >> (bits * (i % perByte))) & ((1u << bits) - 1));
}

// Eight XORed bytes, packed: each step halves the lanes and puts two values side by side.
inline uint8_t* PutPacked(uint8_t* out, uint64_t x, RunPacking packing) {
  switch (packing) {
    case PackedPairs:
      x = (x | x >> 6) & 0x000F000F000F000Full;
      x = (x | x >> 12) & 0x000000FF000000FFull;
      x = (x | x >> 24) & 0xFFFF;
      PutWord(out, x, 2);
      return out + 2;
    case PackedNibbles:
      x = (x | x >> 4) & 0x00FF00FF00FF00FFull;
      x = (x | x >> 8) & 0x0000FFFF0000FFFFull;
      x = (x | x >> 16) & 0xFFFFFFFF;
      PutWord(out, x, 4);
      return out + 4;
    default:
      PutWord(out, x, 8);
      return out + 8;
  }
}

// One run of a piece's bytes from..to: the unchanged bytes before it, its length and packing,
// its bytes XORed with earlier's; earlier then takes the piece's bytes. Whole words first,
// then the bytes of a piece's end.
[[gnu::always_inline]] inline uint8_t* PutRun(const uint8_t* piece, uint32_t from, uint32_t to, uint32_t at,
                                              uint8_t* earlier, uint32_t& lastEnd, uint8_t* out) {
  const uint8_t* now = piece + from;
  uint8_t* before = earlier + at + from;
  const uint32_t length = to - from;
  const uint32_t words = length / 8 * 8;
  uint64_t any = 0;
  for (uint32_t i = 0; i < words; i += 8) any |= Word(now + i) ^ Word(before + i);
  for (uint32_t i = words; i < length; i++) any |= uint8_t(now[i] ^ before[i]);
  const RunPacking packing = !(any & BelowFour) ? PackedPairs : !(any & BelowSixteen) ? PackedNibbles : PackedBytes;
  PutNumber(out, at + from - lastEnd);
  PutNumber(out, length << 2 | packing);
  for (uint32_t i = 0; i < words; i += 8) {
    out = PutPacked(out, Word(now + i) ^ Word(before + i), packing);
    std::memcpy(before + i, now + i, 8);
  }
  if (words < length) {
    const uint8_t bits = PackingBits[packing];
    const uint32_t tail = StoredBytes(length, packing) - StoredBytes(words, packing);
    for (uint32_t k = 0; k < tail; k++) out[k] = 0;
    for (uint32_t i = 0; i < length - words; i++) {
      out[i * bits / 8] |= uint8_t((now[words + i] ^ before[words + i]) << (i * bits % 8));
      before[words + i] = now[words + i];
    }
    out += tail;
  }
  lastEnd = at + to;
  return out;
}

// The runs of a difference, from frame start; false at the first run that is cut short,
// unknown or reaches past the frame. With apply, each run is XORed into the frame.
bool WalkRuns(const uint8_t* plain, size_t size, uint8_t* frame, uint32_t frameSize, bool apply) {
  const uint8_t* in = plain;
  const uint8_t* end = plain + size;
  uint64_t at = 0;
  while (in != end) {
    uint32_t skip = 0, code = 0;
    if (!GetNumber(in, end, skip) || !GetNumber(in, end, code)) return false;
    const uint32_t length = code >> 2;
    const RunPacking packing = RunPacking(code & 3);
    if (packing >= PackingCount || length == 0) return false;
    const uint32_t stored = StoredBytes(length, packing);
    at += skip;
    if (stored > size_t(end - in) || at + length > frameSize) return false;
    if (apply)
      for (uint32_t i = 0; i < length; i++) frame[at + i] ^= StoredByte(in, i, packing);
    in += stored;
    at += length;
  }
  return true;
}

}  // namespace

// Changed words that follow each other make one run, so runs within a piece are at least one
// unchanged word apart: at most one run per two words, one more per piece; packing only
// shortens a run.
size_t MaxDifferenceSize(uint32_t frameSize) {
  const size_t runs = frameSize / (2 * CompareBlock) + MaxPieces;
  return frameSize + runs * 2 * NumberBytes;
}

size_t MaxRecordSize(uint32_t frameSize) {
  return RecordHeaderSize + size_t(LZ4_compressBound(int(MaxDifferenceSize(frameSize))));
}

// Most of a frame is as it was: stretches of CompareChunk bytes are compared at once, and only
// those that differ word by word. Runs end at the end of a piece.
uint8_t* TakeRuns(const uint8_t* piece, uint32_t size, uint32_t at, uint8_t* earlier, uint32_t& lastEnd, uint8_t* out) {
  const uint8_t* before = earlier + at;
  const uint32_t words = size / CompareBlock * CompareBlock;
  uint32_t runStart = 0;
  bool inRun = false;
  auto follow = [&](uint32_t from, bool differs) {
    if (differs == inRun) return;
    if (differs)
      runStart = from;
    else
      out = PutRun(piece, runStart, from, at, earlier, lastEnd, out);
    inRun = differs;
  };
  for (uint32_t chunk = 0; chunk < words; chunk += CompareChunk) {
    const uint32_t chunkEnd = words - chunk < CompareChunk ? words : chunk + CompareChunk;
    if (!inRun && std::memcmp(piece + chunk, before + chunk, chunkEnd - chunk) == 0) continue;
    uint32_t i = chunk;
    // Changes are sparse even in a chunk that has some: two words at a time while none is in a run.
    for (; i + 2 * CompareBlock <= chunkEnd; i += 2 * CompareBlock) {
      const uint64_t first = Word(piece + i) ^ Word(before + i);
      const uint64_t second = Word(piece + i + CompareBlock) ^ Word(before + i + CompareBlock);
      if (!inRun && (first | second) == 0) continue;
      follow(i, first != 0);
      follow(i + CompareBlock, second != 0);
    }
    for (; i < chunkEnd; i += CompareBlock) follow(i, Word(piece + i) != Word(before + i));
  }
  if (words < size) follow(words, std::memcmp(piece + words, before + words, size - words) != 0);
  follow(size, false);
  return out;
}

// The compressor's state is set up once and only marked empty for each record, which costs
// nothing like clearing its tables; each record is still a block of its own.
size_t PackRecord(RewindRecordKind kind, const uint8_t* plain, uint32_t plainSize, uint8_t* record, size_t capacity) {
  PutLength(record + 1, plainSize);
  if (plainSize < RecordCompressedFrom) {
    record[0] = uint8_t(kind | RecordStored);
    std::memcpy(record + RecordHeaderSize, plain, plainSize);
    return RecordHeaderSize + plainSize;
  }
  static LZ4_stream_t* stream = LZ4_initStream(&Compressor, sizeof Compressor);
  LZ4_resetStream_fast(stream);
  record[0] = kind;
  const int packed = LZ4_compress_fast_continue(stream, reinterpret_cast<const char*>(plain),
                                                reinterpret_cast<char*>(record + RecordHeaderSize), int(plainSize),
                                                int(capacity - RecordHeaderSize), 1);
  return RecordHeaderSize + size_t(packed > 0 ? packed : 0);
}

bool UnpackRecord(const uint8_t* record, size_t size, uint8_t* frame, uint32_t frameSize, uint8_t* plain) {
  if (size < RecordHeaderSize || size - RecordHeaderSize > size_t(INT32_MAX)) return false;
  const uint8_t kind = record[0] & uint8_t(~RecordStored);
  const bool stored = record[0] & RecordStored;
  const uint32_t plainSize = GetLength(record + 1);
  if (kind == RecordWhole ? plainSize != frameSize : kind != RecordDifference || plainSize > MaxDifferenceSize(frameSize))
    return false;
  const uint8_t* bytes = record + RecordHeaderSize;
  if (stored) {
    if (size - RecordHeaderSize != plainSize) return false;
  } else {
    const int unpacked = LZ4_decompress_safe(reinterpret_cast<const char*>(bytes), reinterpret_cast<char*>(plain),
                                             int(size - RecordHeaderSize), int(plainSize));
    if (unpacked < 0 || uint32_t(unpacked) != plainSize) return false;
    bytes = plain;
  }
  if (kind == RecordWhole) {
    std::memcpy(frame, bytes, frameSize);
    return true;
  }
  if (!WalkRuns(bytes, plainSize, frame, frameSize, false)) return false;
  WalkRuns(bytes, plainSize, frame, frameSize, true);
  return true;
}
