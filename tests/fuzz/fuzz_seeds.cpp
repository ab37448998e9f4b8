// Writes the seed corpora of the fuzz targets: fuzz_seeds DIRECTORY makes DIRECTORY/rom,
// DIRECTORY/state, DIRECTORY/savefiles, DIRECTORY/zip and DIRECTORY/rewind with a few inputs each, built from small cartridge
// programs (the text targets, palette and cmdline, keep their seeds in tests/fuzz/corpus/),
// and DIRECTORY/cartridges with those programs as ROM files, for the soak test.
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/fuzz/fuzz_carts.h"
#include "tests/fuzz/fuzz_support.h"
#include "tests/support/cartbuilder.h"
#include "tests/support/zip_files.h"

namespace {

std::filesystem::path Root;

void Seed(const std::string& target, const std::string& name, const std::vector<uint8_t>& bytes) {
  std::filesystem::create_directories(Root / target);
  WriteFuzzFile((Root / target / name).string(), bytes);
}

std::vector<uint8_t> Join(std::vector<uint8_t> head, const std::vector<uint8_t>& tail) {
  head.insert(head.end(), tail.begin(), tail.end());
  return head;
}

// The first bytes of an image: vectors, header and the program, which the repaired ROM
// repeats to fill the cartridge.
std::vector<uint8_t> Front(const std::vector<uint8_t>& image, size_t length = 0x240) {
  return std::vector<uint8_t>(image.begin(), image.begin() + std::min(length, image.size()));
}

void RomSeeds() {
  // mode: bits 0-3 index of the runnable type, bits 4-5 size, bit 6 fix checksums, bit 7 raw.
  const uint8_t typeIndex[8] = {0, 3, 5, 8, 11, 1, 8, 11};  // none, MBC1, MBC2, MBC3, MBC5, ...
  for (uint8_t k = 0; k < 8; k++) {
    const std::vector<uint8_t> image = FuzzCartImage(FuzzCartKinds[k]);
    const uint8_t mode = uint8_t(typeIndex[k] | ((k & 3) << 4) | 0x40);
    Seed("rom", "kind" + std::to_string(k), Join({mode, uint8_t(k & 1), uint8_t(1 << k)}, Front(image)));
  }
  Seed("rom", "raw_loop", Join({0x80, 0, 0}, TestCart().LdA(0x42).LoopForever().Build()));
  Seed("rom", "boot_image", Join({0x40, 1, 0}, Front(TestCart().LoopForever().Build())));
  // LD SP,0xFFFE then RET: the stack guard. 0xDD: an undefined opcode. STOP.
  Seed("rom", "stack_guard", Join({0x40, 0, 0}, Front(TestCart().LdSp(0xFFFE).Ret().Build())));
  Seed("rom", "undefined", Join({0x4B, 0, 0}, Front(TestCart().Emit({0xDD}).Build())));
  Seed("rom", "stop", Join({0x40, 0, 0}, Front(TestCart().Emit({0x10, 0x00}).Build())));
}

void StateSeeds() {
  for (uint8_t k = 0; k < 8; k++) Seed("state", "kind" + std::to_string(k), {k, 0xFF});
  // PC (offset 28) into work RAM, SP near the top, IME on, halted.
  Seed("state", "registers", {1, 0xFF, 28, 0, 0, 11, 0x00, 0xC0, 0, 0, 0xFD, 0xFF, 0, 0, 1, 0, 1});
  // The controller registers at the end of the file: RamBank, RomBank, model, high bits, boot image.
  Seed("state", "banks", {1, 0xFF, 8, 0, 0x80, 9, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 2, 3, 1, 0xFF});
  // PC 0xFF3F (and SP past 0xFFFF) in a state saved halted with IME on: the processor runs on in
  // the I/O page with the HALT flag still set, and a DI there leaves it halted with IME 0.
  Seed("state", "halted_in_io", {0x01, 0xFF, 0x1C, 0x00, 0x00, 0xF5, 0x3F, 0xFF, 0x00, 0x00, 0xC0, 0xFD, 0x05, 0x00});
  Seed("state", "short", {3, 5});
  Seed("state", "raw", {0x08, 'L', 'u', 'm', 'o'});
}

void RewindSeeds() {
  // control (cartridge, one record), steps back, then patches [group][offset: 3][length][bytes].
  for (uint8_t k = 0; k < 8; k++) Seed("rewind", "kind" + std::to_string(k), {k, uint8_t(20 * k + 1)});
  Seed("rewind", "whole_frame", {1, 45, 1, 0, 0, 0, 2, 0xFF, 0xFF});
  Seed("rewind", "difference", {1, 3, 1, 200, 0, 0, 4, 0xFF, 0xFF, 0xFF, 0xFF});
  Seed("rewind", "kind_byte", {4, 60, 0, 0, 0, 0, 1, 7});
  Seed("rewind", "one_record", {0x09, 2, 4, 0, 0, 0, 0x40});
}

void Cartridges() {
  for (uint8_t k = 0; k < 8; k++) Seed("cartridges", "kind" + std::to_string(k) + ".gb", FuzzCartImage(FuzzCartKinds[k]));
}

void SaveFileSeeds() {
  // cartridge, RAM size code, group, battery shape, hiscore shape, tail length, filling bytes.
  Seed("savefiles", "mbc1_exact", {0, 0x03, 0, 1, 0, 0, 1, 2, 3});
  Seed("savefiles", "mbc2_short", {1, 0x00, 1, 2, 1, 0, 9});
  Seed("savefiles", "mbc5_long", {3, 0x04, 2, 3, 3, 0, 7, 7});
  Seed("savefiles", "group3_fifo", {2, 0x02, 3, 6, 2, 0, 4});
  Seed("savefiles", "directories", {0, 0x02, 1, 5, 5, 0});
  // Clock cartridges: RAM and a trailer of 48 bytes (a time stamp of 0x30303030), 44 bytes,
  // a damaged length, and a clock without RAM.
  Seed("savefiles", "clock_trailer", {7, 0x02, 0, 8, 0, 48, 0x30, 0x0B, 0x17, 0x05, 0x00});
  Seed("savefiles", "clock_old_trailer", {7, 0x01, 0, 8, 0, 44, 0x3B, 0x3B, 0x17, 0xFF, 0xC1});
  Seed("savefiles", "clock_damaged", {7, 0x02, 0, 8, 0, 30, 1});
  Seed("savefiles", "clock_no_ram", {8, 0x00, 0, 8, 0, 48, 0x2A, 0, 0, 0});
}

void ZipSeeds() {
  const std::vector<uint8_t> game = FuzzCartImage(FuzzCartKinds[1]);
  const std::vector<uint8_t> small = TestCart(0x4000).LdA(1).LoopForever().Build();
  Seed("zip", "deflated", MakeZip({{"game.gb", game}}));
  Seed("zip", "stored", MakeZip({{"GAME.GBC", small, false}}));
  Seed("zip", "several", MakeZip({{"roms/", {}}, {"readme.txt", {'h', 'i'}}, {"roms/a.sgb", small}, {"b.gb", game}}));
  Seed("zip", "no_rom", MakeZip({{"readme.txt", {'n', 'o'}}}));
  Seed("zip", "empty", MakeZip({}));
  std::vector<uint8_t> longer = MakeZip({{"game.gb", game}});
  SetFirstEntrySize(longer, 0x4000);
  Seed("zip", "longer", longer);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: fuzz_seeds DIRECTORY\n");
    return 2;
  }
  Root = argv[1];
  RomSeeds();
  StateSeeds();
  SaveFileSeeds();
  ZipSeeds();
  RewindSeeds();
  Cartridges();
  return 0;
}
