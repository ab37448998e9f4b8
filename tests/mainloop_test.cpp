#include <gtest/gtest.h>

#include "cart/battery.h"
#include "cart/rom.h"
#include "core/bus.h"
#include "core/interrupts.h"
#include "core/lcd.h"
#include "core/machine.h"
#include "core/quit.h"
#include "frontend/cmdline.h"
#include "frontend/frame_end.h"
#include "frontend/input.h"
#include "frontend/mainloop.h"
#include "host/headless.h"
#include "host/host.h"
#include "tests/support/cartbuilder.h"
#include "tests/support/front_support.h"
#include "video/message.h"
#include "video/render.h"

namespace {

// Scan codes of the default bindings.
constexpr uint8_t KeyF1 = 59, KeyF2 = 60, KeyF5 = 63, KeyF7 = 65, KeyF8 = 66, KeyF9 = 67, KeyF10 = 68, KeyEsc = 1;
constexpr uint8_t KeyUp = 72, KeyDown = 80, KeyLeft = 75, KeyRight = 77, KeyRet = 28, KeyTab = 15, KeyCtrl = 29,
                  KeyAlt = 56;
constexpr int AltF4 = HostExtendedKey(0x6B);

class MainLoopTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetFrontEndForTest();
    InstallCart(TestCart().LoopForever().Build());
    Frames.NoSpeedLimit = 1;
  }

  // One input poll at an absolute cycle count, as the loop makes it.
  void PollAt(uint64_t cycles) {
    Machine.TotalCycles = cycles;
    PollInput();
  }
  // Polls at the loop's pace: one interval further on.
  void Poll() { PollAt(Machine.TotalCycles + InputPollCycles); }

  // Runs turns until TotalCycles reaches the count; false if the loop ended first.
  bool RunTurnsTo(uint64_t cycles) {
    while (Machine.TotalCycles < cycles)
      if (!RunTurn()) return false;
    return true;
  }

  static uint8_t& IfReg() { return Machine.IoRegs[RegIF]; }
  static void Hold(uint8_t key, bool held = true) { Headless.KeysHeld[key] = held; }
};

TEST_F(MainLoopTest, AFunctionKeyFiresOnceWhenReleased) {
  Hold(KeyF1);
  for (int i = 0; i < 3; i++) Poll();
  EXPECT_EQ(Picture.BackgroundOff, 0) << "nothing happens while the key is held";
  EXPECT_EQ(Input.FunctionLatch[LatchBackground], 1);
  Hold(KeyF1, false);
  Poll();
  EXPECT_EQ(Picture.BackgroundOff, 1);
  EXPECT_EQ(OsdMessage, "BACKGROUND OFF");
  EXPECT_EQ(Input.FunctionLatch[LatchBackground], 0);
  Poll();
  EXPECT_EQ(Picture.BackgroundOff, 1);

  Hold(KeyF1);
  Poll();
  Hold(KeyF1, false);
  Poll();
  EXPECT_EQ(Picture.BackgroundOff, 0);
  EXPECT_EQ(OsdMessage, "BACKGROUND ON");
}

TEST_F(MainLoopTest, FunctionActions) {
  struct Step {
    uint8_t Key;
    const char* Message;  // nullptr: the notice is left as it was
  };
  const Step steps[] = {
      {KeyF2, "SPRITES OFF"},        {KeyF2, "SPRITES ON"},         {KeyF8, "AUTOSCREENSHOT ON"},
      {KeyF8, "AUTOSCREENSHOT OFF"}, {KeyF9, nullptr},
  };
  for (const Step& step : steps) {
    OsdMessage = "UNCHANGED";
    Hold(step.Key);
    Poll();
    Hold(step.Key, false);
    Headless.ClockSeconds += 3;
    Poll();
    EXPECT_EQ(OsdMessage, step.Message ? step.Message : "UNCHANGED") << int(step.Key);
    if (step.Key == KeyF8 && Frames.AutoScreenshot == 1) {
      EXPECT_EQ(Frames.LastScreenshotTime, Headless.ClockSeconds);
    }
  }
  EXPECT_EQ(Picture.SpritesOff, 0);
  EXPECT_EQ(Frames.AutoScreenshot, 0);
  EXPECT_EQ(Frames.ScreenshotRequest, 1);
  EXPECT_EQ(Emulation.QuitRequest, QuitNone);

  Hold(KeyEsc);
  Poll();
  EXPECT_EQ(Emulation.QuitRequest, QuitNone);
  Hold(KeyEsc, false);
  Poll();
  EXPECT_EQ(Emulation.QuitRequest, QuitExit);
}

