// Game controllers on the console's buttons. When no binding names a joystick, every
// connected controller (present at start or plugged in later) drives the pad in the console's
// layout: the directional pad and the left stick for the directions, the right face button for
// A and the bottom one for B, Start for Start and Back for Select. A binding that names a
// joystick switches this off, and the joysticks work by their bindings alone.
#pragma once
#include <cstdint>

#include "host/host.h"

constexpr float ControllerStickThreshold = 0.5f;  // a stick pushed further than this holds its direction

struct ControllerState {
  uint8_t Mapped;    // 0 or 1: the controllers drive the pad; decided at start from the bindings
  HostPadState Pad;  // as read at the last input poll; nothing held while not mapped
};
extern ControllerState Controllers;

// Decides Mapped from the bindings and tells the host whether to open controllers.
void SetUpControllers();
// At every input poll: the controllers' buttons and stick, when mapped.
void ReadControllers();
// Whether the controllers hold the button of a button slot (ButtonSlot; never a turbo slot).
bool ControllerHolds(int slot);
// Whether the slot's binding or a controller holds it.
bool ButtonSlotHeld(int slot);
