/*
 * Tests how a frame ends against the headless host. PacingTest installs a plain test cartridge
 * before each test. The first tests check the speed limiter, which sleeps in small steps until
 * host time catches up with emulated time, skips sleeping while behind, and restarts its count
 * when the clock goes back. The rest check screenshot file names and when EndFrame takes a
 * screenshot; ScreenshotTriggerTest drives each frame by setting the host clock by hand and checks
 * the message, the file and the recorded time together.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "core/lcd.h"
#include "core/machine.h"
#include "frontend/frame_end.h"
#include "host/headless.h"
#include "host/host.h"
#include "tests/support/cartbuilder.h"
#include "tests/support/timing_steps.h"
#include "video/message.h"

namespace {

class PacingTest : public ::testing::Test {
 protected:
  void SetUp() override { InstallCart(TestCart().Build()); }
};

TEST_F(PacingTest, LimiterSleepsUntilTheEmulatedTimeIsReached) {
  ASSERT_EQ(Machine.PaceReference, Headless.ClockSeconds);
  // Steps of 4 cycles reach VBlankStartCycle, so exactly one frame is presented and paced.
  AdvanceSteps(4, VBlankStartCycle / 4);  // the first frame ends here
  ASSERT_EQ(Frames.FramesPresented, 1u);
  double emulated = double(VBlankStartCycle) / CyclesPerSecond;  // 15.66 ms
  // 16 calls totalling 16 ms means one millisecond per call, stopping at the first whole
  // millisecond past 15.66 ms.
  EXPECT_EQ(Headless.SleepCalls, 16u);
  EXPECT_EQ(Headless.SleptMs, 16u);
  EXPECT_GE(Headless.ClockSeconds - Machine.PaceReference, emulated);
  EXPECT_LT(Headless.ClockSeconds - Machine.PaceReference, emulated + 0.001);
}

TEST_F(PacingTest, LateFramesAreMadeUpForByNotSleeping) {
  AdvanceSteps(4, VBlankStartCycle / 4);
  Headless.ClockSeconds += 0.050;  // the host fell three frames behind
  uint32_t sleeps = Headless.SleepCalls;
  // These three frames fit in the 50 ms already passed on the host clock, so the limiter does not
  // sleep.
  for (int frame = 0; frame < 3; frame++) AdvanceSteps(4, CyclesPerFrame / 4);
  EXPECT_EQ(Headless.SleepCalls, sleeps);
  // The fourth frame moves emulated time past host time, so sleeping starts again.
  AdvanceSteps(4, CyclesPerFrame / 4);
  EXPECT_GT(Headless.SleepCalls, sleeps);
  double emulated = double(Machine.TotalCycles) / CyclesPerSecond;
  // After catching up, host time stays within 1 ms of the total emulated time.
  EXPECT_LT(Headless.ClockSeconds - Machine.PaceReference - emulated, 0.001);
}

TEST_F(PacingTest, NoSpeedLimitNeverSleeps) {
  Frames.NoSpeedLimit = 1;
  AdvanceSteps(4, 10 * CyclesPerFrame / 4);
  EXPECT_EQ(Frames.FramesPresented, 10u);
  EXPECT_EQ(Headless.SleepCalls, 0u);
}

TEST_F(PacingTest, ClockGoingBackRestartsTheCount) {
  Machine.TotalCycles = 50000000;
  // The reference lies 30 s after the current clock, so the elapsed host time comes out negative.
  Machine.PaceReference = Headless.ClockSeconds + 30.0;  // the host clock now reads earlier
  LimitSpeed();
  EXPECT_EQ(Headless.SleepCalls, 1u);
  EXPECT_EQ(Machine.TotalCycles, 0u);
  EXPECT_EQ(Machine.PaceReference, Headless.ClockSeconds);
}

// Case by case, the base is cut at the last dot, a name with no dot gives an empty base, and years
// of 999 and 12345 are printed as they are.
TEST(ScreenshotNameTest, BaseIsCutBeforeTheLastDotAndFieldsHaveTwoDigits) {
  struct Case {
    const char* Rom;
    int Year, Month, Day, Hour, Minute, Second;
    const char* Expected;
  };
  const Case cases[] = {
      {"game.gb", 2008, 3, 7, 9, 5, 2, "game_2008-03-07_090502.pcx"},
      {"GAME.GB", 2011, 3, 2, 9, 5, 7, "GAME_2011-03-02_090507.pcx"},
      {"my.game.gb", 2024, 12, 31, 23, 59, 58, "my.game_2024-12-31_235958.pcx"},
      {"noext", 2008, 3, 7, 9, 5, 2, "_2008-03-07_090502.pcx"},
      {".gb", 2008, 10, 10, 10, 10, 10, "_2008-10-10_101010.pcx"},
      {"a.", 999, 1, 1, 0, 0, 0, "a_999-01-01_000000.pcx"},
      {"b.gbc", 12345, 1, 9, 0, 1, 9, "b_12345-01-09_000109.pcx"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ScreenshotFileName(c.Rom, c.Year, c.Month, c.Day, c.Hour, c.Minute, c.Second), c.Expected);
}

class ScreenshotTriggerTest : public PacingTest {
 protected:
  void SetUp() override {
    PacingTest::SetUp();
    // Without the limiter EndFrame never sleeps, so the clock stays where FrameAt sets it.
    Frames.NoSpeedLimit = 1;
  }
  // Ends one presented frame at the given host time; true when a screenshot was taken.
  bool FrameAt(double clock) {
    Headless.ClockSeconds = clock;
    double last = Frames.LastScreenshotTime;
    OsdMessage.clear();
    EndFrame();
    // A screenshot shows up as a change in LastScreenshotTime.
    bool taken = Frames.LastScreenshotTime != last;
    EXPECT_EQ(taken, OsdMessage == "SCREENSHOT DONE!");
    // The file is named after the ROM and the host's local date and time (2008-03-07 09:05:02).
    const std::string file = "test_2008-03-07_090502.pcx";
    EXPECT_EQ(taken, HostFileExists(file)) << clock;
    std::remove(file.c_str());
    return taken;
  }
  ScopedTempDir Dir;  // screenshots are written to the current directory
};

TEST_F(ScreenshotTriggerTest, SecondRequestWithinASecondWaitsForTheSecondToPass) {
  Frames.ScreenshotRequest = 1;
  EXPECT_TRUE(FrameAt(1000.0));
  EXPECT_EQ(Frames.LastScreenshotTime, 1000.0);
  EXPECT_EQ(Frames.ScreenshotRequest, 0);
  Frames.ScreenshotRequest = 1;
  EXPECT_FALSE(FrameAt(1000.5));
  // A pending request stays set until the gap is more than one second, as at 1001.25.
  EXPECT_FALSE(FrameAt(1001.0));  // exactly one second is not enough
  EXPECT_EQ(Frames.ScreenshotRequest, 1);
  EXPECT_TRUE(FrameAt(1001.25));
  EXPECT_EQ(Frames.ScreenshotRequest, 0);
  EXPECT_FALSE(FrameAt(1005.0));
}

TEST_F(ScreenshotTriggerTest, AutomaticScreenshotsFollowTenSecondsAfterTheLastOfEitherKind) {
  Frames.AutoScreenshot = 1;
  Frames.LastScreenshotTime = 1000.0;  // switched on now
  // Automatic shots wait ten full seconds; at 1010.0 exactly ten is enough.
  EXPECT_FALSE(FrameAt(1009.5));
  EXPECT_TRUE(FrameAt(1010.0));
  Frames.ScreenshotRequest = 1;
  // This manual shot restarts the ten seconds, so the next automatic one comes at 1024.0, not
  // 1023.5.
  EXPECT_TRUE(FrameAt(1014.0));
  EXPECT_FALSE(FrameAt(1023.5));
  EXPECT_TRUE(FrameAt(1024.0));
}

TEST_F(ScreenshotTriggerTest, AScreenshotThatCannotBeWrittenSaysSo) {
  const std::string file = "test_2008-03-07_090502.pcx";
  // Writing fails because the path already exists as a directory.
  ASSERT_TRUE(HostCreateDirectory(file));  // a directory where the file should go
  Frames.ScreenshotRequest = 1;
  Headless.ClockSeconds = 1000.0;
  EndFrame();
  EXPECT_EQ(OsdMessage, "SCREENSHOT FAILED!");
  EXPECT_EQ(Frames.ScreenshotRequest, 0);  // not tried again on every frame
  EXPECT_EQ(Frames.LastScreenshotTime, 1000.0);
}

TEST_F(ScreenshotTriggerTest, SkippedFramesTakeNoScreenshot) {
  Frames.FrameSkip = 2;
  // With a skip of 2 and the counter at 1, the first EndFrame is skipped and the request waits for
  // the next presented frame.
  Frames.SkipCounter = 1;
  Frames.ScreenshotRequest = 1;
  EXPECT_FALSE(FrameAt(1000.0));
  EXPECT_EQ(Frames.FramesPresented, 0u);
  EXPECT_TRUE(FrameAt(1000.0));
  EXPECT_EQ(Frames.FramesPresented, 1u);
}

}  // namespace

namespace {

TEST_F(PacingTest, PendingMessageOutlivesTheFrameThatShowsIt) {
  // Without the limiter the two frames end without any sleep.
  Frames.NoSpeedLimit = 1;
  OsdMessage = "GAME SAVED";
  EndFrame();
  EndFrame();
  EXPECT_EQ(OsdMessage, "GAME SAVED");  // its expiry belongs to the main loop
  EXPECT_EQ(Frames.FramesPresented, 2u);
}

}  // namespace
