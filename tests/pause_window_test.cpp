// Pause, fast-forward and the window settings, driven through the real main loop with the
// headless host's clock: it moves only when the program sleeps or waits, so every figure
// below is exact and nothing depends on the speed of the machine running the test.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/lcd.h"
#include "core/machine.h"
#include "core/quit.h"
#include "frontend/cmdline.h"
#include "frontend/frame_end.h"
#include "frontend/mainloop.h"
#include "frontend/pause_window.h"
#include "frontend/speed.h"
#include "host/headless.h"
#include "host/host.h"
#include "tests/support/cartbuilder.h"
#include "tests/support/front_support.h"
#include "tests/support/video_image.h"
#include "video/present.h"
#include "video/render.h"

namespace {

constexpr double FrameSeconds = double(CyclesPerFrame) / CyclesPerSecond;
constexpr uint64_t OneSecond = CyclesPerSecond;
constexpr uint64_t TwoFrames = 2 * CyclesPerFrame;  // the slack of a measurement at real speed
constexpr int AltF4 = HostExtendedKey(AltF4ScanCode);

// What the test's hook sees and does while the program waits in a pause; the hook is a plain
// function pointer, so its state is program-wide.
struct PauseScript {
  uint32_t Waits = 0;            // waits seen so far
  uint64_t CyclesAtFirst = 0;    // TotalCycles at the first wait
  bool CyclesMoved = false;      // TotalCycles changed during the pause
  double FirstWaitClock = 0;     // host seconds at the first wait
  double ResumeAfter = 0;        // seconds after the first wait at which Pause is pressed; 0: never
  uint8_t ShownAtFirst[LcdWidth * LcdHeight] = {};
  uint8_t LcdAtFirst[LcdWidth * LcdHeight] = {};
  // Per wait number (1-based), what the user does: -1 nothing, or a focus change / a press.
  struct Action {
    uint32_t Wait;
    int Focus;      // -1 unchanged, 0 lost, 1 gained
    bool Press;     // the Pause key
    bool Close;     // the window is closed
  };
  std::vector<Action> Actions;
};
PauseScript Script;

void OnPauseWait() {
  PauseScript& s = Script;
  s.Waits++;
  if (s.Waits == 1) {
    s.CyclesAtFirst = Machine.TotalCycles;
    s.FirstWaitClock = Headless.ClockSeconds;
    std::memcpy(s.ShownAtFirst, Screen.ShownBuffer, sizeof Screen.ShownBuffer);
    std::memcpy(s.LcdAtFirst, Picture.LcdBuffer, sizeof Picture.LcdBuffer);
  }
  if (Machine.TotalCycles != s.CyclesAtFirst) s.CyclesMoved = true;
  if (s.ResumeAfter > 0 && Headless.ClockSeconds - s.FirstWaitClock >= s.ResumeAfter) {
    Headless.PausePresses++;
    s.ResumeAfter = 0;
  }
  for (const PauseScript::Action& action : s.Actions) {
    if (action.Wait != s.Waits) continue;
    if (action.Focus >= 0) Headless.Focused = action.Focus == 1;
    if (action.Press) Headless.PausePresses++;
    if (action.Close) Headless.KeyBuffer.push_back(AltF4);
  }
}

class ComfortsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    REQUIRE_BUILT(ProcessorRuns());
    ResetFrontEndForTest();
    InstallCart(TestCart().LoopForever().Build());
    ASSERT_TRUE(OpenHostScreen(""));
    Script = PauseScript();
    Headless.OnEventWait = OnPauseWait;
  }
  void TearDown() override { Headless.OnEventWait = nullptr; }

  // Runs turns until the host clock has moved on by the seconds given; false if the loop ended.
  static bool RunFor(double seconds) {
    const double until = Headless.ClockSeconds + seconds;
    while (Headless.ClockSeconds < until)
      if (!RunTurn()) return false;
    return true;
  }
  // Runs turns until the next input poll has been made.
  static bool RunThroughPoll() {
    const uint64_t poll = Machine.NextInputPoll;
    while (Machine.NextInputPoll == poll)
      if (!RunTurn()) return false;
    return true;
  }
};

