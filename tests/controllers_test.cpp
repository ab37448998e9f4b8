// Game controllers on the console's buttons, with controller events simulated on the
// headless host: the default mapping, and its end when a binding names a joystick.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "core/interrupts.h"
#include "core/machine.h"
#include "frontend/cmdline.h"
#include "frontend/controllers.h"
#include "frontend/input.h"
#include "frontend/mainloop.h"
#include "host/headless.h"
#include "tests/support/cartbuilder.h"
#include "tests/support/front_support.h"

namespace {

class ControllersTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetFrontEndForTest();
    InstallCart(TestCart().LoopForever().Build());
  }
  // One input poll with the controllers holding pad; the console buttons held afterwards.
  static std::set<int> Poll(HostPadState pad) {
    Headless.Pad = pad;
    Machine.IoRegs[RegIF] = 0;
    PollInput();
    std::set<int> held;
    for (int button = 0; button < 8; button++)
      if (Input.ButtonState[button]) held.insert(button);
    return held;
  }
};

TEST_F(ControllersTest, TheConsolesLayoutWhenNoBindingNamesAJoystick) {
  SetUpControllers();
  ASSERT_EQ(Controllers.Mapped, 1);
  EXPECT_TRUE(Headless.ControllersUsed);
  struct Case {
    HostPadState Pad;
    std::set<int> Held;
  };
  const Case cases[] = {
      {{HostPadEast, 0, 0}, {ButtonA}},
      {{HostPadSouth, 0, 0}, {ButtonB}},
      {{HostPadStart | HostPadBack, 0, 0}, {ButtonStart, ButtonSelect}},
      {{HostPadUp | HostPadLeft, 0, 0}, {ButtonUp, ButtonLeft}},
      {{HostPadDown | HostPadRight, 0, 0}, {ButtonDown, ButtonRight}},
      {{HostPadWest | HostPadNorth, 0, 0}, {}},
      {{0, -0.6f, 0.0f}, {ButtonLeft}},
      {{0, 0.6f, 0.6f}, {ButtonRight, ButtonDown}},
      {{0, 0.0f, -1.0f}, {ButtonUp}},
      {{0, 0.5f, -0.5f}, {}},
      {{0, 0.0f, 0.0f}, {}},
  };
  for (const Case& c : cases) {
    Poll({0, 0, 0});
    EXPECT_EQ(Poll(c.Pad), c.Held) << c.Pad.Buttons << " " << c.Pad.StickX << "," << c.Pad.StickY;
    EXPECT_EQ((Machine.IoRegs[RegIF] & IntJoypad) != 0, !c.Held.empty()) << "one request at the press";
  }

  // Held on: no new request; a key bound to the same button holds it as well.
  Poll({HostPadEast, 0, 0});
  EXPECT_EQ(Poll({HostPadEast, 0, 0}), std::set<int>{ButtonA});
  EXPECT_EQ(Machine.IoRegs[RegIF] & IntJoypad, 0);
  Headless.KeysHeld[56] = true;  // Alt, bound to A
  EXPECT_EQ(Poll({0, 0, 0}), std::set<int>{ButtonA});
}

// A binding that names a joystick, on the command line or in the function keys, switches the
// mapping off: the controllers are neither opened nor read.
TEST_F(ControllersTest, AJoystickBindingSwitchesTheMappingOff) {
  const std::vector<std::vector<std::string>> lines = {
      {"--input", "kb.up", "kb.down", "kb.left", "kb.right", "kb.ret", "kb.tab", "kb.ctrl", "joy1.b1", "none", "none"},
      {"--fnkeys", "kb.f1", "kb.f2", "kb.f5", "kb.f7", "kb.f8", "kb.f9", "kb.f10", "joy2.b4"},
  };
  for (const std::vector<std::string>& line : lines) {
    ResetFrontEndForTest();
    InstallCart(TestCart().LoopForever().Build());
    std::vector<std::string> arguments = line;
    arguments.push_back("game.gb");
    ParseCommandLine(arguments);
    SetUpControllers();
    EXPECT_EQ(Controllers.Mapped, 0) << line[0];
    EXPECT_FALSE(Headless.ControllersUsed);
    EXPECT_TRUE(Poll({HostPadEast | HostPadSouth | HostPadStart, -1.0f, 0.0f}).empty());
    EXPECT_EQ(Headless.ControllerReads, 0u);
    if (line[0] != "--input") continue;
    Headless.JoyButtons[0] = 1;  // the joystick binding itself works as before
    EXPECT_EQ(Poll({0, 0, 0}), std::set<int>{ButtonA});
  }
}

}  // namespace
