// No save is ever lost: for battery RAM, hiscores and save states, a write that fails part-way
// (the disk fills up) or a process that ends before the rename leaves the previous file whole
// and loadable; a truncated, oversized or unreadable file changes nothing it must not change.
// Faults are injected through the host file layer (host/file_faults.h).
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "cart/battery.h"
#include "cart/hiscore.h"
#include "cart/rom.h"
#include "core/machine.h"
#include "core/savestate.h"
#include "frontend/state_file.h"
#include "host/file_faults.h"
#include "host/host.h"
#include "tests/support/cart_files.h"
#include "tests/support/cartbuilder.h"
#include "video/message.h"

namespace {

constexpr uint32_t HiscoreGroupCrc = 0xF59CEDEA;  // a game whose scores are 27 bytes at 0xC212
constexpr uint16_t HiscoreFirst = 0xC212;
constexpr uint32_t HiscoreCount = 27;

// One kind of per-game file: how its game is installed, how a version of what it keeps is
// put into memory, how it is saved and loaded, and what the loader does with odd lengths.
struct SaveKind {
  const char* Name;
  const char* Extension;
  void (*Install)();
  void (*Save)();
  void (*Load)();
  std::vector<uint8_t> (*Kept)();         // the memory that the file keeps, in file order
  void (*Change)(uint8_t version);        // puts a recognisable version of it into memory
  bool ShortFileRestoresItsBytes;         // a file shorter than the data restores what it holds
  bool LongFileLoads;                     // a file longer than the data loads, its tail ignored
};

std::vector<uint8_t> Bytes(const uint8_t* from, size_t count) { return std::vector<uint8_t>(from, from + count); }

void InstallBatteryGame() { InstallCart(TestCart(0x8000, 0x03, 0x00, 0x02).Build()); }
std::vector<uint8_t> BatteryKept() { return Bytes(Machine.CartRam + 0xA000, 8192); }
void BatteryChange(uint8_t version) {
  for (uint32_t i = 0; i < 8192; i++) Machine.CartRam[0xA000 + i] = uint8_t(i * 3 + version);
}

void InstallHiscoreGame() {
  InstallCart(TestCart().Build());
  Cart.RomCrc32 = HiscoreGroupCrc;
  HostCreateDirectory(BatteryDirectory());  // the hiscore saver does not make it
}
std::vector<uint8_t> HiscoreKept() { return Bytes(Machine.WorkRam + (HiscoreFirst - 0xC000), HiscoreCount); }
void HiscoreChange(uint8_t version) {
  for (uint32_t i = 0; i < HiscoreCount; i++) Machine.WorkRam[HiscoreFirst - 0xC000 + i] = uint8_t(i * 5 + version);
}

void InstallStateGame() { InstallCart(TestCart(0x8000, 0x03, 0x00, 0x02).Build()); }
// What a state keeps, sampled: registers, work RAM and cartridge RAM.
std::vector<uint8_t> StateKept() {
  const MachineState& m = Machine;
  std::vector<uint8_t> kept = {m.A, m.B, m.C, m.D, m.E, m.H, m.L, uint8_t(m.PC), uint8_t(m.PC >> 8), uint8_t(m.SP)};
  std::vector<uint8_t> work = Bytes(m.WorkRam, WorkRamSize);
  kept.insert(kept.end(), work.begin(), work.end());
  std::vector<uint8_t> ram = BatteryKept();
  kept.insert(kept.end(), ram.begin(), ram.end());
  return kept;
}
void StateChange(uint8_t version) {
  MachineState& m = Machine;
  m.A = version, m.B = uint8_t(version + 1), m.PC = 0x0150u + version, m.SP = 0xD000u - version;
  for (uint32_t i = 0; i < WorkRamSize; i++) m.WorkRam[i] = uint8_t(i + version);
  BatteryChange(version);
}

const SaveKind Kinds[] = {
    {"BatteryRam", ".ram", InstallBatteryGame, SaveBatteryRam, LoadBatteryRam, BatteryKept, BatteryChange, false, false},
    {"Hiscores", ".hi", InstallHiscoreGame, SaveHiscores, LoadHiscores, HiscoreKept, HiscoreChange, true, true},
    {"SaveState", ".sav", InstallStateGame, SaveState, LoadState, StateKept, StateChange, false, true},
};

void PrintTo(const SaveKind& kind, std::ostream* out) { *out << kind.Name; }

class SaveSafetyTest : public ::testing::TestWithParam<SaveKind> {
 protected:
  ScopedTempDir Dir;
  void SetUp() override { GetParam().Install(); }
  void TearDown() override { ResetHostFileFaults(); }

