// Quiet HALT steps run in batches (core/halt_batch.h) must leave the machine exactly as the
// steps one by one do. Each program here runs twice through the start-up sequence and the
// main loop's turns, with the same scripted keys (buttons, turbo, layer toggles, a screenshot,
// save and load state, reset), once turn by turn and once with batches. Every turn of the
// batched run must end where a turn of the other ended, with the same registers, counters,
// marks, notice and pacing; at every V-blank and at the end the whole machine, the emulated
// and the host screen and the link port output must agree.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "cart/battery.h"
#include "cart/mbc.h"
#include "cart/rom.h"
#include "core/halt_batch.h"
#include "core/interrupts.h"
#include "core/lcd.h"
#include "core/machine.h"
#include "core/mode.h"
#include "core/quit.h"
#include "frontend/cmdline.h"
#include "frontend/console.h"
#include "frontend/frame_end.h"
#include "frontend/mainloop.h"
#include "host/headless.h"
#include "tests/support/cartbuilder.h"
#include "tests/support/front_support.h"
#include "tests/support/program_runs.h"
#include "video/message.h"
#include "video/present.h"
#include "video/render.h"

namespace {

constexpr uint64_t FramesPerRun = 200;

// Held across polls and released, so that every function fires; frames apart enough for the
// notices, the reset pause and the state files to be seen by the program afterwards.
const KeyEvent Script[] = {
    {8, KeyDown, true},  {12, KeyDown, false}, {16, KeyAlt, true},  {19, KeyAlt, false}, {24, KeyF1, true},
    {26, KeyF1, false},  {30, KeyRet, true},   {31, KeyRet, false}, {40, KeyF5, true},   {42, KeyF5, false},
    {50, KeyF2, true},   {52, KeyF2, false},   {60, KeyX, true},    {75, KeyX, false},   {90, KeyF7, true},
    {92, KeyF7, false},  {110, KeyF9, true},   {112, KeyF9, false}, {120, KeyF1, true},  {122, KeyF1, false},
    {140, KeyF10, true}, {142, KeyF10, false}, {160, KeyAlt, true}, {185, KeyAlt, false},
};

// The state a main-loop turn leaves, without the memory areas (which only instructions write,
// and which the V-blank snapshots cover), as one hash.
uint64_t TurnHash() {
  const MachineState& m = Machine;
  struct {
    uint8_t Registers[8];
    uint32_t PC, SP, FrameCycles, LineCycles, TimerAccumulator, FramesPresented, LockCount;
    uint8_t IME, Halted, HaltBug, StepCycles, DividerCountdown, CurrentLine, LastLy, LastRenderedLine, SkipCounter;
    uint8_t JoypadNibble, LastJoypadNibble, IoRegs[IoRegsSize], IE;
    uint64_t NextInputPoll, OsdExpiry, CloseKeyCheckMark, FpsClockMark, TurboMarks[2], SleptMs;
    double LastFpsUpdate, Clock;
    size_t MessageLength, SerialBytes, Keys;
  } state{};
  std::memcpy(state.Registers, &m.A, 8);
  state.PC = m.PC, state.SP = m.SP, state.FrameCycles = m.FrameCycles, state.LineCycles = m.LineCycles;
  state.TimerAccumulator = m.TimerAccumulator, state.FramesPresented = Frames.FramesPresented;
  state.LockCount = Headless.LockCount;
  state.IME = m.IME, state.Halted = m.Halted, state.HaltBug = m.HaltBug, state.StepCycles = m.StepCycles;
  state.DividerCountdown = m.DividerCountdown, state.CurrentLine = m.CurrentLine, state.LastLy = m.LastLy;
  state.LastRenderedLine = m.LastRenderedLine, state.SkipCounter = Frames.SkipCounter;
  state.JoypadNibble = m.JoypadNibble, state.LastJoypadNibble = m.LastJoypadNibble;
  std::memcpy(state.IoRegs, m.IoRegs, IoRegsSize);
  state.IE = RegIE();
  state.NextInputPoll = m.NextInputPoll, state.OsdExpiry = Marks.OsdExpiry, state.CloseKeyCheckMark = Marks.CloseKeyCheckMark;
  state.FpsClockMark = Marks.FpsClockMark, state.TurboMarks[0] = Marks.TurboMark[0], state.TurboMarks[1] = Marks.TurboMark[1];
  state.SleptMs = Headless.SleptMs, state.LastFpsUpdate = Marks.LastFpsUpdate, state.Clock = Headless.ClockSeconds;
  state.MessageLength = OsdMessage.size(), state.SerialBytes = Headless.SerialBytes.size();
  state.Keys = Headless.KeyBuffer.size();
  return Hash(&state, sizeof state);
}

struct TurnRecord {
  uint64_t TotalCycles, Hash;
};

struct Run : ProgramRun {
  std::vector<TurnRecord> Turns;  // after every turn (kept for the turn-by-turn run only)
};
Run* Recording = nullptr;
KeyScript Keys = {Script, std::size(Script), 0};

void OnFrameStart() {
  PlayKeys(Keys);
  Recording->Frames.push_back(Snapshot(Headless.FramesStarted % 8 == 0));
  if (Headless.FramesStarted >= FramesPerRun && Emulation.QuitRequest == QuitNone) Emulation.QuitRequest = QuitExit;
}

// Runs the program from start-up in a directory of its own, turn by turn or with batches. A
// batched run compares itself after every turn with the turn-by-turn run (given as single):
// each of its turns ends where one of the single run's turns ended, with the same state.
Run RunProgramOnce(const std::vector<uint8_t>& image, const std::vector<std::string>& options, const Run* single) {
  ResetFrontEndForTest();
  HaltBatching = single != nullptr;
  ScopedTempDir directory;
  WriteImageFile("game.gb", image);
  Run run;
  Recording = &run;
  Keys.Next = 0;
  Headless.OnFrameStart = OnFrameStart;
  std::vector<std::string> arguments = options;
  arguments.push_back("game.gb");
  EXPECT_TRUE(StartProgram(arguments));
  size_t matched = 0;
  while (RunTurn()) {
    const TurnRecord turn{Machine.TotalCycles, TurnHash()};
    if (!single) {
      run.Turns.push_back(turn);
      continue;
    }
    // Cycles only grow between two resets or loads, so the match is the next record with them.
    while (matched < single->Turns.size() && single->Turns[matched].TotalCycles != turn.TotalCycles) matched++;
    if (matched == single->Turns.size()) {
      ADD_FAILURE() << "no turn of the turn-by-turn run ended at " << turn.TotalCycles << " cycles";
      break;
    }
    if (single->Turns[matched].Hash != turn.Hash) {
      ADD_FAILURE() << "the turn ending at " << turn.TotalCycles << " cycles left another state (turn "
                    << matched + 1 << " of the turn-by-turn run)";
      break;
    }
  }
  if (Emulation.QuitRequest != QuitEnded) RunExitSequence();
  Headless.OnFrameStart = nullptr;
  Recording = nullptr;
  FinishRun(run);
  HaltBatching = true;
  return run;
}

void ExpectSameRuns(const std::vector<uint8_t>& image, const std::vector<std::string>& options = {}) {
  const Run single = RunProgramOnce(image, options, nullptr);
  const Run batched = RunProgramOnce(image, options, &single);
  ASSERT_EQ(single.Frames.size(), FramesPerRun) << "the program ran all its frames";
  ExpectSameRun(single, batched);
  EXPECT_TRUE(Headless.Exited);
  EXPECT_EQ(Headless.ExitCode, 0);
}

// ---- Small programs that wait in HALT for the interrupts of every source.

constexpr uint8_t RegIeLow = 0xFF;  // LDH address of IE

// Interrupt enable and a clean IF, then EI and a HALT loop; the handlers at the vectors jump
// to code at 0x0200 and further.
TestCart& WaitLoop(TestCart& cart, uint8_t enabled) {
  cart.LdA(enabled).Emit({0xE0, RegIeLow});   // LDH (IE),A
  cart.Emit({0xAF, 0xE0, 0x0F});              // XOR A; LDH (IF),A
  cart.Ei();
  cart.Halt().Nop().Emit({0x18, 0xFC});       // loop: HALT; NOP; JR loop
  return cart;
}

void Vector(TestCart& cart, uint16_t vector, uint16_t handler) { cart.At(vector).Jp(handler); }

// Timer at every period (the handler moves TAC on, so that the accumulator is left with
// remainders of other periods), and a V-blank handler that reads DIV, scrolls and switches the
// LCD off and on every 16 frames.
std::vector<uint8_t> TimerProgram() {
  TestCart cart;
  cart.LdSp(0xDFF0);
  cart.LdA(0xF0).Emit({0xE0, 0x06});  // TMA
  cart.LdA(0x05).Emit({0xE0, 0x07});  // TAC: on, 16 cycles
  WaitLoop(cart, IntTimer | IntVBlank);
  Vector(cart, 0x50, 0x0200);
  cart.At(0x0200).Emit({0xF5, 0xFA, 0x00, 0xC0, 0x3C, 0xEA, 0x00, 0xC0});  // PUSH AF; LD A,(C000); INC A; LD (C000),A
  cart.Emit({0xE6, 0x03, 0xF6, 0x04, 0xE0, 0x07});                        // AND 3; OR 4; LDH (TAC),A
  cart.Emit({0xF1, 0xD9});                                                 // POP AF; RETI
  Vector(cart, 0x40, 0x0240);
  cart.At(0x0240).Emit({0xF5, 0xF0, 0x04, 0xEA, 0x01, 0xC0});  // PUSH AF; LDH A,(DIV); LD (C001),A
  cart.Emit({0xF0, 0x43, 0x3C, 0xE0, 0x43});                   // LDH A,(SCX); INC A; LDH (SCX),A
  cart.Emit({0xFA, 0x02, 0xC0, 0x3C, 0xEA, 0x02, 0xC0});       // LD A,(C002); INC A; LD (C002),A
  cart.Emit({0xE6, 0x0F, 0x20, 0x06});                         // AND 0x0F; JR NZ,+6
  cart.Emit({0xF0, 0x40, 0xEE, 0x80, 0xE0, 0x40});             // LDH A,(LCDC); XOR 0x80; LDH (LCDC),A
  cart.Emit({0xF1, 0xD9});                                     // POP AF; RETI
  return cart.Build();
}

// LY coincidence and mode 2 requests: the handler records LY, moves LYC on and switches the
// mode 2 select on and off, so that requests come on some lines and repeat on others.
std::vector<uint8_t> LcdStatusProgram() {
  TestCart cart;
  cart.LdSp(0xDFF0);
  cart.LdA(0x60).Emit({0xE0, 0x41});  // STAT: coincidence and mode 2 selects
  cart.LdA(0x20).Emit({0xE0, 0x45});  // LYC
  WaitLoop(cart, IntLcdStat);
  Vector(cart, 0x48, 0x0300);
  cart.At(0x0300).Emit({0xF5, 0xF0, 0x44, 0xEA, 0x10, 0xC0});  // PUSH AF; LDH A,(LY); LD (C010),A
  cart.Emit({0xF0, 0x45, 0xC6, 0x11, 0xE6, 0x7F, 0xE0, 0x45});  // LDH A,(LYC); ADD 0x11; AND 0x7F; LDH (LYC),A
  cart.Emit({0xF0, 0x41, 0xEE, 0x20, 0xE0, 0x41});              // LDH A,(STAT); XOR 0x20; LDH (STAT),A
  cart.Emit({0xF1, 0xD9});                                      // POP AF; RETI
  return cart.Build();
}

// The joypad interrupt: the handler reads P1, sends it over the link port and switches the row.
std::vector<uint8_t> JoypadProgram() {
  TestCart cart;
  cart.LdSp(0xDFF0);
  cart.LdA(0x10).Emit({0xE0, 0x00});  // P1: the button row
  WaitLoop(cart, IntJoypad);
  Vector(cart, 0x60, 0x0400);
  cart.At(0x0400).Emit({0xF5, 0xF0, 0x00, 0xE0, 0x01});  // PUSH AF; LDH A,(P1); LDH (SB),A
  cart.Emit({0x3E, 0x81, 0xE0, 0x02});                   // LD A,0x81; LDH (SC),A
  cart.Emit({0xF0, 0x00, 0xEE, 0x30, 0xE6, 0x30, 0xE0, 0x00});  // LDH A,(P1); XOR 0x30; AND 0x30; LDH (P1),A
  cart.Emit({0xF1, 0xD9});                                      // POP AF; RETI
  return cart.Build();
}

// A HALT with IME 0 first (it does not wait), then a HALT that waits for good: nothing is
// enabled, while V-blank and timer requests pile up in IF.
std::vector<uint8_t> ForeverProgram() {
  TestCart cart;
  cart.LdSp(0xDFF0);
  cart.LdA(0x04).Emit({0xE0, 0x07});  // TAC: on, 1024 cycles
  cart.Di().Halt().Emit({0x3C});      // HALT with IME 0: INC A runs twice
  WaitLoop(cart, 0x00);
  return cart.Build();
}

// The waiting loop in a switchable bank of an MBC1 cartridge, woken by V-blank.
std::vector<uint8_t> BankedProgram() {
  TestCart cart(0x10000, 0x01, 0x01);
  cart.LdSp(0xDFF0);
  cart.LdA(0x02).LdMemA(0x2000);  // ROM bank 2 at 0x4000
  cart.Jp(0x4000);
  cart.At(0x8000);  // bank 2, console address 0x4000
  WaitLoop(cart, IntVBlank);
  Vector(cart, 0x40, 0x0500);
  cart.At(0x0500).Emit({0xF5, 0xF0, 0x42, 0x3C, 0xE0, 0x42, 0xF1, 0xD9});  // PUSH AF; SCY += 1; POP AF; RETI
  return cart.Build();
}

// An MBC3 cartridge whose V-blank handler writes LY in its 16th run: LY shows 0 until the next
// line, and the write sets the notice "LY RESET", armed at an instruction's end rather than at
// an input poll, so that it expires while the processor waits.
std::vector<uint8_t> LyWriteProgram() {
  TestCart cart(0x8000, 0x11, 0x00);
  cart.LdSp(0xDFF0);
  WaitLoop(cart, IntVBlank);
  Vector(cart, 0x40, 0x0600);
  cart.At(0x0600).Emit({0xF5, 0xFA, 0x30, 0xC0, 0x3C, 0xEA, 0x30, 0xC0});  // PUSH AF; LD A,(C030); INC A; LD (C030),A
  cart.Emit({0xFE, 0x10, 0x20, 0x02, 0xE0, 0x44});                        // CP 16; JR NZ,+2; LDH (LY),A
  cart.Emit({0xF1, 0xD9});                                                 // POP AF; RETI
  return cart.Build();
}

// Code running in the I/O registers: a HALT at 0xFF05, which is TIMA. The timer counts the
// opcode on while the processor waits, so that after a few steps the fetch finds another
// instruction (LD (HL),A, LD A,r, ADD A,r...). That instruction runs, then TMA (JP) and TAC
// with the unused 0xFF08 (its address, 0x0006) lead back to the ROM, which sends A over the
// link port, puts the HALT back into TIMA and jumps to it again. Nothing is enabled in IE.
std::vector<uint8_t> HaltInTimaProgram() {
  TestCart cart;
  cart.LdSp(0xDFF0).LdHl(0xC100);
  cart.Emit({0xAF, 0xE0, RegIeLow});  // XOR A; LDH (IE),A
  cart.LdA(0xC3).Emit({0xE0, 0x06});  // TMA: JP a16
  cart.LdA(0x06).Emit({0xE0, 0x07});  // TAC: on, 64 cycles; the low byte of the JP's target
  cart.Ei().Jp(0x0006);
  cart.At(0x0006).Emit({0xE0, 0x01, 0x3E, 0x81, 0xE0, 0x02});  // LDH (SB),A; LD A,0x81; LDH (SC),A
  cart.LdA(0x76).Emit({0xE0, 0x05});                            // LDH (TIMA),A: HALT
  cart.Jp(0xFF05);
  return cart.Build();
}

class HaltBatchTest : public ::testing::Test {
 protected:
  void TearDown() override {
    HaltBatching = true;
    ResetFrontEndForTest();
  }
};

TEST_F(HaltBatchTest, WaitingCartridge) { ExpectSameRuns(ReadFile(LUMO_WAITING_CARTRIDGE)); }

TEST_F(HaltBatchTest, DemoCartridgeWithTurboAAndSkippedFrames) {
  ExpectSameRuns(ReadFile(LUMO_DEMO_CARTRIDGE),
                 {"--SKIPFRAMES", "2", "--INPUT", "kb.up", "kb.down", "kb.left", "kb.right", "kb.ret", "kb.tab",
                  "kb.ctrl", "kb.alt", "none", "kb.x"});
}

TEST_F(HaltBatchTest, TimerAtEveryPeriodAndTheLcdSwitchedOffAndOn) { ExpectSameRuns(TimerProgram()); }

TEST_F(HaltBatchTest, LyCoincidenceAndModeRequests) { ExpectSameRuns(LcdStatusProgram()); }

// The published mode's waits run up to the next event of a clocked component at once.
TEST_F(HaltBatchTest, PublishedMode) {
  for (const std::vector<uint8_t>& image : {ReadFile(LUMO_WAITING_CARTRIDGE), TimerProgram(), LcdStatusProgram()})
    ExpectSameRuns(image, {"--accurate"});
}

TEST_F(HaltBatchTest, JoypadInterruptAndLinkPort) { ExpectSameRuns(JoypadProgram()); }

TEST_F(HaltBatchTest, AHaltThatWaitsForGood) { ExpectSameRuns(ForeverProgram()); }

TEST_F(HaltBatchTest, WaitingInASwitchableBank) { ExpectSameRuns(BankedProgram()); }

TEST_F(HaltBatchTest, LyWritesAndNoticesThatExpireWhileWaiting) { ExpectSameRuns(LyWriteProgram()); }

TEST_F(HaltBatchTest, AHaltInTheTimerCounter) { ExpectSameRuns(HaltInTimaProgram()); }

// The same with the published behaviour, whose timer (an edge counter) and status line the
// batches then work with.
TEST_F(HaltBatchTest, WaitingCartridgePublished) { ExpectSameRuns(ReadFile(LUMO_WAITING_CARTRIDGE), {"--ACCURATE"}); }

TEST_F(HaltBatchTest, DemoCartridgePublished) {
  ExpectSameRuns(ReadFile(LUMO_DEMO_CARTRIDGE), {"--ACCURATE", "--SKIPFRAMES", "2"});
}

TEST_F(HaltBatchTest, TimerAtEveryPeriodPublished) { ExpectSameRuns(TimerProgram(), {"--ACCURATE"}); }

TEST_F(HaltBatchTest, LyCoincidenceAndModeRequestsPublished) { ExpectSameRuns(LcdStatusProgram(), {"--ACCURATE"}); }

TEST_F(HaltBatchTest, JoypadInterruptAndLinkPortPublished) { ExpectSameRuns(JoypadProgram(), {"--ACCURATE"}); }

// The batches are there: with them, the waiting cartridge runs in far fewer turns.
TEST_F(HaltBatchTest, BatchesReplaceMostTurns) {
  const std::vector<uint8_t> image = ReadFile(LUMO_WAITING_CARTRIDGE);
  ResetFrontEndForTest();
  ScopedTempDir directory;
  WriteImageFile("game.gb", image);
  ParseCommandLine({"--NOSPEEDLIMIT", "game.gb"});
  ASSERT_TRUE(OpenHostScreen(""));
  ASSERT_TRUE(LoadRom("game.gb"));
  DecodeCartridgeHeader();
  SelectMbcRoutines();
  ResetMachine();
  uint64_t turns = 0;
  while (Machine.TotalCycles < 60u * CyclesPerFrame) {
    ASSERT_TRUE(RunTurn());
    turns++;
  }
  EXPECT_LT(turns, 60u * CyclesPerFrame / 4 / 5) << "a fifth of one turn per 4 cycles, at most";
}

}  // namespace
