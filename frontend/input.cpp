/*
 * Turns the text names of host inputs into InputBinding records and tests whether a binding is
 * held. Names are numbered: 0 is "none", 1..70 are the keyboard names in KeyNames order, and the
 * 48 joystick names follow, 24 per joystick. InputName and BindingForName decode a number the same
 * way, and ParseInputName finds a name by trying every number in turn. Mapping holds the bindings
 * and the joystick readings that IsBindingActive tests them against.
 */
#include "frontend/input.h"

#include <iterator>

#include "host/host.h"

InputMapping Mapping;

// In ButtonSlot order; both turbo slots start unbound.
const char* const DefaultButtonNames[ButtonSlots] = {"kb.up",  "kb.down", "kb.left", "kb.right", "kb.ret",
                                                     "kb.tab", "kb.ctrl", "kb.alt",  "none",     "none"};
// In FunctionSlot order.
const char* const DefaultFunctionNames[FunctionSlots] = {"kb.f1", "kb.f2", "kb.f5",  "kb.f7",
                                                         "kb.f8", "kb.f9", "kb.f10", "kb.esc"};

namespace {

struct KeyName {
  const char* Name;
  uint8_t ScanCode;  // PC scan code set 1 (make code); 125..127 for the Windows and menu keys
};

constexpr KeyName KeyNames[] = {
    {"kb.f1", 59},     {"kb.f2", 60},     {"kb.f3", 61},     {"kb.f4", 62},    {"kb.f5", 63},
    {"kb.f6", 64},     {"kb.f7", 65},     {"kb.f8", 66},     {"kb.f9", 67},    {"kb.f10", 68},
    {"kb.f11", 87},    {"kb.f12", 88},
    {"kb.esc", 1},     {"kb.tab", 15},    {"kb.ctrl", 29},   {"kb.alt", 56},   {"kb.spc", 57},
    {"kb.ret", 28},    {"kb.bks", 14},
    {"kb.left", 75},   {"kb.right", 77},  {"kb.up", 72},     {"kb.down", 80},
    {"kb.rshift", 54}, {"kb.lshift", 42},
    {"kb.lwin", 125},  {"kb.rwin", 126},  {"kb.menu", 127},
    {"kb.pgup", 73},   {"kb.pgdw", 81},   {"kb.home", 71},   {"kb.end", 79},   {"kb.ins", 82},
    {"kb.del", 83},
    {"kb.a", 30},      {"kb.b", 48},      {"kb.c", 46},      {"kb.d", 32},     {"kb.e", 18},
    {"kb.f", 33},      {"kb.g", 34},      {"kb.h", 35},      {"kb.i", 23},     {"kb.j", 36},
    {"kb.k", 37},      {"kb.l", 38},      {"kb.m", 50},      {"kb.n", 49},     {"kb.o", 24},
    {"kb.p", 25},      {"kb.q", 16},      {"kb.r", 19},      {"kb.s", 31},     {"kb.t", 20},
    {"kb.u", 22},      {"kb.v", 47},      {"kb.w", 17},      {"kb.x", 45},     {"kb.y", 21},
    {"kb.z", 44},
    {"kb.0", 11},      {"kb.1", 2},       {"kb.2", 3},       {"kb.3", 4},      {"kb.4", 5},
    {"kb.5", 6},       {"kb.6", 7},       {"kb.7", 8},       {"kb.8", 9},      {"kb.9", 10},
};
// Keeps the table in step with KeyboardInputNames, on which the name numbering and InputNameCount
// rely.
static_assert(std::size(KeyNames) == KeyboardInputNames);

// Each joystick has, in this order: axes 1..4 positive, axes 1..4 negative, buttons 1..16.
constexpr int JoystickAxisNames = 8;
constexpr int JoystickButtonNames = 16;
constexpr int NamesPerJoystick = JoystickAxisNames + JoystickButtonNames;
static_assert(2 * NamesPerJoystick == JoystickInputNames);

// Number 0 is "none", so keyboard names start at 1 and joystick names at 71.
constexpr int FirstKeyName = 1;
constexpr int FirstJoystickName = FirstKeyName + KeyboardInputNames;

std::string ToLower(std::string text) {
  for (char& c : text)
    if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
  return text;
}

// The record that name number index stands for.
InputBinding BindingForName(int index) {
  InputBinding binding{};
  if (index < FirstKeyName) {
    binding.Kind = InputNothing;
  } else if (index < FirstJoystickName) {
    binding.Kind = InputKeyboard;
    binding.KeyCode = KeyNames[index - FirstKeyName].ScanCode;
  } else {
    // Number 104 gives n = 33, so joystick 1 (the second) and input 9. That is past the 8
    // half-axes, so the mask is 1 << 1, button 2, named "joy2.b2".
    int n = index - FirstJoystickName;
    int input = n % NamesPerJoystick;
    binding.Kind = InputJoystick;
    binding.Joystick = uint32_t(n / NamesPerJoystick);
    if (input < JoystickAxisNames) {
      // Inputs 0..3 are axes 1..4 positive and 4..7 are the same axes negative, so input 6 is axis
      // 3 negative.
      binding.Axis = uint8_t(input % 4 + 1);
      binding.Direction = input < 4 ? 1 : -1;
    } else {
      binding.ButtonMask = 1u << (input - JoystickAxisNames);
    }
  }
  return binding;
}

// Stops at the first unknown name and returns 1. The slots before it are already replaced, and the
// rest keep their bindings.
int SetBindings(const std::string* names, InputBinding* bindings, int count) {
  for (int slot = 0; slot < count; slot++)
    if (ParseInputName(names[slot], bindings[slot]) != 0) return 1;
  return 0;
}

}  // namespace

