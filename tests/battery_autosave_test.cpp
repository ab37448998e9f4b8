// Battery RAM written while the game runs: after two quiet seconds, at the latest every 30
// seconds while the game keeps storing, never for stores that change nothing, with one notice
// for a write that fails; and a process killed a few seconds after the game stored its RAM
// leaves that RAM on disk.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "cart/battery.h"
#include "cart/rom.h"
#include "core/lcd.h"
#include "core/machine.h"
#include "core/mode.h"
#include "core/savestate.h"
#include "frontend/cmdline.h"
#include "frontend/frame_end.h"
#include "frontend/mainloop.h"
#include "frontend/state_file.h"
#include "host/file_faults.h"
#include "tests/support/cart_files.h"
#include "tests/support/cartbuilder.h"
#include "tests/support/front_support.h"
#include "tests/support/modes.h"
#include "video/message.h"

namespace {

constexpr uint8_t Mbc1RamBattery = 0x03, Mbc1Ram = 0x02, Mbc5RamBattery = 0x1B;
constexpr uint8_t Ram8K = 0x02;
constexpr uint32_t Ram8KBytes = 8192;
constexpr uint64_t Second = CyclesPerSecond;
const std::string Failed = "SAVING BATTERY RAM FAILED!";
const std::vector<uint8_t> Signature = {'L', 'U', 'M', 'O'};

// Stores the signature at 0xA000.. once, then waits forever.
std::vector<uint8_t> StoreOnceCart(uint8_t type = Mbc1RamBattery) {
  TestCart cart(0x8000, type, 0x00, Ram8K);
  for (size_t i = 0; i < Signature.size(); i++) cart.StoreByte(uint16_t(0xA000 + i), Signature[i]);
  return cart.LoopForever().Build();
}

// Counts up the byte at 0xA000 without end: the RAM never stays unchanged.
std::vector<uint8_t> KeepStoringCart() {
  TestCart cart(0x8000, Mbc1RamBattery, 0x00, Ram8K);
  return cart.LdHl(0xA000).Emit({0x34, 0x18, 0xFD}).Build();  // INC (HL); JR -3
}

// The signature, then the rest of 8 KB as the machine starts it (zero).
std::vector<uint8_t> SignedRam() {
  std::vector<uint8_t> ram(Ram8KBytes, 0);
  std::copy(Signature.begin(), Signature.end(), ram.begin());
  return ram;
}

class BatteryAutosaveTest : public ::testing::Test {
 protected:
  void SetUp() override { ResetFrontEndForTest(); }
  void TearDown() override { ResetFrontEndForTest(); }

  // As at start-up: the cartridge, then its battery file.
  void Start(const std::vector<uint8_t>& image) {
    InstallCart(image);
    Frames.NoSpeedLimit = 1;
    if (Cart.HasBattery == 1 && Cart.CartRamSize > 0) LoadBatteryRam();
  }
  // Runs main-loop turns until TotalCycles reaches the count.
  void RunTo(uint64_t cycles) {
    while (Machine.TotalCycles < cycles) ASSERT_TRUE(RunTurn());
  }
  std::vector<uint8_t> RamFile() const { return ReadFileBytes(PerGameFileName(".ram")); }
  bool RamFileThere() const { return PathExists(PerGameFileName(".ram")); }

