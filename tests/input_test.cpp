/*
 * Tests the parser that turns input names such as "kb.a" or "joy2.a3neg" into binding records, and
 * the check that tells whether a record's key, button or half axis is held. Two hand-written
 * tables list every keyboard and joystick name with the record it must yield, and static_asserts
 * tie their sizes to the parser's own counts, so a name added or dropped on either side stops the
 * build. Tests set Mapping.JoyButtons, Mapping.JoyAxes and Headless.KeysHeld directly to put
 * inputs in the held state before asking IsBindingActive. The setters are checked for stopping at
 * the first unknown name while keeping every later slot.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <set>

#include "frontend/input.h"
#include "host/headless.h"
#include "tests/support/front_support.h"

namespace {

class InputTest : public ::testing::Test {
 protected:
  // Every test starts from the reset state, which the later tests rely on for joystick-used flags
  // at zero and for the default bindings in slots a setter leaves untouched.
  void SetUp() override { ResetFrontEndForTest(); }
};

// Upper-cases ASCII letters only, so dots and digits pass through unchanged: "joy1.b5" becomes
// "JOY1.B5".
std::string Upper(std::string text) {
  for (char& c : text)
    if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
  return text;
}

// Compares all six fields, so a parse fails the match if it leaves any stale field from an earlier
// record, not only if it writes a wrong key code.
bool SameRecord(const InputBinding& a, const InputBinding& b) {
  return a.Kind == b.Kind && a.KeyCode == b.KeyCode && a.Joystick == b.Joystick && a.ButtonMask == b.ButtonMask &&
         a.Axis == b.Axis && a.Direction == b.Direction;
}

// A record with every field set, to see what a parse replaces.
InputBinding Filled() { return InputBinding{7, 99, 1, 0xFFFF, 3, -1}; }

// Every keyboard name with its scan code, written out here rather than derived from the
// parser's own table.
struct KeyboardCase {
  const char* Name;
  uint32_t Code;
};
// 70 names in all: 34 named keys, 26 letters and 10 digits, with PC scan codes such as 30 for A
// and 87 for F11.
const KeyboardCase KeyboardCases[] = {
    {"kb.f1", 59},   {"kb.f2", 60},   {"kb.f3", 61},    {"kb.f4", 62},   {"kb.f5", 63},     {"kb.f6", 64},
    {"kb.f7", 65},   {"kb.f8", 66},   {"kb.f9", 67},    {"kb.f10", 68},  {"kb.f11", 87},    {"kb.f12", 88},
    {"kb.esc", 1},   {"kb.tab", 15},  {"kb.ctrl", 29},  {"kb.alt", 56},  {"kb.spc", 57},    {"kb.ret", 28},
    {"kb.bks", 14},  {"kb.left", 75}, {"kb.right", 77}, {"kb.up", 72},   {"kb.down", 80},   {"kb.rshift", 54},
    {"kb.lshift", 42}, {"kb.lwin", 125}, {"kb.rwin", 126}, {"kb.menu", 127}, {"kb.pgup", 73}, {"kb.pgdw", 81},
    {"kb.home", 71}, {"kb.end", 79},  {"kb.ins", 82},   {"kb.del", 83},
    {"kb.a", 30}, {"kb.b", 48}, {"kb.c", 46}, {"kb.d", 32}, {"kb.e", 18}, {"kb.f", 33}, {"kb.g", 34},
    {"kb.h", 35}, {"kb.i", 23}, {"kb.j", 36}, {"kb.k", 37}, {"kb.l", 38}, {"kb.m", 50}, {"kb.n", 49},
    {"kb.o", 24}, {"kb.p", 25}, {"kb.q", 16}, {"kb.r", 19}, {"kb.s", 31}, {"kb.t", 20}, {"kb.u", 22},
    {"kb.v", 47}, {"kb.w", 17}, {"kb.x", 45}, {"kb.y", 21}, {"kb.z", 44},
    {"kb.0", 11}, {"kb.1", 2}, {"kb.2", 3}, {"kb.3", 4}, {"kb.4", 5}, {"kb.5", 6}, {"kb.6", 7},
    {"kb.7", 8}, {"kb.8", 9}, {"kb.9", 10},
};
// Stops the build if the parser's keyboard count differs from this table, so a new name cannot go
// untested.
static_assert(std::size(KeyboardCases) == KeyboardInputNames);

TEST_F(InputTest, EveryKeyboardNameHasItsScanCode) {
  for (const KeyboardCase& c : KeyboardCases) {
    // Starting from Filled shows that a keyboard parse also clears the joystick fields, leaving
    // only Kind and KeyCode set.
    InputBinding binding = Filled();
    ASSERT_EQ(ParseInputName(c.Name, binding), 0) << c.Name;
    EXPECT_TRUE(SameRecord(binding, InputBinding{InputKeyboard, c.Code, 0, 0, 0, 0})) << c.Name;
  }
  // Parsing a keyboard name must not set either joystick-used flag.
  EXPECT_EQ(Mapping.Joystick1Used + Mapping.Joystick2Used, 0);
}

// Every joystick name with its record, written out here rather than derived from the parser's
// own table: joystick (0 = "joy1"), button mask, axis, direction.
struct JoystickCase {
  const char* Name;
  InputBinding Expected;
};
// 48 names, 24 per joystick: four axes with a pos and a neg half each, then buttons 1 to 16 as
// single mask bits, button n being 1 << (n - 1), so b16 is 0x8000.
const JoystickCase JoystickCases[] = {
    {"joy1.a1pos", {InputJoystick, 0, 0, 0, 1, 1}}, {"joy1.a2pos", {InputJoystick, 0, 0, 0, 2, 1}},
    {"joy1.a3pos", {InputJoystick, 0, 0, 0, 3, 1}}, {"joy1.a4pos", {InputJoystick, 0, 0, 0, 4, 1}},
    {"joy1.a1neg", {InputJoystick, 0, 0, 0, 1, -1}}, {"joy1.a2neg", {InputJoystick, 0, 0, 0, 2, -1}},
    {"joy1.a3neg", {InputJoystick, 0, 0, 0, 3, -1}}, {"joy1.a4neg", {InputJoystick, 0, 0, 0, 4, -1}},
    {"joy1.b1", {InputJoystick, 0, 0, 0x0001, 0, 0}}, {"joy1.b2", {InputJoystick, 0, 0, 0x0002, 0, 0}},
    {"joy1.b3", {InputJoystick, 0, 0, 0x0004, 0, 0}}, {"joy1.b4", {InputJoystick, 0, 0, 0x0008, 0, 0}},
    {"joy1.b5", {InputJoystick, 0, 0, 0x0010, 0, 0}}, {"joy1.b6", {InputJoystick, 0, 0, 0x0020, 0, 0}},
    {"joy1.b7", {InputJoystick, 0, 0, 0x0040, 0, 0}}, {"joy1.b8", {InputJoystick, 0, 0, 0x0080, 0, 0}},
    {"joy1.b9", {InputJoystick, 0, 0, 0x0100, 0, 0}}, {"joy1.b10", {InputJoystick, 0, 0, 0x0200, 0, 0}},
    {"joy1.b11", {InputJoystick, 0, 0, 0x0400, 0, 0}}, {"joy1.b12", {InputJoystick, 0, 0, 0x0800, 0, 0}},
    {"joy1.b13", {InputJoystick, 0, 0, 0x1000, 0, 0}}, {"joy1.b14", {InputJoystick, 0, 0, 0x2000, 0, 0}},
    {"joy1.b15", {InputJoystick, 0, 0, 0x4000, 0, 0}}, {"joy1.b16", {InputJoystick, 0, 0, 0x8000, 0, 0}},
    {"joy2.a1pos", {InputJoystick, 0, 1, 0, 1, 1}}, {"joy2.a2pos", {InputJoystick, 0, 1, 0, 2, 1}},
    {"joy2.a3pos", {InputJoystick, 0, 1, 0, 3, 1}}, {"joy2.a4pos", {InputJoystick, 0, 1, 0, 4, 1}},
    {"joy2.a1neg", {InputJoystick, 0, 1, 0, 1, -1}}, {"joy2.a2neg", {InputJoystick, 0, 1, 0, 2, -1}},
    {"joy2.a3neg", {InputJoystick, 0, 1, 0, 3, -1}}, {"joy2.a4neg", {InputJoystick, 0, 1, 0, 4, -1}},
    {"joy2.b1", {InputJoystick, 0, 1, 0x0001, 0, 0}}, {"joy2.b2", {InputJoystick, 0, 1, 0x0002, 0, 0}},
    {"joy2.b3", {InputJoystick, 0, 1, 0x0004, 0, 0}}, {"joy2.b4", {InputJoystick, 0, 1, 0x0008, 0, 0}},
    {"joy2.b5", {InputJoystick, 0, 1, 0x0010, 0, 0}}, {"joy2.b6", {InputJoystick, 0, 1, 0x0020, 0, 0}},
    {"joy2.b7", {InputJoystick, 0, 1, 0x0040, 0, 0}}, {"joy2.b8", {InputJoystick, 0, 1, 0x0080, 0, 0}},
    {"joy2.b9", {InputJoystick, 0, 1, 0x0100, 0, 0}}, {"joy2.b10", {InputJoystick, 0, 1, 0x0200, 0, 0}},
    {"joy2.b11", {InputJoystick, 0, 1, 0x0400, 0, 0}}, {"joy2.b12", {InputJoystick, 0, 1, 0x0800, 0, 0}},
    {"joy2.b13", {InputJoystick, 0, 1, 0x1000, 0, 0}}, {"joy2.b14", {InputJoystick, 0, 1, 0x2000, 0, 0}},
    {"joy2.b15", {InputJoystick, 0, 1, 0x4000, 0, 0}}, {"joy2.b16", {InputJoystick, 0, 1, 0x8000, 0, 0}},
};
static_assert(std::size(JoystickCases) == JoystickInputNames);

TEST_F(InputTest, EveryJoystickNameFillsItsFields) {
  for (const JoystickCase& c : JoystickCases) {
    InputBinding binding = Filled();
    ASSERT_EQ(ParseInputName(c.Name, binding), 0) << c.Name;
    EXPECT_TRUE(SameRecord(binding, c.Expected)) << c.Name;
  }
  // "none" is in neither table; it must yield the InputNothing record with every other field zero.
  InputBinding none = Filled();
  ASSERT_EQ(ParseInputName("none", none), 0);
  EXPECT_TRUE(SameRecord(none, InputBinding{InputNothing, 0, 0, 0, 0, 0}));
}

// Each joystick name is held by its own input alone: its button, or its half of its axis, on
// its joystick, and by nothing else a joystick can do.
TEST_F(InputTest, EveryJoystickNameIsHeldByItsOwnInputOnly) {
  for (const JoystickCase& c : JoystickCases) {
    InputBinding binding{};
    ASSERT_EQ(ParseInputName(c.Name, binding), 0) << c.Name;
    const InputBinding& e = c.Expected;
    // Zeroes all eight axes, so only the one axis set below is off centre.
    auto centre = [] {
      for (float& a : Mapping.JoyAxes[0]) a = 0;
      for (float& a : Mapping.JoyAxes[1]) a = 0;
    };
    for (uint32_t joystick = 0; joystick < 2; joystick++) {
      centre();
      // Each of the 16 buttons is pressed alone on one joystick at a time; a button name must hold
      // only for its own bit on its own joystick, and an axis name for none of them.
      for (int bit = 0; bit < 16; bit++) {
        Mapping.JoyButtons[0] = Mapping.JoyButtons[1] = 0;
        Mapping.JoyButtons[joystick] = 1u << bit;
        const bool own = e.ButtonMask != 0 && joystick == e.Joystick && (1u << bit) == e.ButtonMask;
        EXPECT_EQ(IsBindingActive(binding), own) << c.Name << " with joy" << joystick + 1 << " button " << bit + 1;
      }
      // Buttons are released first, so a button left over from the loop above cannot hold a button
      // name while only an axis moves.
      Mapping.JoyButtons[0] = Mapping.JoyButtons[1] = 0;
      for (int axis = 1; axis <= 4; axis++) {
        for (float position : {-1.0f, 1.0f}) {
          centre();
          // Axis names are 1-based and the array is 0-based, so axis 3 is index 2; "joy2.a3neg"
          // must hold only for joystick index 1, axis 3 at -1.0.
          Mapping.JoyAxes[joystick][axis - 1] = position;
          const bool own = e.ButtonMask == 0 && joystick == e.Joystick && axis == e.Axis &&
                           (position > 0) == (e.Direction > 0);
          EXPECT_EQ(IsBindingActive(binding), own)
              << c.Name << " with joy" << joystick + 1 << " axis " << axis << " at " << position;
        }
      }
    }
  }
}

// The parser knows exactly the names of the two tables above, "none" and nothing else.
TEST_F(InputTest, TheParserKnowsExactlyTheNamesOfTheTables) {
  std::set<std::string> expected = {"none"};
  for (const KeyboardCase& c : KeyboardCases) expected.insert(c.Name);
  for (const JoystickCase& c : JoystickCases) expected.insert(c.Name);
  // 119 = 70 keyboard + 48 joystick + "none"; because this is a set, the check also catches a name
  // written twice in the tables.
  ASSERT_EQ(expected.size(), 119u);
  std::set<std::string> known;
  for (int i = 0; i < InputNameCount; i++) known.insert(InputName(i));
  EXPECT_EQ(known, expected);
}

TEST_F(InputTest, ThereAre119NamesAndAnyCaseBindsTheSameInput) {
  std::set<std::string> names;
  for (int i = 0; i < InputNameCount; i++) {
    std::string name = InputName(i);
    names.insert(name);
    InputBinding lower = Filled(), upper = Filled(), mixed = Filled();
    ASSERT_EQ(ParseInputName(name, lower), 0) << name;
    ASSERT_EQ(ParseInputName(Upper(name), upper), 0) << name;
    std::string camel = name;
    // Upper-cases every even position: "kb.left" becomes "Kb.lEfT", with the dot at position 2
    // unchanged.
    for (size_t k = 0; k < camel.size(); k += 2) camel[k] = Upper(camel.substr(k, 1))[0];
    ASSERT_EQ(ParseInputName(camel, mixed), 0) << camel;
    EXPECT_TRUE(SameRecord(lower, upper) && SameRecord(lower, mixed)) << name;
  }
  EXPECT_EQ(names.size(), 119u);
  // Indexes outside 0 to InputNameCount - 1 give an empty string, not a name.
  EXPECT_EQ(InputName(InputNameCount), "");
  EXPECT_EQ(InputName(-1), "");
}

TEST_F(InputTest, UnknownNamesLeaveTheRecordAlone) {
  // These are near misses of real names: kb.pgdn and kb.lctrl are not the table's spellings,
  // joy1.b01 has a leading zero, joy1.a1 lacks a direction, and spaces around a name are not
  // trimmed.
  const char* unknown[] = {
      "kb.pgdn", "kb.pagedown", "joy3.b1", "joy0.b1", "joy1.b17", "joy1.b0", "joy1.b01", "joy1.a5pos",
      "joy1.a0neg", "joy1.a1", "joy1.a1up", "kb.f13", "kb.", "kb", "", " none", "none ", "kb.a ", "kb.lctrl",
      "joy2.b17", "joy1.b1x",
  };
  for (const char* name : unknown) {
    InputBinding binding = Filled();
    // A return of 1 marks failure, and the record must still equal Filled, so the parser writes
    // nothing for an unknown name.
    EXPECT_EQ(ParseInputName(name, binding), 1) << name;
    EXPECT_TRUE(SameRecord(binding, Filled())) << name;
  }
  EXPECT_EQ(Mapping.Joystick1Used + Mapping.Joystick2Used, 0) << "an unknown joystick name marks nothing";
}

TEST_F(InputTest, JoystickNamesMarkTheirJoystickUsedForGood) {
  InputBinding binding{};
  ParseInputName("kb.a", binding);
  EXPECT_EQ(Mapping.Joystick1Used + Mapping.Joystick2Used, 0);
  // The upper-case name still marks joystick 1, and b16 gives the top mask bit.
  ParseInputName("JOY1.B16", binding);
  EXPECT_EQ(binding.ButtonMask, 0x8000u);
  EXPECT_EQ(Mapping.Joystick1Used, 1);
  EXPECT_EQ(Mapping.Joystick2Used, 0);
  ParseInputName("joy2.a3neg", binding);
  // Neither a later joystick-2 name nor "none" clears the flag already set for joystick 1.
  ParseInputName("none", binding);
  EXPECT_EQ(Mapping.Joystick1Used, 1);
  EXPECT_EQ(Mapping.Joystick2Used, 1);
}

TEST_F(InputTest, SlotReboundFromButtonToAxisIsAnAxisBinding) {
  std::string names[ButtonSlots] = {"joy1.b2", "kb.down", "kb.left", "kb.right", "kb.ret",
                                    "kb.tab",  "kb.ctrl", "kb.alt",  "none",     "none"};
  ASSERT_EQ(SetButtonBindings(names), 0);
  // SameRecord below demands ButtonMask 0 after the rebind, so the parse must replace the old mask
  // rather than add the axis to it.
  names[0] = "joy1.a2neg";
  ASSERT_EQ(SetButtonBindings(names), 0);
  const InputBinding& up = Mapping.ButtonBindings[SlotUp];
  EXPECT_TRUE(SameRecord(up, InputBinding{InputJoystick, 0, 0, 0, 2, -1}));
  Mapping.JoyButtons[0] = 0x0002;
  EXPECT_FALSE(IsBindingActive(up)) << "button 2 no longer counts";
  // -0.5 is past the dead zone, which the dead-zone test below places between 0.3 and 0.31.
  Mapping.JoyAxes[0][1] = -0.5f;
  EXPECT_TRUE(IsBindingActive(up));
}

TEST_F(InputTest, SettersStopAtTheFirstUnknownName) {
  // kb.pgdn is unknown (the table spells it kb.pgdw), so slots 0 to 3 take the new keys and slots
  // 4 to 9 keep what the reset left.
  std::string buttons[ButtonSlots] = {"kb.w", "kb.s", "kb.a", "kb.d", "kb.pgdn", "kb.q", "kb.j", "kb.k", "kb.u", "kb.i"};
  EXPECT_EQ(SetButtonBindings(buttons), 1);
  // 17, 31, 30 and 32 are W, S, A and D; 28, 15, 29 and 56 are the untouched Ret, Tab, Ctrl and
  // Alt, and the last two slots stay unbound.
  const uint32_t expected[ButtonSlots] = {17, 31, 30, 32, 28, 15, 29, 56, 0, 0};
  for (int slot = 0; slot < ButtonSlots; slot++) EXPECT_EQ(Mapping.ButtonBindings[slot].KeyCode, expected[slot]) << slot;
  EXPECT_EQ(Mapping.ButtonBindings[SlotTurboA].Kind, InputNothing);

  std::string functions[FunctionSlots] = {"kb.1", "kb.2", "kb.3", "kb.4", "kb.5", "kb.6", "kb.7", "kb.8"};
  EXPECT_EQ(SetFunctionBindings(functions), 0);
  for (int slot = 0; slot < FunctionSlots; slot++) EXPECT_EQ(Mapping.FunctionBindings[slot].KeyCode, uint32_t(slot + 2));
  // Slot 0 comes before the unknown name in slot 7, so it is set to F1 (59) before the setter
  // stops and returns 1.
  functions[7] = "joy3.b1";
  functions[0] = "kb.f1";
  EXPECT_EQ(SetFunctionBindings(functions), 1);
  EXPECT_EQ(Mapping.FunctionBindings[0].KeyCode, 59u);
  EXPECT_EQ(Mapping.FunctionBindings[7].KeyCode, 9u) << "the slot of the unknown name keeps its binding";
}

TEST_F(InputTest, BindingsAreHeldByKeysButtonsAndHalfAxesOutsideTheDeadZone) {
  struct AxisCase {
    float Position;
    bool Positive, Negative;
  };
  // The dead zone is 0.3: exactly ±0.3 is not held and ±0.31 is; there is no upper limit, so -1000
  // still holds the negative half.
  const AxisCase axisCases[] = {
      {0.0f, false, false},  {0.3f, false, false},  {0.31f, true, false}, {1.0f, true, false},
      {-0.3f, false, false}, {-0.31f, false, true}, {-1.0f, false, true}, {-1000.0f, false, true},
  };
  InputBinding positive{}, negative{};
  ParseInputName("joy2.a3pos", positive);
  ParseInputName("joy2.a3neg", negative);
  for (const AxisCase& c : axisCases) {
    Mapping.JoyAxes[1][2] = c.Position;
    EXPECT_EQ(IsBindingActive(positive), c.Positive) << c.Position;
    EXPECT_EQ(IsBindingActive(negative), c.Negative) << c.Position;
  }
  Mapping.JoyAxes[1][2] = 0;
  Mapping.JoyAxes[0][2] = 1.0f;
  EXPECT_FALSE(IsBindingActive(positive)) << "joystick 1 does not move joystick 2's axes";

  InputBinding button{};
  ParseInputName("joy1.b5", button);
  // Joystick 1 gets every button except 5 (0xFFEF clears bit 4), and joystick 2 gets button 5
  // itself; neither of these holds joy1.b5.
  Mapping.JoyButtons[0] = 0xFFEF;
  Mapping.JoyButtons[1] = 0x0010;
  EXPECT_FALSE(IsBindingActive(button));
  Mapping.JoyButtons[0] = 0x0010;
  EXPECT_TRUE(IsBindingActive(button));

  InputBinding key{};
  ParseInputName("kb.menu", key);
  EXPECT_FALSE(IsBindingActive(key));
  // kb.menu is code 127, so IsBindingActive reads KeysHeld at that index.
  Headless.KeysHeld[127] = true;
  EXPECT_TRUE(IsBindingActive(key));

  InputBinding none{};
  ParseInputName("none", none);
  // Even with every key and every button held, "none" holds nothing.
  for (bool& held : Headless.KeysHeld) held = true;
  Mapping.JoyButtons[0] = Mapping.JoyButtons[1] = 0xFFFFFFFF;
  EXPECT_FALSE(IsBindingActive(none));
}

}  // namespace
