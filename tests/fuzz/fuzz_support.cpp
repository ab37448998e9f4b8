/*
 * Sets up each fuzz input's run and holds the file and input helpers the targets share. The first
 * FuzzRun makes one private directory, under /dev/shm when that exists, which is removed at exit.
 * Each FuzzRun resets the emulator and settings, enters that directory and empties it; its
 * destructor goes back to the directory it left. CheckStateRoundTrip saves, loads and saves again
 * through the state file there, and FuzzViolation reports any mismatch by aborting.
 */
#include "tests/fuzz/fuzz_support.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "cart/mbc.h"
#include "cart/rom.h"
#include "core/lcd.h"
#include "core/machine.h"
#include "core/savestate.h"
#include "frontend/cmdline.h"
#include "frontend/input.h"
#include "frontend/mainloop.h"
#include "frontend/state_file.h"
#include "tests/support/cartbuilder.h"
#include "video/message.h"
#include "video/present.h"

namespace {

std::string WorkDirectory;     // made once, removed at exit
std::string PreviousDirectory;  // the current directory outside the runs

void RemoveWorkDirectory() {
  if (WorkDirectory.empty()) return;
  std::error_code ignored;
  // Moving to "/" first means the process is not left standing inside the directory being removed.
  std::filesystem::current_path("/", ignored);
  std::filesystem::remove_all(WorkDirectory, ignored);
}

void MakeWorkDirectory() {
  if (!WorkDirectory.empty()) return;
  std::error_code error;
  std::filesystem::path base = std::filesystem::is_directory("/dev/shm", error)
                                   ? std::filesystem::path("/dev/shm")
                                   : std::filesystem::temp_directory_path();
  std::string pattern = (base / "lumo-fuzz-XXXXXX").string();
  // mkdtemp fills in the XXXXXX in place, so pattern then holds the name of the directory it
  // created.
  if (::mkdtemp(pattern.data()) == nullptr) FuzzViolation("cannot create a working directory");
  WorkDirectory = pattern;
  // Registered once only, because every later call returns early at the empty-name check.
  std::atexit(RemoveWorkDirectory);
}

}  // namespace

FuzzRun::FuzzRun() {
  MakeWorkDirectory();
  // Taken on every run, so the destructor returns to wherever the fuzzer was before this input.
  PreviousDirectory = std::filesystem::current_path().string();
  std::filesystem::current_path(WorkDirectory);
  ResetEmulatorForTest();
  Cart = CartridgeInfo{};
  ResetSettingsForTest();
  std::error_code ignored;
  // The directory outlives each input, so files the previous input left are removed here; errors
  // are ignored.
  for (const auto& entry : std::filesystem::directory_iterator(WorkDirectory, ignored))
    std::filesystem::remove_all(entry.path(), ignored);
}

FuzzRun::~FuzzRun() {
  std::error_code ignored;
  std::filesystem::current_path(PreviousDirectory, ignored);
}

void InstallFuzzCart(const std::vector<uint8_t>& image) {
  InstallCart(image);
  ResetSettingsForTest();
}

uint32_t FuzzInput::Bytes(int count) {
  uint32_t value = 0;
  // Byte i goes to bits 8i, so 0x01, 0x02, 0x03 with count 3 give 0x030201; a count above 4 reads
  // only four bytes, and bytes past the end count as 0.
  for (int i = 0; i < count && i < 4; i++) value |= uint32_t(Byte()) << (8 * i);
  return value;
}

std::vector<uint8_t> FuzzInput::Rest() {
  // The start is clamped to Size, and Position moves to the end so that later Byte calls read 0.
  std::vector<uint8_t> rest(Data + (Position < Size ? Position : Size), Data + Size);
  Position = Size;
  return rest;
}

std::string NativeFuzzPath(const std::string& path) {
  std::string native = path;
  for (char& c : native)
    if (c == '\\') c = '/';
  return native;
}

void WriteFuzzFile(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::ofstream file(NativeFuzzPath(path), std::ios::binary | std::ios::trunc);
  file.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  if (!file) FuzzViolation("cannot write " + path);
}

std::vector<uint8_t> ReadFuzzFile(const std::string& path) {
  std::ifstream file(NativeFuzzPath(path), std::ios::binary | std::ios::ate);
  if (!file) return {};
  // Opened at the end with ate, so tellg gives the file length.
  std::vector<uint8_t> bytes(size_t(file.tellg()));
  file.seekg(0);
  file.read(reinterpret_cast<char*>(bytes.data()), std::streamsize(bytes.size()));
  if (!file) return {};
  return bytes;
}

std::vector<uint8_t> CheckStateRoundTrip() {
  constexpr size_t PaceReferenceOffset = 51;  // 8 bytes
  SaveState();
  const std::vector<uint8_t> saved = ReadFuzzFile(StateFileName());
  const size_t extras = EncodeControllerExtras().size();
  // With no controller extras the expected length is StateFixedSize plus the cartridge RAM;
  // otherwise a block header and the extras are added.
  FUZZ_CHECK(saved.size() == StateFixedSize + uint32_t(Cart.CartRamSize) + (extras ? StateBlockHeaderSize + extras : 0),
             "a saved state has the wrong length");
  // Cleared so that the comparison sees only the message this load sets.
  OsdMessage.clear();
  LoadState();
  FUZZ_CHECK(OsdMessage == "GAME LOADED", "a state just saved was refused");
  SaveState();
  std::vector<uint8_t> again = ReadFuzzFile(StateFileName()), first = saved;
  FUZZ_CHECK(again.size() == first.size(), "a state just saved did not load back whole");
  // Only the copies are zeroed; the returned file keeps its pace reference.
  std::memset(first.data() + PaceReferenceOffset, 0, 8);
  std::memset(again.data() + PaceReferenceOffset, 0, 8);
  FUZZ_CHECK(first == again, "a state just saved did not load back whole");
  return saved;
}

void FuzzViolation(const std::string& what) {
  std::fprintf(stderr, "\n==== broken promise: %s\n", what.c_str());
  std::abort();
}
