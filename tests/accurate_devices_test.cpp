// OAM DMA, the serial port, the sound unit's frame sequencer, and writes to LY and STAT, as
// small programs run in both behaviour modes: what the program sees, default and published.
#include <gtest/gtest.h>

#include <string>

#include "core/bus.h"
#include "core/machine.h"
#include "core/quit.h"
#include "host/headless.h"
#include "sound/sound.h"
#include "tests/support/cartbuilder.h"
#include "tests/support/modes.h"

namespace {

class AccurateDevicesTest : public ::testing::Test {
 protected:
  void TearDown() override {
    StopSound();
    UseMode(Default);
  }

  void Start(const std::string& source, TestMode mode) { StartModeProgram(source, mode); }
  // Runs turns until the program stores its last result at WORK_RAM + 15 (or gives up).
  static void RunToTheEnd() {
    Machine.WorkRam[15] = 0x55;
    for (uint32_t turns = 0; Machine.WorkRam[15] == 0x55 && turns < 2000000 && Emulation.QuitRequest == QuitNone; turns++)
      RunTurns(1);
  }
  static uint8_t Ram(uint16_t offset) { return Machine.WorkRam[offset]; }
};

// ---- OAM DMA. The program fills the source page with i ^ 0x5A (ROM holds them at 0x3000),
// switches the LCD off, and runs the transfer from high RAM: during it, it reads OAM, then
// work RAM at the M-cycle that copies byte 9, then waits and reads FF46 back.

const char* const DmaProgram = R"(
        xor a
        ldh (LCDC), a
        ld a, $77
        ld (WORK_RAM), a
        ld hl, SOURCE
        ld b, 0
.fill:  ld a, b
        xor $5A
        ld (hl+), a
        inc b
        ld a, b
        cp 160
        jr nz, .fill
        ld hl, Routine
        ld de, HIGH_RAM
        ld b, RoutineEnd - Routine
.copy:  ld a, (hl+)
        ld (de), a
        inc de
        dec b
        jr nz, .copy
        ld a, PAGE
        call HIGH_RAM
        ld a, (OAM)
        ld (WORK_RAM + 3), a
        ld a, (OAM + 159)
        ld (WORK_RAM + 4), a
        ldh a, (HIGH_RAM + $70)
        ld (WORK_RAM + 1), a
        ldh a, (HIGH_RAM + $71)
        ld (WORK_RAM + 2), a
        ldh a, (HIGH_RAM + $72)
        ld (WORK_RAM + 15), a
        jr @
Routine:
        ldh (DMA), a
        ld a, (OAM)
        ldh (HIGH_RAM + $70), a
        ld a, (WORK_RAM)
        ldh (HIGH_RAM + $71), a
        ld b, 40
.wait:  dec b
        jr nz, .wait
        ldh a, (DMA)
        ldh (HIGH_RAM + $72), a
        ret
RoutineEnd:
)";

// The 160 source bytes for the ROM page 0x30, i ^ 0x5A.
std::string RomSourceBytes() {
  std::string text = "        ORG $3000\n";
  for (int i = 0; i < 160; i++) text += "        DB " + std::to_string(i ^ 0x5A) + "\n";
  return text;
}

struct DmaCase {
  const char* Name;
  uint8_t Page;        // written to FF46
  uint16_t Source;     // where the program puts the bytes
  bool DefaultStops;   // the default mode refuses the page
  uint8_t OamDuring[2], WorkRamDuring[2], ReadBack[2];  // default, published
};

constexpr uint8_t Byte0 = 0x5A, Byte9 = 0x53, Byte159 = 159 ^ 0x5A;

const DmaCase DmaCases[] = {
    {"ROM", 0x30, 0x3000, false, {Byte0, 0xFF}, {0x77, Byte9}, {0x00, 0x30}},
    {"work RAM", 0xC1, 0xC100, false, {Byte0, 0xFF}, {0x77, Byte9}, {0x00, 0xC1}},
    {"VRAM: work RAM stays readable", 0x80, 0x8000, false, {Byte0, 0xFF}, {0x77, 0x77}, {0x00, 0x80}},
    {"the echo of work RAM", 0xE1, 0xC100, false, {Byte0, 0xFF}, {0x77, Byte9}, {0x00, 0xE1}},
    {"0xFE: work RAM at 0xDE00", 0xFE, 0xDE00, true, {0, 0xFF}, {0, Byte9}, {0, 0xFE}},
};