TEST_F(ComfortsTest, PauseHoldsThePictureAndPlayResumesWithoutABurst) {
  ASSERT_TRUE(RunFor(1.0));
  uint8_t before[LcdWidth * LcdHeight];
  std::memcpy(before, Screen.ShownBuffer, sizeof before);

  Headless.PausePresses = 1;
  Script.ResumeAfter = 2.0;
  const double pauseClock = Headless.ClockSeconds;
  ASSERT_TRUE(RunThroughPoll());
  EXPECT_GE(Script.Waits, 40u) << "2 s of waits of 50 ms";
  EXPECT_FALSE(Script.CyclesMoved) << "no instruction ran while paused";
  EXPECT_GE(Headless.ClockSeconds - pauseClock, 2.0);
  EXPECT_NE(std::memcmp(Script.ShownAtFirst, before, sizeof before), 0) << "the notice was on the screen";
  EXPECT_EQ(std::memcmp(Screen.ShownBuffer, before, sizeof before), 0) << "the picture is back as it was";
  EXPECT_EQ(Pace.Speed, SpeedReal);

  // One second of play after the pause runs one second's worth of cycles: the limiter does
  // not make up for the two seconds paused, nor does it hold the game back.
  const uint64_t resumed = Machine.TotalCycles;
  ASSERT_TRUE(RunFor(1.0));
  const uint64_t played = Machine.TotalCycles - resumed;
  EXPECT_GE(played, OneSecond - TwoFrames);
  EXPECT_LE(played, OneSecond + TwoFrames);
}

TEST_F(ComfortsTest, TheNoticeIsDrawnOverTheShownPictureAndTheFrameInProgressIsKept) {
  ASSERT_TRUE(RunFor(0.1));
  // On the screen: dark left half, light right half, so that both the band and its frame show.
  for (uint32_t x = 0; x < LcdWidth; x++)
    for (uint32_t y = 0; y < LcdHeight; y++) LcdPixel(x, y) = x < LcdWidth / 2 ? 3 : 0;
  PresentFrame();
  // The frame in progress, not shown yet, must survive the pause.
  LcdPixel(5, 5) = 1;
  uint8_t drawing[LcdWidth * LcdHeight];
  std::memcpy(drawing, Picture.LcdBuffer, sizeof drawing);

  Headless.PausePresses = 1;
  Script.Actions = {{3, -1, true, false}};
  PollInput();
  EXPECT_EQ(Script.Waits, 3u);
  std::memcpy(Picture.LcdBuffer, Script.LcdAtFirst, sizeof Picture.LcdBuffer);
  EXPECT_TRUE(MatchesGolden(LcdImage(), "paused_notice"));
  EXPECT_EQ(std::memcmp(Script.ShownAtFirst, Script.LcdAtFirst, sizeof Picture.LcdBuffer), 0)
      << "what the pause shows is on the screen";
  std::memcpy(Picture.LcdBuffer, drawing, sizeof Picture.LcdBuffer);
}

TEST_F(ComfortsTest, AfterThePauseTheFrameInProgressGoesOn) {
  ASSERT_TRUE(RunFor(0.1));
  LcdPixel(5, 5) = 1;
  uint8_t drawing[LcdWidth * LcdHeight];
  std::memcpy(drawing, Picture.LcdBuffer, sizeof drawing);
  Headless.PausePresses = 1;
  Script.Actions = {{2, -1, true, false}};
  PollInput();
  EXPECT_EQ(std::memcmp(Picture.LcdBuffer, drawing, sizeof drawing), 0);
}