TEST_F(MainLoopTest, ResetPausesAndRestartsTheGameAndMovesTheMarksAlong) {
  Machine.PC = 0x4321;
  Machine.TotalCycles = 50000000;
  Marks.CloseKeyCheckMark = 50000000;
  OsdMessage = "GAME SAVED";
  Marks.OsdExpiry = 55000000;
  Marks.TurboMark[0] = 50400000;
  Marks.TurboMark[1] = 1000;
  Input.FunctionLatch[LatchReset] = 1;
  PollInput();
  EXPECT_EQ(Headless.SleptMs, 500u);
  EXPECT_EQ(Machine.PC, 0x0100u);
  EXPECT_EQ(Machine.TotalCycles, 0u);
  EXPECT_EQ(Input.FunctionLatch[LatchReset], 0);
  EXPECT_EQ(Marks.CloseKeyCheckMark, 0u) << "the close key is looked at right away, not in an hour";
  EXPECT_EQ(Marks.OsdExpiry, 5000000u);
  EXPECT_EQ(Marks.TurboMark[0], 400000u);
  EXPECT_EQ(Marks.TurboMark[1], 0u);
}

// The cycles emulated go on by each turn's instruction also in the turns whose poll saves,
// loads (TotalCycles goes forward and back) or resets.
TEST_F(MainLoopTest, CyclesEmulatedCountEveryTurnAcrossLoadsAndResets) {
  ScopedTempDir dir;
  const std::pair<uint8_t, uint64_t> presses[] = {{KeyF5, 1000000}, {KeyF7, 3000000}, {KeyF7, 3500000}, {KeyF10, 4000000}};
  uint64_t counted = 0, jumps = 0;
  for (const auto& [key, at] : presses) {
    Hold(key);
    for (int phase = 0; phase < 2; phase++) {
      const uint64_t end = phase == 0 ? at : counted + 2 * InputPollCycles;
      while (counted < end) {
        const uint64_t total = Machine.TotalCycles;
        ASSERT_TRUE(RunTurn());
        if (Machine.TotalCycles != total + Machine.StepCycles) jumps++;
        counted += Machine.StepCycles;
        ASSERT_EQ(CyclesEmulated(), counted);
      }
      Hold(key, false);
    }
  }
  EXPECT_EQ(jumps, 3u) << "two loads and a reset";
}

TEST_F(MainLoopTest, LatchesUseTheirBytesAndFunctionsActInSlotOrder) {
  for (uint8_t key : {KeyF1, KeyF2, KeyF5, KeyF7, KeyF8, KeyF9, KeyF10, KeyEsc}) Hold(key);
  Poll();
  const uint8_t expected[FunctionLatchCount] = {1, 1, 0, 0, 1, 0, 1, 1, 1, 1, 1};
  for (int i = 0; i < FunctionLatchCount; i++) EXPECT_EQ(Input.FunctionLatch[i], expected[i]) << i;

  for (uint8_t key : {KeyF1, KeyF2, KeyF8}) Hold(key, false);
  Poll();
  EXPECT_EQ(OsdMessage, "AUTOSCREENSHOT ON") << "the automatic-screenshot toggle acts after the layer toggles";
  EXPECT_EQ(Picture.BackgroundOff, 1);
  EXPECT_EQ(Picture.SpritesOff, 1);
}

TEST_F(MainLoopTest, EachButtonBindingDrivesItsButton) {
  struct Case {
    uint8_t Key;
    Button Pressed;
  };
  const Case cases[] = {
      {KeyUp, ButtonUp},       {KeyDown, ButtonDown}, {KeyLeft, ButtonLeft}, {KeyRight, ButtonRight},
      {KeyRet, ButtonStart},   {KeyTab, ButtonSelect}, {KeyCtrl, ButtonB},   {KeyAlt, ButtonA},
  };
  for (const Case& c : cases) {
    Hold(c.Key);
    IfReg() = 0;
    Poll();
    for (int b = 0; b < ButtonCount; b++) EXPECT_EQ(Input.ButtonState[b], b == c.Pressed ? 1 : 0) << int(c.Key);
    EXPECT_EQ(IfReg(), IntJoypad);
    Hold(c.Key, false);
  }
}

