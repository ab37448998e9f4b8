// The main loop runs the default mode fast: instructions in quiet stretches with nothing but the
// cycle count after each (core/quiet_stretch.h), and reads through the page table
// (core/pages.h). It must leave the machine exactly as the plain stepping does: a whole turn
// after every instruction, every access through the chain of regions. Each program here runs twice through
// the start-up sequence, with the same scripted keys (buttons, turbo, layer toggles, save and
// load state, reset): once turn by turn (RunTurn, which maps no page) and once through the main
// loop. At every V-blank the whole machine, the emulated and the host screen, the marks of the
// main loop and the link port output must agree, and so must the end.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "core/machine.h"
#include "core/pages.h"
#include "core/quit.h"
#include "frontend/mainloop.h"
#include "host/headless.h"
#include "tests/support/cartbuilder.h"
#include "tests/support/front_support.h"
#include "tests/support/program_runs.h"
#include "tools/gbasm/gbasm.h"

namespace {

// Buttons, a layer toggle, a save and a load of the state, a reset, turbo A: every way the
// input poll changes the machine between two instructions.
const KeyEvent Script[] = {
    {20, KeyDown, true},   {24, KeyDown, false},  {30, KeyAlt, true},   {36, KeyAlt, false},  {50, KeyF1, true},
    {52, KeyF1, false},    {60, KeyRet, true},    {61, KeyRet, false},  {90, KeyF5, true},    {92, KeyF5, false},
    {120, KeyX, true},     {150, KeyX, false},    {180, KeyF7, true},   {182, KeyF7, false},  {230, KeyF9, true},
    {232, KeyF9, false},   {260, KeyF1, true},    {262, KeyF1, false},  {300, KeyF7, true},   {302, KeyF7, false},
    {340, KeyF10, true},   {342, KeyF10, false},  {400, KeyAlt, true},  {460, KeyAlt, false},
};

ProgramRun* Recording = nullptr;
KeyScript Keys = {Script, std::size(Script), 0};
uint64_t FramesWanted = 0;

void OnFrameStart() {
  PlayKeys(Keys);
  Recording->Frames.push_back(Snapshot(Headless.FramesStarted % 16 == 0));
  if (Headless.FramesStarted >= FramesWanted && Emulation.QuitRequest == QuitNone) Emulation.QuitRequest = QuitExit;
}

// Runs the program from start-up in a directory of its own: turn by turn, or through the main
// loop. guarded: hiscore guard entries, set as LoadHiscores sets them before the reset.
ProgramRun RunProgramOnce(const std::vector<uint8_t>& image, const std::vector<std::string>& options, uint64_t frames,
                   bool mainLoop, const std::vector<uint32_t>& guarded) {
  ResetFrontEndForTest();
  ScopedTempDir directory;
  WriteImageFile("game.gb", image);
  ProgramRun run;
  Recording = &run;
  Keys.Next = 0;
  FramesWanted = frames;
  Headless.OnFrameStart = OnFrameStart;
  std::vector<std::string> arguments = options;
  arguments.push_back("game.gb");
  EXPECT_TRUE(StartProgram(arguments));
  for (size_t i = 0; i < guarded.size(); i++) Machine.HiscoreGuardTable[i] = guarded[i];
  if (mainLoop) {
    RunMainLoop();
  } else {
    while (RunTurn()) {
    }
    if (Emulation.QuitRequest != QuitEnded) RunExitSequence();
  }
  EXPECT_FALSE(ReadPages.InUse) << "the main loop leaves every read to the chain again";
  Headless.OnFrameStart = nullptr;
  Recording = nullptr;
  FinishRun(run);
  return run;
}

// frames: how many V-blanks the program runs for; a program may end sooner with a message,
// the same in both runs.
void ExpectSameRuns(const std::vector<uint8_t>& image, uint64_t frames, const std::vector<std::string>& options = {},
                    const std::vector<uint32_t>& guarded = {}) {
  const ProgramRun plain = RunProgramOnce(image, options, frames, false, guarded);
  const ProgramRun fast = RunProgramOnce(image, options, frames, true, guarded);
  ASSERT_GT(plain.Frames.size(), 10u) << "the program runs; it stopped with: " << plain.StopMessage;
  ExpectSameRun(plain, fast);
}

// A whole cartridge in assembly, its header included (tools/include names the registers and
// holds the logo); size bytes, unwritten bytes 0xFF.
std::vector<uint8_t> AssembleCartridge(const std::string& source, uint32_t size) {
  AsmOptions options;
  options.ImageSize = size;
  options.FillByte = 0xFF;
  options.FixChecksums = true;
  const std::string text = "        INCLUDE \"" LUMO_INCLUDE_DIR "/registers.inc\"\n" + source;
  if (!AssembleText(text, "test.asm", options)) {
    std::string errors;
    for (const std::string& error : Asm.Errors) errors += error + "\n";
    ADD_FAILURE() << errors;
  }
  return Asm.Image;
}

// The header of a test cartridge: type, ROM size code, RAM size code.
std::string Header(uint8_t type, uint8_t romSize, uint8_t ramSize) {
  return "        ORG $0100\n"
         "        nop\n"
         "        jp Main\n"
         "        INCLUDE \"" LUMO_INCLUDE_DIR "/logo.inc\"\n"
         "        DB \"FAST LOOP\"\n"
         "        DS 16 - 9\n"
         "        DB \"00\", $00, " + std::to_string(type) + ", " + std::to_string(romSize) + ", " +
         std::to_string(ramSize) + ", $01, $00, $00, $00\n"
         "        DW $0000\n";
}

// The timer at every period and the LCD's status requests, on a processor that never waits:
// instructions of every cost (RST and LD (a16),SP among them, so that the 16-cycle timer falls
// behind), DIV, TIMA, LY, STAT and IF read into a log, TAC, DIV, LYC, STAT, IF, IE (through
// LD (HL),A), LY and LCDC written, EI and DI, a HALT with IME 0 and one that waits, a serial
// transfer, code run from high RAM and from self-changing work RAM, DIV read in a tight loop,
// pending requests enabled by a write to IE; the handlers count, the timer's enables
// interrupts at once so that they nest.
std::string TimerAndLcdProgram() {
  return R"(
        ORG $0038
        ret
        ORG $0040
        jp Handler.vblank
        ORG $0048
        jp Handler.stat
        ORG $0050
        jp Handler.timer
        ORG $0058
        jp Handler.serial
        ORG $0060
        reti
)" + Header(0x00, 0x00, 0x00) +
         R"(
hCount          EQU $FF80
hCounts         EQU $FF81               ; one per handler
hCode           EQU $FF90               ; a routine in high RAM
LOG             EQU $C000
WRAM_CODE       EQU $D000

Main:
        ld sp, $DFF0
        ld hl, HighCode
        ld de, hCode
        ld b, HighCodeEnd - HighCode
.copyHigh:
        ld a, (hl+)
        ld (de), a
        inc de
        dec b
        jr nz, .copyHigh
        ld hl, RamCode
        ld de, WRAM_CODE
        ld b, RamCodeEnd - RamCode
.copyRam:
        ld a, (hl+)
        ld (de), a
        inc de
        dec b
        jr nz, .copyRam
        xor a
        ldh (IF), a
        ldh (hCount), a
        ld a, $F0
        ldh (TMA), a
        ld a, $05               ; on, 16 cycles
        ldh (TAC), a
        ld a, $78               ; every status select
        ldh (STAT), a
        ld a, 40
        ldh (LYC), a
        ld a, $0F
        ldh (IE), a
        ei
        ld hl, LOG
Loop:
        ldh a, (DIV)
        ld (hl+), a
        ldh a, (TIMA)
        ld (hl+), a
        ldh a, (LY)
        ld (hl+), a
        ldh a, (STAT)
        ld (hl+), a
        ldh a, (IF)
        ld (hl+), a
        ld a, h
        cp $C4
        jr c, .logged
        ld h, $C0
.logged:
        push hl
        pop de
        rst $38
        ld ($C800), sp
        call hCode
        call WRAM_CODE
        add hl, de
        ld h, d
        ld l, e
        ldh a, (hCount)
        inc a
        ldh (hCount), a
        and $1F
        jr nz, Loop
        ; every 32 turns of the loop: the timer's period and enable, DIV, LYC, the selects
        ldh a, (hCount)
        swap a
        and $07
        ldh (DIV), a            ; DIV cleared after instructions that only count
        ldh (TAC), a
        ldh a, (LYC)
        add a, 23
        cp 154
        jr c, .lyc
        sub 154
.lyc:
        ldh (LYC), a
        ldh a, (STAT)
        xor $28
        ldh (STAT), a
        ldh a, (hCount)
        and $3F
        jr nz, Loop
        ; every 64: IF cleared, IE through HL, a serial transfer, HALT with IME 0, LY written
        push hl
        xor a
        ldh (IF), a
        ld hl, IE
        ld a, (hl)
        xor $02
        ld (hl), a
        pop hl
        ld a, $81
        ldh (SC), a
        di
        halt
        inc a
        ldh (LY), a
        ei
        ldh a, (hCount)
        and $7F
        jr nz, Loop
        ; every 128: DIV, TIMA and LY read in a tight loop without interrupts
        di
        push hl
        ld hl, LOG + $400
        ld b, 0
.tight:
        ldh a, (DIV)
        ld (hl+), a
        ldh a, (TIMA)
        ld (hl+), a
        ldh a, (LY)
        ld (hl+), a
        dec b
        jr nz, .tight
        ; every request pending, none enabled, then IE written through HL: the dispatch
        ; follows that instruction
        ld a, $1F
        ldh (IF), a
        ld hl, IE
        ld a, (hl)
        ld (hl), 0
        ei
        nop
        nop
        ld (hl), a
        pop hl
        ; the LCD off and on again, then a HALT that waits for an interrupt
        ldh a, (LCDC)
        xor $80
        ldh (LCDC), a
        nop
        nop
        xor $80
        ldh (LCDC), a
        halt
        nop
        jp Loop

Handler:
.vblank:
        push af
        ld a, 1
        jr .count
.stat:
        push af
        ld a, 2
        jr .count
.timer:
        ei
        push af
        ld a, 3
        jr .count
.serial:
        push af
        ld a, 4
.count:
        push hl
        add a, hCounts & $FF
        ld l, a
        ld h, $FF
        inc (hl)
        pop hl
        pop af
        reti

; Copied to high RAM: reads DIV and the timer's registers from there.
HighCode:
        ldh a, (DIV)
        ld b, a
        ldh a, (TAC)
        ld c, a
        ret
HighCodeEnd:

; Copied to work RAM: counts in its own operand.
RamCode:
        ld a, 0
        inc a
        ld (WRAM_CODE + 1), a
        ret
RamCodeEnd:
)";
}

