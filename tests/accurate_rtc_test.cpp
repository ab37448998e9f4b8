// The clock of MBC3 cartridges with a timer (--accurate), through the real bus while the
// headless host's clock moves: its registers, latch, halt and roll-overs; its trailer in the
// battery file (the layout other programs use), across a quit and a restart with the system
// time moved; and its block in save states.
#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <string>
#include <vector>

#include "cart/battery.h"
#include "cart/rom.h"
#include "core/bus.h"
#include "core/machine.h"
#include "core/mode.h"
#include "core/savestate.h"
#include "frontend/cmdline.h"
#include "frontend/state_file.h"
#include "host/headless.h"
#include "host/host.h"
#include "tests/support/cart_files.h"
#include "tests/support/cartbuilder.h"
#include "tests/support/front_support.h"
#include "tests/support/modes.h"

namespace {

constexpr uint8_t ClockRamBattery = 0x10, ClockBattery = 0x0F;
constexpr uint8_t Ram8K = 0x02, Ram32K = 0x03;
constexpr uint32_t Ram8KBytes = 8192;
constexpr uint16_t Ram = 0xA000;
constexpr uint8_t SelectSeconds = 0x08, SelectDayHigh = 0x0C;
constexpr uint8_t Halt = 0x40, Carry = 0x80;
constexpr int64_t TestDate = 1204880702;  // the headless host's date, 2008-03-07 09:05:02, as a UNIX time
constexpr int64_t Day = 86400;

using Registers = std::array<uint8_t, 5>;  // S, M, H, DL, DH

class RtcTest : public ::testing::Test {
 protected:
  void SetUp() override { ResetFrontEndForTest(); }
  void TearDown() override { ResetFrontEndForTest(); }

  static void Install(uint8_t type = ClockRamBattery, uint8_t ramCode = Ram8K) {
    UseMode(Published);
    InstallCart(TestCart(0x8000, type, 0x00, ramCode).Build());
    WriteByte(0x0000, 0x0A);  // RAM and clock enable
  }
  static void WriteRegister(uint8_t selection, uint8_t value) {
    WriteByte(0x4000, selection);
    WriteByte(Ram, value);
  }
  // As games set the clock: halted while the counters are written, then DH as wanted.
  static void Set(const Registers& r) {
    WriteRegister(SelectDayHigh, Halt);
    for (int i = 0; i < 4; i++) WriteRegister(uint8_t(SelectSeconds + i), r[i]);
    WriteRegister(SelectDayHigh, r[4]);
  }
  static void Latch() {
    WriteByte(0x6000, 0x00);
    WriteByte(0x6000, 0x01);
  }
  static Registers Read() {
    Registers r;
    for (int i = 0; i < 5; i++) {
      WriteByte(0x4000, uint8_t(SelectSeconds + i));
      r[i] = ReadByte(Ram);
    }
    return r;
  }
  static Registers LatchAndRead() {
    Latch();
    return Read();
  }
  static void Pass(double seconds) { Headless.ClockSeconds += seconds; }
  static void MoveDate(int64_t seconds) {
    const int64_t moment = TestDate + seconds;
    std::tm date{};
    const std::time_t t = std::time_t(moment);
    gmtime_r(&t, &date);
    const int fields[6] = {date.tm_year + 1900, date.tm_mon + 1, date.tm_mday, date.tm_hour, date.tm_min, date.tm_sec};
    std::copy(std::begin(fields), std::end(fields), Headless.DateTime);
  }
  static std::vector<uint8_t> RamFile() { return ReadFileBytes(PerGameFileName(".ram")); }

