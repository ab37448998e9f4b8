// The bank controllers through the memory bus: bank arithmetic, cartridge RAM, the bound
// check with its messages, and images shorter than their header says.
#include <gtest/gtest.h>

#include <vector>

#include "cart/rom.h"
#include "core/bus.h"
#include "core/machine.h"
#include "core/quit.h"
#include "host/headless.h"
#include "tests/support/cartbuilder.h"

namespace {

constexpr uint16_t MarkAddress = 0x5000;  // offset 0x1000 of every bank holds its number

// An image whose every 16 KB bank carries its bank number (low byte, high byte) at 0x1000.
std::vector<uint8_t> BankedImage(uint32_t size, uint8_t type, uint8_t romCode, uint8_t ramCode = 0) {
  TestCart cart(size, type, romCode, ramCode);
  for (uint32_t bank = 0; bank * RomBankSize < size; bank++) {
    cart.Rom[bank * RomBankSize + 0x1000] = uint8_t(bank);
    cart.Rom[bank * RomBankSize + 0x1001] = uint8_t(bank >> 8);
  }
  return cart.Build();
}

uint32_t ShownBank() { return ReadByte(MarkAddress) | (ReadByte(MarkAddress + 1) << 8); }

struct Write {
  uint16_t Address;
  uint8_t Value;
};

struct BankCase {
  std::vector<Write> Writes;  // from reset
  uint32_t Bank;              // shown at 0x4000-0x7FFF afterwards
};

void ExpectBanks(const std::vector<uint8_t>& image, const std::vector<BankCase>& cases) {
  for (const BankCase& c : cases) {
    InstallCart(image);
    std::string trace;
    for (const Write& w : c.Writes) {
      WriteByte(w.Address, w.Value);
      trace += std::to_string(w.Address) + "<-" + std::to_string(w.Value) + " ";
    }
    EXPECT_EQ(ShownBank(), c.Bank) << trace;
    EXPECT_EQ(Emulation.QuitRequest, QuitNone) << trace;
  }
}

// Reads address and expects the controller's bound message; a FatalStop ends the program,
// StopEmulation only asks the main loop to quit.
void ExpectInvalidRead(uint16_t address, const std::string& message, bool fatal) {
  EXPECT_EQ(ReadByte(address), 0xFF);
  EXPECT_EQ(Emulation.LastStopMessage, message);
  EXPECT_EQ(Headless.Exited, fatal);
  EXPECT_EQ(Emulation.QuitRequest, fatal ? QuitEnded : QuitExit);
  EXPECT_EQ(Headless.ExitCode, fatal ? 0 : -1);
}

// ---- MBC1 -------------------------------------------------------------------

TEST(Mbc1Test, BankArithmetic) {
  ExpectBanks(BankedImage(0x200000, 0x01, 0x06),  // 2 MB, 128 banks
              {
                  {{}, 1},
                  {{{0x2000, 0x00}}, 1},
                  {{{0x2000, 0x20}}, 1},  // five bits kept
                  {{{0x2000, 0x05}}, 5},
                  {{{0x3FFF, 0x1F}}, 31},
                  {{{0x4000, 0x01}, {0x2000, 0x20}}, 0x21},  // banks 0x20, 0x40, 0x60 are never selected
                  {{{0x5FFF, 0xFF}, {0x2000, 0x1F}}, 0x7F},
                  {{{0x4000, 0x02}}, 0x41},
                  {{{0x4000, 0x03}, {0x7FFF, 0x01}, {0x2000, 0x05}}, 5},  // model 2: high bits are the RAM bank
                  {{{0x4000, 0x03}, {0x6000, 0x01}, {0x6000, 0x02}}, 0x61},  // back to model 1
                  {{{0x0000, 0x0A}, {0x1FFF, 0x00}}, 1},  // RAM enable range: no effect
              });
}

// A 64 KB file whose header declares 32 KB: no banking, no bound check.
TEST(Mbc1Test, ThirtyTwoKilobyteHeaderIgnoresTheBankRegisters) {
  ExpectBanks(BankedImage(0x10000, 0x01, 0x00), {
                                                    {{}, 1},
                                                    {{{0x2000, 0x02}}, 1},
                                                    {{{0x2000, 0x1F}, {0x4000, 0x03}}, 1},
                                                    {{{0x6000, 0x01}, {0x2000, 0x03}}, 1},
                                                });
}

TEST(Mbc1Test, RamFollowsTheModel) {
  InstallCart(BankedImage(0x8000, 0x03, 0x00, 0x03));
  MachineState& m = Machine;
  WriteByte(0x4000, 0x03);
  WriteByte(0xA000, 0x11);  // model 1: bank 0 whatever the high bits
  EXPECT_EQ(m.CartRam[0xA000], 0x11);
  WriteByte(0x6000, 0x01);
  WriteByte(0xA000, 0x22);  // model 2: bank 3
  EXPECT_EQ(m.CartRam[0x10000], 0x22);
  WriteByte(0xBFFF, 0x33);
  EXPECT_EQ(m.CartRam[3 * 0x2000 + 0xBFFF], 0x33);
  EXPECT_EQ(ReadByte(0xA000), 0x22);
  WriteByte(0x6000, 0x00);
  EXPECT_EQ(ReadByte(0xA000), 0x11);
  WriteByte(0x0000, 0x00);  // "disabling" RAM changes nothing
  EXPECT_EQ(ReadByte(0xA000), 0x11);
  WriteByte(0xA000, 0x44);
  EXPECT_EQ(ReadByte(0xA000), 0x44);
}

TEST(Mbc1Test, BoundCheck) {
  InstallCart(BankedImage(0x10000, 0x01, 0x01));  // 4 banks
  WriteByte(0x2000, 0x03);
  EXPECT_EQ(ReadByte(0x7FFF), Cart.RomImage[0xFFFF]);  // the last byte of the last bank
  EXPECT_EQ(Emulation.QuitRequest, QuitNone);
  WriteByte(0x2000, 0x04);
  ExpectInvalidRead(0x4000, "INVALID ROM ADDRESS!\nCURBANK=4\nMBC1 MODEL=1", true);

  InstallCart(BankedImage(0x10000, 0x01, 0x01));
  WriteByte(0x4000, 0x01);  // bank 0x21; the message shows RomBank alone
  ExpectInvalidRead(0x4000, "INVALID ROM ADDRESS!\nCURBANK=1\nMBC1 MODEL=1", true);

  InstallCart(BankedImage(0x10000, 0x01, 0x01));
  WriteByte(0x6000, 0x01);
  WriteByte(0x2000, 0x07);
  ExpectInvalidRead(0x6000, "INVALID ROM ADDRESS!\nCURBANK=7\nMBC1 MODEL=2", true);

  InstallCart(BankedImage(0x10000, 0x01, 0x07));  // unknown size code: every banked read is fatal
  ExpectInvalidRead(0x4000, "INVALID ROM ADDRESS!\nCURBANK=1\nMBC1 MODEL=1", true);
}

// Once the program has ended, the other reads of the same copy stop nothing more.
TEST(Mbc1Test, DmaFromAnInvalidBankStopsOnce) {
  InstallCart(BankedImage(0x10000, 0x01, 0x01));
  WriteByte(0x2000, 0x09);
  WriteByte(0xFF46, 0x40);
  EXPECT_EQ(Emulation.LastStopMessage, "INVALID ROM ADDRESS!\nCURBANK=9\nMBC1 MODEL=1");
  EXPECT_EQ(Emulation.QuitRequest, QuitEnded);
  EXPECT_EQ(Headless.KeyWaitsAnswered, 1u);
  for (uint32_t i = 0; i < OamSize; i++) ASSERT_EQ(Machine.Oam[i], 0xFF);
}

// ---- MBC2 -------------------------------------------------------------------

TEST(Mbc2Test, BankArithmetic) {
  ExpectBanks(BankedImage(0x40000, 0x05, 0x03),  // 256 KB, 16 banks
              {
                  {{}, 1},  // RomBank 0 shows bank 1
                  {{{0x2000, 0x00}}, 1},
                  {{{0x2000, 0x02}}, 2},
                  {{{0x3FFF, 0x1F}}, 15},  // four bits kept
                  {{{0x2000, 0x13}}, 3},
                  {{{0x4000, 0x05}, {0x6000, 0x05}}, 1},  // no register there
              });
  ExpectBanks(BankedImage(0x10000, 0x05, 0x00), {{{{0x2000, 0x03}}, 1}});  // 32 KB header
}

TEST(Mbc2Test, FourBitRamAndShadowAbove) {
  InstallCart(BankedImage(0x8000, 0x06, 0x00));
  MachineState& m = Machine;
  WriteByte(0xA000, 0xFF);
  EXPECT_EQ(ReadByte(0xA000), 0x0F);
  WriteByte(0xA1FF, 0xA5);
  EXPECT_EQ(m.CartRam[0xA1FF], 0x05);
  WriteByte(0xA200, 0xFF);  // not cartridge RAM
  EXPECT_EQ(m.CartRam[0xA200], 0x00);
  EXPECT_EQ(m.ShadowMemory[0xA200], 0xFF);
  EXPECT_EQ(ReadByte(0xA200), 0xFF);
  m.CartRam[0xA100] = 0xC3;  // reads give the whole byte, as a state file may have left it
  EXPECT_EQ(ReadByte(0xA100), 0xC3);
  WriteByte(0x4000, 0x77);  // lands in shadow memory and is never read back
  EXPECT_EQ(m.ShadowMemory[0x4000], 0x77);
  EXPECT_EQ(ReadByte(0x4000), Cart.RomImage[0x4000]);
  WriteByte(0xFEA0, 0x55);  // dropped with MBC2
  EXPECT_EQ(ReadByte(0xFEA0), 0x00);
}

TEST(Mbc2Test, BoundCheck) {
  InstallCart(BankedImage(0x10000, 0x05, 0x01));
  WriteByte(0x2000, 0x03);
  EXPECT_EQ(ReadByte(0x7FFF), Cart.RomImage[0xFFFF]);
  WriteByte(0x2000, 0x04);
  ExpectInvalidRead(0x4000, "INVALID ROM ADDRESS!\nCURBANK=4)", true);

  InstallCart(BankedImage(0x10000, 0x05, 0x08));  // unknown size: bank 0 still reads
  EXPECT_EQ(ShownBank(), 1u);
  WriteByte(0x2000, 0x01);
  ExpectInvalidRead(0x4000, "INVALID ROM ADDRESS!\nCURBANK=1)", true);
}

// ---- MBC3 -------------------------------------------------------------------

TEST(Mbc3Test, BankArithmetic) {
  ExpectBanks(BankedImage(0x200000, 0x11, 0x06),
              {
                  {{}, 1},
                  {{{0x2000, 0x00}}, 1},
                  {{{0x2000, 0x45}}, 0x45},
                  {{{0x3FFF, 0xFF}}, 0x7F},  // seven bits kept
                  {{{0x4000, 0x03}, {0x6000, 0x01}}, 1},
                  {{{0x0000, 0x00}}, 1},
              });
}

TEST(Mbc3Test, RamBanksIncludingClockNumbers) {
  InstallCart(BankedImage(0x8000, 0x13, 0x00, 0x03));
  MachineState& m = Machine;
  const std::pair<uint8_t, uint8_t> selects[] = {
      {0x00, 0}, {0x01, 1}, {0x02, 2}, {0x03, 3}, {0x07, 3}, {0x08, 0}, {0x09, 1}, {0x0A, 2}, {0x0B, 3}, {0x0C, 0},
  };
  for (auto [value, bank] : selects) {
    WriteByte(0x4000, value);
    WriteByte(0xA123, uint8_t(0x40 + value));
    EXPECT_EQ(m.CartRam[bank * 0x2000 + 0xA123], uint8_t(0x40 + value)) << int(value);
    EXPECT_EQ(ReadByte(0xA123), uint8_t(0x40 + value));
  }
  WriteByte(0x6000, 0x01);  // the clock latch of a real MBC3: only shadow memory here
  EXPECT_EQ(m.ShadowMemory[0x6000], 0x01);
}

TEST(Mbc3Test, BoundCheck) {
  InstallCart(BankedImage(0x20000, 0x11, 0x02));  // 8 banks
  WriteByte(0x2000, 0x07);
  EXPECT_EQ(ReadByte(0x7FFF), Cart.RomImage[0x1FFFF]);
  WriteByte(0x2000, 0x08);
  ExpectInvalidRead(0x5000, "INVALID ROM ADDRESS!\nCURBANK=8)", true);
}

// ---- MBC5 -------------------------------------------------------------------

TEST(Mbc5Test, BankArithmetic) {
  ExpectBanks(BankedImage(0x200000, 0x19, 0x06),
              {
                  {{}, 0},  // bank 0 is shown as bank 0
                  {{{0x2000, 0x00}}, 0},
                  {{{0x2000, 0x7F}}, 0x7F},
                  {{{0x2FFF, 0x01}}, 1},
                  {{{0x3000, 0x01}, {0x2000, 0x05}, {0x3000, 0x00}}, 0x05},
                  {{{0x3000, 0x02}, {0x2000, 0x05}}, 0x05},  // only bit 0 of the high register counts
              });
  InstallCart(BankedImage(0x200000, 0x19, 0x06));
  WriteByte(0x3000, 0x01);
  WriteByte(0x2000, 0x05);
  EXPECT_EQ(Machine.RomBank, 0x105u);
  WriteByte(0x2000, 0x06);
  EXPECT_EQ(Machine.RomBank, 0x106u);
  WriteByte(0x3FFF, 0xFE);
  EXPECT_EQ(Machine.RomBank, 0x06u);
}

TEST(Mbc5Test, SixteenRamBanks) {
  InstallCart(BankedImage(0x8000, 0x1B, 0x00, 0x04));
  for (uint8_t value : {0x00, 0x05, 0x0F, 0x1F, 0xF3}) {
    uint8_t bank = value & 0x0F;
    WriteByte(0x4000, value);
    WriteByte(0xBFFF, uint8_t(value ^ 0x5A));
    EXPECT_EQ(Machine.CartRam[bank * 0x2000 + 0xBFFF], uint8_t(value ^ 0x5A)) << int(value);
    EXPECT_EQ(ReadByte(0xBFFF), uint8_t(value ^ 0x5A));
  }
}

// MBC5 hands its message to StopEmulation: the read completes with 0xFF, the main loop ends
// the program through its exit sequence, and further reads of the same instruction stay quiet.
TEST(Mbc5Test, BoundCheckLetsTheInstructionFinish) {
  InstallCart(BankedImage(0x10000, 0x19, 0x01));
  WriteByte(0x2000, 0x03);
  EXPECT_EQ(ReadByte(0x7FFF), Cart.RomImage[0xFFFF]);
  WriteByte(0x3000, 0x01);
  WriteByte(0x2000, 0x05);
  ExpectInvalidRead(0x4000, "INVALID ROM ADDRESS!\nCURBANK=261", false);
  EXPECT_EQ(Headless.KeyWaitsAnswered, 1u);
  EXPECT_EQ(ReadByte(0x4001), 0xFF);
  EXPECT_EQ(Headless.KeyWaitsAnswered, 1u);

  InstallCart(BankedImage(0x10000, 0x19, 0x07));  // unknown size code: even bank 0 stops
  ExpectInvalidRead(0x4000, "INVALID ROM ADDRESS!\nCURBANK=0", false);
}

TEST(Mbc5Test, DmaFromAnInvalidBankStopsOnce) {
  InstallCart(BankedImage(0x10000, 0x19, 0x01));
  WriteByte(0x2000, 0x09);
  WriteByte(0xFF46, 0x40);
  EXPECT_EQ(Emulation.QuitRequest, QuitExit);
  EXPECT_EQ(Headless.KeyWaitsAnswered, 1u);
  for (uint32_t i = 0; i < OamSize; i++) ASSERT_EQ(Machine.Oam[i], 0xFF);
}

// ---- Every controller ---------------------------------------------------------

// A file shorter than its header says: banks inside the header's size but past the end of
// the file read 0xFF, without a message; the file's own banks read normally.
TEST(ShortImageTest, BanksPastTheFileReadFF) {
  for (uint8_t type : {0x01, 0x05, 0x11, 0x19}) {
    InstallCart(BankedImage(0xC000, type, 0x01));  // 48 KB file, header says 64 KB
    WriteByte(0x2000, 0x02);
    EXPECT_EQ(ShownBank(), 2u) << int(type);
    WriteByte(0x2000, 0x03);
    EXPECT_EQ(ReadByte(0x4000), 0xFF) << int(type);
    EXPECT_EQ(ReadByte(0x7FFF), 0xFF) << int(type);
    EXPECT_EQ(Emulation.QuitRequest, QuitNone) << int(type);
  }
  // A 16 KB file of a cartridge without a controller, or with MBC1 and a 32 KB header.
  for (uint8_t type : {0x00, 0x01}) {
    InstallCart(BankedImage(0x4000, type, 0x00));
    EXPECT_EQ(ReadByte(0x4000), 0xFF) << int(type);
    EXPECT_EQ(ReadByte(0x7FFF), 0xFF) << int(type);
  }
}

// Register values a state file may hold, beyond what the controllers' masks produce: the
// offset is computed without wrapping round, and every RAM bank stays inside CartRam.
TEST(OutOfRangeRegistersTest, StayInsideTheArrays) {
  InstallCart(BankedImage(0x10000, 0x19, 0x01));
  Machine.RomBank = 0x40000;  // bank x 0x4000 = 2^32
  ExpectInvalidRead(0x4000, "INVALID ROM ADDRESS!\nCURBANK=262144", false);

  InstallCart(BankedImage(0x10000, 0x01, 0x01));
  Machine.RomBank = 0xFFFFFFFF;
  ExpectInvalidRead(0x4000, "INVALID ROM ADDRESS!\nCURBANK=4294967295\nMBC1 MODEL=1", true);

  for (uint8_t type : {0x03, 0x13, 0x1B}) {
    InstallCart(BankedImage(0x8000, type, 0x00, 0x04));
    Machine.RamBank = 0xFF;
    Machine.Mbc1Model = 2;
    Machine.Mbc1HighBits = 0xFF;
    WriteByte(0xBFFF, 0x99);
    EXPECT_EQ(ReadByte(0xBFFF), 0x99) << int(type);
    EXPECT_EQ(Machine.CartRam[CartRamArraySize - 2], 0x99) << int(type);
  }
}


// The two unmapped ranges, 0xFEA0-0xFEFF and 0xFF4C-0xFF7F, hold what is written there, except
// with MBC2 and MBC3, which drop those writes. Both ends of both ranges are checked, and the
// addresses just outside, which belong to OAM, the I/O registers and high RAM with every kind.
TEST(UnmappedRangeTest, Mbc2AndMbc3DropWritesFromEndToEnd) {
  struct Kind {
    uint8_t Type;
    bool Drops;
  };
  const Kind kinds[] = {{0x00, false}, {0x01, false}, {0x05, true}, {0x11, true}, {0x19, false}};
  const uint16_t unmapped[] = {0xFEA0, 0xFEC7, 0xFEFF, 0xFF4C, 0xFF4D, 0xFF65, 0xFF7E, 0xFF7F};
  constexpr uint8_t Before = 0x11, Written = 0x5A;
  for (const Kind& kind : kinds) {
    InstallCart(BankedImage(0x8000, kind.Type, 0x00));
    MachineState& m = Machine;
    for (uint16_t address : unmapped) {
      m.ShadowMemory[address] = Before;  // as a loaded state may have left it
      WriteByte(address, Written);
      const uint8_t expected = kind.Drops ? Before : Written;
      EXPECT_EQ(m.ShadowMemory[address], expected) << "type " << int(kind.Type) << std::hex << " at " << address;
      EXPECT_EQ(ReadByte(address), expected) << "type " << int(kind.Type) << std::hex << " at " << address;
    }

    struct Neighbour {
      uint16_t Address;
      uint8_t* Cell;
    };
    const Neighbour neighbours[] = {
        {0xFE9F, &m.Oam[0x9F]}, {0xFF00, &m.IoRegs[0x00]}, {0xFF4B, &m.IoRegs[0x4B]}, {0xFF80, &m.HighRam[0]},
    };
    for (const Neighbour& n : neighbours) {
      WriteByte(n.Address, Written);
      EXPECT_EQ(*n.Cell, Written) << "type " << int(kind.Type) << std::hex << " at " << n.Address;
      EXPECT_EQ(m.ShadowMemory[n.Address], 0) << "type " << int(kind.Type) << std::hex << " at " << n.Address;
    }

    // 0xFF50 lies inside the second range but unmaps the start-up image with every kind.
    m.BootImageMapped = 1;
    WriteByte(0xFF50, Written);
    EXPECT_EQ(m.BootImageMapped, 0) << "type " << int(kind.Type);
    EXPECT_EQ(m.ShadowMemory[0xFF50], 0) << "type " << int(kind.Type);
  }
  EXPECT_EQ(Emulation.QuitRequest, QuitNone);
}

}  // namespace