// Bank switches of an MBC1 cartridge of 1 MB with 32 KB of RAM: a routine in every bank called
// through both bank registers, a switch made by code running in the switchable bank (the next
// fetch comes from the new bank), an instruction whose operand lies across 0x3FFF/0x4000,
// bank 0 selected (shows bank 1), the banking model switched with RAM banks, OAM DMA from
// banked ROM, cartridge RAM and work RAM, the work RAM mirror and the unmapped ranges. After
// 768 rounds (about 110 frames) it reads past the end of the ROM, which ends the run with a
// message.
std::string BanksProgram() {
  std::string banks;
  for (int bank = 1; bank < 64; bank++) {
    banks += "        BANK " + std::to_string(bank) + "\n";
    banks += "        DB " + std::to_string(bank) + "\n";  // at $4000, then the routine at $4001
    banks += "        ld a, " + std::to_string(bank) + "\n        ret\n";
    banks += "        DS $10 - 4, " + std::to_string(bank) + "\n";
    // At $4010: switch to the bank in B from here, then fall into the new bank's code.
    banks += "        ld a, b\n        ld ($2000), a\n        ld a, " + std::to_string(bank) + "\n        ret\n";
    banks += "        DS $100 - $17, " + std::to_string(bank * 3) + "\n";
  }
  return R"(
        ORG $0040
        reti
)" + Header(0x03, 0x05, 0x03) +
         R"(
