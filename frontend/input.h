// Input mapping: host inputs by name, the 18 bindings, and whether a binding is held.
#pragma once
#include <cstdint>
#include <string>

enum InputKind : uint8_t { InputKeyboard = 0, InputJoystick = 1, InputNothing = 255 };

struct InputBinding {
  uint8_t Kind;         // InputKind
  uint32_t KeyCode;     // scan code, set 1 (keyboard)
  uint32_t Joystick;    // 0 or 1 (joystick)
  uint32_t ButtonMask;  // bit n-1 for button n; 0 for an axis
  uint8_t Axis;         // 1..4 (axis binding)
  int8_t Direction;     // +1 positive half, -1 negative half
};

// Slots of ButtonBindings and FunctionBindings.
enum ButtonSlot { SlotUp, SlotDown, SlotLeft, SlotRight, SlotStart, SlotSelect, SlotB, SlotA, SlotTurboB, SlotTurboA };
enum FunctionSlot {
  SlotBackground, SlotSprites, SlotSaveState, SlotLoadState, SlotAutoScreenshot, SlotScreenshot, SlotReset, SlotQuit,
};
constexpr int ButtonSlots = 10;
constexpr int FunctionSlots = 8;
constexpr float AxisDeadZone = 0.3f;

// The bindings and what the joysticks report.
struct InputMapping {
  InputBinding ButtonBindings[ButtonSlots];
  InputBinding FunctionBindings[FunctionSlots];
  uint32_t JoyButtons[2];  // per joystick, bit n-1 = button n held
  float JoyAxes[2][4];     // per joystick, axes 1..4
  uint8_t Joystick1Used, Joystick2Used;  // 0 or 1: a binding names the joystick
};
extern InputMapping Mapping;

extern const char* const DefaultButtonNames[ButtonSlots];
extern const char* const DefaultFunctionNames[FunctionSlots];

constexpr int KeyboardInputNames = 70;
constexpr int JoystickInputNames = 48;  // 2 joysticks x (8 half-axes + 16 buttons)
constexpr int InputNameCount = 1 + KeyboardInputNames + JoystickInputNames;

// 0 when the name is known, in any case (the record is replaced), 1 when not (the record is
// unchanged). A joystick name also marks its joystick as used.
int ParseInputName(const std::string& name, InputBinding& binding);
// Known name number index (0 .. InputNameCount-1) in lower case: "none", the keyboard names,
// then the joystick names; empty past the end.
std::string InputName(int index);
// Parse names in slot order, stopping at the first unknown one: 0 all known, 1 otherwise.
int SetButtonBindings(const std::string* names);
int SetFunctionBindings(const std::string* names);
bool IsBindingActive(const InputBinding& binding);
// Whether a button or function binding uses this keyboard key (the desktop keys that a binding
// may take over: F11, Backspace).
bool KeyboardKeyBound(uint8_t scanCode);