TEST_F(MainLoopTest, HoldingAButtonRequestsTheJoypadInterruptOncePerPress) {
  Hold(KeyDown);
  Poll();
  EXPECT_EQ(IfReg() & IntJoypad, IntJoypad);
  IfReg() = 0;
  for (int i = 0; i < 5; i++) Poll();
  EXPECT_EQ(IfReg(), 0) << "still held: no second request";
  EXPECT_EQ(Input.ButtonState[ButtonDown], 1);
  Hold(KeyDown, false);
  Poll();
  EXPECT_EQ(Input.ButtonState[ButtonDown], 0);
  EXPECT_EQ(IfReg(), 0);
  Hold(KeyDown);
  Poll();
  EXPECT_EQ(IfReg(), IntJoypad);
}

TEST_F(MainLoopTest, AutoFireAlternatesPressedAndReleasedPhases) {
  std::string names[ButtonSlots] = {"kb.up", "kb.down", "kb.left", "kb.right", "kb.ret",
                                    "kb.tab", "kb.ctrl", "kb.alt",  "kb.s",     "kb.a"};
  ASSERT_EQ(SetButtonBindings(names), 0);
  Hold(30);  // kb.a: turbo A
  std::string states, requests;
  for (int k = 1; k <= 19; k++) {
    IfReg() = 0;
    PollAt(InputPollCycles * k + 1);
    states += char('0' + Input.ButtonState[ButtonA]);
    requests += IfReg() ? 'R' : '.';
  }
  // Pressed from the first poll for three intervals, released until the mark 800,000 cycles
  // after the release is passed, which here takes six intervals.
  EXPECT_EQ(states, "1110000001110000001");
  EXPECT_EQ(requests, "R........R........R");
  EXPECT_EQ(Input.ButtonState[ButtonB], 0);

  // Released in the pressed phase: A follows its plain binding again at the next poll.
  Hold(30, false);
  Poll();
  EXPECT_EQ(Input.ButtonState[ButtonA], 0);

  Hold(30);
  Marks.TurboMark[1] = 0;
  Poll();
  ASSERT_EQ(Input.ButtonState[ButtonA], 1);
  Hold(30, false);
  Hold(KeyAlt);
  IfReg() = 0;
  Poll();
  EXPECT_EQ(Input.ButtonState[ButtonA], 1) << "the plain binding keeps A held";
  EXPECT_EQ(IfReg(), 0);

  // While auto-fire is held, the plain binding is not looked at.
  Hold(30);
  for (int i = 0; i < 3; i++) Poll();
  EXPECT_EQ(Input.ButtonState[ButtonA], 0);
}

TEST_F(MainLoopTest, OnlyUsedJoysticksAreRead) {
  Headless.JoyButtons[1] = 0x0001;
  Poll();
  EXPECT_EQ(Headless.JoystickReads[0] + Headless.JoystickReads[1], 0u);

  std::string names[ButtonSlots] = {"kb.up", "kb.down", "kb.left", "kb.right", "joy2.b1",
                                    "kb.tab", "kb.ctrl", "kb.alt",  "none",     "none"};
  ASSERT_EQ(SetButtonBindings(names), 0);
  Poll();
  EXPECT_EQ(Headless.JoystickReads[0], 0u);
  EXPECT_EQ(Headless.JoystickReads[1], 1u);
  EXPECT_EQ(Mapping.JoyButtons[1], 0x0001u);
  EXPECT_EQ(Input.ButtonState[ButtonStart], 1);
}

TEST_F(MainLoopTest, NoticesLiveEightMillionCyclesFromTheirFirstTurn) {
  OsdMessage = "BACKGROUND OFF";
  ASSERT_TRUE(RunTurnsTo(4000000));
  EXPECT_EQ(OsdMessage, "BACKGROUND OFF");
  OsdMessage = "SPRITES OFF";
  uint64_t replacedAt = Machine.TotalCycles;
  while (!OsdMessage.empty()) ASSERT_TRUE(RunTurn());
  uint64_t lived = Machine.TotalCycles - replacedAt;
  EXPECT_GT(lived, 3900000u) << "a replacement keeps the running expiry";
  EXPECT_LT(lived, 4100000u);
  EXPECT_EQ(Marks.OsdExpiry, 0u);

  OsdMessage = "GAME SAVED";
  uint64_t setAt = Machine.TotalCycles;
  while (!OsdMessage.empty()) ASSERT_TRUE(RunTurn());
  EXPECT_GE(Machine.TotalCycles - setAt, OsdLifeCycles);
  EXPECT_LT(Machine.TotalCycles - setAt, OsdLifeCycles + 100);
}

