/*
 * Exercises the memory bus's ReadByte and WriteByte against the shared Machine arrays and
 * registers. Before each test the fixture installs a freshly built default test cartridge. The
 * cases cover where each address lands, ROM writes, the startup-image overlay, the I/O registers
 * that change what is written, OAM DMA through the echo area, the hiscore guard window and
 * wrapping of 16-bit addresses.
 */
#include <gtest/gtest.h>

#include "core/bus.h"
#include "core/machine.h"
#include "core/quit.h"
#include "host/headless.h"
#include "tests/support/cartbuilder.h"

namespace {

class BusTest : public ::testing::Test {
 protected:
  void SetUp() override { InstallCart(TestCart().Build()); }
};

TEST_F(BusTest, RegionsMapOntoTheirAreas) {
  struct Case {
    uint16_t Address;
    uint8_t* Cell;
  };
  MachineState& m = Machine;
  // Echo addresses land on the same work RAM cells, for example 0xFDFF minus 0xE000 gives
  // WorkRam[0x1DFF]. Addresses with no backing array go to ShadowMemory, indexed by the full
  // address.
  const Case cases[] = {
      {0xC000, &m.WorkRam[0]},      {0xDFFF, &m.WorkRam[0x1FFF]}, {0xE000, &m.WorkRam[0]},
      {0xFDFF, &m.WorkRam[0x1DFF]}, {0xFE00, &m.Oam[0]},          {0xFE9F, &m.Oam[159]},
      {0xFF80, &m.HighRam[0]},      {0xFFFF, &m.HighRam[127]},    {0xFF05, &m.IoRegs[5]},
      {0x8000, &m.VideoRam[0]},     {0x9FFF, &m.VideoRam[0x1FFF]}, {0xA000, &m.ShadowMemory[0xA000]},
      {0xFEA0, &m.ShadowMemory[0xFEA0]}, {0xFF4C, &m.ShadowMemory[0xFF4C]},
  };
  for (const Case& c : cases) {
    // Both the backing cell and the read-back are checked, so a read path and write path that
    // disagree fail here.
    WriteByte(c.Address, 0x5A);
    EXPECT_EQ(*c.Cell, 0x5A) << std::hex << c.Address;
    EXPECT_EQ(ReadByte(c.Address), 0x5A) << std::hex << c.Address;
  }
}

TEST_F(BusTest, RomWritesDoNotChangeWhatIsRead) {
  uint8_t before = ReadByte(0x0150);
  // Adding one makes sure the attempted value differs from what is already there.
  WriteByte(0x0150, uint8_t(before + 1));
  EXPECT_EQ(ReadByte(0x0150), before);
}

TEST_F(BusTest, StartupImageOverlaysUntilFF50IsWritten) {
  Machine.BootImageMapped = 1;
  EXPECT_EQ(ReadByte(0x0100), 0x00);  // the ROM's NOP, past the image
  WriteByte(0xFF50, 0x00);
  EXPECT_EQ(Machine.BootImageMapped, 0);
  EXPECT_EQ(ReadByte(0x0101), 0xC3);
}

TEST_F(BusTest, StatKeepsModeBitsLyAndDivClear) {
  Machine.IoRegs[RegSTAT] = 0x02;
  // The mode bits come from the old value: 0x05 with its low two bits cleared is 0x04, OR the kept
  // 0x02 gives 0x06.
  WriteByte(0xFF41, 0x05);
  EXPECT_EQ(Machine.IoRegs[RegSTAT], 0x06);
  Machine.IoRegs[RegLY] = 0x33;
  WriteByte(0xFF44, 0x99);
  EXPECT_EQ(Machine.IoRegs[RegLY], 0);
  Machine.IoRegs[RegDIV] = 0x44;
  Machine.DividerCountdown = 17;
  WriteByte(0xFF04, 0x99);
  EXPECT_EQ(Machine.IoRegs[RegDIV], 0);
  EXPECT_EQ(Machine.DividerCountdown, 17);
}

TEST_F(BusTest, OamDmaCopiesThroughTheMirrorAndRefusesHighPages) {
  // Source page 0xF1 lies in the echo area, so 0xF100 maps onto WorkRam[0x1100], where this
  // pattern sits.
  for (int i = 0; i < 160; i++) Machine.WorkRam[0x1100 + i] = uint8_t(i ^ 0x5A);
  Machine.IoRegs[RegDMA] = 0x77;
  WriteByte(0xFF46, 0xF1);
  for (int i = 0; i < 160; i++) ASSERT_EQ(Machine.Oam[i], uint8_t(i ^ 0x5A));
  EXPECT_EQ(ReadByte(0xFF46), 0x77);
  EXPECT_EQ(Emulation.QuitRequest, QuitNone);

  // Page 0xF2 is refused by ending the run through the headless host with exit code 0.
  WriteByte(0xFF46, 0xF2);
  EXPECT_TRUE(Headless.Exited);
  EXPECT_EQ(Headless.ExitCode, 0);
}

TEST_F(BusTest, GuardDropsWritesOnlyInsideTheWindowAndNotThroughTheMirror) {
  Machine.HiscoreGuardTable[4] = 0xC220;
  Machine.WorkRam[0x220] = 0x11;
  Machine.TotalCycles = 1000000;
  WriteByte(0xC220, 0x22);
  EXPECT_EQ(Machine.WorkRam[0x220], 0x11);
  WriteByte(0xE220, 0x33);
  EXPECT_EQ(Machine.WorkRam[0x220], 0x33);
  // At exactly GuardWindowCycles the guard no longer applies, so the window ends before that
  // count.
  Machine.TotalCycles = GuardWindowCycles;
  WriteByte(0xC220, 0x44);
  EXPECT_EQ(Machine.WorkRam[0x220], 0x44);
}

TEST_F(BusTest, AddressesPastFFFFWrapAround) {
  Machine.HighRam[127] = 0x99;
  // The cast keeps the low 16 bits, so 0x1FFFF becomes 0xFFFF, the last high RAM cell.
  EXPECT_EQ(ReadByte(uint16_t(0x1FFFF)), 0x99);
  EXPECT_EQ(ReadByte(uint16_t(0x10000)), ReadByte(0x0000));
}

}  // namespace
