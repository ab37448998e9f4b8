// Pause and fast-forward, fed by the keys and focus the host reports; the window settings.
#include "frontend/comforts.h"

#include <cstring>

#include "cart/battery.h"
#include "core/speed.h"
#include "core/stop.h"
#include "frontend/cmdline.h"
#include "frontend/input.h"
#include "frontend/mainloop.h"
#include "host/host.h"
#include "video/message.h"
#include "video/present.h"
#include "video/render.h"

const char* const PausedNotice = "PAUSED";
uint8_t PausedByHand = 0;
uint8_t PausedByFocus = 0;
uint8_t WindowFocused = 1;

namespace {

// Every Pause press toggles the pause by hand; losing the focus pauses and getting it back
// ends that pause, which leaves a pause by hand in place. A focus lost and found again
// between two looks goes unnoticed.
void FollowPauseKeyAndFocus() {
  if (HostTakePausePresses() % 2 == 1) PausedByHand ^= 1;
  const uint8_t focused = HostWindowFocused() ? 1 : 0;
  if (focused != WindowFocused) {
    WindowFocused = focused;
    PausedByFocus = focused ? 0 : 1;
  }
}

bool Paused() { return PausedByHand || PausedByFocus; }

// While paused the main loop's close-key check does not run: the typed keys are taken here
// instead, and Alt+F4 asks to quit, as do a closed window and SIGINT/SIGTERM; the other keys are
// dropped, as that check would drop them.
bool CloseAskedWhilePaused() {
  if (HostQuitRequested()) return true;
  for (int key = HostTakeKey(); key != HostNoKey; key = HostTakeKey())
    if (key == HostExtendedKey(AltF4ScanCode)) return true;
  return false;
}

}  // namespace

void FollowFastForwardKey() { SetSpeed(HostKeyHeld(FastForwardScanCode) ? SpeedFast : SpeedReal); }

void PrepareDesktopComforts() {
  HostUseWindow(WindowMode == 1);
  HostEnableScreenSwitchKey(!KeyboardKeyBound(ScreenSwitchScanCode));
}

void FollowComfortKeys() {
  FollowPauseKeyAndFocus();
  if (Paused()) [[unlikely]]
    RunPause();
  else
    FollowFastForwardKey();
}

// The pause comes between two instructions, anywhere in a frame: the notice is drawn over the
// picture that is on the screen (ShownBuffer), while the frame being drawn waits aside in a
// copy of LcdBuffer.
void RunPause() {
  SetSpeed(SpeedPaused);
  WriteUnsavedBatteryRam();  // a pause often ends in a closed laptop or a killed program
  static uint8_t drawing[LcdWidth * LcdHeight], shown[LcdWidth * LcdHeight];
  std::memcpy(drawing, LcdBuffer, sizeof LcdBuffer);
  for (uint32_t i = 0; i < LcdWidth * LcdHeight; i++)
    shown[i] = ShownBuffer[i] == ShownForceRedraw ? LcdBuffer[i] : ShownBuffer[i];
  std::memcpy(LcdBuffer, shown, sizeof LcdBuffer);
  DrawCentredNotice(PausedNotice);
  PresentFrame();
  while (Paused()) {
    HostWaitEvents(PauseWaitMs);
    if (CloseAskedWhilePaused()) {
      QuitRequest = QuitCloseKey;
      break;
    }
    FollowPauseKeyAndFocus();
  }
  std::memcpy(LcdBuffer, shown, sizeof LcdBuffer);
  PresentFrame();
  std::memcpy(LcdBuffer, drawing, sizeof LcdBuffer);
  PausedByHand = PausedByFocus = 0;
  FollowFastForwardKey();
}

void ResetComforts() {
  PausedByHand = PausedByFocus = 0;
  WindowFocused = 1;
  ResetSpeed();
}