// The clock is looked at every FpsClockCycles cycles, so the line comes within one such
// interval after the second.
TEST_F(MainLoopTest, FramesPerSecondLine) {
  Settings.ShowFps = 1;
  Frames.FramesPresented = 7;
  ASSERT_TRUE(RunTurn());
  ASSERT_EQ(Headless.PrintedLines.size(), 1u);
  EXPECT_EQ(Headless.PrintedLines[0], "7 FPS") << "the first turn already prints";
  EXPECT_EQ(Frames.FramesPresented, 0u);
  Frames.FramesPresented = 60;
  Headless.ClockSeconds += 0.999;
  ASSERT_TRUE(RunTurnsTo(Machine.TotalCycles + 2 * FpsClockCycles));
  EXPECT_EQ(Headless.PrintedLines.size(), 1u);
  Headless.ClockSeconds += 0.001;
  const uint64_t secondAt = Machine.TotalCycles;
  while (Headless.PrintedLines.size() == 1u && Machine.TotalCycles < secondAt + 2 * FpsClockCycles)
    ASSERT_TRUE(RunTurn());
  ASSERT_EQ(Headless.PrintedLines.size(), 2u);
  EXPECT_EQ(Headless.PrintedLines[1], "60 FPS");
  EXPECT_LE(Machine.TotalCycles - secondAt, FpsClockCycles + 32) << "within one look of the clock";

  Settings.ShowFps = 0;
  Frames.FramesPresented = 55;
  Headless.ClockSeconds += 1.0;
  ASSERT_TRUE(RunTurnsTo(Machine.TotalCycles + FpsClockCycles + 32));
  EXPECT_EQ(Frames.FramesPresented, 0u) << "counted afresh even when nothing is printed";
  EXPECT_EQ(Headless.PrintedLines.size(), 2u);
}

// A reset takes TotalCycles back below the mark: the clock is looked at again at once.
TEST_F(MainLoopTest, FramesPerSecondLineAfterTotalCyclesWentBack) {
  Settings.ShowFps = 1;
  ASSERT_TRUE(RunTurnsTo(100000));
  const size_t printed = Headless.PrintedLines.size();
  Machine.TotalCycles = 0;
  Headless.ClockSeconds += 1.0;
  ASSERT_TRUE(RunTurn());
  EXPECT_EQ(Headless.PrintedLines.size(), printed + 1);
}

TEST_F(MainLoopTest, AltF4IsNoticedWhenItReachesTheFrontOfTheBuffer) {
  Headless.KeyBuffer = {'a', HostExtendedKey(0x3E), AltF4, 'b'};
  ASSERT_TRUE(RunTurnsTo(4000000));
  EXPECT_EQ(Headless.KeyBuffer.size(), 2u) << "one key per check";
  while (RunTurn()) {
  }
  EXPECT_EQ(Emulation.QuitRequest, QuitCloseKey);
  EXPECT_GT(Machine.TotalCycles, 4000000u);
  EXPECT_LT(Machine.TotalCycles, 4000100u);
  EXPECT_EQ(Headless.KeyBuffer.size(), 1u);
}

TEST_F(MainLoopTest, TheExitSequenceEmptiesTheKeyBufferAndEnds) {
  Headless.KeyBuffer = {AltF4, 'q', 'w', HostExtendedKey(0x3B)};
  RunMainLoop();
  EXPECT_TRUE(Headless.KeyBuffer.empty());
  EXPECT_EQ(Headless.SleepCalls, 3u);
  EXPECT_EQ(Headless.SleptMs, 3u);
  EXPECT_TRUE(Headless.Exited);
  EXPECT_EQ(Headless.ExitCode, 0);
}

