#include "frontend/input.h"

InputBinding ButtonBindings[ButtonSlots];
InputBinding FunctionBindings[FunctionSlots];
uint32_t JoyButtons[2];
float JoyAxes[2][4];
uint8_t Joystick1Used = 0, Joystick2Used = 0;

const char* const DefaultButtonNames[ButtonSlots] = {"kb.up",  "kb.down", "kb.left", "kb.right", "kb.ret",
                                                     "kb.tab", "kb.ctrl", "kb.alt",  "none",     "none"};
const char* const DefaultFunctionNames[FunctionSlots] = {"kb.f1", "kb.f2", "kb.f5",  "kb.f7",
                                                         "kb.f8", "kb.f9", "kb.f10", "kb.esc"};

int ParseInputName(const std::string&, InputBinding&) { return 1; }
int SetButtonBindings(const std::string*) { return 1; }
int SetFunctionBindings(const std::string*) { return 1; }
bool IsBindingActive(const InputBinding&) { return false; }