  std::string FileName() const { return PerGameFileName(GetParam().Extension); }
  std::vector<uint8_t> File() const { return ReadFileBytes(FileName()); }
  bool TemporaryFileLeft() const { return PathExists(FileName() + ".tmp"); }

  // Saves version 1 and returns the file it made.
  std::vector<uint8_t> SaveFirstVersion() {
    GetParam().Change(1);
    GetParam().Save();
    return File();
  }

  // Loads into memory that holds version 3; true when what is loaded is version 1.
  bool LoadsFirstVersion() {
    GetParam().Change(1);
    std::vector<uint8_t> first = GetParam().Kept();
    GetParam().Change(3);
    GetParam().Load();
    return GetParam().Kept() == first;
  }
};

TEST_P(SaveSafetyTest, FullDiskKeepsThePreviousFile) {
  const std::vector<uint8_t> previous = SaveFirstVersion();
  ASSERT_FALSE(previous.empty());
  for (int64_t budget : {int64_t(0), int64_t(1), int64_t(previous.size() / 2), int64_t(previous.size() - 1)}) {
    SCOPED_TRACE(budget);
    GetParam().Change(2);
    HostFileFaults.WriteBudget = budget;
    GetParam().Save();
    ResetHostFileFaults();
    EXPECT_EQ(File(), previous);
    EXPECT_FALSE(TemporaryFileLeft());
    EXPECT_TRUE(LoadsFirstVersion());
  }
  // With room on the disk again, the next save replaces the file.
  GetParam().Change(2);
  std::vector<uint8_t> second = GetParam().Kept();
  GetParam().Save();
  GetParam().Change(3);
  GetParam().Load();
  EXPECT_EQ(GetParam().Kept(), second);
}

TEST_P(SaveSafetyTest, ProcessEndingBeforeTheRenameKeepsThePreviousFile) {
  const std::vector<uint8_t> previous = SaveFirstVersion();
  ASSERT_FALSE(previous.empty());
  GetParam().Change(2);
  std::vector<uint8_t> second = GetParam().Kept();
  HostFileFaults.EndBeforeRename = true;
  GetParam().Save();
  ResetHostFileFaults();
  EXPECT_EQ(File(), previous);
  EXPECT_TRUE(TemporaryFileLeft());  // what the ended process left behind
  EXPECT_TRUE(LoadsFirstVersion());

  // The next run saves over the leftover temporary file.
  GetParam().Change(2);
  GetParam().Save();
  EXPECT_FALSE(TemporaryFileLeft());
  GetParam().Change(3);
  GetParam().Load();
  EXPECT_EQ(GetParam().Kept(), second);
}

TEST_P(SaveSafetyTest, TruncatedFilesChangeOnlyWhatTheyHold) {
  const std::vector<uint8_t> good = SaveFirstVersion();
  ASSERT_FALSE(good.empty());
  for (size_t length : {size_t(0), size_t(1), size_t(20), good.size() / 2, good.size() - 1}) {
    SCOPED_TRACE(length);
    WriteFileBytes(FileName(), std::vector<uint8_t>(good.begin(), good.begin() + length));
    GetParam().Change(2);
    std::vector<uint8_t> expected = GetParam().Kept();
    if (GetParam().ShortFileRestoresItsBytes) std::copy(good.begin(), good.begin() + length, expected.begin());
    MachineState before;
    std::memcpy(&before, &Machine, sizeof Machine);
    GetParam().Load();
    EXPECT_EQ(GetParam().Kept(), expected);
    if (!GetParam().ShortFileRestoresItsBytes) {
      EXPECT_EQ(std::memcmp(&before, &Machine, sizeof Machine), 0) << "the machine changed";
    }
  }
}

TEST_P(SaveSafetyTest, OversizedFiles) {
  std::vector<uint8_t> file = SaveFirstVersion();
  ASSERT_FALSE(file.empty());
  file.insert(file.end(), 300, 0xEE);
  WriteFileBytes(FileName(), file);
  GetParam().Change(1);
  std::vector<uint8_t> first = GetParam().Kept();
  GetParam().Change(2);
  std::vector<uint8_t> second = GetParam().Kept();
  GetParam().Load();
  EXPECT_EQ(GetParam().Kept(), GetParam().LongFileLoads ? first : second);
}

// A directory or a FIFO where the file should be, and a read that breaks off part-way.
TEST_P(SaveSafetyTest, UnreadableFilesChangeNothing) {
  const std::vector<uint8_t> good = SaveFirstVersion();
  ASSERT_FALSE(good.empty());
  auto loadChangesNothing = [this] {
    GetParam().Change(2);
    MachineState before;
    std::memcpy(&before, &Machine, sizeof Machine);
    GetParam().Load();
    EXPECT_EQ(std::memcmp(&before, &Machine, sizeof Machine), 0) << "the machine changed";
  };
  const std::string native = NativeName(FileName());
  for (int64_t budget : {int64_t(0), int64_t(good.size() / 2), int64_t(good.size() - 1)}) {
    SCOPED_TRACE(budget);
    HostFileFaults.ReadBudget = budget;
    loadChangesNothing();
    ResetHostFileFaults();
  }
  std::filesystem::remove(native);
  std::filesystem::create_directory(native);
  loadChangesNothing();
  GetParam().Save();  // fails: the directory stays, and nothing is left behind
  EXPECT_TRUE(std::filesystem::is_directory(native));
  EXPECT_FALSE(TemporaryFileLeft());
  std::filesystem::remove(native);
  ASSERT_EQ(::mkfifo(native.c_str(), 0666), 0);
  loadChangesNothing();
  EXPECT_TRUE(std::filesystem::is_fifo(native));
}

// A file the user made read-only is kept as it is; a file behind a link is replaced where
// the link points, the link stays, and the permissions stay those of the old file.
TEST_P(SaveSafetyTest, ReadOnlyFilesAreKeptAndLinksWrittenThrough) {
  namespace fs = std::filesystem;
  const std::vector<uint8_t> first = SaveFirstVersion();
  ASSERT_FALSE(first.empty());
  const fs::path native = NativeName(FileName());
  fs::permissions(native, fs::perms::owner_read | fs::perms::group_read);
  GetParam().Change(2);
  GetParam().Save();
  EXPECT_EQ(File(), first);
  EXPECT_FALSE(TemporaryFileLeft());
  EXPECT_TRUE(LoadsFirstVersion());

  const fs::path kept = native.parent_path() / "kept-elsewhere";
  fs::permissions(native, fs::perms::owner_read | fs::perms::owner_write);
  fs::rename(native, kept);
  fs::create_symlink(kept.filename(), native);
  GetParam().Change(2);
  const std::vector<uint8_t> second = GetParam().Kept();
  GetParam().Save();
  EXPECT_TRUE(fs::is_symlink(fs::symlink_status(native)));
  EXPECT_EQ(fs::status(kept).permissions(), fs::perms::owner_read | fs::perms::owner_write);
  GetParam().Change(3);
  GetParam().Load();
  EXPECT_EQ(GetParam().Kept(), second);
}

INSTANTIATE_TEST_SUITE_P(PerGameFiles, SaveSafetyTest, ::testing::ValuesIn(Kinds),
                         [](const ::testing::TestParamInfo<SaveKind>& info) { return std::string(info.param.Name); });

}  // namespace
