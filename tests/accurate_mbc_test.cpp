// The published controllers (--accurate) against the default ones: small programs write the
// controller registers and read ROM and cartridge RAM through the real processor and bus,
// once in each mode, and their reads are compared with the result of each mode.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cart/rom.h"
#include "core/bus.h"
#include "core/machine.h"
#include "core/mode.h"
#include "core/quit.h"
#include "core/savestate.h"
#include "tests/support/cartbuilder.h"
#include "tests/support/modes.h"

namespace {

constexpr uint16_t MarkOffset = 0x1000;     // every bank holds its number here (both 16 KB halves of the map)
constexpr uint16_t ResultArea = 0xC000;     // the program stores what it read here, one byte per read
constexpr uint16_t CodeCopyEnd = MarkOffset;  // the program is copied into every bank below the mark

// One step of a program: a write of Value, or with Read a read whose byte is kept.
struct Step {
  uint16_t Address;
  uint8_t Value;
  bool Read = false;
};
Step Write(uint16_t address, uint8_t value) { return {address, value, false}; }
Step Read(uint16_t address) { return {address, 0, true}; }

// A cartridge of the given type and sizes whose every bank carries its number at offset
// 0x1000 and a copy of the program at the same place as bank 0, so that the program keeps
// running whichever bank the controller maps at 0x0000-0x3FFF (the header stays in bank 0
// alone, as a second one marks a multi-game board). Returns the address at which the program
// loops when it is done.
std::vector<uint8_t> StepsCart(uint8_t type, uint8_t romCode, uint8_t ramCode, const std::vector<Step>& steps,
                               uint16_t& done) {
  const uint32_t size = 0x8000u << romCode;
  TestCart cart(size, type, romCode, ramCode);
  uint16_t result = ResultArea;
  for (const Step& s : steps) {
    if (s.Read)
      cart.LdAMem(s.Address).LdMemA(result++);
    else
      cart.StoreByte(s.Address, s.Value);
  }
  done = uint16_t(cart.Here);
  cart.LoopForever();
  for (uint32_t bank = 1; bank * RomBankSize < size; bank++)
    std::copy(cart.Rom.begin() + TestCodeStart, cart.Rom.begin() + CodeCopyEnd,
              cart.Rom.begin() + bank * RomBankSize + TestCodeStart);
  for (uint32_t bank = 0; bank * RomBankSize < size; bank++) cart.Rom[bank * RomBankSize + MarkOffset] = uint8_t(bank);
  return cart.Build();
}

// Runs the program in one mode; the bytes it read, or the stop message when it stopped. A
// patch may change the image first.
std::string RunSteps(uint8_t accurate, uint8_t type, uint8_t romCode, uint8_t ramCode, const std::vector<Step>& steps,
                     void (*patch)(std::vector<uint8_t>&) = nullptr) {
  uint16_t done = 0;
  std::vector<uint8_t> image = StepsCart(type, romCode, ramCode, steps, done);
  if (patch) patch(image);
  UseMode(accurate ? Published : Default);
  InstallCart(image);
  const bool finished = RunUntilPc(done, 20000);
  UseMode(Default);
  if (Emulation.QuitRequest != QuitNone) return "stopped: " + Emulation.LastStopMessage;
  if (!finished) return "did not finish";
  std::string reads;
  uint16_t result = ResultArea;
  for (const Step& s : steps) {
    if (!s.Read) continue;
    char hex[4];
    std::snprintf(hex, sizeof hex, "%02X ", ReadByte(result++));
    reads += hex;
  }
  return reads;
}

struct ControllerCase {
  const char* Rule;
  uint8_t Type, RomCode, RamCode;
  std::vector<Step> Steps;
  std::string Specified;  // the reads (hex, each followed by a blank) or the stop message
  std::string Published;  // the same with --accurate
};

void ExpectBothModes(const std::vector<ControllerCase>& cases) {
  for (const ControllerCase& c : cases) {
    EXPECT_EQ(RunSteps(0, c.Type, c.RomCode, c.RamCode, c.Steps), c.Specified) << c.Rule << " (default)";
    EXPECT_EQ(RunSteps(1, c.Type, c.RomCode, c.RamCode, c.Steps), c.Published) << c.Rule << " (--accurate)";
  }
}

class AccurateMbcTest : public ::testing::Test {
 protected:
  void TearDown() override { UseMode(Default); }
};

constexpr uint16_t Banked = 0x4000 + MarkOffset;  // the mark of the bank at 0x4000-0x7FFF
constexpr uint16_t Fixed = MarkOffset;            // the mark of the bank at 0x0000-0x3FFF

TEST_F(AccurateMbcTest, FirstBanks) {
  ExpectBothModes({
      {"MBC5 starts with bank 1", 0x19, 0x02, 0, {Read(Banked)}, "00 ", "01 "},
      {"MBC5 still selects bank 0 when asked", 0x19, 0x02, 0, {Write(0x2000, 0), Read(Banked)}, "00 ", "00 "},
      {"MBC1 starts with bank 1", 0x01, 0x02, 0, {Read(Banked)}, "01 ", "01 "},
      {"MBC2 starts with bank 1", 0x05, 0x02, 0, {Read(Banked)}, "01 ", "01 "},
      {"MBC3 starts with bank 1", 0x11, 0x02, 0, {Read(Banked)}, "01 ", "01 "},
  });
}

TEST_F(AccurateMbcTest, BanksBeyondTheRomWrap) {
  ExpectBothModes({
      {"MBC1, 4 banks, bank 5", 0x01, 0x01, 0, {Write(0x2000, 5), Read(Banked)},
       "stopped: INVALID ROM ADDRESS!\nCURBANK=5\nMBC1 MODEL=1", "01 "},
      {"MBC1, 8 banks, bank 0x10 wraps to bank 0", 0x01, 0x02, 0, {Write(0x2000, 0x10), Read(Banked)},
       "stopped: INVALID ROM ADDRESS!\nCURBANK=16\nMBC1 MODEL=1", "00 "},
      {"MBC1, 2 banks: the bank registers still count", 0x01, 0x00, 0, {Write(0x2000, 2), Read(Banked)}, "01 ", "00 "},
      {"MBC2, 4 banks, bank 6", 0x05, 0x01, 0, {Write(0x2100, 6), Read(Banked)},
       "stopped: INVALID ROM ADDRESS!\nCURBANK=6)", "02 "},
      {"MBC3, 8 banks, bank 0x7F", 0x11, 0x02, 0, {Write(0x2000, 0x7F), Read(Banked)},
       "stopped: INVALID ROM ADDRESS!\nCURBANK=127)", "07 "},
      {"MBC5, 4 banks, bank 0x105", 0x19, 0x01, 0, {Write(0x3000, 1), Write(0x2000, 5), Read(Banked)},
       "stopped: INVALID ROM ADDRESS!\nCURBANK=261", "01 "},
      {"MBC5, the last bank", 0x19, 0x01, 0, {Write(0x2000, 3), Read(Banked)}, "03 ", "03 "},
  });
}

// A 1 MB MBC1 cartridge (64 banks): in mode 1 the upper bits map bank 0x20 at 0x0000-0x3FFF,
// and they extend the bank at 0x4000-0x7FFF in both modes. The program keeps running, as
// every bank holds a copy of it.
TEST_F(AccurateMbcTest, Mbc1UpperBitsInMode1) {
  ExpectBothModes({
      {"1 MB, mode 0", 0x01, 0x05, 0, {Write(0x4000, 1), Write(0x2000, 3), Read(Fixed), Read(Banked)}, "00 23 ",
       "00 23 "},
      {"1 MB, mode 1", 0x01, 0x05, 0,
       {Write(0x4000, 1), Write(0x2000, 3), Write(0x6000, 1), Read(Fixed), Read(Banked)}, "00 03 ", "20 23 "},
      {"1 MB, mode 1 and back to mode 0", 0x01, 0x05, 0,
       {Write(0x4000, 1), Write(0x6000, 1), Read(Fixed), Write(0x6000, 0), Read(Fixed)}, "00 00 ", "20 00 "},
      {"1 MB, upper bits 3 wrap to 1", 0x01, 0x05, 0, {Write(0x4000, 3), Write(0x6000, 1), Read(Fixed), Read(Banked)},
       "00 01 ", "20 21 "},
      {"2 MB, upper bits 2", 0x01, 0x06, 0, {Write(0x4000, 2), Write(0x6000, 1), Read(Fixed), Read(Banked)},
       "00 01 ", "40 41 "},
      {"512 KB: the upper bits have no address lines", 0x01, 0x04, 0,
       {Write(0x4000, 1), Write(0x6000, 1), Read(Fixed), Read(Banked)}, "00 01 ", "00 01 "},
  });
}

constexpr uint16_t Ram = 0xA000;

TEST_F(AccurateMbcTest, RamOnlyAfterItsEnableValue) {
  const std::vector<Step> enableCycle = {
      Write(Ram, 0x55), Read(Ram),                     // before the enable value
      Write(0x0000, 0x0A), Read(Ram),                  // enabled: the first write was dropped
      Write(Ram, 0x66), Read(Ram),                     // written while enabled
      Write(0x1FFF, 0x00), Read(Ram),                  // disabled
      Write(0x0000, 0x1A), Read(Ram),                  // the low nibble counts
  };
  ExpectBothModes({
      {"MBC1", 0x03, 0x01, 0x02, enableCycle, "55 55 66 66 66 ", "FF 00 66 FF 66 "},
      {"MBC3", 0x13, 0x01, 0x02, enableCycle, "55 55 66 66 66 ", "FF 00 66 FF 66 "},
      {"MBC5", 0x1B, 0x01, 0x03, enableCycle, "55 55 66 66 66 ", "FF 00 66 FF 66 "},
      {"MBC1 without RAM", 0x01, 0x01, 0x00, enableCycle, "55 55 66 66 66 ", "FF FF FF FF FF "},
      {"no controller: no RAM", 0x00, 0x00, 0x00, {Write(Ram, 0x12), Read(Ram)}, "12 ", "FF "},
  });
}

// MBC2: address bit 8 tells the RAM enable (clear) from the bank register (set); 512 cells
// of four bits, the other four reading as 1, repeated over 0xA000-0xBFFF.
TEST_F(AccurateMbcTest, Mbc2RegistersAndCells) {
  ExpectBothModes({
      {"enable and cells", 0x06, 0x01, 0x00,
       {Write(Ram, 0x37), Read(Ram), Write(0x0000, 0x0A), Write(Ram, 0x37), Read(Ram), Read(0xA200), Read(0xBE00)},
       "07 07 00 00 ", "FF F7 F7 F7 "},
      {"bank register at 0x2100", 0x05, 0x02, 0x00, {Write(0x2100, 3), Read(Banked)}, "03 ", "03 "},
      {"0x0100 is the bank register too", 0x05, 0x02, 0x00, {Write(0x0100, 4), Read(Banked)}, "01 ", "04 "},
      {"0x2000 is the RAM enable", 0x05, 0x02, 0x00, {Write(0x2000, 0x0A), Read(Banked)},
       "stopped: INVALID ROM ADDRESS!\nCURBANK=10)", "01 "},
  });
}

// The upper bits choose the MBC1 RAM bank only in mode 1; large MBC1 cartridges have 8 KB of
// RAM, which the mode-1 RAM bank wraps onto.
TEST_F(AccurateMbcTest, RamBanks) {
  ExpectBothModes({
      {"MBC1 32 KB, mode 0 keeps bank 0 whatever the upper bits", 0x03, 0x01, 0x03,
       {Write(0x0000, 0x0A), Write(Ram, 0x11), Write(0x4000, 2), Write(Ram, 0x22), Write(0x6000, 1), Read(Ram),
        Write(0x6000, 0), Read(Ram)},
       "00 22 ", "00 22 "},
      {"MBC1 8 KB, mode 1, bank 1 is bank 0", 0x03, 0x05, 0x02,
       {Write(0x0000, 0x0A), Write(Ram, 0x11), Write(0x4000, 1), Write(0x6000, 1), Write(Ram, 0x22), Write(0x6000, 0),
        Read(Ram)},
       "11 ", "22 "},
      {"MBC5 32 KB, bank 5 is bank 1", 0x1B, 0x01, 0x03,
       {Write(0x0000, 0x0A), Write(0x4000, 1), Write(Ram, 0x33), Write(0x4000, 5), Write(Ram + 1, 0x44),
        Write(0x4000, 1), Read(Ram + 1)},
       "00 ", "44 "},
      {"MBC3 2 KB: 0xA800 is 0xA000", 0x13, 0x01, 0x01, {Write(0x0000, 0x0A), Write(Ram, 0x55), Read(0xA800)}, "00 ",
       "55 "},
  });
}

// No state holds the mapping at 0x0000-0x3FFF: a loaded state maps the bank its registers
// select, and opens the RAM that was open; a reset closes and unmaps them again. The layout
// is the same in both modes, so the state loads in the default mode too.
TEST_F(AccurateMbcTest, LoadedStatesOpenTheRamAndMapTheirBanks) {
  uint16_t done = 0;
  const std::vector<uint8_t> image =
      StepsCart(0x03, 0x05, 0x02, {Write(0x0000, 0x0A), Write(Ram, 0x77), Write(0x4000, 1), Write(0x6000, 1)}, done);
  UseMode(Published);
  InstallCart(image);
  ASSERT_TRUE(RunUntilPc(done, 20000));
  const std::vector<uint8_t> state = EncodeState();
  WriteByte(0x0000, 0x00);
  WriteByte(0x6000, 0x00);
  EXPECT_EQ(ReadByte(Ram), 0xFF);
  EXPECT_EQ(ReadByte(Fixed), 0x00);

  ASSERT_TRUE(DecodeState(state));
  EXPECT_EQ(ReadByte(Ram), 0x77);
  EXPECT_EQ(ReadByte(Fixed), 0x20);
  EXPECT_EQ(ReadByte(Banked), 0x21);
  ResetMachine();
  EXPECT_EQ(ReadByte(Ram), 0xFF);
  EXPECT_EQ(ReadByte(Fixed), 0x00);
  EXPECT_EQ(ReadByte(Banked), 0x01);

  UseMode(Default);
  InstallCart(image);
  ASSERT_TRUE(DecodeState(state));
  EXPECT_EQ(ReadByte(Fixed), 0x00);
  EXPECT_EQ(ReadByte(Banked), 0x01);  // model 2 without the upper bits
  EXPECT_EQ(Machine.CartRam[Ram], 0x77);
}

// ---- Controllers that run only with --accurate: the same programs, run once.

struct PublishedCase {
  const char* Rule;
  uint8_t Type, RomCode, RamCode;
  std::vector<Step> Steps;
  std::string Reads;
};

void ExpectPublished(const std::vector<PublishedCase>& cases, void (*patch)(std::vector<uint8_t>&) = nullptr) {
  for (const PublishedCase& c : cases)
    EXPECT_EQ(RunSteps(1, c.Type, c.RomCode, c.RamCode, c.Steps, patch), c.Reads) << c.Rule;
}

// ROM+RAM: 32 KB of ROM and RAM without enable or banks, repeated when smaller than 8 KB.
TEST_F(AccurateMbcTest, RomWithRam) {
  ExpectPublished({
      {"RAM open from the start", 0x08, 0x00, 0x02, {Write(Ram, 0x12), Read(Ram), Read(0xBFFF)}, "12 00 "},
      {"the enable value changes nothing", 0x09, 0x00, 0x02, {Write(0x0000, 0x00), Write(Ram, 0x34), Read(Ram)}, "34 "},
      {"2 KB repeats", 0x09, 0x00, 0x01, {Write(0xB800, 0x56), Read(Ram)}, "56 "},
      {"ROM writes change no bank", 0x08, 0x00, 0x02, {Write(0x2000, 0), Write(0x4000, 1), Read(Fixed), Read(Banked)},
       "00 01 "},
      {"no RAM", 0x08, 0x00, 0x00, {Write(Ram, 0x12), Read(Ram)}, "FF "},
  });
}

// HuC1: MBC1-like banks, RAM without an enable, and 0x0E at 0x0000 selecting the infrared
// port, which sees no light and swallows the LED writes.
TEST_F(AccurateMbcTest, Huc1) {
  ExpectPublished({
      {"starts with bank 1", 0xFF, 0x02, 0x03, {Read(Banked)}, "01 "},
      {"the last bank, then one past it wraps, and 0 is bank 0", 0xFF, 0x02, 0x03,
       {Write(0x2000, 7), Read(Banked), Write(0x2000, 8), Read(Banked), Write(0x2000, 0), Read(Banked)}, "07 00 00 "},
      {"RAM banks without an enable", 0xFF, 0x02, 0x03,
       {Write(Ram, 0x11), Write(0x4000, 1), Write(Ram, 0x22), Write(0x4000, 0), Read(Ram), Write(0x4000, 5),
        Read(Ram)},
       "11 22 "},
      {"the infrared port, then RAM again", 0xFF, 0x02, 0x03,
       {Write(Ram, 0x33), Write(0x0000, 0x0E), Read(Ram), Read(0xBFFF), Write(Ram, 0x01), Write(0x0000, 0x00),
        Read(Ram), Write(0x0000, 0x0A), Read(Ram)},
       "C0 C0 33 33 "},
      {"0x6000 holds no register", 0xFF, 0x02, 0x03, {Write(0x2000, 3), Write(0x6000, 1), Read(Fixed), Read(Banked)},
       "00 03 "},
  });
}

// A 1 MB MBC1 multi-game board, told by a second header at bank 0x10: the upper bits select
// the game (16 banks each) and BANK1's bit 4 has no line.
void AddSecondGameHeader(std::vector<uint8_t>& image) {
  std::copy(image.begin() + HeaderLogo, image.begin() + HeaderLogo + 48, image.begin() + 0x40000 + HeaderLogo);
}

TEST_F(AccurateMbcTest, Mbc1Multicart) {
  ExpectPublished(
      {
          {"mode 0", 0x01, 0x05, 0, {Write(0x4000, 1), Write(0x2000, 3), Read(Fixed), Read(Banked)}, "00 13 "},
          {"mode 1 maps the game's bank 0 low", 0x01, 0x05, 0,
           {Write(0x4000, 1), Write(0x2000, 3), Write(0x6000, 1), Read(Fixed), Read(Banked)}, "10 13 "},
          {"BANK1 0x10 is the game's bank 0", 0x01, 0x05, 0, {Write(0x4000, 2), Write(0x2000, 0x10), Read(Banked)},
           "20 "},
          {"BANK1 0 is bank 1 of the last game", 0x01, 0x05, 0,
           {Write(0x4000, 3), Write(0x2000, 0), Write(0x6000, 1), Read(Fixed), Read(Banked)}, "30 31 "},
      },
      AddSecondGameHeader);
  // Without the second header the same board is a plain 1 MB MBC1.
  EXPECT_EQ(RunSteps(1, 0x01, 0x05, 0, {Write(0x4000, 1), Write(0x2000, 3), Read(Banked)}), "23 ");
}

// MMM01: unmapped, the last 32 KB answer whatever the registers say; the menu then picks a
// game by the bits it masks and maps it. Here a 512 KB cartridge (32 banks) with a game of
// eight banks at bank 8: mask bits 4-3, bank low 8.
TEST_F(AccurateMbcTest, Mmm01) {
  const std::vector<Step> mapGame = {Write(0x6000, 0x18 << 1), Write(0x2000, 0x08), Write(0x0000, 0x40)};
  auto then = [&](std::vector<Step> steps) {
    std::vector<Step> all = mapGame;
    all.insert(all.end(), steps.begin(), steps.end());
    return all;
  };
  ExpectPublished({
      {"unmapped: the last two banks", 0x0B, 0x04, 0, {Read(Fixed), Write(0x2000, 3), Read(Banked)}, "1E 1F "},
      {"mapped: the game's banks 0 and 1", 0x0B, 0x04, 0, then({Read(Fixed), Read(Banked)}), "08 09 "},
      {"the game's own bits, to the last of its banks", 0x0B, 0x04, 0,
       then({Write(0x2000, 3), Read(Banked), Write(0x2000, 0x1F), Read(Banked)}), "0B 0F "},
      {"the game's bank 0 at 0x4000 becomes 1", 0x0B, 0x04, 0, then({Write(0x2000, 0), Read(Banked)}), "09 "},
      {"the mask is locked once mapped", 0x0B, 0x04, 0, then({Write(0x6000, 0), Write(0x2000, 0x11), Read(Banked)}),
       "09 "},
      {"ROM bank mid and high select among larger games", 0x0B, 0x05, 0,
       {Write(0x2000, 0x20), Write(0x4000, 0x00), Write(0x0000, 0x40), Read(Fixed), Read(Banked)}, "20 21 "},
  });
  // RAM: enabled as on MBC1; in mode 0 the RAM bank keeps only the high bits and the masked
  // low ones, in mode 1 all of them.
  ExpectPublished({
      {"RAM enable and banks", 0x0D, 0x04, 0x04,
       {Write(Ram, 0x01), Read(Ram), Write(0x4000, 0x04), Write(0x0000, 0x4A), Write(Ram, 0x44), Write(0x6000, 1),
        Write(0x4000, 1), Write(Ram, 0x55), Read(Ram), Write(0x6000, 0), Read(Ram), Write(0x0000, 0x00), Read(Ram)},
       "FF 55 44 FF "},
  });
}

// The RAM enable travels with the state, from either mode to either mode: a state saved with
// the RAM closed loads with it closed; the default controllers keep the RAM open, so their
// states open it, and they read it whatever the state says.
TEST_F(AccurateMbcTest, TheRamEnableTravelsWithTheState) {
  struct Case {
    uint8_t SavedIn, LoadedIn;
    bool Closed;      // the program closes the RAM after writing it
    uint8_t Read;     // what 0xA000 reads after the load
  } cases[] = {
      {1, 1, true, 0xFF}, {1, 1, false, 0x77}, {1, 0, true, 0x77}, {0, 1, true, 0x77}, {0, 1, false, 0x77},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "saved in mode " << int(c.SavedIn) << ", loaded in mode " << int(c.LoadedIn)
                                    << (c.Closed ? ", closed" : ", open"));
    std::vector<Step> steps = {Write(0x0000, 0x0A), Write(Ram, 0x77)};
    if (c.Closed) steps.push_back(Write(0x0000, 0x00));
    uint16_t done = 0;
    const std::vector<uint8_t> image = StepsCart(0x03, 0x01, 0x02, steps, done);
    UseMode(c.SavedIn ? Published : Default);
    InstallCart(image);
    ASSERT_TRUE(RunUntilPc(done, 20000));
    const std::vector<uint8_t> state = EncodeState();
    UseMode(c.LoadedIn ? Published : Default);
    InstallCart(image);
    WriteByte(0x0000, 0x0A);  // the latch as the game left it comes from the state alone
    ASSERT_TRUE(DecodeState(state));
    EXPECT_EQ(ReadByte(Ram), c.Read);
    WriteByte(0x0000, 0x0A);
    EXPECT_EQ(ReadByte(Ram), 0x77) << "the state's RAM, once opened";
  }
}

}  // namespace
