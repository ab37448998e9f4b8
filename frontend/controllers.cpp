/*
 * Maps game controllers onto the console's buttons. SetUpControllers decides once whether
 * controllers are mapped, and ReadControllers refreshes Pad at each poll. ControllerHolds looks
 * the slot up in PadRoutes and tests its host buttons or stick half, and ButtonSlotHeld joins that
 * with the slot's own binding.
 */
#include "frontend/controllers.h"

#include "frontend/input.h"

ControllerState Controllers;

namespace {

enum StickAxis : uint8_t { NoStick, StickX, StickY };

struct PadRoute {
  ButtonSlot Slot;
  uint32_t Buttons;   // HostPadButton bits that hold it
  StickAxis Axis;     // the stick axis that holds it too
  int8_t Direction;   // -1 left or up, +1 right or down
};
constexpr PadRoute PadRoutes[] = {
    {SlotUp, HostPadUp, StickY, -1},     {SlotDown, HostPadDown, StickY, 1},
    {SlotLeft, HostPadLeft, StickX, -1}, {SlotRight, HostPadRight, StickX, 1},
    {SlotStart, HostPadStart, NoStick, 0}, {SlotSelect, HostPadBack, NoStick, 0},
    {SlotB, HostPadSouth, NoStick, 0},   {SlotA, HostPadEast, NoStick, 0},
};

bool NamesJoystick(const InputBinding* bindings, int count) {
  for (int slot = 0; slot < count; slot++)
    if (bindings[slot].Kind == InputJoystick) return true;
  return false;
}

}  // namespace

void SetUpControllers() {
  // Mapped becomes 0 as soon as any of the 18 button or function bindings names a joystick, and 1
  // otherwise.
  Controllers.Mapped = NamesJoystick(Mapping.ButtonBindings, ButtonSlots) || NamesJoystick(Mapping.FunctionBindings, FunctionSlots) ? 0 : 1;
  // Pad starts cleared, so nothing is held before the first read, and it stays cleared when not
  // mapped.
  Controllers.Pad = HostPadState{0, 0.0f, 0.0f};
  HostUseControllers(Controllers.Mapped == 1);
}

void ReadControllers() {
  if (Controllers.Mapped == 1) Controllers.Pad = HostReadControllers();
}

bool ControllerHolds(int slot) {
  if (Controllers.Mapped == 0) return false;
  for (const PadRoute& route : PadRoutes) {
    if (route.Slot != slot) continue;
    if (Controllers.Pad.Buttons & route.Buttons) return true;
    const float position = route.Axis == StickX ? Controllers.Pad.StickX : route.Axis == StickY ? Controllers.Pad.StickY : 0.0f;
    // The first route for the slot decides. The stick position, signed by Direction, must pass the
    // threshold: StickY at -0.6 on SlotUp gives -1 × -0.6 = 0.6 > 0.5, so the slot is held. A
    // NoStick route tests 0, so only its buttons hold it, and the turbo slots have no route at
    // all.
    return route.Direction * position > ControllerStickThreshold;
  }
  return false;
}

bool ButtonSlotHeld(int slot) { return IsBindingActive(Mapping.ButtonBindings[slot]) || ControllerHolds(slot); }