  ScopedTempDir Dir;
};

TEST_F(RtcTest, RegistersKeepTheirBitsAndAreReadThroughTheLatch) {
  Install();
  Set({0xFF, 0xFF, 0xFF, 0xFF, 0xFF});
  EXPECT_EQ(Read(), (Registers{0, 0, 0, 0, 0})) << "writes are seen only after a latch";
  WriteByte(0x6000, 0x01);
  EXPECT_EQ(Read(), (Registers{0, 0, 0, 0, 0})) << "0x01 alone does not latch";
  WriteByte(0x6000, 0x00);
  WriteByte(0x6000, 0x02);
  WriteByte(0x6000, 0x01);
  EXPECT_EQ(Read(), (Registers{0, 0, 0, 0, 0})) << "0x00, another value, 0x01 does not latch";
  EXPECT_EQ(LatchAndRead(), (Registers{0x3F, 0x3F, 0x1F, 0xFF, 0xC1}));
}

TEST_F(RtcTest, TheLatchHoldsWhileTheClockRuns) {
  Install();
  Set({5, 0, 0, 0, 0});
  EXPECT_EQ(LatchAndRead()[0], 5);
  Pass(3);
  EXPECT_EQ(Read()[0], 5);
  EXPECT_EQ(LatchAndRead()[0], 8);
}

// Halt freezes the counters and the phase of the second; clearing it resumes from there.
TEST_F(RtcTest, HaltStopsTheClockAndItsSecond) {
  Install();
  Set({0, 0, 0, 0, 0});
  Pass(0.75);
  WriteRegister(SelectDayHigh, Halt);
  Pass(100);
  EXPECT_EQ(LatchAndRead(), (Registers{0, 0, 0, 0, Halt}));
  WriteRegister(SelectDayHigh, 0);
  Pass(0.25);
  EXPECT_EQ(LatchAndRead()[0], 1);
  Pass(0.5);
  EXPECT_EQ(LatchAndRead()[0], 1);
}

// Writing the seconds starts the second afresh; writing the minutes does not.
TEST_F(RtcTest, WritingTheSecondsRestartsTheSecond) {
  Install();
  Set({0, 0, 0, 0, 0});
  Pass(0.75);
  WriteRegister(SelectSeconds, 10);
  Pass(0.5);
  EXPECT_EQ(LatchAndRead()[0], 10);
  Pass(0.5);
  EXPECT_EQ(LatchAndRead()[0], 11);
  Pass(0.75);
  WriteRegister(SelectSeconds + 1, 1);
  Pass(0.25);
  EXPECT_EQ(LatchAndRead(), (Registers{12, 1, 0, 0, 0}));
}

TEST_F(RtcTest, RollOverOfEachRegister) {
  struct Case {
    const char* Rule;
    Registers Start;
    double Seconds;
    Registers Expected;
  };
  const Case cases[] = {
      {"S 59 carries", {59, 0, 0, 0, 0}, 1, {0, 1, 0, 0, 0}},
      {"M 59 carries", {59, 59, 0, 0, 0}, 1, {0, 0, 1, 0, 0}},
      {"H 23 carries into the day", {59, 59, 23, 0, 0}, 1, {0, 0, 0, 1, 0}},
      {"DL 255 carries into DH bit 0", {59, 59, 23, 255, 0}, 1, {0, 0, 0, 0, 1}},
      {"day 511 wraps and sets the carry", {59, 59, 23, 255, 1}, 1, {0, 0, 0, 0, Carry}},
      {"the carry stays until written", {0, 0, 0, 0, Carry}, 1, {1, 0, 0, 0, Carry}},
      {"S 60 counts on", {60, 0, 0, 0, 0}, 1, {61, 0, 0, 0, 0}},
      {"S 63 wraps without a carry", {63, 5, 0, 0, 0}, 1, {0, 5, 0, 0, 0}},
      {"M 63 wraps without a carry", {59, 63, 7, 0, 0}, 1, {0, 0, 7, 0, 0}},
      {"H 31 wraps without a carry", {59, 59, 31, 9, 0}, 1, {0, 0, 0, 9, 0}},
      {"a carry into M 60 counts it on", {59, 60, 0, 0, 0}, 1, {0, 61, 0, 0, 0}},
      {"H 24 climbs to 31 and wraps to 0", {0, 0, 24, 0, 0}, 8 * 3600, {0, 0, 0, 0, 0}},
      {"S 62, then a day less two seconds", {62, 0, 0, 0, 0}, Day, {58, 59, 23, 0, 0}},
      {"600 days and an hour", {30, 20, 10, 100, 0}, 600.0 * Day + 3600, {30, 20, 11, 188, Carry}},
      {"a thousand days from day 511", {0, 0, 0, 255, 1}, 1000.0 * Day, {0, 0, 0, 231, 1 | Carry}},
  };
  for (const Case& c : cases) {
    Install();
    Set(c.Start);
    Pass(c.Seconds);
    EXPECT_EQ(LatchAndRead(), c.Expected) << c.Rule;
  }
}

// Counting many seconds at once gives what counting them one by one gives, out-of-range
// starts included.
TEST_F(RtcTest, OneLongStepCountsAsManyShortOnes) {
  const Registers starts[] = {{62, 60, 25, 255, 1}, {0, 61, 30, 17, 0}, {45, 59, 23, 254, 1}};
  for (const Registers& start : starts) {
    Install();
    Set(start);
    const uint32_t seconds = 40000;
    for (uint32_t i = 0; i < seconds; i++) {
      Pass(1);
      Latch();
    }
    const Registers stepped = Read();
    Set(start);
    Pass(seconds);
    EXPECT_EQ(LatchAndRead(), stepped) << int(start[0]) << ":" << int(start[1]) << ":" << int(start[2]);
  }
}

// 0x00-0x03 select RAM banks and 0x08-0x0C the clock, the upper four bits unconnected; the
// selections in between and a disabled clock answer 0xFF and keep nothing.
TEST_F(RtcTest, SelectionsAndTheEnable) {
  Install(ClockRamBattery, Ram32K);
  constexpr uint16_t Anywhere = 0xB123;
  const std::pair<uint8_t, uint8_t> writes[] = {{0x00, 0x11}, {0x03, 0x33}, {SelectSeconds, 0x2A}};
  for (auto [selection, value] : writes) {
    WriteByte(0x4000, selection);
    WriteByte(Anywhere, value);
  }
  Latch();
  for (uint8_t selection : {0x04, 0x07, 0x0D, 0x0F}) {
    WriteByte(0x4000, selection);
    EXPECT_EQ(ReadByte(Anywhere), 0xFF) << "selection " << int(selection);
    WriteByte(Anywhere, 0x77);
  }
  const std::pair<uint8_t, uint8_t> reads[] = {{0x00, 0x11}, {0x13, 0x33}, {0x18, 0x2A}};
  for (auto [selection, value] : reads) {
    WriteByte(0x4000, selection);
    EXPECT_EQ(ReadByte(Anywhere), value) << "selection " << int(selection);
  }
  EXPECT_EQ(LatchAndRead()[0], 0x2A) << "writes to unmapped selections are lost";
  WriteByte(0x0000, 0x00);
  WriteByte(0x4000, 0x00);
  EXPECT_EQ(ReadByte(Anywhere), 0xFF);
  WriteRegister(SelectSeconds, 5);
  EXPECT_EQ(ReadByte(Ram), 0xFF);
  WriteByte(0x0000, 0x0A);
  EXPECT_EQ(LatchAndRead()[0], 0x2A) << "a disabled clock keeps no write";

  Install(ClockBattery, 0x00);
  WriteRegister(0x00, 0x11);
  EXPECT_EQ(ReadByte(Ram), 0xFF) << "no RAM";
  WriteRegister(SelectSeconds, 7);
  EXPECT_EQ(LatchAndRead()[0], 7);
}

// The trailer after the RAM: registers, latched registers (32-bit each), the UNIX time (64-bit).
TEST_F(RtcTest, TheBatteryFileCarriesTheClockInTheCommonLayout) {
  Install();
  WriteByte(Ram, 0x5A);
  Set({10, 20, 3, 0x34, 0x01});
  Latch();
  WriteRegister(SelectSeconds, 11);
  SaveBatteryRam();
  const std::vector<uint8_t> file = RamFile();
  ASSERT_EQ(file.size(), Ram8KBytes + 48);
  EXPECT_EQ(file[0], 0x5A);
  const std::vector<uint8_t> trailer(file.begin() + Ram8KBytes, file.end());
  const std::vector<uint8_t> expected = {11, 0, 0, 0, 20, 0, 0, 0, 3, 0, 0, 0, 0x34, 0, 0, 0, 1, 0, 0, 0,
                                         10, 0, 0, 0, 20, 0, 0, 0, 3, 0, 0, 0, 0x34, 0, 0, 0, 1, 0, 0, 0,
                                         0x3E, 0x05, 0xD1, 0x47, 0, 0, 0, 0};
  EXPECT_EQ(trailer, expected);
  static_assert(TestDate == 0x47D1053E);

  Install(ClockBattery, 0x00);
  EXPECT_TRUE(CartKeepsBatteryFile()) << "a clock without RAM keeps a file too";
  Set({1, 2, 3, 4, 0});
  SaveBatteryRam();
  EXPECT_EQ(RamFile().size(), 48u);
}

// Loading: the RAM whenever the file holds it; the clock from a trailer of 48 or 44 bytes,
// counted on by the time since its stamp, and from zero for any other tail.
TEST_F(RtcTest, TrailersOldDamagedAndFromTheFuture) {
  auto trailer = [](const Registers& r, int64_t stamp, size_t size) {
    std::vector<uint8_t> bytes(size, 0);
    for (size_t i = 0; i < 5 && i * 4 < size; i++) bytes[i * 4] = r[i];
    for (size_t i = 0; i < 8 && 40 + i < size; i++) bytes[40 + i] = uint8_t(uint64_t(stamp) >> (8 * i));
    return bytes;
  };
  const Registers start = {10, 20, 3, 5, 0};
  const Registers zero = {0, 0, 0, 0, 0};
  struct Case {
    const char* Tail;
    std::vector<uint8_t> Bytes;
    size_t RamBytes;
    Registers Expected;
  };
  const Case cases[] = {
      {"none: an old file", {}, Ram8KBytes, zero},
      {"48 bytes, a minute and a second ago", trailer(start, TestDate - 61, 48), Ram8KBytes, {11, 21, 3, 5, 0}},
      {"44 bytes, a day ago", trailer(start, TestDate - Day, 44), Ram8KBytes, {10, 20, 3, 6, 0}},
      {"halted", trailer({10, 20, 3, 5, Halt}, TestDate - 61, 48), Ram8KBytes, {10, 20, 3, 5, Halt}},
      {"from the future", trailer(start, TestDate + 1000, 48), Ram8KBytes, start},
      {"time unknown", trailer(start, 0x7FFFFFFF7FFFFFFF, 48), Ram8KBytes, start},
      {"stamp 0", trailer(start, 0, 48), Ram8KBytes, start},
      {"bits the registers do not have", trailer({0xFF, 0xC0, 0xE0, 0x00, 0x3E}, TestDate, 48), Ram8KBytes,
       {0x3F, 0, 0, 0, 0}},
      {"30 bytes: damaged", trailer(start, TestDate, 30), Ram8KBytes, zero},
      {"100 bytes: damaged", trailer(start, TestDate, 100), Ram8KBytes, zero},
  };
  std::vector<uint8_t> ram(Ram8KBytes);
  for (size_t i = 0; i < ram.size(); i++) ram[i] = uint8_t(i * 7 + 3);
  for (const Case& c : cases) {
    Install();
    Set({1, 1, 1, 1, 0});  // what a file without a clock must not leave behind
    std::vector<uint8_t> file = ram;
    file.insert(file.end(), c.Bytes.begin(), c.Bytes.end());
    std::filesystem::create_directory(NativeName(BatteryDirectory()));
    WriteFileBytes(PerGameFileName(".ram"), file);
    LoadBatteryRam();
    EXPECT_EQ(LatchAndRead(), c.Expected) << c.Tail;
    EXPECT_TRUE(std::equal(ram.begin(), ram.end(), Machine.CartRam + Ram)) << c.Tail << ": the RAM is loaded";
    SaveBatteryRam();
    EXPECT_EQ(RamFile().size(), Ram8KBytes + 48) << c.Tail << ": written back whole";
  }
  // A file shorter than the RAM is left unread.
  Install();
  WriteFileBytes(PerGameFileName(".ram"), std::vector<uint8_t>(Ram8KBytes - 1, 0x42));
  LoadBatteryRam();
  EXPECT_EQ(Machine.CartRam[Ram], 0x00);
}

// The whole program twice, as a player quits and comes back two days later: the first run
// sets the clock, the exit writes it with the RAM, and the second run finds it counted on by
// the time between the two. The program sets the clock only when its RAM has no mark yet,
// then latches and copies the five registers to 0xC000.
std::vector<uint8_t> ClockProgram() {
  TestCart cart(0x8000, ClockRamBattery, 0x00, Ram8K);
  cart.StoreByte(0x0000, 0x0A).StoreByte(0x4000, 0x00).LdAMem(Ram).Emit({0xFE, 0x5A});  // CP 0x5A
  const uint32_t jump = cart.Here;
  cart.Emit({0x28, 0x00});  // JR Z,skip
  const std::pair<uint8_t, uint8_t> settings[] = {{0x0C, Halt}, {0x08, 30}, {0x09, 20}, {0x0A, 3},
                                                  {0x0B, 5},    {0x0C, 0},  {0x00, 0x5A}};
  for (auto [selection, value] : settings) cart.StoreByte(0x4000, selection).StoreByte(Ram, value);
  cart.Rom[jump + 1] = uint8_t(cart.Here - (jump + 2));
  cart.StoreByte(0x6000, 0x00).StoreByte(0x6000, 0x01);
  for (uint8_t i = 0; i < 5; i++) cart.StoreByte(0x4000, uint8_t(SelectSeconds + i)).LdAMem(Ram).LdMemA(0xC000 + i);
  return cart.LoopForever().Build();
}

TEST_F(RtcTest, TheClockSurvivesQuittingAndRestartingWithTheSystemTimeMoved) {
  WriteImageFile("clock.gb", ClockProgram());
  auto run = [] {
    Headless.KeyBuffer = {'x', HostExtendedKey(0x6B)};  // the close key, taken at the second look
    RunProgram({"--accurate", "--nospeedlimit", "clock.gb"});
    return Registers{Machine.WorkRam[0], Machine.WorkRam[1], Machine.WorkRam[2], Machine.WorkRam[3],
                     Machine.WorkRam[4]};
  };
  EXPECT_EQ(run(), (Registers{30, 20, 3, 5, 0}));
  ASSERT_EQ(RamFile().size(), Ram8KBytes + 48);
  ResetFrontEndForTest();
  MoveDate(2 * Day + 3661);
  EXPECT_EQ(run(), (Registers{31, 21, 4, 7, 0}));
}

// A state file carries the clock in a block after the layout's fields; loading it sets the
// clock and counts it on by the time since the save, as a battery file does. A state without
// the block leaves the clock running as it is.
TEST_F(RtcTest, StatesCarryTheClock) {
  Install();
  Set({10, 20, 3, 4, 0});
  Latch();
  WriteRegister(SelectSeconds, 12);
  const std::vector<uint8_t> state = EncodeState();
  ASSERT_GT(state.size(), StateFileSize() + StateBlockHeaderSize);
  EXPECT_EQ(std::string(state.begin() + StateFileSize(), state.begin() + StateFileSize() + 4), "CTRL");

  Set({0, 0, 0, 0, 0});
  Latch();
  MoveDate(5);
  ASSERT_TRUE(DecodeState(state));
  EXPECT_EQ(Read(), (Registers{10, 20, 3, 4, 0})) << "the latched registers come back";
  EXPECT_EQ(LatchAndRead(), (Registers{17, 20, 3, 4, 0}));

  // Without the block, with the block cut short, or behind a block of another tag.
  const std::vector<uint8_t> layoutOnly(state.begin(), state.begin() + StateFileSize());
  ASSERT_TRUE(DecodeState(layoutOnly));
  EXPECT_EQ(LatchAndRead(), (Registers{17, 20, 3, 4, 0}));
  ASSERT_TRUE(DecodeState(std::vector<uint8_t>(state.begin(), state.end() - 1)));
  EXPECT_EQ(LatchAndRead(), (Registers{17, 20, 3, 4, 0}));
  std::vector<uint8_t> behind = layoutOnly;
  const std::vector<uint8_t> other = {'N', 'E', 'X', 'T', 2, 0, 0, 0, 0xAA, 0xBB};
  behind.insert(behind.end(), other.begin(), other.end());
  behind.insert(behind.end(), state.begin() + StateFileSize(), state.end());
  Set({0, 0, 0, 0, 0});
  ASSERT_TRUE(DecodeState(behind));
  EXPECT_EQ(LatchAndRead(), (Registers{17, 20, 3, 4, 0}));

  SaveState();
  Set({0, 0, 0, 0, 0});
  LoadState();
  EXPECT_EQ(LatchAndRead(), (Registers{17, 20, 3, 4, 0})) << "through the state file";
}

// Setting the clock makes the battery file due as a store into RAM does; a clock that only
// runs does not.
TEST_F(RtcTest, SettingTheClockMakesTheBatteryFileDue) {
  Install(ClockBattery, 0x00);
  LoadBatteryRam();
  WriteRegister(SelectSeconds, 9);
  WriteUnsavedBatteryRam();
  std::vector<uint8_t> file = RamFile();
  ASSERT_EQ(file.size(), 48u);
  EXPECT_EQ(file[0], 9);
  std::filesystem::remove(NativeName(PerGameFileName(".ram")));
  Pass(5);
  Latch();
  WriteUnsavedBatteryRam();
  EXPECT_FALSE(PathExists(PerGameFileName(".ram")));
}

}  // namespace