// Focus and the Pause key: a lost focus pauses, the focus back resumes, except when the user
// paused by hand; a closed window ends the pause and quits.
TEST_F(ComfortsTest, FocusAndPauseKey) {
  struct Case {
    const char* Name;
    bool PressFirst;      // Pause pressed before the poll
    bool FocusedFirst;    // the focus at the poll
    std::vector<PauseScript::Action> Actions;
    uint32_t Waits;       // waits until the pause ends
    uint8_t Quit;         // QuitRequest afterwards
  };
  const Case cases[] = {
      {"focus lost, then back", false, false, {{3, 1, false, false}}, 3, QuitNone},
      {"paused by hand, focus lost and back", true, true,
       {{2, 0, false, false}, {4, 1, false, false}, {7, -1, true, false}}, 7, QuitNone},
      {"paused by hand, pressed again", true, true, {{5, -1, true, false}}, 5, QuitNone},
      {"focus lost, then paused by hand, focus back", false, false,
       {{2, -1, true, false}, {3, 1, false, false}, {6, -1, true, false}}, 6, QuitNone},
      {"two presses at once change nothing", true, true, {{2, -1, true, false}, {2, -1, true, false}, {4, -1, true, false}},
       4, QuitNone},
      {"window closed while paused", true, true, {{3, -1, false, true}}, 3, QuitCloseKey},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    Pause = PauseState{};
    Pace = PaceState{};
    Emulation.QuitRequest = QuitNone;
    Headless.Focused = true;
    Script = PauseScript();
    Script.Actions = c.Actions;
    Headless.PausePresses = c.PressFirst ? 1 : 0;
    Headless.Focused = c.FocusedFirst;
    const uint64_t cycles = Machine.TotalCycles;
    PollInput();
    EXPECT_EQ(Script.Waits, c.Waits);
    EXPECT_FALSE(Script.CyclesMoved);
    EXPECT_EQ(Machine.TotalCycles, cycles);
    EXPECT_EQ(Emulation.QuitRequest, c.Quit);
    EXPECT_EQ(Pause.PausedByHand, 0);
    EXPECT_EQ(Pause.PausedByFocus, 0);
  }
}

TEST_F(ComfortsTest, AWindowClosedWhilePausedEndsTheProgramThroughTheExitSequence) {
  Headless.PausePresses = 1;
  Script.Actions = {{2, -1, false, true}};
  EXPECT_FALSE(RunFor(1.0));
  EXPECT_EQ(Emulation.QuitRequest, QuitCloseKey);
}

TEST_F(ComfortsTest, FastForwardRunsAtEightTimesWithFramesAtTheDisplayRateAndStopsAtOnce) {
  ASSERT_TRUE(RunFor(0.5));
  Headless.KeysHeld[FastForwardScanCode] = true;
  ASSERT_TRUE(RunThroughPoll());
  ASSERT_EQ(Pace.Speed, SpeedFast);
  Frames.FramesPresented = 0;
  Marks.LastFpsUpdate = Headless.ClockSeconds + 10;  // the FPS line does not zero the count meanwhile
  uint64_t start = Machine.TotalCycles;
  ASSERT_TRUE(RunFor(1.0));
  const uint64_t fast = Machine.TotalCycles - start;
  EXPECT_GT(fast, 4 * OneSecond);
  EXPECT_LE(fast, uint64_t(FastForwardFactor * OneSecond) + TwoFrames);
  EXPECT_LE(Frames.FramesPresented, 61u) << "no more frames than the display's 60";
  EXPECT_GE(Frames.FramesPresented, 50u);

  // Released: the next second is one second's worth, neither paid back nor raced through.
  Headless.KeysHeld[FastForwardScanCode] = false;
  ASSERT_TRUE(RunThroughPoll());
  ASSERT_EQ(Pace.Speed, SpeedReal);
  start = Machine.TotalCycles;
  ASSERT_TRUE(RunFor(1.0));
  const uint64_t real = Machine.TotalCycles - start;
  EXPECT_GE(real, OneSecond - TwoFrames);
  EXPECT_LE(real, OneSecond + TwoFrames);
}