hRound          EQU $FF80
LOG             EQU $C000

Main:
        ld sp, $DFF0
        ld a, $0A
        ld ($0000), a           ; RAM enable (always on)
        xor a
        ldh (hRound), a
        ldh (hRound + 1), a
        ld a, INT_VBLANK
        ldh (IE), a
        ei
        ld hl, LOG
Round:
        ld c, 1
.bank:
        ld a, c
        and $1F
        ld ($2000), a           ; low five bits
        ld a, c
        swap a
        rrca
        and $03
        ld ($4000), a           ; high two bits
        call $4001
        ld (hl+), a
        ld a, ($7FFF)
        ld (hl+), a
        ld a, h
        cp $C8
        jr c, .logged
        ld h, $C0
.logged:
        inc c
        ld a, c
        cp 64
        jr nz, .bank
        ; code in the switchable bank switches to another and runs on there
        xor a
        ld ($4000), a
        ld a, 3
        ld ($2000), a
        ld b, 5
        call $4010
        ld (hl+), a
        ; bank 0 selected: bank 1 shows
        xor a
        ld ($2000), a
        ld a, ($4000)
        ld (hl+), a
        ; an operand across 0x3FFF/0x4000
        call Straddle
        ld (hl+), a
        ; model 2: the high bits select the RAM bank, ROM banks 1-31 only
        ld a, 1
        ld ($6000), a
        ld b, 4
