#include "core/interrupts.h"

InputLatches Input;

void SerialStub() {}
void ComposeJoypad() {}
void DispatchInterrupt() {}