TEST_F(ComfortsTest, FastForwardWithoutSpeedLimitNeverSleeps) {
  Frames.NoSpeedLimit = 1;
  Headless.KeysHeld[FastForwardScanCode] = true;
  while (Machine.TotalCycles < 20 * CyclesPerFrame) ASSERT_TRUE(RunTurn());
  EXPECT_EQ(Pace.Speed, SpeedFast);
  EXPECT_EQ(Headless.SleepCalls, 0u);
}

// A state loaded or a reset during fast-forward moves TotalCycles far from the pace's start:
// the pace starts afresh instead of sleeping for the difference.
TEST_F(ComfortsTest, FastPaceStartsAfreshWhenTheCyclesJump) {
  Pace.Speed = SpeedReal;
  SetSpeed(SpeedFast);
  const struct {
    const char* Name;
    bool Back;  // to 0, below the pace's start; else a minute forward
  } jumps[] = {{"forward", false}, {"back", true}};
  for (const auto& jump : jumps) {
    SCOPED_TRACE(jump.Name);
    Machine.TotalCycles = jump.Back ? 0 : Machine.TotalCycles + 60 * OneSecond;
    ASSERT_NE(Machine.TotalCycles, Pace.FastStartCycles);
    const uint32_t sleeps = Headless.SleepCalls;
    LimitFastSpeed();
    EXPECT_EQ(Headless.SleepCalls, sleeps);
    EXPECT_EQ(Pace.FastStartCycles, Machine.TotalCycles);
    EXPECT_EQ(Pace.FastStartSeconds, Headless.ClockSeconds);
  }
}

TEST_F(ComfortsTest, NoKeyNoFocusChangeLeavesTheSpeedAlone) {
  ASSERT_TRUE(RunFor(0.5));
  EXPECT_EQ(Pace.Speed, SpeedReal);
  EXPECT_EQ(Headless.EventWaits, 0u);
  EXPECT_EQ(Script.Waits, 0u);
}

// The window option and F11: F11 switches the screen unless a binding uses it.
TEST(WindowSettingsTest, WindowOptionAndSwitchKey) {
  const std::vector<std::string> f11Buttons = {"kb.up", "kb.down", "kb.left", "kb.right", "kb.f11",
                                               "kb.tab", "kb.ctrl", "kb.alt", "none", "none"};
  const std::vector<std::string> f11Functions = {"kb.f1", "kb.f2", "kb.f5", "kb.f7", "kb.f8", "kb.f9", "kb.f10", "kb.f11"};
  const std::vector<std::string> f12Functions = {"kb.f1", "kb.f2", "kb.f5", "kb.f7", "kb.f8", "kb.f9", "kb.f10", "kb.f12"};
  struct Case {
    const char* Name;
    std::vector<std::string> Arguments;
    bool Window, SwitchKey;
  };
  auto with = [](std::vector<std::string> front, const char* option, const std::vector<std::string>& names) {
    front.push_back(option);
    front.insert(front.end(), names.begin(), names.end());
    front.push_back("missing.gb");
    return front;
  };
  const Case cases[] = {
      {"defaults", {"missing.gb"}, false, true},
      {"window", {"--window", "missing.gb"}, true, true},
      {"window in capitals", {"--WINDOW", "missing.gb"}, true, true},
      {"F11 bound to Start", with({"--window"}, "--input", f11Buttons), true, false},
      {"F11 bound to quit", with({}, "--fnkeys", f11Functions), false, false},
      {"F12 bound to quit", with({}, "--fnkeys", f12Functions), false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    ResetFrontEndForTest();
    RunProgram(c.Arguments);  // ends at the missing ROM file
    EXPECT_EQ(Headless.WindowRequested, c.Window);
    EXPECT_EQ(Headless.ScreenSwitchKey, c.SwitchKey);
    const uint32_t area[6] = {80, 11, 640, 576, LcdWidth, LcdHeight};  // scale 4
    EXPECT_EQ(std::memcmp(Headless.PictureArea, area, sizeof area), 0);
  }
}

}  // namespace