TEST_F(MainLoopTest, AQuitRequestFinishesTheTurnFirst) {
  Input.FunctionLatch[LatchQuit] = 1;
  Headless.KeyBuffer = {AltF4};
  EXPECT_FALSE(RunTurn());
  EXPECT_EQ(Emulation.QuitRequest, QuitCloseKey) << "the close-key check of the same turn still ran";
}

TEST_F(MainLoopTest, ThePollComesBetweenTheInstructionAndTheJoypadAndInterrupt) {
  REQUIRE_BUILT(JoypadComposes());
  InstallCart(TestCart().LoopForever().Build());
  Machine.IoRegs[RegP1] = 0x10;
  RegIE() = IntJoypad;
  Machine.IME = 1;
  Hold(KeyAlt);
  Machine.NextInputPoll = 1000;
  ASSERT_TRUE(RunTurn());
  EXPECT_EQ(Machine.IoRegs[RegP1], 0x1F) << "no poll yet";
  Machine.NextInputPoll = 0;
  ASSERT_TRUE(RunTurn());
  EXPECT_EQ(Input.ButtonState[ButtonA], 1);
  EXPECT_EQ(Machine.IoRegs[RegP1], 0x1E) << "composed after the poll of the same turn";
  EXPECT_EQ(Machine.PC, 0x0060u) << "dispatched in the same turn";
  EXPECT_EQ(Machine.IoRegs[RegIF] & IntJoypad, 0);
}

// The whole order of one turn: the instruction, the serial stub, the poll, the joypad
// register and the dispatch. The instruction starts a transfer and the poll sees A pressed in
// the same turn; the serial request, which has the higher priority, must already be there when
// the dispatch looks, so a transfer's interrupt is never a turn late.
TEST_F(MainLoopTest, OneTurnRunsInstructionSerialStubPollJoypadAndDispatchInThisOrder) {
  REQUIRE_BUILT(ProcessorRuns());
  REQUIRE_BUILT(JoypadComposes());
  Frames.NoSpeedLimit = 1;
  InstallCart(TestCart().LdA(0x81).Emit({0xE0, RegSC}).LoopForever().Build());  // LDH (SC),A
  Machine.PC = TestCodeStart;
  Machine.IoRegs[RegP1] = 0x10;
  Machine.IoRegs[RegIF] = 0x00;
  RegIE() = IntSerial | IntJoypad;
  Machine.IME = 1;
  Hold(KeyAlt);
  Machine.NextInputPoll = 1000;
  ASSERT_TRUE(RunTurn());  // LD A,0x81
  ASSERT_EQ(Machine.PC, TestCodeStart + 2);
  EXPECT_EQ(Machine.IoRegs[RegIF], 0x00);

  Machine.NextInputPoll = 0;
  ASSERT_TRUE(RunTurn());  // LDH (SC),A, then the rest of the turn
  EXPECT_EQ(Machine.IoRegs[RegSB], 0xFF) << "the transfer ended in the turn that started it";
  EXPECT_EQ(Machine.IoRegs[RegSC], 0x01);
  EXPECT_EQ(Input.ButtonState[ButtonA], 1) << "the poll ran in this turn";
  EXPECT_EQ(Machine.IoRegs[RegP1], 0x1E) << "composed after the poll";
  EXPECT_EQ(Machine.PC, 0x0058u) << "the serial interrupt was dispatched in the same turn";
  EXPECT_EQ(Machine.IoRegs[RegIF], IntJoypad) << "the joypad request waits for a later turn";
  EXPECT_EQ(Machine.IME, 0);
  const uint16_t pushed = uint16_t(ReadByte(Machine.SP) | ReadByte(uint16_t(Machine.SP + 1)) << 8);
  EXPECT_EQ(pushed, TestCodeStart + 4) << "the return address is the instruction after the LDH";
}

// ---- How the program ends, and what it saves ------------------------------------------

class ExitPathTest : public MainLoopTest {
 protected:
  ScopedTempDir Dir;

  // An MBC1 cartridge with 8 KB of battery RAM whose program writes 0x5A to 0xA000 and then
  // runs the ending given.
  void Install(std::initializer_list<uint8_t> ending) {
    TestCart cart(0x8000, 0x03, 0x00, 0x02);
    cart.StoreByte(0x0000, 0x0A).StoreByte(0xA000, 0x5A).Emit(ending);
    InstallCart(cart.Build());
    Frames.NoSpeedLimit = 1;
  }
  static bool BatteryFileSaved() {
    std::vector<uint8_t> data;
    return HostReadFile(PerGameFileName(".ram"), data, 0x2000) && !data.empty() && data[0] == 0x5A;
  }
};

