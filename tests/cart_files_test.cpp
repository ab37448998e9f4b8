// Battery RAM files and hiscore files: names, sizes and layout, the files that are ignored,
// the hiscore groups with their guard entries, and writes that fail before the rename.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>

#include "cart/battery.h"
#include "cart/hiscore.h"
#include "cart/rom.h"
#include "core/bus.h"
#include "core/machine.h"
#include "core/savestate.h"
#include "frontend/state_file.h"
#include "host/host.h"
#include "tests/support/cart_files.h"
#include "tests/support/cartbuilder.h"
#include "video/message.h"

namespace {

std::vector<uint8_t> Pattern(size_t size, uint8_t seed) {
  std::vector<uint8_t> bytes(size);
  for (size_t i = 0; i < size; i++) bytes[i] = uint8_t(i * 7 + seed + (i >> 8));
  return bytes;
}

class FilesTest : public ::testing::Test {
 protected:
  void MakeBatteryDirectory() { std::filesystem::create_directory("battmem"); }
  ScopedTempDir Dir;
};

// ---- Names --------------------------------------------------------------------

TEST_F(FilesTest, NamesFollowTheCrc) {
  InstallCart(TestCart().Build());
  Cart.RomCrc32 = 0x0000ABCD;
  std::string current = HostCurrentDirectory();
  EXPECT_EQ(BatteryDirectory(), current + "\\battmem\\");
  EXPECT_EQ(PerGameFileName(".ram"), current + "\\battmem\\0000ABCD.ram");
  Cart.RomCrc32 = 0xFEDCBA98;
  EXPECT_EQ(PerGameFileName(".hi"), current + "\\battmem\\FEDCBA98.hi");
}

// Two copies under different names share a file; a ROM differing in one byte does not.
TEST_F(FilesTest, SameContentSameFile) {
  std::vector<uint8_t> image = TestCart().Build();
  WriteImageFile("one.gb", image);
  WriteImageFile("two.gb", image);
  image[0x7000] ^= 1;
  WriteImageFile("three.gb", image);
  std::string names[3];
  const char* files[3] = {"one.gb", "two.gb", "three.gb"};
  for (int i = 0; i < 3; i++) {
    ResetEmulatorForTest();
    ASSERT_TRUE(LoadRom(files[i]));
    names[i] = PerGameFileName(".ram");
  }
  EXPECT_EQ(names[0], names[1]);
  EXPECT_NE(names[0], names[2]);
}

TEST_F(FilesTest, DirectoryExists) {
  std::filesystem::create_directory("dir");
  WriteFileBytes("file", {1});
  std::string here = HostCurrentDirectory();
  EXPECT_TRUE(DirectoryExists(here));
  EXPECT_TRUE(DirectoryExists("dir"));
  EXPECT_TRUE(DirectoryExists("dir\\"));
  EXPECT_TRUE(DirectoryExists(here + "\\dir\\"));
  EXPECT_FALSE(DirectoryExists("file"));
  EXPECT_FALSE(DirectoryExists("file\\"));
  EXPECT_FALSE(DirectoryExists("missing\\"));
  EXPECT_FALSE(DirectoryExists(""));
}

// A "\" in the name of the current directory is part of that name: the saves go into the
// battmem directory inside it, and come back from there.
TEST_F(FilesTest, ACurrentDirectoryWithABackslashInItsName) {
  std::filesystem::create_directory("a\\b");
  std::filesystem::current_path("a\\b");
  InstallCart(TestCart(0x8000, 0x03, 0x00, 0x02).Build());  // MBC1 + RAM + battery, 8 KB
  Machine.CartRam[0xA000] = 0x5A;
  SaveBatteryRam();
  char crc[9];
  std::snprintf(crc, sizeof crc, "%08X", unsigned(Cart.RomCrc32));
  EXPECT_TRUE(std::filesystem::is_regular_file(std::string("battmem/") + crc + ".ram"));
  EXPECT_FALSE(std::filesystem::exists("../a"));
  Machine.CartRam[0xA000] = 0;
  LoadBatteryRam();
  EXPECT_EQ(Machine.CartRam[0xA000], 0x5A);
  SaveState();
  EXPECT_EQ(OsdMessage, "GAME SAVED");
  EXPECT_TRUE(std::filesystem::is_regular_file(std::string("battmem/") + crc + ".sav"));
}

// ---- Battery RAM ------------------------------------------------------------------

// MBC1 with 32 KB of RAM: file byte k is bank k / 0x2000, address 0xA000 + k % 0x2000.
TEST_F(FilesTest, BatteryFileHoldsTheBanksInOrder) {
  InstallCart(TestCart(0x8000, 0x03, 0x00, 0x03).Build());
  EXPECT_FALSE(PathExists("battmem"));
  WriteByte(0x6000, 0x01);  // model 2: the high bits select the RAM bank
  WriteByte(0x4000, 0x02);
  WriteByte(0xA005, 0x77);
  WriteByte(0x4000, 0x03);
  WriteByte(0xBFFF, 0x88);
  SaveBatteryRam();  // creates the directory
  std::vector<uint8_t> file = ReadFileBytes(PerGameFileName(".ram"));
  ASSERT_EQ(file.size(), 32768u);
  EXPECT_EQ(file[16389], 0x77);
  EXPECT_EQ(file[32767], 0x88);
  EXPECT_FALSE(PathExists(PerGameFileName(".ram") + ".tmp"));

  std::vector<uint8_t> saved = Pattern(32768, 3);
  WriteFileBytes(PerGameFileName(".ram"), saved);
  InstallCart(TestCart(0x8000, 0x03, 0x00, 0x03).Build());
  LoadBatteryRam();
  WriteByte(0x6000, 0x01);
  WriteByte(0x4000, 0x02);
  EXPECT_EQ(ReadByte(0xA005), saved[16389]);
  for (size_t k = 0; k < saved.size(); k++) ASSERT_EQ(Machine.CartRam[0xA000 + k], saved[k]) << k;
}

TEST_F(FilesTest, Mbc2FileHas512Cells) {
  InstallCart(TestCart(0x8000, 0x06, 0x00, 0x03).Build());
  WriteByte(0xA1FF, 0xFE);
  SaveBatteryRam();
  std::vector<uint8_t> file = ReadFileBytes(PerGameFileName(".ram"));
  ASSERT_EQ(file.size(), 512u);
  EXPECT_EQ(file[511], 0x0E);
}

// A file of the wrong length is not loaded, and the next save replaces it.
TEST_F(FilesTest, WrongLengthIsIgnoredThenReplaced) {
  MakeBatteryDirectory();
  for (size_t length : {size_t(8191), size_t(8193), size_t(0), size_t(32768)}) {
    InstallCart(TestCart(0x8000, 0x1B, 0x00, 0x02).Build());
    WriteFileBytes(PerGameFileName(".ram"), Pattern(length, 1));
    LoadBatteryRam();
    for (size_t k = 0; k < 8192; k++) ASSERT_EQ(Machine.CartRam[0xA000 + k], 0) << length;
    SaveBatteryRam();
    EXPECT_EQ(ReadFileBytes(PerGameFileName(".ram")).size(), 8192u) << length;
  }
}

TEST_F(FilesTest, MissingFileOrDirectoryLeavesRamAlone) {
  InstallCart(TestCart(0x8000, 0x03, 0x00, 0x02).Build());
  Machine.CartRam[0xA010] = 0x42;
  LoadBatteryRam();
  EXPECT_EQ(Machine.CartRam[0xA010], 0x42);
  EXPECT_FALSE(PathExists("battmem"));
  MakeBatteryDirectory();
  LoadBatteryRam();
  EXPECT_EQ(Machine.CartRam[0xA010], 0x42);
}

// Without RAM there is nothing to keep: no file is written.
TEST_F(FilesTest, NoRamNoFile) {
  InstallCart(TestCart(0x8000, 0x03, 0x00, 0x00).Build());
  MakeBatteryDirectory();
  SaveBatteryRam();
  EXPECT_FALSE(PathExists(PerGameFileName(".ram")));
  WriteFileBytes(PerGameFileName(".ram"), {});
  LoadBatteryRam();
  EXPECT_EQ(ReadFileBytes(PerGameFileName(".ram")).size(), 0u);
}

// A save that cannot complete (here: its temporary file cannot be created) keeps the
// previous file as it was; the next save that can complete replaces it.
TEST_F(FilesTest, FailedBatterySaveKeepsThePreviousFile) {
  InstallCart(TestCart(0x8000, 0x03, 0x00, 0x02).Build());
  MakeBatteryDirectory();
  std::vector<uint8_t> previous = Pattern(8192, 9);
  std::string name = PerGameFileName(".ram");
  WriteFileBytes(name, previous);
  std::filesystem::create_directory(NativeName(name + ".tmp"));
  Machine.CartRam[0xA000] = uint8_t(previous[0] + 1);
  SaveBatteryRam();
  EXPECT_EQ(ReadFileBytes(name), previous);

  std::filesystem::remove(NativeName(name + ".tmp"));
  SaveBatteryRam();
  std::vector<uint8_t> file = ReadFileBytes(name);
  ASSERT_EQ(file.size(), 8192u);
  EXPECT_EQ(file[0], uint8_t(previous[0] + 1));
}

// ---- Hiscores -----------------------------------------------------------------------

struct GroupCase {
  uint32_t Crc;
  uint16_t First;
  uint8_t Count;
  std::vector<std::pair<int, uint16_t>> Guards;  // entry number (1-32), address
};

std::vector<std::pair<int, uint16_t>> Entries(int firstEntry, uint16_t firstAddress, int count) {
  std::vector<std::pair<int, uint16_t>> entries;
  for (int i = 0; i < count; i++) entries.push_back({firstEntry + i, uint16_t(firstAddress + i)});
  return entries;
}

const GroupCase GroupCases[] = {
    {0x0509069C, 0xFF8C, 3, Entries(3, 0xFF8C, 3)},
    {0xB681E243, 0xFF8C, 3, Entries(3, 0xFF8C, 3)},
    {0xF59CEDEA, 0xC212, 27, Entries(1, 0xC212, 27)},
    {0x2C27EC70, 0xC0C0, 4, {{1, 0xC0A0}, {2, 0xC0A1}, {3, 0xC0A2}, {4, 0xC0A3},
                             {5, 0xC0C0}, {6, 0xC0C1}, {7, 0xC0C2}, {8, 0xC0C3}}},
    {0x90776841, 0xC0C0, 4, {{1, 0xC0A0}, {2, 0xC0A1}, {3, 0xC0A2}, {4, 0xC0A3},
                             {5, 0xC0C0}, {6, 0xC0C1}, {7, 0xC0C2}, {8, 0xC0C3}}},
};

// The console's memory byte at a saved address, straight from its array.
uint8_t& MemoryCell(uint16_t address) {
  return address >= 0xFF80 ? Machine.HighRam[address - 0xFF80] : Machine.WorkRam[address - 0xC000];
}

// A cartridge recognised as a member of a group.
void InstallGroupGame(uint32_t crc) {
  InstallCart(TestCart().Build());
  Cart.RomCrc32 = crc;
}

std::vector<uint32_t> ExpectedGuardTable(const std::vector<std::pair<int, uint16_t>>& guards) {
  std::vector<uint32_t> table(HiscoreGuardEntries, 0);
  for (auto [entry, address] : guards) table[entry - 1] = address;
  return table;
}

std::vector<uint32_t> GuardTable() {
  return std::vector<uint32_t>(Machine.HiscoreGuardTable, Machine.HiscoreGuardTable + HiscoreGuardEntries);
}

TEST_F(FilesTest, HiscoreGroupsRestoreAndGuard) {
  MakeBatteryDirectory();
  for (const GroupCase& g : GroupCases) {
    SCOPED_TRACE(g.Crc);
    InstallGroupGame(g.Crc);
    std::vector<uint8_t> scores = Pattern(g.Count, 0x30);
    WriteFileBytes(PerGameFileName(".hi"), scores);
    LoadHiscores();
    for (int i = 0; i < g.Count; i++) EXPECT_EQ(MemoryCell(uint16_t(g.First + i)), scores[i]);
    EXPECT_EQ(MemoryCell(uint16_t(g.First - 1)), 0);
    EXPECT_EQ(MemoryCell(uint16_t(g.First + g.Count)), 0);
    EXPECT_EQ(GuardTable(), ExpectedGuardTable(g.Guards));

    // Changed memory is saved, range only, in rising order.
    for (int i = 0; i < g.Count; i++) MemoryCell(uint16_t(g.First + i)) = uint8_t(0xA0 + i);
    SaveHiscores();
    std::vector<uint8_t> file = ReadFileBytes(PerGameFileName(".hi"));
    ASSERT_EQ(file.size(), g.Count);
    for (int i = 0; i < g.Count; i++) EXPECT_EQ(file[i], uint8_t(0xA0 + i));
  }
}

// Group 2: a write by the game 1,000,000 cycles after reset is dropped, at 5,000,000 it is not.
TEST_F(FilesTest, GuardWindowProtectsRestoredScores) {
  MakeBatteryDirectory();
  InstallGroupGame(0xF59CEDEA);
  WriteFileBytes(PerGameFileName(".hi"), Pattern(27, 0x10));
  LoadHiscores();
  uint8_t restored = Machine.WorkRam[0x220];
  Machine.TotalCycles = 1000000;
  WriteByte(0xC220, uint8_t(restored + 1));
  EXPECT_EQ(Machine.WorkRam[0x220], restored);
  Machine.TotalCycles = 5000000;
  WriteByte(0xC220, uint8_t(restored + 1));
  EXPECT_EQ(Machine.WorkRam[0x220], uint8_t(restored + 1));

  // Group 3 guards 0xC0A1 although the file does not hold it; group 1 guards high RAM.
  InstallGroupGame(0x2C27EC70);
  WriteFileBytes(PerGameFileName(".hi"), Pattern(4, 0x10));
  LoadHiscores();
  WriteByte(0xC0A1, 0x55);
  EXPECT_EQ(Machine.WorkRam[0xA1], 0);
  InstallGroupGame(0x0509069C);
  WriteFileBytes(PerGameFileName(".hi"), {1, 2, 3});
  LoadHiscores();
  WriteByte(0xFF8D, 0x55);
  EXPECT_EQ(Machine.HighRam[0x0D], 2);
}

TEST_F(FilesTest, NoHiscoreFileNoGuard) {
  MakeBatteryDirectory();
  InstallGroupGame(0x0509069C);
  LoadHiscores();
  EXPECT_EQ(GuardTable(), ExpectedGuardTable({}));
  // First run: the exit writes the current bytes.
  Machine.HighRam[0x0C] = 7;
  Machine.HighRam[0x0E] = 9;
  SaveHiscores();
  EXPECT_EQ(ReadFileBytes(PerGameFileName(".hi")), (std::vector<uint8_t>{7, 0, 9}));
}

TEST_F(FilesTest, GameOutsideTheGroupsHasNoHiscores) {
  MakeBatteryDirectory();
  InstallGroupGame(0x12345678);
  WriteFileBytes(PerGameFileName(".hi"), {1, 2, 3, 4});
  LoadHiscores();
  EXPECT_EQ(GuardTable(), ExpectedGuardTable({}));
  std::filesystem::remove(NativeName(PerGameFileName(".hi")));
  SaveHiscores();
  EXPECT_FALSE(PathExists(PerGameFileName(".hi")));
}

// The hiscore saver does not create the directory.
TEST_F(FilesTest, HiscoresNeedTheDirectory) {
  InstallGroupGame(0x0509069C);
  SaveHiscores();
  EXPECT_FALSE(PathExists("battmem"));
}

// A short file restores what it holds; the rest keeps its content and is not guarded, and
// neither is group 3's extra window. A long file's extra bytes are ignored.
TEST_F(FilesTest, ShortAndLongHiscoreFiles) {
  MakeBatteryDirectory();
  InstallGroupGame(0xF59CEDEA);
  for (int i = 0; i < 27; i++) Machine.WorkRam[0x212 + i] = 0xEE;
  WriteFileBytes(PerGameFileName(".hi"), Pattern(10, 0x40));
  LoadHiscores();
  std::vector<uint8_t> expected = Pattern(10, 0x40);
  for (int i = 0; i < 27; i++) EXPECT_EQ(Machine.WorkRam[0x212 + i], i < 10 ? expected[i] : 0xEE) << i;
  EXPECT_EQ(GuardTable(), ExpectedGuardTable(Entries(1, 0xC212, 10)));

  InstallGroupGame(0x90776841);
  WriteFileBytes(PerGameFileName(".hi"), {0x11, 0x22});
  LoadHiscores();
  EXPECT_EQ(Machine.WorkRam[0xC0], 0x11);
  EXPECT_EQ(Machine.WorkRam[0xC1], 0x22);
  EXPECT_EQ(Machine.WorkRam[0xC2], 0);
  EXPECT_EQ(GuardTable(), ExpectedGuardTable({{5, 0xC0C0}, {6, 0xC0C1}}));

  InstallGroupGame(0x90776841);
  WriteFileBytes(PerGameFileName(".hi"), {});
  LoadHiscores();
  EXPECT_EQ(GuardTable(), ExpectedGuardTable({}));

  InstallGroupGame(0x0509069C);
  WriteFileBytes(PerGameFileName(".hi"), {1, 2, 3, 4, 5});
  LoadHiscores();
  EXPECT_EQ(Machine.HighRam[0x0E], 3);
  EXPECT_EQ(Machine.HighRam[0x0F], 0);
  EXPECT_EQ(GuardTable(), ExpectedGuardTable(Entries(3, 0xFF8C, 3)));
}

TEST_F(FilesTest, FailedHiscoreSaveKeepsThePreviousFile) {
  MakeBatteryDirectory();
  InstallGroupGame(0x0509069C);
  std::string name = PerGameFileName(".hi");
  WriteFileBytes(name, {1, 2, 3});
  std::filesystem::create_directory(NativeName(name + ".tmp"));
  Machine.HighRam[0x0C] = 9;
  SaveHiscores();
  EXPECT_EQ(ReadFileBytes(name), (std::vector<uint8_t>{1, 2, 3}));
}

}  // namespace
