/*
 * Checks the headless runner's input script. ParseInputScript turns script text into ScriptEvent
 * records, or fails with an error message that names the bad line. ApplyScriptEvent then writes
 * each event into the shared Headless state. Mapping and Headless are globals, so each test sets
 * or resets them itself.
 */
#include <gtest/gtest.h>

#include "host/headless.h"
#include "host/host.h"
#include "tools/headless/script.h"

namespace {

TEST(RunnerScript, ParsesEventsInFrameOrder) {
  std::vector<ScriptEvent> events;
  std::string error;
  // Events come out ordered by frame, not by text order: the frame 10 line is second in the text
  // but first in the result. Comments, blank lines and upper-case names are all accepted.
  ASSERT_TRUE(ParseInputScript("# press A for a while\n"
                               "30 kb.alt up\n"
                               "10 KB.ALT down   # upper case works too\n"
                               "\n"
                               "40 joy1.a1neg down\n"
                               "50 type altf4\n",
                               events, error))
      << error;
  ASSERT_EQ(events.size(), 4u);
  EXPECT_EQ(events[0].Frame, 10u);
  EXPECT_EQ(events[0].Action, ScriptPress);
  EXPECT_EQ(events[0].Binding.KeyCode, 56u);
  EXPECT_EQ(events[1].Frame, 30u);
  EXPECT_EQ(events[1].Action, ScriptRelease);
  EXPECT_EQ(events[3].Action, ScriptTypeAltF4);
}

TEST(RunnerScript, BadLinesNameTheirLine) {
  struct Case {
    const char* Script;
    const char* Error;
  };
  // Each case pairs one malformed script with the exact message expected for it, including the
  // line prefix.
  const Case cases[] = {
      {"x kb.alt down", "line 1: 'x' is not a frame number"},
      {"1 kb.alt down\n2 kb.nope down", "line 2: unknown input name 'kb.nope'"},
      {"1 kb.alt sideways", "line 1: the action must be 'down' or 'up', not 'sideways'"},
      {"1 kb.alt down now", "line 1: unexpected 'now' after the action"},
      {"1", "line 1: an input name is missing"},
      {"1 none down", "line 1: 'none' cannot be pressed"},
      {"1 type f4", "line 1: only 'type altf4' can be typed"},
  };
  for (const Case& c : cases) {
    std::vector<ScriptEvent> events;
    std::string error;
    EXPECT_FALSE(ParseInputScript(c.Script, events, error)) << c.Script;
    EXPECT_EQ(error, c.Error);
  }
}

// A joystick named only in a script is not read by the program: no binding names it.
TEST(RunnerScript, AScriptLeavesTheJoysticksUnused) {
  // Mapping is shared global state, so both flags are cleared here and put back to 0 at the end.
  Mapping.Joystick1Used = 0, Mapping.Joystick2Used = 0;
  std::vector<ScriptEvent> events;
  std::string error;
  ASSERT_TRUE(ParseInputScript("1 joy1.b1 down\n2 joy2.a3neg down\n", events, error)) << error;
  EXPECT_EQ(Mapping.Joystick1Used, 0);
  EXPECT_EQ(Mapping.Joystick2Used, 0);
  Mapping.Joystick1Used = 1;
  // A binding that already marks joystick 1 as used keeps that mark through a later parse.
  ASSERT_TRUE(ParseInputScript("1 kb.alt down\n", events, error));
  EXPECT_EQ(Mapping.Joystick1Used, 1) << "a joystick that a binding uses stays used";
  Mapping.Joystick1Used = 0;
}

TEST(RunnerScript, EventsDriveKeysJoysticksAndTheKeyBuffer) {
  ResetHeadlessHost();
  std::vector<ScriptEvent> events;
  std::string error;
  // All events sit at frame 0 and are applied directly, one after another.
  ASSERT_TRUE(ParseInputScript("0 kb.ret down\n0 joy2.b3 down\n0 joy1.a2pos down\n0 type altf4\n", events, error));
  for (const ScriptEvent& e : events) ApplyScriptEvent(e);
  EXPECT_TRUE(Headless.KeysHeld[28]);
  // joy2 is index 1, and b3 sets bit 0x4.
  EXPECT_EQ(Headless.JoyButtons[1], 0x4u);
  EXPECT_EQ(Headless.JoyAxes[0][1], 1.0f);
  ASSERT_EQ(Headless.KeyBuffer.size(), 1u);
  EXPECT_EQ(Headless.KeyBuffer.front(), HostExtendedKey(0x6B));

  ASSERT_TRUE(ParseInputScript("5 kb.ret up\n5 joy2.b3 up\n5 joy1.a2pos up\n", events, error));
  for (const ScriptEvent& e : events) ApplyScriptEvent(e);
  // Each release brings its input back to zero.
  EXPECT_FALSE(Headless.KeysHeld[28]);
  EXPECT_EQ(Headless.JoyButtons[1], 0u);
  EXPECT_EQ(Headless.JoyAxes[0][1], 0.0f);
}

}  // namespace