#define REQUIRE_EXIT_PATH_PARTS()      \
  REQUIRE_BUILT(ProcessorRuns());      \
  REQUIRE_BUILT(RomLoaderRuns());      \
  REQUIRE_BUILT(!PerGameFileName(".ram").empty())

TEST_F(ExitPathTest, QuitBindingSavesBatteryRam) {
  REQUIRE_EXIT_PATH_PARTS();
  Install({0x18, 0xFE});  // JR -2
  Hold(KeyEsc);
  ASSERT_TRUE(RunTurnsTo(500000));
  Hold(KeyEsc, false);
  RunMainLoop();
  EXPECT_EQ(Emulation.QuitRequest, QuitExit);
  EXPECT_EQ(Headless.ExitCode, 0);
  EXPECT_TRUE(BatteryFileSaved());
}

TEST_F(ExitPathTest, AltF4SavesBatteryRam) {
  REQUIRE_EXIT_PATH_PARTS();
  Install({0x18, 0xFE});
  Headless.KeyBuffer = {'x', AltF4};
  RunMainLoop();
  EXPECT_EQ(Emulation.QuitRequest, QuitCloseKey);
  EXPECT_EQ(Headless.ExitCode, 0);
  EXPECT_TRUE(BatteryFileSaved());
}

// A closed window, SIGINT or SIGTERM: the program ends at the end of the turn whose input poll
// learns of it, through the exit sequence, without waiting for the typed keys ahead of it.
TEST_F(ExitPathTest, AHostQuitRequestEndsTheProgramAtOnceAndSaves) {
  REQUIRE_EXIT_PATH_PARTS();
  Install({0x18, 0xFE});
  Headless.KeyBuffer.assign(20, 'x');
  ASSERT_TRUE(RunTurnsTo(1000000));
  Headless.QuitRequested = true;
  const uint64_t asked = Machine.TotalCycles;
  RunMainLoop();
  EXPECT_EQ(Emulation.QuitRequest, QuitCloseKey);
  EXPECT_LE(Machine.TotalCycles, asked + InputPollCycles + 16) << "ended at the next poll";
  EXPECT_TRUE(Headless.Exited);
  EXPECT_EQ(Headless.ExitCode, 0);
  EXPECT_TRUE(BatteryFileSaved());
  EXPECT_TRUE(Headless.KeyBuffer.empty());
}

// The waits for a key on a message screen end on it too.
TEST_F(ExitPathTest, AHostQuitRequestEndsTheWaitsForAKey) {
  Headless.AnswerKeyWaits = false;
  Headless.QuitRequested = true;
  StopEmulation("GOT A STOP INSTRUCTION AT 0150");
  EXPECT_EQ(Emulation.QuitRequest, QuitExit);
  FatalStop("FATAL ERROR: STACK OVERFLOW!", 0);
  EXPECT_TRUE(Headless.Exited);
}

TEST_F(ExitPathTest, UnknownOpcodeSavesBatteryRam) {
  REQUIRE_EXIT_PATH_PARTS();
  Install({0xDD});
  RunMainLoop();
  EXPECT_EQ(Emulation.QuitRequest, QuitExit);
  EXPECT_EQ(Headless.ExitCode, 0);
  EXPECT_TRUE(BatteryFileSaved());
}

TEST_F(ExitPathTest, ProgramCounterBeyondFFFFSavesNothing) {
  REQUIRE_EXIT_PATH_PARTS();
  // IE = 0x00, a NOP at 0xFFFF; after it PC is 0x10000.
  Install({0x3E, 0x00, 0xEA, 0xFF, 0xFF, 0xC3, 0xFF, 0xFF});
  RunMainLoop();
  EXPECT_EQ(Emulation.QuitRequest, QuitEnded);
  EXPECT_EQ(Headless.ExitCode, 4);
  EXPECT_FALSE(HostFileExists(PerGameFileName(".ram")));
  EXPECT_EQ(Headless.SleepCalls, 0u) << "no exit sequence after the program ended";
}

}  // namespace