std::string InputName(int index) {
  // An out-of-range number gives an empty string.
  if (index < 0 || index >= InputNameCount) return "";
  if (index < FirstKeyName) return "none";
  if (index < FirstJoystickName) return KeyNames[index - FirstKeyName].Name;
  int n = index - FirstJoystickName;
  int input = n % NamesPerJoystick;
  std::string name = "joy" + std::to_string(n / NamesPerJoystick + 1) + ".";
  // The axis name is built the same way, so input 6 of the first joystick is "joy1.a3neg".
  if (input < JoystickAxisNames) return name + "a" + std::to_string(input % 4 + 1) + (input < 4 ? "pos" : "neg");
  return name + "b" + std::to_string(input - JoystickAxisNames + 1);
}

int ParseInputName(const std::string& name, InputBinding& binding) {
  // The name is lower-cased, so "KB.F1" matches "kb.f1". Every known name is then compared in
  // turn.
  std::string lower = ToLower(name);
  for (int index = 0; index < InputNameCount; index++) {
    if (InputName(index) != lower) continue;
    binding = BindingForName(index);
    // Used flags are only ever set here, never cleared. A joystick named once stays read at each
    // poll even after its slot is rebound.
    if (binding.Kind == InputJoystick) (binding.Joystick == 0 ? Mapping.Joystick1Used : Mapping.Joystick2Used) = 1;
    return 0;
  }
  return 1;
}

int SetButtonBindings(const std::string* names) { return SetBindings(names, Mapping.ButtonBindings, ButtonSlots); }

int SetFunctionBindings(const std::string* names) { return SetBindings(names, Mapping.FunctionBindings, FunctionSlots); }

bool IsBindingActive(const InputBinding& binding) {
  // A KeyCode above 0xFF counts as not held. InputNothing fails the next test and is never held.
  if (binding.Kind == InputKeyboard) return binding.KeyCode <= 0xFF && HostKeyHeld(uint8_t(binding.KeyCode));
  if (binding.Kind != InputJoystick || binding.Joystick > 1) return false;
  // A button mask takes precedence over the axis fields. An axis outside 1..4 is never held.
  if (binding.ButtonMask > 0) return (binding.ButtonMask & Mapping.JoyButtons[binding.Joystick]) != 0;
  if (binding.Axis < 1 || binding.Axis > 4) return false;
  float position = Mapping.JoyAxes[binding.Joystick][binding.Axis - 1];
  // The position must pass AxisDeadZone on the binding's side: -0.4 holds a negative binding,
  // while -0.2 holds neither.
  return binding.Direction == 1 ? position > AxisDeadZone : position < -AxisDeadZone;
}

bool KeyboardKeyBound(uint8_t scanCode) {
  // Only keyboard bindings match, across all 18 button and function slots.
  auto uses = [&](const InputBinding& binding) { return binding.Kind == InputKeyboard && binding.KeyCode == scanCode; };
  for (const InputBinding& binding : Mapping.ButtonBindings)
    if (uses(binding)) return true;
  for (const InputBinding& binding : Mapping.FunctionBindings)
    if (uses(binding)) return true;
  return false;
}
