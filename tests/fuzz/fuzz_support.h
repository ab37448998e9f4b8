// Shared pieces of the fuzz targets: a private working directory, a clean emulator for every
// input, a reader that takes control bytes from the front of an input, and the way a broken
// promise is reported (as a crash, so that the fuzzer keeps the input).
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// One input's run, as a guard value at the top of the fuzz target: it puts every program-wide
// state back to its start values (the cartridge forgotten, the command-line settings and
// bindings at their defaults) and makes an empty private directory (in memory when /dev/shm
// exists) the current one; at the end it returns to the previous directory, so that the
// fuzzer's own relative paths keep working.
struct FuzzRun {
  FuzzRun();
  ~FuzzRun();
  FuzzRun(const FuzzRun&) = delete;
  FuzzRun& operator=(const FuzzRun&) = delete;
};

// Installs a cartridge image as the loader would and resets the machine (see InstallCart),
// keeping the working directory.
void InstallFuzzCart(const std::vector<uint8_t>& image);

// Control bytes and the rest of an input. Past the end every byte reads as 0.
struct FuzzInput {
  const uint8_t* Data;
  size_t Size;
  size_t Position = 0;

  uint8_t Byte() { return Position < Size ? Data[Position++] : 0; }
  uint32_t Bytes(int count);  // little-endian, count 1..4
  size_t Left() const { return Position < Size ? Size - Position : 0; }
  std::vector<uint8_t> Rest();
};

// The emulator's file names use "\" between directories; this is the name with "/".
std::string NativeFuzzPath(const std::string& path);
// Writes a whole file directly (no temporary file); aborts when that fails.
void WriteFuzzFile(const std::string& path, const std::vector<uint8_t>& bytes);
// The file's bytes; empty when it cannot be read.
std::vector<uint8_t> ReadFuzzFile(const std::string& path);

// Saves the machine's state, loads that file back and saves again: the two files must be the
// same apart from the pace reference, which loading recomputes. Returns the first file.
std::vector<uint8_t> CheckStateRoundTrip();

// Reports a broken promise of the emulator (an input changed what it must not change) and
// aborts, so that the fuzzer records the input.
[[noreturn]] void FuzzViolation(const std::string& what);
#define FUZZ_CHECK(condition, what) \
  do {                              \
    if (!(condition)) FuzzViolation(what); \
  } while (0)