.ram:
        ld a, b
        dec a
        ld ($4000), a
        ld ($A000), a
        ld a, ($A000)
        ld ($BFFF), a
        dec b
        jr nz, .ram
        xor a
        ld ($6000), a
        ; OAM DMA from banked ROM, cartridge RAM, work RAM
        ld a, 7
        ld ($2000), a
        ld a, $40
        ldh (DMA), a
        ld a, $A0
        ldh (DMA), a
        ld a, $C0
        ldh (DMA), a
        ; the mirror and the unmapped ranges
        ld a, l
        ld ($E123), a
        ld a, ($C123)
        ld ($FEA5), a
        ld a, ($FEA5)
        ld ($FF60), a
        ld a, ($FF60)
        ld (hl+), a
        ldh a, (hRound)         ; 768 rounds
        inc a
        ldh (hRound), a
        jp nz, Round
        ldh a, (hRound + 1)
        inc a
        ldh (hRound + 1), a
        cp 3
        jp nz, Round
        ; past the end of the ROM: bank 0x40 does not exist
        ld a, $01
        ld ($6000), a
        ld a, $20
        ld ($2000), a
        ld a, 3
        ld ($4000), a
        xor a
        ld ($6000), a
        ld a, ($4000)
        jr @

        ORG $3FF0
Straddle:
        jp $3FFF
        ORG $3FFF
        DB $3E                  ; LD A,d8 with its operand at $4000, then the bank's routine
)" + banks;
}

class FastLoopTest : public ::testing::Test {
 protected:
  void TearDown() override { ResetFrontEndForTest(); }
};

TEST_F(FastLoopTest, BusyCartridge) { ExpectSameRuns(ReadFile(LUMO_BUSY_CARTRIDGE), 600); }

// With the hiscore guard on bytes the game writes, and the start-up image mapped at first.
TEST_F(FastLoopTest, GameCartridgeWithTheGuardAndTheStartupImage) {
  ExpectSameRuns(ReadFile(LUMO_GAME_CARTRIDGE), 600, {"--BOOTLOGO"}, {0xC0C0, 0xC0C1, 0xFF81, 0xFF82, 0xD000});
}

TEST_F(FastLoopTest, WaitingCartridgeWithSkippedFrames) {
  ExpectSameRuns(ReadFile(LUMO_WAITING_CARTRIDGE), 300, {"--SKIPFRAMES", "3"});
}

TEST_F(FastLoopTest, TimerAndLcd) { ExpectSameRuns(AssembleCartridge(TimerAndLcdProgram(), 0x8000), 500); }

TEST_F(FastLoopTest, BankSwitchesToTheEndOfTheRom) {
  ExpectSameRuns(AssembleCartridge(BanksProgram(), 0x100000), 500);
}

// The published mode keeps its loop of full turns, every read through the chain.
TEST_F(FastLoopTest, PublishedMode) {
  ExpectSameRuns(ReadFile(LUMO_GAME_CARTRIDGE), 300, {"--ACCURATE"});
  ExpectSameRuns(AssembleCartridge(BanksProgram(), 0x100000), 200, {"--ACCURATE"});
}

}  // namespace
