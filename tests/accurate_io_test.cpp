// What the I/O page reads back in both behaviour modes: a program writes a value, reads the
// address back and stores what it read. Writes are stored alike in both modes.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "core/bus.h"
#include "core/machine.h"
#include "core/mode.h"
#include "tests/support/cartbuilder.h"
#include "tests/support/modes.h"

namespace {

struct ReadBackCase {
  uint16_t Address;
  uint8_t Written;
  uint8_t Read[2];  // default, published
};

const ReadBackCase ReadBackCases[] = {
    {0xFF00, 0x30, {0x3F, 0xFF}},  // P1, no row selected: the joypad nibble reads 0xF
    {0xFF00, 0x20, {0x2F, 0xEF}},  // P1, direction row, nothing held
    {0xFF01, 0x5A, {0x5A, 0x5A}},  // SB
    {0xFF02, 0x01, {0x01, 0x7F}},  // SC
    {0xFF03, 0x12, {0x12, 0xFF}},  // no register
    {0xFF05, 0x9C, {0x9C, 0x9C}},  // TIMA (the timer is off)
    {0xFF06, 0x00, {0x00, 0x00}},  // TMA
    {0xFF07, 0x01, {0x01, 0xF9}},  // TAC
    {0xFF08, 0x00, {0x00, 0xFF}},  // no register
    {0xFF0F, 0x01, {0x01, 0xE1}},  // IF
    {0xFF10, 0x00, {0x00, 0x80}},  // NR10
    {0xFF11, 0xC0, {0xC0, 0xFF}},  // NR11: the length bits are write-only
    {0xFF12, 0xF3, {0xF3, 0xF3}},  // NR12
    {0xFF13, 0x12, {0x12, 0xFF}},  // NR13: write-only
    {0xFF14, 0x40, {0x40, 0xFF}},  // NR14: only the length enable reads back
    {0xFF15, 0x00, {0x00, 0xFF}},  // no register
    {0xFF1A, 0x00, {0x00, 0x7F}},  // NR30
    {0xFF1C, 0x20, {0x20, 0xBF}},  // NR32
    {0xFF20, 0x3F, {0x3F, 0xFF}},  // NR41
    {0xFF24, 0x77, {0x77, 0x77}},  // NR50
    {0xFF26, 0x8F, {0x8F, 0xF0}},  // NR52: channel bits from the sound unit, none playing
    {0xFF26, 0x00, {0x00, 0x70}},  // NR52 off
    {0xFF27, 0x00, {0x00, 0xFF}},  // no register
    {0xFF30, 0x9A, {0x9A, 0x9A}},  // wave RAM
    {0xFF40, 0x91, {0x91, 0x91}},  // LCDC
    {0xFF47, 0xE4, {0xE4, 0xE4}},  // BGP
    {0xFF4B, 0x07, {0x07, 0x07}},  // WX
    {0xFF4C, 0x12, {0x12, 0xFF}},  // no register (colour model only)
    {0xFF4D, 0x7E, {0x7E, 0xFF}},  // no register on this console
    {0xFF50, 0x01, {0x00, 0xFF}},  // unmaps the start-up image; not stored
    {0xFF7F, 0x34, {0x34, 0xFF}},  // no register
    {0xFF80, 0x56, {0x56, 0x56}},  // high RAM
    {0xFFFF, 0x1F, {0x1F, 0x1F}},  // IE
};

TEST(AccurateIoTest, ReadBackOfWrittenValues) {
  for (const ReadBackCase& c : ReadBackCases) {
    for (TestMode mode : BothModes) {
      char address[8];
      std::snprintf(address, sizeof address, "%04X", unsigned(c.Address));
      SCOPED_TRACE(std::string(address) + " written " + std::to_string(c.Written) + ", " + ModeName(mode));
      InstallCart(AssembleCart("ADDRESS EQU " + std::to_string(c.Address) + "\nVALUE EQU " +
                               std::to_string(c.Written) + R"(
        di
        ld a, VALUE
        ldh (ADDRESS), a
        ldh a, (ADDRESS)
        ld (WORK_RAM), a
        jr @
)"));
      UseMode(mode);
      Machine.WorkRam[0] = 0x55;
      RunTurns(10);
      EXPECT_EQ(Machine.WorkRam[0], c.Read[mode]);
      if (c.Address != 0xFF00 && c.Address != 0xFF50) {
        const uint8_t stored = c.Address >= 0xFF80   ? Machine.HighRam[c.Address - 0xFF80]
                               : c.Address >= 0xFF4C ? Machine.ShadowMemory[c.Address]
                                                     : Machine.IoRegs[c.Address - 0xFF00];
        EXPECT_EQ(stored, c.Written) << "stored as written";
      }
    }
  }
  UseMode(Default);
}

// STAT's bit 7 reads 1 in the published mode; its other bits are the LCD timing's in both.
TEST(AccurateIoTest, StatBitSevenReadsOne) {
  for (TestMode mode : BothModes) {
    SCOPED_TRACE(ModeName(mode));
    InstallCart(TestCart().Build());
    UseMode(mode);
    for (int turn = 0; turn < 2000; turn++) {
      RunTurns(1);
      const uint8_t stat = ReadByte(0xFF41);
      ASSERT_EQ(stat & 0x7F, Io(RegSTAT) & 0x7F);
      ASSERT_EQ(stat & 0x80, mode == Published ? 0x80 : Io(RegSTAT) & 0x80);
    }
  }
  UseMode(Default);
}

}  // namespace
