// The picker on the screen: drawing the list, and the keys, controllers and dropped files that
// move through it and choose.
#include "frontend/controllers.h"
#include "frontend/input.h"
#include "frontend/mainloop.h"
#include "frontend/picker.h"
#include "frontend/session.h"
#include "host/host.h"
#include "video/font.h"
#include "video/message.h"
#include "video/present.h"
#include "video/render.h"

namespace {

constexpr const char* PickerTitle = "LUMO: CHOOSE A GAME";
constexpr const char* PickerKeyLine = "A OPEN  B UP  ESC QUIT";
constexpr uint32_t PickerKeyRow = PickerListRows + 1;  // the row below the list
constexpr uint8_t BandShade = 1;                       // behind the title, the headings and the key line
constexpr uint8_t SelectedShade = 2;                   // behind the chosen entry

void FillRow(uint32_t row, uint8_t shade) {
  for (uint32_t x = 0; x < LcdWidth; x++)
    for (uint32_t y = row * MessageLineHeight; y < (row + 1) * MessageLineHeight && y < LcdHeight; y++)
      LcdPixel(x, y) = shade;
}

bool Selectable(size_t index) { return index < Picker.Entries.size() && Picker.Entries[index].Kind != PickerHeading; }

// What the keys, the bindings and the controllers hold now.
uint32_t HeldInputs() {
  if (Mapping.Joystick1Used) HostReadJoystick(0, Mapping.JoyButtons[0], Mapping.JoyAxes[0]);
  if (Mapping.Joystick2Used) HostReadJoystick(1, Mapping.JoyButtons[1], Mapping.JoyAxes[1]);
  ReadControllers();
  uint32_t held = 0;
  if (ButtonSlotHeld(SlotUp)) held |= PickerUp;
  if (ButtonSlotHeld(SlotDown)) held |= PickerDown;
  if (ButtonSlotHeld(SlotLeft)) held |= PickerPageUp;
  if (ButtonSlotHeld(SlotRight)) held |= PickerPageDown;
  if (ButtonSlotHeld(SlotStart) || ButtonSlotHeld(SlotA) || HostKeyHeld(EnterScanCode)) held |= PickerOpen;
  if (ButtonSlotHeld(SlotB) || HostKeyHeld(BackspaceScanCode)) held |= PickerBack;
  if (IsBindingActive(Mapping.FunctionBindings[SlotQuit]) || HostKeyHeld(EscScanCode)) held |= PickerQuit;
  return held;
}

// One step up or down to the next entry that can be chosen; none past the ends.
void Step(int direction) {
  for (size_t i = Picker.Selected; direction < 0 ? i > 0 : i + 1 < Picker.Entries.size();) {
    i = direction < 0 ? i - 1 : i + 1;
    if (Selectable(i)) {
      Picker.Selected = i;
      return;
    }
  }
}

void Move(uint32_t moves) {
  if (moves & PickerUp) Step(-1);
  if (moves & PickerDown) Step(1);
  for (uint32_t k = 0; k < PickerListRows; k++) {
    if (moves & PickerPageUp) Step(-1);
    if (moves & PickerPageDown) Step(1);
  }
}

void GoUp() {
  if (Picker.Folder != "/") ListPickerFolder(ParentFolder(Picker.Folder), Picker.Folder);
}

// Opens the chosen entry: a folder is listed, a game is chosen (true).
bool Open(std::string& chosen) {
  if (!Selectable(Picker.Selected)) return false;
  const PickerEntry entry = Picker.Entries[Picker.Selected];
  switch (entry.Kind) {
    case PickerRecent:
    case PickerGame:
      chosen = entry.Path;
      return true;
    case PickerParent:
      GoUp();
      return false;
    case PickerFolder:
      ListPickerFolder(entry.Path);
      return false;
    case PickerHeading:
      break;
  }
  return false;
}

// A typed letter or digit: the next entry after the chosen one (round the end) whose name
// begins with it.
void JumpTo(char typed) {
  if (typed >= 'a' && typed <= 'z') typed = char(typed - 'a' + 'A');
  const size_t count = Picker.Entries.size();
  for (size_t k = 1; k <= count; k++) {
    const size_t i = (Picker.Selected + k) % count;
    if (Selectable(i) && PickerText(Picker.Entries[i].Name).front() == typed) {
      Picker.Selected = i;
      return;
    }
  }
}

// The typed keys: true when one of them asks to quit (Alt+F4).
bool FollowTypedKeys() {
  for (int key = HostTakeKey(); key != HostNoKey; key = HostTakeKey()) {
    if (key == HostExtendedKey(AltF4ScanCode)) return true;
    if ((key >= 'a' && key <= 'z') || (key >= 'A' && key <= 'Z') || (key >= '0' && key <= '9')) JumpTo(char(key));
  }
  return false;
}

}  // namespace