TEST_F(AccurateDevicesTest, OamDmaFromEveryKindOfPage) {
  for (const DmaCase& c : DmaCases) {
    for (TestMode mode : BothModes) {
      SCOPED_TRACE(std::string(c.Name) + ", " + ModeName(mode));
      Start("PAGE EQU " + std::to_string(c.Page) + "\nSOURCE EQU " + std::to_string(c.Source) + "\n" + DmaProgram +
                RomSourceBytes(),
            mode);
      RunToTheEnd();
      if (mode == Default && c.DefaultStops) {
        EXPECT_EQ(Emulation.QuitRequest, QuitEnded) << "the default mode stops at an invalid range";
        continue;
      }
      ASSERT_EQ(Emulation.QuitRequest, QuitNone);
      EXPECT_EQ(Ram(1), c.OamDuring[mode]) << "OAM read while the transfer runs";
      EXPECT_EQ(Ram(2), c.WorkRamDuring[mode]) << "work RAM read when byte 9 is copied";
      EXPECT_EQ(Ram(15), c.ReadBack[mode]) << "FF46 read back";
      EXPECT_EQ(Ram(3), Byte0);
      EXPECT_EQ(Ram(4), Byte159);
    }
  }
}

// ---- Serial. The program clears DIV, starts a transfer of 0x5A and polls SC until bit 7
// clears (or gives up after 1024 looks, with DIV at 0xF0), then keeps DIV, SB and IF. With the
// internal clock the published transfer ends at the eighth fall of counter bit 8, when DIV
// reaches 0x10; with the external one it never ends. By default both end at once, the external
// one without data or request.

const char* const SerialProgram = R"(
        ld a, $5A
        ldh (SB), a
        xor a
        ldh (IF), a
        ldh (DIV), a
        ld a, CONTROL
        ldh (SC), a
        ld hl, 0
.wait:  inc hl
        ldh a, (SC)
        bit 7, a
        jr z, .done
        ld a, h
        cp $04
        jr nz, .wait
.done:  ld a, l
        ld (WORK_RAM + 3), a
        ldh a, (DIV)
        ld (WORK_RAM), a
        ldh a, (SB)
        ld (WORK_RAM + 1), a
        ldh a, (IF)
        and INT_SERIAL
        ld (WORK_RAM + 2), a
        ldh a, (SC)
        ld (WORK_RAM + 15), a
        jr @
)";

struct SerialCase {
  const char* Name;
  uint8_t Control;
  uint8_t PublishedDiv;  // by default the wait ends at the first look
  uint8_t Sb[2], Requested[2], ScBit7[2];
  bool Sent;
};

const SerialCase SerialCases[] = {
    {"internal clock", 0x81, 0x10, {0xFF, 0xFF}, {IntSerial, IntSerial}, {0, 0}, true},
    {"external clock, nothing connected", 0x80, 0xF0, {0x5A, 0x5A}, {0, 0}, {0, 0x80}, false},
};

TEST_F(AccurateDevicesTest, SerialTransfersTakeTheirBitsAtTheCountersPace) {
  for (const SerialCase& c : SerialCases) {
    for (TestMode mode : BothModes) {
      SCOPED_TRACE(std::string(c.Name) + ", " + ModeName(mode));
      Start("CONTROL EQU " + std::to_string(c.Control) + "\n" + SerialProgram, mode);
      RunToTheEnd();
      if (mode == Default) {
        EXPECT_EQ(Ram(3), 1) << "looks at SC";
      } else {
        EXPECT_EQ(Ram(0), c.PublishedDiv) << "DIV when the wait ended";
      }
      EXPECT_EQ(Ram(1), c.Sb[mode]);
      EXPECT_EQ(Ram(2), c.Requested[mode]);
      EXPECT_EQ(Ram(15) & 0x80, c.ScBit7[mode]);
      EXPECT_EQ(Headless.SerialBytes, c.Sent ? std::vector<uint8_t>{0x5A} : std::vector<uint8_t>{});
    }
  }
}

