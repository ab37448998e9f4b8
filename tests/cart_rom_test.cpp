// Loading ROM files, the checksums and the header's type and size codes.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "cart/battery.h"
#include "cart/rom.h"
#include "core/mode.h"
#include "core/quit.h"
#include "host/headless.h"
#include "tests/support/cart_files.h"
#include "tests/support/cartbuilder.h"
#include "tests/support/modes.h"
#include "video/message.h"

namespace {

// The stop and on-screen texts the tests compare with Emulation.LastStopMessage or OsdMessage
// character for character, so any change to the loader's wording must be matched here.
const std::string TooSmall = "ERROR: THE FILE IS TOO SMALL TO BE A VALID GAMEBOY ROM!";
const std::string TooBig = "ERROR: THE FILE IS TOO BIG TO BE A VALID GAMEBOY ROM!";
const std::string Missing = "ERROR: THE SPECIFIED ROM FILE DOESN'T EXISTS!";
const std::string CannotOpen = "ERROR: THE SPECIFIED ROM FILE COULD NOT BE OPENED!";
const std::string NotARom = "ERROR: THE FILE IS NOT A VALID GAMEBOY ROM!";
const std::string ChecksumWarning = "WARNING: CHECKSUM ERROR!\nTHIS ROM IS PROBABLY CORRUPTED.";
const std::string Rumble = "THIS ROM USES A RUMBLE MECHANISM. LUMO DOESN'T SUPPORT THAT YET! SORRY.";
const std::string Clock = "THIS ROM USES AN INTERNAL RTC TIMER CLOCK. LUMO DOESN'T SUPPORT SUCH ROMS YET! SORRY.";
const std::string Controller = "ERROR: THE MEMORY CONTROLLER USED BY THIS ROM IS NOT SUPPORTED (YET) BY LUMO. SORRY.";

// Each test starts from a reset emulator, and the Dir member gives it a scoped temporary directory
// for the relative file names it writes.
class LoadRomTest : public ::testing::Test {
 protected:
  void SetUp() override { ResetEmulatorForTest(); }

  // Loads a path and checks that it was refused with the message and exit code 0.
  void ExpectRefused(const std::string& path, const std::string& message) {
    // Resetting again lets one test make several refusals in a row; otherwise Headless.Exited and
    // the quit request left by an earlier call would make the checks pass on stale state.
    ResetEmulatorForTest();
    EXPECT_FALSE(LoadRom(path)) << path;
    EXPECT_EQ(Emulation.LastStopMessage, message) << path;
    // A refusal ends the program instead of only asking the main loop to stop: Exited is set, the
    // exit code is 0 and the request is QuitEnded.
    EXPECT_TRUE(Headless.Exited) << path;
    EXPECT_EQ(Headless.ExitCode, 0) << path;
    EXPECT_EQ(Emulation.QuitRequest, QuitEnded) << path;
  }

  void ExpectLoaded(const std::string& path, const std::vector<uint8_t>& image) {
    ResetEmulatorForTest();
    // ASSERT stops the test here and prints the stop message, so the image and CRC checks below
    // never run on a failed load.
    ASSERT_TRUE(LoadRom(path)) << path << ": " << Emulation.LastStopMessage;
    EXPECT_FALSE(Headless.Exited);
    EXPECT_EQ(Cart.RomImage, image);
    // The stored CRC-32 is taken over the whole image as kept, so a loader that padded or trimmed
    // the file would fail both this check and the one above.
    EXPECT_EQ(Cart.RomCrc32, ComputeCrc32(image.data(), image.size()));
  }

