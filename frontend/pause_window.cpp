// Pause and fast-forward, fed by the keys and focus the host reports; the window settings.
#include "frontend/pause_window.h"

#include <cstring>

#include "cart/battery.h"
#include "core/quit.h"
#include "frontend/cmdline.h"
#include "frontend/input.h"
#include "frontend/mainloop.h"
#include "frontend/session.h"
#include "frontend/speed.h"
#include "host/host.h"
#include "video/message.h"
#include "video/present.h"
#include "video/render.h"

const char* const PausedNotice = "PAUSED";
PauseState Pause;

namespace {

// Every Pause press toggles the pause by hand; losing the focus pauses and getting it back
// ends that pause, which leaves a pause by hand in place. A focus lost and found again
// between two looks goes unnoticed.
void FollowPauseKeyAndFocus() {
  if (HostTakePausePresses() % 2 == 1) Pause.PausedByHand ^= 1;
  const uint8_t focused = HostWindowFocused() ? 1 : 0;
  if (focused != Pause.WindowFocused) {
    Pause.WindowFocused = focused;
    Pause.PausedByFocus = focused ? 0 : 1;
  }
}

bool Paused() { return Pause.PausedByHand || Pause.PausedByFocus; }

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
  HostUseWindow(Settings.WindowMode == 1);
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
  std::memcpy(drawing, Picture.LcdBuffer, sizeof Picture.LcdBuffer);
  for (uint32_t i = 0; i < LcdWidth * LcdHeight; i++)
    shown[i] = Screen.ShownBuffer[i] == ShownForceRedraw ? Picture.LcdBuffer[i] : Screen.ShownBuffer[i];
  std::memcpy(Picture.LcdBuffer, shown, sizeof Picture.LcdBuffer);
  DrawCentredNotice(PausedNotice);
  PresentFrame();
  while (Paused() && !DroppedFileWaiting()) {  // a file dropped on the window ends the pause
    HostWaitEvents(PauseWaitMs);
    if (CloseAskedWhilePaused()) {
      Emulation.QuitRequest = QuitCloseKey;
      break;
    }
    FollowPauseKeyAndFocus();
  }
  std::memcpy(Picture.LcdBuffer, shown, sizeof Picture.LcdBuffer);
  PresentFrame();
  std::memcpy(Picture.LcdBuffer, drawing, sizeof Picture.LcdBuffer);
  Pause.PausedByHand = Pause.PausedByFocus = 0;
  FollowFastForwardKey();
}