std::string PickerText(const std::string& name) {
  std::string text = name.empty() ? " " : name;
  for (char& c : text) {
    if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
    if (c == '_') c = ' ';
    if (uint8_t(c) < FontFirstCode || uint8_t(c) > FontLastCode) c = '?';
  }
  return text;
}

void DrawPicker() {
  ClearLcdBuffer();
  FillRow(0, BandShade);
  DrawTextRow(PickerTitle, 0);
  // The chosen entry stays in view, and so does a heading right above it.
  if (Picker.Selected < Picker.Top) Picker.Top = Picker.Selected;
  if (Picker.Selected >= Picker.Top + PickerListRows) Picker.Top = Picker.Selected - PickerListRows + 1;
  if (Picker.Top > 0 && Picker.Top == Picker.Selected && !Selectable(Picker.Top - 1)) Picker.Top--;
  for (uint32_t row = 0; row < PickerListRows && Picker.Top + row < Picker.Entries.size(); row++) {
    const size_t index = Picker.Top + row;
    const PickerEntry& entry = Picker.Entries[index];
    if (entry.Kind == PickerHeading) FillRow(row + 1, BandShade);
    if (index == Picker.Selected && Selectable(index)) FillRow(row + 1, SelectedShade);
    DrawTextRow(PickerText(entry.Kind == PickerFolder ? entry.Name + "/" : entry.Name), (row + 1) * MessageLineHeight);
  }
  FillRow(PickerKeyRow, BandShade);
  DrawTextRow(PickerKeyLine, PickerKeyRow * MessageLineHeight);
  PresentFrame();
}

bool RunPicker(std::string& chosen) {
  if (Picker.Folder.empty()) Picker.Folder = PickerStartFolder("");
  const std::string selected = Selectable(Picker.Selected) ? Picker.Entries[Picker.Selected].Path : "";
  ListPickerFolder(Picker.Folder, selected);
  // Keys held or typed before the picker showed (the key that closed a message) do nothing.
  while (HostTakeKey() != HostNoKey) {
  }
  Picker.Held = HeldInputs();
  bool openPressed = false;
  for (;;) {
    DrawPicker();
    HostWaitEvents(PickerWaitMs);
    if (HostQuitRequested() || FollowTypedKeys()) return false;
    std::string dropped;
    if (TakeDroppedFile(dropped)) {
      if (!HostDirectoryExists(dropped)) {
        chosen = dropped;
        return true;
      }
      ListPickerFolder(HostAbsolutePath(dropped));
    }
    const uint32_t held = HeldInputs();
    const uint32_t pressed = held & ~Picker.Held, released = Picker.Held & ~held;
    Picker.Held = held;
    if (pressed & PickerQuit) return false;
    if (pressed & PickerBack) GoUp();
    if (pressed & PickerOpen) openPressed = true;
    if ((released & PickerOpen) && openPressed) {
      openPressed = false;
      if (Open(chosen)) return true;
    }
    const double now = HostClockSeconds();
    if (pressed & PickerMoves) {
      Move(pressed & PickerMoves);
      Picker.NextRepeat = now + PickerRepeatDelay;
    } else if ((held & PickerMoves) && now >= Picker.NextRepeat) {
      Move(held & PickerMoves);
      Picker.NextRepeat = now + PickerRepeatInterval;
    }
  }
}