// ---- The frame sequencer. Channel 1 is started with one length step left once counter bit 12
// is 1; a DIV write then makes bit 12 fall, and the published sequencer steps (clocking the
// length: the channel stops). By default the unit counts its own steps and NR52 reads as stored.
TEST_F(AccurateDevicesTest, ADivWriteStepsThePublishedFrameSequencer) {
  const uint8_t before[2] = {0x80, 0xF1}, after[2] = {0x80, 0xF0};
  for (TestMode mode : BothModes) {
    SCOPED_TRACE(ModeName(mode));
    Start(R"(
        ld a, $80
        ldh (NR52), a
        ld a, $F0
        ldh (NR12), a
        xor a
        ldh (DIV), a
.wait:  ldh a, (DIV)
        cp $10
        jr c, .wait
        ld a, $3F
        ldh (NR11), a
        ld a, $C0
        ldh (NR14), a
        ldh a, (NR52)
        ld (WORK_RAM), a
        ldh (DIV), a
        ldh a, (NR52)
        ld (WORK_RAM + 15), a
        jr @
)",
          mode);
    StartSound(false, true);
    RunToTheEnd();
    EXPECT_EQ(Ram(0), before[mode]) << "channel 1 plays";
    EXPECT_EQ(Ram(15), after[mode]);
  }
}

// ---- LY and STAT writes. The program waits for line 10, or for a mode on a line (no select set,
// LYC at 200 or at the line, IF cleared), then writes LY or STAT and reads back.

TEST_F(AccurateDevicesTest, LyIsReadOnlyInThePublishedMode) {
  const uint8_t ly[2] = {0, 10};
  for (TestMode mode : BothModes) {
    SCOPED_TRACE(ModeName(mode));
    Start(R"(
.wait:  ldh a, (LY)
        cp 10
        jr nz, .wait
        ldh (LY), a
        ldh a, (LY)
        ld (WORK_RAM + 15), a
        jr @
)",
          mode);
    RunToTheEnd();
    EXPECT_EQ(Ram(15), ly[mode]);
  }
}

struct StatWriteCase {
  const char* Name;
  uint8_t Line, Lyc, Mode;
  uint8_t Requested[2];  // IF bit 1 after the write
};

const StatWriteCase StatWriteCases[] = {
    {"mode 0", 10, 200, 0, {0, IntLcdStat}},
    {"mode 1", 146, 200, 1, {0, IntLcdStat}},
    {"mode 3", 10, 200, 3, {0, 0}},
    {"mode 3 with LY = LYC", 10, 10, 3, {0, IntLcdStat}},
};

TEST_F(AccurateDevicesTest, AStatWriteInHBlankVBlankOrOnTheLycLineRequests) {
  for (const StatWriteCase& c : StatWriteCases) {
    for (TestMode mode : BothModes) {
      SCOPED_TRACE(std::string(c.Name) + ", " + ModeName(mode));
      Start("LINE EQU " + std::to_string(c.Line) + "\nLYCVALUE EQU " + std::to_string(c.Lyc) + "\nMODE EQU " +
                std::to_string(c.Mode) + R"(
        ld a, LYCVALUE
        ldh (LYC), a
        xor a
        ldh (STAT), a
        ldh (IF), a
.line:  ldh a, (LY)
        cp LINE
        jr nz, .line
.mode:  ldh a, (STAT)
        and 3
        cp MODE
        jr nz, .mode
        ldh (STAT), a
        ldh a, (IF)
        and INT_STAT
        ld (WORK_RAM + 15), a
        jr @
)",
            mode);
      RunToTheEnd();
      EXPECT_EQ(Ram(15), c.Requested[mode]);
    }
  }
}

}  // namespace