  ScopedTempDir Dir;
};

TEST_F(LoadRomTest, SizeLimits) {
  struct Case {
    uint32_t Size;
    const std::string* Refusal;  // nullptr: loads
  };
  // Both edges of both limits: 16383 and 16384 bytes (one 16 KB bank), and 4194304 and 4194305
  // bytes (4 MB). 49152, which is not a power of two, must still load.
  const Case cases[] = {
      {16383, &TooSmall}, {16384, nullptr}, {49152, nullptr}, {4194304, nullptr}, {4194305, &TooBig},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> image = TestCart(c.Size).Build();
    WriteImageFile("game.gb", image);
    if (c.Refusal)
      ExpectRefused("game.gb", *c.Refusal);
    else
      ExpectLoaded("game.gb", image);
  }
  // An empty file exists and opens, so it must be refused as too small, not as missing or
  // unreadable.
  WriteFileBytes("empty.gb", {});
  ExpectRefused("empty.gb", TooSmall);
}

// A huge file is refused by its length; it is never read whole first.
TEST_F(LoadRomTest, HugeSparseFileIsRefusedBySize) {
  WriteImageFile("huge.gb", TestCart().Build());
  // 8 << 30 makes the file 8 GiB long but sparse on disk, so the refusal only comes back in
  // reasonable time if the length is checked before any reading.
  std::filesystem::resize_file("huge.gb", uint64_t(8) << 30);
  ExpectRefused("huge.gb", TooBig);
}

TEST_F(LoadRomTest, FilesThatCannotBeRead) {
  // A path that does not exist gets Missing; each of the three names below exists but is not a
  // regular file and gets CannotOpen.
  ExpectRefused("nothing-here.gb", Missing);
  std::filesystem::create_directory("folder.gb");
  ExpectRefused("folder.gb", CannotOpen);
  // /dev/null opens with length 0, yet it must give CannotOpen and not TooSmall, so the file's
  // kind is checked before its size.
  ExpectRefused("/dev/null", CannotOpen);
  // A blocking open of a FIFO with no writer never returns, so this test would hang instead of
  // failing.
  ASSERT_EQ(::mkfifo("pipe.gb", 0666), 0);  // opening a FIFO must not wait for a writer
  ExpectRefused("pipe.gb", CannotOpen);
}

TEST_F(LoadRomTest, LogoMustMatchEveryByte) {
  // The logo is 48 bytes, and its first, middle and last bytes are each changed by one bit, so no
  // partial comparison can pass.
  for (uint32_t offset : {HeaderLogo, HeaderLogo + 20, HeaderLogo + 47}) {
    std::vector<uint8_t> image = TestCart().Build();
    image[offset] ^= 0x01;
    WriteImageFile("game.gb", image);
    ExpectRefused("game.gb", NotARom);
  }
}

TEST_F(LoadRomTest, ChecksumErrorOnlyWarns) {
  std::vector<uint8_t> image = TestCart().Build();
  WriteImageFile("good.gb", image);
  ExpectLoaded("good.gb", image);
  EXPECT_EQ(OsdMessage, "");

  // 0x4000 lies past the header, so the header checksum stays right and only the global sum
  // breaks: the file loads, with a warning.
  image[0x4000] ^= 0xFF;  // global checksum now wrong
  WriteImageFile("bad.gb", image);
  ExpectLoaded("bad.gb", image);
  EXPECT_EQ(OsdMessage, ChecksumWarning);
}

TEST_F(LoadRomTest, FileNameIsTheBareName) {
  struct Case {
    const char* Path;
    const char* Name;
  };
  const Case cases[] = {
      {"dir/sub/game.gb", "game.gb"}, {"C:\\GAMES\\TETRIS.GB", "TETRIS.GB"}, {"a/b\\c.gb", "c.gb"},
      {"a\\b/c.gb", "c.gb"},         {"C:GAME.GB", "C:GAME.GB"},           {"plain.gb", "plain.gb"},
  };
  for (const Case& c : cases) {
    ResetEmulatorForTest();
    // The field is preset to the whole path, so the check proves LoadRom overwrites it even when,
    // as here, the file does not exist and the load fails.
    Cart.RomFileName = c.Path;
    LoadRom(c.Path);
    EXPECT_EQ(Cart.RomFileName, c.Name) << c.Path;
  }
  // The file itself is opened with the whole path as typed: a "\" is part of a name, as on
  // the platform.
  std::filesystem::create_directory("sub");
  std::vector<uint8_t> image = TestCart().Build();
  // This creates one file literally named "sub\game.gb" in the current directory, next to the
  // empty directory sub, not inside it.
  WriteImageFile("sub\\game.gb", image);
  ExpectLoaded("sub\\game.gb", image);
  EXPECT_EQ(Cart.RomFileName, "game.gb");
}

TEST_F(LoadRomTest, PathsAreTakenAsTyped) {
  std::vector<uint8_t> image = TestCart().Build();
  WriteImageFile("a\\b.gb", image);
  ExpectLoaded("a\\b.gb", image);
  std::filesystem::create_directory("dir");
  WriteImageFile("dir/file.gb", image);
  ExpectLoaded("dir/file.gb", image);
  // The backslash is not turned into '/', so this name matches no file even though dir/file.gb
  // exists.
  ExpectRefused("dir\\file.gb", Missing);
}

TEST(Crc32Test, StandardCheckValue) {
  const uint8_t text[] = {'1', '2', '3', '4', '5', '6', '7', '8', '9'};
  // 0xCBF43926 is the standard CRC-32 check value for "123456789"; a length of 0 must give 0.
  EXPECT_EQ(ComputeCrc32(text, sizeof text), 0xCBF43926u);
  EXPECT_EQ(ComputeCrc32(text, 0), 0u);
  const uint8_t zero[1] = {0};
  EXPECT_EQ(ComputeCrc32(zero, 1), 0xD202EF8Du);
}

TEST(ChecksumTest, Verdicts) {
  struct Case {
    const char* What;
    // The builder fixes both checksums first, so each flip breaks exactly the sums that cover the
    // changed byte.
    std::vector<uint32_t> Flipped;  // offsets whose byte is inverted after the checksums are fixed
    uint8_t Verdict;
  };
  // Verdict 1 wins whenever the header checksum is wrong. Otherwise 2 means the low global byte
  // differs and 3 means only the high one does, so with both wrong the answer is 2.
  const Case cases[] = {
      {"both right", {}, 0},
      {"header checksum wrong, global wrong too", {HeaderChecksum}, 1},
      {"title changed: both wrong", {HeaderTitleStart}, 1},
      {"low global byte wrong", {HeaderGlobalChecksum + 1}, 2},
      {"high global byte wrong", {HeaderGlobalChecksum}, 3},
      {"both global bytes wrong", {HeaderGlobalChecksum, HeaderGlobalChecksum + 1}, 2},
  };
  for (const Case& c : cases) {
    Cart.RomImage = TestCart(0xC000).Build();
    for (uint32_t offset : c.Flipped) Cart.RomImage[offset] ^= 0xFF;
    EXPECT_EQ(CheckRomChecksums(uint32_t(Cart.RomImage.size())), c.Verdict) << c.What;
  }
  // A byte beyond the header counts only for the global sum; its low byte is wrong after +1.
  Cart.RomImage = TestCart(0xC000).Build();
  // The global sum grows by 1, so its low byte no longer matches the stored one, while the high
  // byte and the header sum are unchanged: verdict 2.
  Cart.RomImage[0xBFFF]++;
  EXPECT_EQ(CheckRomChecksums(uint32_t(Cart.RomImage.size())), 2);
}

struct TypeRow {
  uint8_t Code;
  const char* Name;
  // Kind -1 means no controller this emulator runs; Refusal is the message CheckCartridgeSupported
  // must stop with.
  int8_t Kind;
  uint8_t Battery, Rumble, Rtc;
  const std::string* Refusal;  // nullptr: runs
};

// Codes missing from this table, such as 0x04, 0x0A or 0x20, must decode as unknown and be refused
// with the controller message.
const TypeRow TypeRows[] = {
    {0x00, "ROM ONLY", 0, 0, 0, 0, nullptr},
    {0x01, "ROM+MBC1", 1, 0, 0, 0, nullptr},
    {0x02, "ROM+MBC1+RAM", 1, 0, 0, 0, nullptr},
    {0x03, "ROM+MBC1+RAM+BATT", 1, 1, 0, 0, nullptr},
    {0x05, "ROM+MBC2", 2, 0, 0, 0, nullptr},
    {0x06, "ROM+MBC2+BATT", 2, 1, 0, 0, nullptr},
    {0x08, "ROM+RAM", -1, 0, 0, 0, &Controller},
    {0x09, "ROM+RAM+BATT", -1, 1, 0, 0, &Controller},
    {0x0B, "ROM+MMMO1", -1, 0, 0, 0, &Controller},
    {0x0C, "ROM+MMMO1+SRAM", -1, 0, 0, 0, &Controller},
    {0x0D, "ROM+MMMO1+SRAM+BATT", -1, 1, 0, 0, &Controller},
    {0x0F, "ROM+MBC3+TIMER+BATT", 3, 1, 0, 1, &Clock},
    {0x10, "ROM+MBC3+TIMER+RAM+BATT", 3, 1, 0, 1, &Clock},
    {0x11, "ROM+MBC3", 3, 0, 0, 0, nullptr},
    {0x12, "ROM+MBC3+RAM", 3, 0, 0, 0, nullptr},
    {0x13, "ROM+MBC3+RAM+BATT", 3, 1, 0, 0, nullptr},
    {0x19, "ROM+MBC5", 5, 0, 0, 0, nullptr},
    {0x1A, "ROM+MBC5+RAM", 5, 0, 0, 0, nullptr},
    {0x1B, "ROM+MBC5+RAM+BATT", 5, 1, 0, 0, nullptr},
    {0x1C, "ROM+MBC5+RUMBLE", 5, 0, 1, 0, &Rumble},
    {0x1D, "ROM+MBC5+RUMBLE+SRAM", 5, 0, 1, 0, &Rumble},
    {0x1E, "ROM+MBC5+RUMBLE+SRAM+BATT", 5, 1, 1, 0, &Rumble},
    {0x1F, "Pocket Camera", -1, 0, 0, 0, &Controller},
    {0xFD, "Bandai TAMA5", -1, 0, 0, 0, &Controller},
    {0xFE, "Hudson HuC-3", -1, 0, 0, 0, &Controller},
    {0xFF, "Hudson HuC-1", -1, 0, 0, 0, &Controller},
};

const TypeRow* FindTypeRow(uint8_t code) {
  for (const TypeRow& row : TypeRows)
    if (row.Code == code) return &row;
  return nullptr;
}

void DecodeImage(const std::vector<uint8_t>& image) {
  // Sets the image and its CRC-32 as ExpectLoaded shows LoadRom leaves them, then decodes the
  // header without touching the file system.
  Cart.RomImage = image;
  Cart.RomCrc32 = ComputeCrc32(Cart.RomImage.data(), Cart.RomImage.size());
  DecodeCartridgeHeader();
}

// Every one of the 256 type codes: the table's rows, and the unknown ones.
TEST(CartTypeTest, EveryCodeDecodesAndIsRefusedOrRun) {
  for (int code = 0; code < 256; code++) {
    // Resetting for each code keeps the flags and stop message of the previous code from leaking
    // into this one.
    ResetEmulatorForTest();
    DecodeImage(TestCart(0x8000, uint8_t(code)).Build());
    const TypeRow* row = FindTypeRow(uint8_t(code));
    SCOPED_TRACE(code);
    if (row) {
      EXPECT_EQ(Cart.CartTypeName, row->Name);
      EXPECT_EQ(Cart.MbcKind, row->Kind);
      EXPECT_EQ(Cart.HasBattery, row->Battery);
      EXPECT_EQ(Cart.HasRumble, row->Rumble);
      EXPECT_EQ(Cart.HasRtc, row->Rtc);
    } else {
      EXPECT_EQ(Cart.CartTypeName, "Unknown cartridge type");
      EXPECT_EQ(Cart.MbcKind, -1);
      EXPECT_EQ(Cart.HasBattery + Cart.HasRumble + Cart.HasRtc, 0);
    }
    bool runs = CheckCartridgeSupported();
    const std::string* refusal = row ? row->Refusal : &Controller;
    EXPECT_EQ(runs, refusal == nullptr);
    EXPECT_EQ(Emulation.LastStopMessage, refusal ? *refusal : "");
    EXPECT_EQ(Headless.Exited, refusal != nullptr);
    // -1 is the exit code left when nothing exited, as in the non-fatal bound checks.
    EXPECT_EQ(Headless.ExitCode, refusal ? 0 : -1);
  }
}

// With --accurate the clock, ROM+RAM, MMM01 and HuC1 types run, with the names and battery
// files of their controllers; every other code decodes and is refused as without it.
TEST(CartTypeTest, PublishedModeRunsMoreTypes) {
  struct PublishedRow {
    uint8_t Code;
    const char* Name;
    int8_t Kind;
    uint8_t Battery;
  };
  const PublishedRow rows[] = {
      {0x08, "ROM+RAM", MbcRomRam, 0},        {0x09, "ROM+RAM+BATT", MbcRomRam, 1},
      {0x0B, "ROM+MMM01", MbcMmm01, 0},       {0x0C, "ROM+MMM01+SRAM", MbcMmm01, 0},
      {0x0D, "ROM+MMM01+SRAM+BATT", MbcMmm01, 1},
      {0x0F, "ROM+MBC3+TIMER+BATT", Mbc3, 1}, {0x10, "ROM+MBC3+TIMER+RAM+BATT", Mbc3, 1},
      {0xFF, "Hudson HuC-1+RAM+BATT", MbcHuc1, 1},
  };
  for (int code = 0; code < 256; code++) {
    ResetEmulatorForTest();
    UseMode(Published);
    // Published mode is active only while decoding. CheckCartridgeSupported then runs in Default
    // mode and must still accept these rows, so its verdict follows what the decoder stored. RAM
    // code 0x02 gives each image 8 KB of RAM.
    DecodeImage(TestCart(0x8000, uint8_t(code), 0x00, 0x02).Build());
    UseMode(Default);
    SCOPED_TRACE(code);
    const PublishedRow* published = nullptr;
    for (const PublishedRow& row : rows)
      if (row.Code == code) published = &row;
    if (published) {
      EXPECT_EQ(Cart.CartTypeName, published->Name);
      EXPECT_EQ(Cart.MbcKind, published->Kind);
      EXPECT_EQ(Cart.HasBattery, published->Battery);
      EXPECT_EQ(CartKeepsBatteryFile(), published->Battery == 1);
      // The clock runs exactly for the timer types decoded in this mode, and below it stays 0 for
      // every other code.
      EXPECT_EQ(Cart.ClockRuns, Cart.HasRtc);
      EXPECT_TRUE(CheckCartridgeSupported());
      continue;
    }
    const TypeRow* row = FindTypeRow(uint8_t(code));
    EXPECT_EQ(Cart.CartTypeName, row ? row->Name : "Unknown cartridge type");
    EXPECT_EQ(Cart.MbcKind, row ? row->Kind : -1);
    EXPECT_EQ(Cart.ClockRuns, 0);
    const std::string* refusal = row ? row->Refusal : &Controller;
    EXPECT_EQ(CheckCartridgeSupported(), refusal == nullptr);
    EXPECT_EQ(Emulation.LastStopMessage, refusal ? *refusal : "");
  }
}

// Two layouts the type byte does not tell: an MBC1 multi-game board carries a second header
// at bank 0x10, and an MMM01 cartridge its own header in its last 32 KB (bank 0 holding the
// first game's). Without --accurate neither is looked for.
TEST(CartTypeTest, LayoutsToldByASecondHeader) {
  // A 1 MB MBC1 image (code 0x05) with a second logo at 0x40000, which is 16 banks of 0x4000 in,
  // the start of bank 0x10.
  TestCart multicart(0x100000, 0x01, 0x05);
  std::copy(CartridgeLogo, CartridgeLogo + 48, multicart.Rom.begin() + 0x40000 + HeaderLogo);
  TestCart mmm01(0x20000, 0x01, 0x02);
  // The 128 KB image's last 32 KB start at 0x18000, and this copies header bytes 0x100-0x14F
  // there. The copy is then marked as MMM01 with RAM code 0x03 (32 KB) and the title "M".
  std::copy(mmm01.Rom.begin() + 0x100, mmm01.Rom.begin() + 0x150, mmm01.Rom.begin() + 0x18100);
  mmm01.Rom[0x18000 + HeaderCartType] = 0x0D;
  mmm01.Rom[0x18000 + HeaderRamSizeCode] = 0x03;
  mmm01.Rom[0x18000 + HeaderTitleStart] = 'M';
  struct Case {
    const char* Layout;
    std::vector<uint8_t> Image;
    uint8_t Accurate;
    const char* Name;
    int8_t Kind;
    int32_t RamSize;
  };
  const Case cases[] = {
      {"multicart", multicart.Build(), 1, "ROM+MBC1 MULTICART", Mbc1, 0},
      {"multicart", multicart.Build(), 0, "ROM+MBC1", Mbc1, 0},
      {"MMM01", mmm01.Build(), 1, "ROM+MMM01+SRAM+BATT", MbcMmm01, 32768},
      {"MMM01", mmm01.Build(), 0, "ROM+MBC1", Mbc1, 0},
  };
  for (const Case& c : cases) {
    ResetEmulatorForTest();
    UseMode(c.Accurate ? Published : Default);
    DecodeImage(c.Image);
    UseMode(Default);
    EXPECT_EQ(Cart.CartTypeName, c.Name) << c.Layout << ", accurate " << int(c.Accurate);
    EXPECT_EQ(Cart.MbcKind, c.Kind) << c.Layout << ", accurate " << int(c.Accurate);
    EXPECT_EQ(Cart.CartRamSize, c.RamSize) << c.Layout << ", accurate " << int(c.Accurate);
    // Only the accurate multicart case sets the flag; the MMM01 layout and both Default decodes
    // leave it clear.
    EXPECT_EQ(Cart.Mbc1Multicart, c.Accurate && std::string(c.Layout) == "multicart");
  }
  // The loop's last case decoded the MMM01 image in Default mode, where the title comes from bank
  // 0's header; the Published run below must take "M" from the header at 0x18000.
  EXPECT_EQ(Cart.HeaderTitle, "");
  ResetEmulatorForTest();
  UseMode(Published);
  DecodeImage(mmm01.Build());
  UseMode(Default);
  EXPECT_EQ(Cart.HeaderTitle, "M") << "the title of the MMM01 header";
}

// The checks run in a fixed order, rumble, then clock, then controller, and the first hit gives
// the message. Kind 4 is refused as an unsupported controller, and Kind 0 with rumble still gets
// the rumble message.
TEST(CartTypeTest, RefusalsComeInTheirOrder) {
  struct Case {
    uint8_t Rumble, Rtc;
    int8_t Kind;
    const std::string& Message;
  };
  const Case cases[] = {
      {1, 1, -1, Rumble}, {0, 1, -1, Clock}, {0, 0, -1, Controller}, {0, 0, 4, Controller}, {1, 0, 0, Rumble},
  };
  for (const Case& c : cases) {
    ResetEmulatorForTest();
    Cart.HasRumble = c.Rumble;
    Cart.HasRtc = c.Rtc;
    Cart.MbcKind = c.Kind;
    EXPECT_FALSE(CheckCartridgeSupported());
    EXPECT_EQ(Emulation.LastStopMessage, c.Message);
  }
}

TEST(CartSizeTest, RomAndRamSizeCodes) {
  // Codes 0x00-0x06 give 32 KB shifted left by the code (0x06 gives 2 MB). 0x52-0x54 give 72, 80
  // and 96 banks of 16 KB, and any other code gives 0.
  const std::pair<uint8_t, uint32_t> romSizes[] = {
      {0x00, 32768},   {0x01, 65536},   {0x02, 131072},  {0x03, 262144}, {0x04, 524288}, {0x05, 1048576},
      {0x06, 2097152}, {0x52, 1179648}, {0x53, 1310720}, {0x54, 1572864}, {0x07, 0},     {0x08, 0},
      {0x51, 0},       {0xFF, 0},
  };
  for (auto [code, bytes] : romSizes) {
    DecodeImage(TestCart(0x8000, 0x01, code).Build());
    EXPECT_EQ(Cart.HeaderRomSize, bytes) << int(code);
  }
  const std::pair<uint8_t, int32_t> ramSizes[] = {
      {0x00, 0}, {0x01, 2048}, {0x02, 8192}, {0x03, 32768}, {0x04, 131072}, {0x05, 0}, {0xFF, 0},
  };
  for (auto [code, bytes] : ramSizes) {
    DecodeImage(TestCart(0x8000, 0x03, 0x00, code).Build());
    EXPECT_EQ(Cart.CartRamSize, bytes) << int(code);
  }
  // Type 0x06 is MBC2, which always reports 512 bytes of RAM, even for code 0x00 or for codes that
  // elsewhere mean 32 KB or 0.
  for (uint8_t code : {0x00, 0x03, 0x05}) {  // MBC2 has its 512 cells whatever the code says
    DecodeImage(TestCart(0x8000, 0x06, 0x00, code).Build());
    EXPECT_EQ(Cart.CartRamSize, 512);
  }
}

// A file shorter than its header says loads as it is.
TEST(CartSizeTest, ShortFileKeepsItsLength) {
  // Outside the fixture, this test needs its own temporary directory and reset.
  ScopedTempDir dir;
  ResetEmulatorForTest();
  std::vector<uint8_t> image = TestCart(49152, 0x01, 0x01).Build();
  WriteImageFile("short.gb", image);
  ASSERT_TRUE(LoadRom("short.gb"));
  DecodeCartridgeHeader();
  // The file stays 48 KB even though header code 0x01 says 64 KB; nothing is padded, and the
  // missing bank reads 0xFF through the bus.
  EXPECT_EQ(Cart.RomImage.size(), 49152u);
  EXPECT_EQ(Cart.HeaderRomSize, 65536u);
}

}  // namespace
