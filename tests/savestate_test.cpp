/*
 * Checks the machine image that EncodeState builds and DecodeState reads back, and the per-game
 * state file that SaveState and LoadState handle through the host file functions. Each test runs
 * twice: once for a cartridge with no battery RAM and once with 8192 bytes. The RAM block sits in
 * the middle of the layout, so its size shifts every later offset. Scramble fills machines with
 * pseudo-random bytes before saving and again before loading, so any field that is not restored
 * shows up as a mismatch. Refused loads must leave the machine and input latches byte for byte
 * unchanged, and LoadState rebases the speed limiter's reference on the current clock.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "cart/battery.h"
#include "cart/rom.h"
#include "core/bus.h"
#include "core/cpu.h"
#include "core/interrupts.h"
#include "core/lcd.h"
#include "core/machine.h"
#include "core/savestate.h"
#include "frontend/frame_end.h"
#include "frontend/state_file.h"
#include "host/headless.h"
#include "host/host.h"
#include "tests/support/cartbuilder.h"
#include "tests/support/timing_steps.h"
#include "video/message.h"

namespace {

// Index in the CartRam array where cartridge RAM starts; only the R() bytes from here are stored,
// and lower indices never reach the image.
constexpr uint32_t CartRamBase = 0xA000;

// Fills every byte of the machine and of the input latches from a simple generator.
void Scramble(uint32_t seed) {
  auto* bytes = reinterpret_cast<uint8_t*>(&Machine);
  for (size_t i = 0; i < sizeof Machine; i++) {
    // Linear congruential step. Only the top byte of each 32-bit state is used, because the low
    // bits of such a generator repeat with short periods.
    seed = seed * 1664525u + 1013904223u;
    bytes[i] = uint8_t(seed >> 24);
  }
  // The input latches live outside Machine, so they take values from the final seed, shifted or
  // multiplied so that neighbouring bytes differ.
  for (uint8_t& b : Input.ButtonState) b = uint8_t(seed >>= 1);
  for (uint8_t& b : Input.FunctionLatch) b = uint8_t(seed *= 3);
}

std::string Hex8(uint32_t value) {
  char text[9];
  // Eight upper-case hex digits; the ninth char holds the terminator, e.g. 0x0BADF00D gives
  // "0BADF00D".
  std::snprintf(text, sizeof text, "%08X", value);
  return text;
}

// The name the per-game files use: current directory, battmem, CRC, extension.
std::string ExpectedStateFile() { return HostCurrentDirectory() + "\\battmem\\" + Hex8(Cart.RomCrc32) + ".sav"; }

// The parameter is the cartridge RAM size in bytes. SetUp installs an MBC1 cartridge with battery
// RAM and then overrides its RAM size and CRC, so the expected offsets and the CRC check are the
// same on every run.
class SaveStateTest : public ::testing::TestWithParam<int32_t> {
 protected:
  void SetUp() override {
    InstallCart(TestCart(0x8000, 0x03, 0x00, 0x02).Build());  // MBC1 + RAM + battery, 8 KB
    Cart.CartRamSize = GetParam();
    Cart.RomCrc32 = 0x0BADF00D;
  }
  // The stored RAM block's length, and therefore the amount every offset after it is shifted by.
  uint32_t R() { return uint32_t(GetParam()); }
};

INSTANTIATE_TEST_SUITE_P(CartRamSizes, SaveStateTest, ::testing::Values(0, 8192),
                         [](const auto& info) { return "Ram" + std::to_string(info.param); });

// Reads size bytes at offset as a little-endian number, e.g. bytes 45 23 01 00 give 0x00012345;
// at() throws rather than reading past a short image.
uint64_t LittleEndianAt(const std::vector<uint8_t>& image, size_t offset, size_t size) {
  uint64_t value = 0;
  for (size_t i = 0; i < size; i++) value |= uint64_t(image.at(offset + i)) << (8 * i);
  return value;
}

TEST_P(SaveStateTest, FieldsLieAtTheirOffsets) {
  MachineState& m = Machine;
  m.A = 0xA1, m.B = 0xB2, m.C = 0xC3, m.D = 0xD4, m.E = 0xE5, m.F = 0xF6, m.H = 0x17, m.L = 0x28;
  m.PC = 0x00012345, m.SP = 0xFFFE, m.IME = 1, m.HaltBug = 1, m.Halted = 1;
  m.TimerAccumulator = 0x01020304, m.TotalCycles = 0x1122334455667788ull, m.PaceReference = 1234.5;
  m.LastJoypadNibble = 0x0E, m.JoypadNibble = 0x0D, m.NextInputPoll = 0x8877665544332211ull;
  Input.ButtonState[ButtonUp] = 1, Input.ButtonState[ButtonA] = 1, Input.FunctionLatch[LatchQuit] = 1;
  m.LineCycles = 455, m.FrameCycles = 70223, m.CurrentLine = 153, m.LastLy = 152, m.LastRenderedLine = 143;
  m.WorkRam[0] = 0x31, m.WorkRam[WorkRamSize - 1] = 0x32, m.HighRam[0] = 0x33, m.HighRam[127] = 0x34;
  m.CartRam[CartRamBase] = 0x35, m.CartRam[CartRamBase + 8191] = 0x36;
  m.VideoRam[0] = 0x37, m.VideoRam[VideoRamSize - 1] = 0x38, m.Oam[0] = 0x39, m.Oam[159] = 0x3A;
  m.IoRegs[0] = 0x3B, m.IoRegs[75] = 0x3C, m.ShadowMemory[0] = 0x3D, m.ShadowMemory[0xFFFF] = 0x3E;
  m.RamBank = 3, m.RomBank = 0x0A0B0C0D, m.Mbc1Model = 2, m.Mbc1HighBits = 1, m.BootImageMapped = 1;
  m.DividerCountdown = 0x7B;

  std::vector<uint8_t> image = EncodeState();
  // The image is a fixed part plus exactly the cartridge's RAM size, so it is 8192 bytes longer
  // when R() is 8192.
  ASSERT_EQ(image.size(), StateFixedSize + R());
  EXPECT_EQ(std::string(image.begin(), image.begin() + 16), "Lumo v0.11 SAVE.");

  struct Field {
    size_t Offset, Size;
    uint64_t Value;
  };
  const uint32_t r = R();
  // Layout traced from this table: CRC at 16, the eight registers at 20 to 27, PC and SP at four
  // bytes each, flags at 36 to 38, timing and joypad fields, input latches from 69, line counters,
  // 8192 bytes of work RAM from 99 and 128 of high RAM from 8291. Cartridge RAM follows at 8419,
  // so every later offset adds r; e.g. video RAM spans 8419 + r to 16610 + r, and DividerCountdown
  // is the last byte at 82391 + r.
  const Field fields[] = {
      {16, 4, 0x0BADF00D}, {20, 1, 0xA1}, {21, 1, 0xB2}, {22, 1, 0xC3}, {23, 1, 0xD4}, {24, 1, 0xE5},
      {25, 1, 0xF6}, {26, 1, 0x17}, {27, 1, 0x28}, {28, 4, 0x00012345}, {32, 4, 0xFFFE}, {36, 1, 1},
      {37, 1, 1}, {38, 1, 1}, {39, 4, 0x01020304}, {43, 8, 0x1122334455667788ull},
      {51, 8, 0x40934A0000000000ull},  // 1234.5 as an IEEE 754 double
      {59, 1, 0x0E}, {60, 1, 0x0D}, {61, 8, 0x8877665544332211ull}, {69, 1, 1}, {76, 1, 1}, {77, 1, 0},
      {87, 1, 1}, {88, 4, 455}, {92, 4, 70223}, {96, 1, 153}, {97, 1, 152}, {98, 1, 143},
      {99, 1, 0x31}, {8290, 1, 0x32}, {8291, 1, 0x33}, {8418, 1, 0x34},
      {8419 + r, 1, 0x37}, {16610 + r, 1, 0x38}, {16611 + r, 1, 0x39}, {16770 + r, 1, 0x3A},
      {16771 + r, 1, 0x3B}, {16846 + r, 1, 0x3C}, {16847 + r, 1, 0x3D}, {82382 + r, 1, 0x3E},
      {82383 + r, 1, 3}, {82384 + r, 4, 0x0A0B0C0D}, {82388 + r, 1, 2}, {82389 + r, 1, 1}, {82390 + r, 1, 1},
      {82391 + r, 1, 0x7B},
  };
  // The message names the offset, because a field that moved would otherwise report only
  // mismatched values.
  for (const Field& f : fields) EXPECT_EQ(LittleEndianAt(image, f.Offset, f.Size), f.Value) << "offset " << f.Offset;
  // With no cartridge RAM, offset 8419 is the first byte of video RAM, so these two bytes are
  // checked only when RAM is stored; 8419 + 8191 is the last of the 8192.
  if (r > 0) {
    EXPECT_EQ(image[8419], 0x35);
    EXPECT_EQ(image[8419 + 8191], 0x36);
  }
}

// Compares every stored field of two machines byte for byte.
void ExpectStoredFieldsEqual(const MachineState& a, const MachineState& b, uint32_t cartRamBytes) {
// Comparing raw bytes checks arrays whole and names the failing field. PaceReference is left out
// because LoadState rebases it instead of restoring it.
#define EXPECT_FIELD(field) EXPECT_EQ(std::memcmp(&a.field, &b.field, sizeof a.field), 0) << #field
  EXPECT_FIELD(A); EXPECT_FIELD(B); EXPECT_FIELD(C); EXPECT_FIELD(D); EXPECT_FIELD(E);
  EXPECT_FIELD(F); EXPECT_FIELD(H); EXPECT_FIELD(L); EXPECT_FIELD(PC); EXPECT_FIELD(SP);
  EXPECT_FIELD(IME); EXPECT_FIELD(HaltBug); EXPECT_FIELD(Halted); EXPECT_FIELD(TimerAccumulator); EXPECT_FIELD(TotalCycles);
  EXPECT_FIELD(LastJoypadNibble); EXPECT_FIELD(JoypadNibble); EXPECT_FIELD(NextInputPoll); EXPECT_FIELD(LineCycles); EXPECT_FIELD(FrameCycles);
  EXPECT_FIELD(CurrentLine); EXPECT_FIELD(LastLy); EXPECT_FIELD(LastRenderedLine); EXPECT_FIELD(WorkRam); EXPECT_FIELD(HighRam);
  EXPECT_FIELD(VideoRam); EXPECT_FIELD(Oam); EXPECT_FIELD(IoRegs); EXPECT_FIELD(ShadowMemory); EXPECT_FIELD(RamBank);
  EXPECT_FIELD(RomBank); EXPECT_FIELD(Mbc1Model); EXPECT_FIELD(Mbc1HighBits); EXPECT_FIELD(BootImageMapped); EXPECT_FIELD(DividerCountdown);
#undef EXPECT_FIELD
  // Only the stored window from CartRamBase is compared; with cartRamBytes 0 this check always
  // passes.
  EXPECT_EQ(std::memcmp(a.CartRam + CartRamBase, b.CartRam + CartRamBase, cartRamBytes), 0) << "CartRam";
}

TEST_P(SaveStateTest, RoundTripRestoresEveryStoredFieldAndNothingElse) {
  Scramble(1);
  // The copies live on the heap because MachineState holds at least 64 KB of shadow memory plus
  // the other memory arrays.
  auto saved = std::make_unique<MachineState>(Machine);
  InputLatches savedInput = Input;
  std::vector<uint8_t> image = EncodeState();

  // A second fill with another seed makes nearly every byte differ, so a field DecodeState skips
  // keeps its seed-2 value and fails the comparison.
  Scramble(2);
  auto scrambled = std::make_unique<MachineState>(Machine);
  ASSERT_TRUE(DecodeState(image));

  ExpectStoredFieldsEqual(Machine, *saved, R());
  // Compared by bytes because scrambled bits may form a NaN, which never equals itself under ==;
  // DecodeState restores the stored value as it is.
  EXPECT_EQ(std::memcmp(&Machine.PaceReference, &saved->PaceReference, sizeof(double)), 0);
  EXPECT_EQ(std::memcmp(&Input, &savedInput, sizeof Input), 0);
  // Not stored: the step cost, the guard table and the cartridge RAM past this cartridge's size.
  EXPECT_EQ(Machine.StepCycles, scrambled->StepCycles);
  EXPECT_EQ(std::memcmp(Machine.HiscoreGuardTable, scrambled->HiscoreGuardTable, sizeof Machine.HiscoreGuardTable), 0);
  // The 64 KB just past this cartridge's stored RAM must still hold the seed-2 bytes.
  EXPECT_EQ(std::memcmp(Machine.CartRam + CartRamBase + R(), scrambled->CartRam + CartRamBase + R(), 0x10000), 0);
  // Index 0 lies below CartRamBase and is never part of the image.
  EXPECT_EQ(Machine.CartRam[0], scrambled->CartRam[0]);
}

TEST_P(SaveStateTest, RefusedImagesLeaveTheMachineUntouched) {
  Scramble(3);
  std::vector<uint8_t> good = EncodeState();
  struct Case {
    const char* Name;
    std::vector<uint8_t> Image;
  };
  std::vector<Case> cases;
  // One bit flipped at the first, a middle and the last byte of the 16-byte magic text.
  for (size_t at : {0, 5, 15}) {
    cases.push_back({"magic changed", good});
    cases.back().Image[at] ^= 0x01;
  }
  cases.push_back({"another ROM", good});
  // Byte 16 is the low byte of the stored CRC, so flipping its top bit gives another CRC at the
  // same length.
  cases.back().Image[16] ^= 0x80;
  // Lengths from empty to one byte short of a full image, StateMinimumSize included; every one is
  // below the fixed size plus RAM.
  for (size_t length : {size_t(0), size_t(10), size_t(20), size_t(StateMinimumSize), good.size() - 1}) {
    cases.push_back({"too short", good});
    cases.back().Image.resize(length);
  }

  // A fresh fill after encoding means a decode that wrote anything before refusing would be caught
  // by the whole-struct comparison.
  Scramble(4);
  auto before = std::make_unique<MachineState>(Machine);
  InputLatches inputBefore = Input;
  for (const Case& c : cases) {
    EXPECT_FALSE(DecodeState(c.Image)) << c.Name << ", " << c.Image.size() << " bytes";
    EXPECT_EQ(std::memcmp(&Machine, before.get(), sizeof Machine), 0) << c.Name;
    EXPECT_EQ(std::memcmp(&Input, &inputBefore, sizeof Input), 0) << c.Name;
  }
  // Bytes past the end of the layout are ignored.
  std::vector<uint8_t> longer = good;
  // 100 extra bytes of 0xEE past the layout's end.
  longer.resize(good.size() + 100, 0xEE);
  EXPECT_TRUE(DecodeState(longer));
}

TEST_P(SaveStateTest, AStateOfAnotherRomIsRefusedEvenWithTheSameRamSize) {
  std::vector<uint8_t> image = EncodeState();
  // Only the CRC changes, by one, while length and RAM size still match, so the refusal comes from
  // the CRC check alone.
  Cart.RomCrc32 = 0x0BADF00E;
  EXPECT_FALSE(DecodeState(image));
}

// Save and load through the per-game state file, in a fresh current directory.
class StateFileTest : public SaveStateTest {
 protected:
  void SetUp() override {
    SaveStateTest::SetUp();
    // The base SetUp has already set the CRC, so the name is fixed here and every later path can
    // use ExpectedStateFile.
    ASSERT_EQ(StateFileName(), ExpectedStateFile());
  }
  ScopedTempDir Dir;
};

INSTANTIATE_TEST_SUITE_P(CartRamSizes, StateFileTest, ::testing::Values(0, 8192),
                         [](const auto& info) { return "Ram" + std::to_string(info.param); });

TEST_P(StateFileTest, SaveCreatesTheDirectoryAndLoadRestoresTheMachine) {
  // The battery directory must not exist yet, so the save has to create it.
  ASSERT_FALSE(HostDirectoryExists(BatteryDirectory()));
  Scramble(5);
  // Ten seconds of emulated time, so that loading at clock 5000 gives a pace reference of 5000 −
  // 10 = 4990.
  Machine.TotalCycles = 10ull * CyclesPerSecond;
  auto saved = std::make_unique<MachineState>(Machine);
  SaveState();
  EXPECT_EQ(OsdMessage, "GAME SAVED");
  EXPECT_TRUE(HostDirectoryExists(BatteryDirectory()));
  // The file holds exactly the image: the fixed part plus R() bytes of cartridge RAM.
  EXPECT_EQ(HostFileLength(ExpectedStateFile()), int64_t(StateFixedSize + R()));

  Scramble(6);
  Headless.ClockSeconds = 5000.0;
  LoadState();
  EXPECT_EQ(OsdMessage, "GAME LOADED");
  ExpectStoredFieldsEqual(Machine, *saved, R());
  // The limiter goes on from now, not from the time of the save.
  EXPECT_EQ(Machine.PaceReference, 4990.0);
}

// A HALT the default mode waits on with IME 0 (a HALT run from the I/O registers whose byte
// changed under it leaves the flag set while the program goes on and may clear IME) is its own,
// not the published mode's wait with IME 0: every combination reads back as it was saved.
TEST_P(StateFileTest, EveryHaltStateOfTheDefaultModeReadsBackWhole) {
  MachineState& m = Machine;
  for (uint8_t ime : {0, 1})
    for (uint8_t halted : {0, 1})
      for (uint8_t haltBug : {0, 1}) {
        Scramble(8);
        // The flags are set after the fill, so the other bytes stay random while the three flags
        // run through all eight combinations.
        m.IME = ime, m.Halted = halted, m.HaltBug = haltBug;
        auto saved = std::make_unique<MachineState>(m);
        SaveState();
        // Refilled before loading, so a combination that is not restored stays different.
        Scramble(9);
        LoadState();
        ASSERT_EQ(OsdMessage, "GAME LOADED");
        // The trace is added after the assertion, so a failed field comparison names the flag
        // combination.
        SCOPED_TRACE("IME " + std::to_string(ime) + " Halted " + std::to_string(halted) + " HaltBug " +
                     std::to_string(haltBug));
        ExpectStoredFieldsEqual(m, *saved, R());
      }
}

// The flags that the processor compares with 1 act as 0 when a damaged or edited state file
// holds another value in them: no start-up image, no HALT quirk, no waiting HALT, and a HALT
// with interrupts disabled.
TEST_P(StateFileTest, FlagsOtherThanOneActAsZero) {
  MachineState& m = Machine;
  struct Case {
    const char* Name;
    size_t Offset;                 // of the flag in the file
    void (*Prepare)();             // the machine around the flag, before the save
    bool (*ActsAsZero)();          // runs the loaded machine and judges it
  };
  const Case cases[] = {
      {"BootImageMapped", 82390 + R(), [] {},
       [] {
         ResetMachine();
         // The first ROM byte must differ from the start-up image's, or the read could not tell
         // which is mapped. When the image acts as unmapped, address 0 reads the ROM and reset
         // leaves PC at 0x0100.
         return Cart.RomImage[0] != StartupImage[0] && ReadByte(0x0000) == Cart.RomImage[0] && Machine.PC == 0x0100;
       }},
      {"HaltBug", 37, [] { Machine.PC = 0xC000, Machine.WorkRam[0] = 0x00; },  // NOP
       [] {
         // WorkRam[0] is address 0xC000; a plain NOP moves PC on by exactly one.
         CpuStep();
         return Machine.PC == 0xC001;
       }},
      {"IME", 36, [] { Machine.PC = 0xC000, Machine.WorkRam[0] = 0x76; },  // HALT
       [] {
         // With IME acting as 0, this check expects HALT to leave Halted at 0, set HaltBug and
         // move PC to 0xC001.
         CpuStep();
         return Machine.Halted == 0 && Machine.HaltBug == 1 && Machine.PC == 0xC001;
       }},
      {"Halted", 38,
       [] {
         // SP 0xD000 makes the pushed return address land at 0xCFFE and 0xCFFF, which are
         // WorkRam[0x0FFE] and [0x0FFF].
         Machine.PC = 0xC000, Machine.SP = 0xD000, Machine.IME = 1;
         RegIE() = IntVBlank, Machine.IoRegs[RegIF] = IntVBlank;
       },
       [] {
         DispatchInterrupt();
         // The jump goes to the VBlank vector 0x0040 and pushes PC 0xC000 unchanged, low byte 0x00
         // below high byte 0xC0.
         return Machine.PC == 0x0040 && Machine.WorkRam[0x0FFE] == 0x00 && Machine.WorkRam[0x0FFF] == 0xC0;
       }},
  };
  for (const Case& c : cases) {
    // 0x81 has bit 0 set and 0xFF has every bit set, so code that tests only bit 0, or tests for
    // nonzero, would take them as 1.
    for (uint8_t stored : {2, 0x81, 0xFF}) {
      // All four flags are cleared before Prepare sets what its case needs, so only the edited
      // byte holds an odd value.
      m.IME = 0, m.HaltBug = 0, m.Halted = 0, m.BootImageMapped = 0;
      c.Prepare();
      SaveState();
      std::vector<uint8_t> image;
      ASSERT_TRUE(HostReadFile(ExpectedStateFile(), image, 1 << 20));
      // The flag byte is replaced in the saved file, which is written back before loading.
      image.at(c.Offset) = stored;
      ASSERT_TRUE(HostWriteFile(ExpectedStateFile(), image.data(), image.size()));
      LoadState();
      ASSERT_EQ(OsdMessage, "GAME LOADED");
      EXPECT_TRUE(c.ActsAsZero()) << c.Name << " stored as " << int(stored);
    }
  }
}

TEST_P(StateFileTest, TheSecondSaveReplacesTheFirst) {
  Machine.A = 0x11;
  SaveState();
  Machine.A = 0x22;
  SaveState();
  Machine.A = 0x33;
  LoadState();
  // Both saves go to one file, so the load gives the second value, neither 0x11 nor the current
  // 0x33.
  EXPECT_EQ(Machine.A, 0x22);
}

TEST_P(StateFileTest, LoadingAnOldStateDoesNotMakeTheEmulationRunFast) {
  // Speed limiter on, so the run paces itself against the headless clock.
  Frames.NoSpeedLimit = 0;
  SaveState();
  Headless.ClockSeconds += 3600.0;  // an hour later
  // If the reference stayed at the time of the save, the emulation would be an hour behind the
  // clock and would not sleep at all.
  LoadState();
  ASSERT_EQ(OsdMessage, "GAME LOADED");
  // One frame, run as four steps of a quarter frame each.
  AdvanceSteps(4, CyclesPerFrame / 4);
  EXPECT_GE(Headless.SleepCalls, 15u);  // about one frame of waiting, as at any other time
  EXPECT_LE(Headless.SleepCalls, 18u);
}

TEST_P(StateFileTest, LoadWithoutASaveLeavesAnEmptyFileOnlyWhenTheDirectoryExists) {
  Scramble(7);
  auto before = std::make_unique<MachineState>(Machine);
  // Nothing has been saved and the battery directory is absent.
  LoadState();
  EXPECT_EQ(OsdMessage, "LOADING GAME STATE FAILED!");
  EXPECT_FALSE(HostDirectoryExists(BatteryDirectory()));  // the load does not create it

  // With the directory present, the failed load leaves a zero-length file behind while still
  // failing.
  ASSERT_TRUE(HostCreateDirectory(BatteryDirectory()));
  OsdMessage.clear();
  LoadState();
  EXPECT_EQ(OsdMessage, "LOADING GAME STATE FAILED!");
  EXPECT_EQ(HostFileLength(ExpectedStateFile()), 0);
  // Neither failed load changed any byte of the machine.
  EXPECT_EQ(std::memcmp(&Machine, before.get(), sizeof Machine), 0);

  SaveState();  // the next save replaces the empty file
  EXPECT_EQ(HostFileLength(ExpectedStateFile()), int64_t(StateFixedSize + R()));
}

TEST_P(StateFileTest, TruncatedFileIsRefusedWithoutTouchingTheMachine) {
  SaveState();
  std::vector<uint8_t> image;
  ASSERT_TRUE(HostReadFile(ExpectedStateFile(), image, 1 << 20));
  // One byte short of a full image.
  image.resize(image.size() - 1);
  ASSERT_TRUE(HostWriteFile(ExpectedStateFile(), image.data(), image.size()));
  Scramble(8);
  auto before = std::make_unique<MachineState>(Machine);
  LoadState();
  EXPECT_EQ(OsdMessage, "LOADING GAME STATE FAILED!");
  EXPECT_EQ(std::memcmp(&Machine, before.get(), sizeof Machine), 0);
}

TEST_P(StateFileTest, UnwritableDirectoryReportsTheFailedSave) {
  std::string blocker = BatteryDirectory();
  // A plain file takes the place the directory needs, so SaveState cannot create it.
  blocker.pop_back();  // a plain file where the directory should be
  ASSERT_TRUE(HostWriteFile(blocker, nullptr, 0));
  SaveState();
  EXPECT_EQ(OsdMessage, "SAVING GAME STATE FAILED!");
  // -1 is HostFileLength's answer for a missing file: nothing was written.
  EXPECT_EQ(HostFileLength(ExpectedStateFile()), -1);
}

}  // namespace