  ScopedTempDir Dir;
};

TEST_F(BatteryAutosaveTest, WrittenAfterTwoQuietSeconds) {
  Start(StoreOnceCart());
  RunTo(Second * 19 / 10);
  EXPECT_FALSE(RamFileThere()) << "written before two seconds without a store";
  RunTo(Second * 22 / 10);
  EXPECT_EQ(RamFile(), SignedRam());
  EXPECT_EQ(OsdMessage, "");
}

// The published controllers (RAM answering only once enabled) report their stores too.
TEST_F(BatteryAutosaveTest, WrittenAfterTwoQuietSecondsWithAccurate) {
  for (uint8_t type : {Mbc1RamBattery, Mbc5RamBattery}) {
    TestCart cart(0x8000, type, 0x00, Ram8K);
    cart.StoreByte(0x0000, 0x0A);  // RAM enable
    for (size_t i = 0; i < Signature.size(); i++) cart.StoreByte(uint16_t(0xA000 + i), Signature[i]);
    UseMode(Published);
    Start(cart.LoopForever().Build());
    UseMode(Default);
    RunTo(Second * 22 / 10);
    EXPECT_EQ(RamFile(), SignedRam()) << "type " << int(type);
    std::filesystem::remove(PerGameFileName(".ram"));
  }
}

TEST_F(BatteryAutosaveTest, WrittenEveryThirtySecondsWhileTheGameKeepsStoring) {
  Start(KeepStoringCart());
  RunTo(Second * 29);
  EXPECT_FALSE(RamFileThere()) << "the RAM never stayed unchanged";
  RunTo(Second * 31);
  std::vector<uint8_t> first = RamFile();
  ASSERT_EQ(first.size(), Ram8KBytes);
  RunTo(Second * 59);
  EXPECT_EQ(RamFile(), first);
  RunTo(Second * 61);
  std::vector<uint8_t> second = RamFile();
  ASSERT_EQ(second.size(), Ram8KBytes);
  EXPECT_NE(second[0], first[0]) << "the second write holds the later count";
}

// Stores that put back the bytes the file already holds write nothing: a write would fail
// here, and say so.
TEST_F(BatteryAutosaveTest, StoresThatChangeNothingWriteNothing) {
  std::filesystem::create_directory("battmem");
  InstallCart(StoreOnceCart());
  WriteFileBytes(PerGameFileName(".ram"), SignedRam());
  Start(StoreOnceCart());
  HostFileFaults.WriteBudget = 0;
  RunTo(Second * 5);
  EXPECT_EQ(OsdMessage, "");
  EXPECT_EQ(RamFile(), SignedRam());
}

TEST_F(BatteryAutosaveTest, OnlyCartridgesWithBatteryAndRam) {
  Start(StoreOnceCart(Mbc1Ram));
  RunTo(Second * 3);
  EXPECT_FALSE(PathExists("battmem"));
}

// A write that fails keeps the RAM, says so once, and is tried again 30 seconds later, when
// it succeeds once the directory can be made.
TEST_F(BatteryAutosaveTest, FailedWriteShowsOneNoticeAndIsTriedAgain) {
  WriteFileBytes("battmem", {1});  // a file where the directory belongs
  Start(StoreOnceCart(Mbc5RamBattery));
  RunTo(Second * 3);
  EXPECT_EQ(OsdMessage, Failed);
  OsdMessage.clear();
  RunTo(Second * 30);
  EXPECT_EQ(OsdMessage, "") << "no second notice for the same failure";

  std::filesystem::remove("battmem");
  RunTo(Second * 31);
  EXPECT_FALSE(RamFileThere()) << "the next try comes 30 seconds after the failed one";
  RunTo(Second * 34);
  EXPECT_EQ(RamFile(), SignedRam());
  EXPECT_EQ(OsdMessage, "");
}

// A pause can write at once what would be written two seconds later.
TEST_F(BatteryAutosaveTest, UnsavedStoresWrittenOnRequest) {
  Start(StoreOnceCart());
  WriteUnsavedBatteryRam();
  EXPECT_FALSE(RamFileThere()) << "nothing stored yet";
  RunTo(Second / 2);
  WriteUnsavedBatteryRam();
  EXPECT_EQ(RamFile(), SignedRam());
  HostFileFaults.WriteBudget = 0;
  WriteUnsavedBatteryRam();
  RunTo(Second * 3);
  EXPECT_EQ(OsdMessage, "") << "written once: nothing is left to write";
}

// A loaded state brings its own cartridge RAM, which is then written like a store.
TEST_F(BatteryAutosaveTest, LoadedStateCountsAsAStore) {
  Start(StoreOnceCart());
  RunTo(Second * 3);
  ASSERT_EQ(RamFile(), SignedRam());
  Machine.CartRam[CartRamFileStart + 100] = 0x77;
  SaveState();
  Machine.CartRam[CartRamFileStart + 100] = 0x00;
  RunTo(Second * 6);
  EXPECT_EQ(RamFile(), SignedRam()) << "a change without a store through the bus is not seen";
  LoadState();
  RunTo(Machine.TotalCycles + Second * 22 / 10 + InputPollCycles);
  std::vector<uint8_t> expected = SignedRam();
  expected[100] = 0x77;
  EXPECT_EQ(RamFile(), expected);
}

// The real program at real speed, killed with SIGKILL: the RAM the game stored is on disk.
TEST(BatteryKillTest, KilledProcessLeavesTheStoredRam) {
  ScopedTempDir dir;
  ResetEmulatorForTest();
  std::vector<uint8_t> image = StoreOnceCart();
  WriteImageFile("game.gb", image);
  InstallCart(image);
  const std::string ramFile = NativeName(PerGameFileName(".ram"));

  pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::execl(LUMO_HEADLESS_RUNNER, LUMO_HEADLESS_RUNNER, "--realtime", "--", "game.gb", static_cast<char*>(nullptr));
    ::_exit(127);
  }
  // Two seconds of play and the write are due after about 2.1 s; a busy machine gets plenty
  // more time, and the process is killed as soon as the file is there.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  std::this_thread::sleep_for(std::chrono::seconds(3));
  while (ReadFileBytes(ramFile) != SignedRam() && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  int status = 0;
  EXPECT_EQ(::waitpid(child, &status, WNOHANG), 0) << "the program ended by itself";
  ::kill(child, SIGKILL);
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
  EXPECT_EQ(ReadFileBytes(ramFile), SignedRam());
  EXPECT_FALSE(PathExists(ramFile + ".tmp"));
}

}  // namespace
