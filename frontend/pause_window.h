// Pause, fast-forward and the window: the desktop comforts that the main loop drives from the
// keys and the focus that the host reports. None of them touches the emulated machine.
#pragma once
#include <cstdint>

constexpr uint8_t FastForwardScanCode = 41;   // the key left of 1 (backquote); no input name has it
constexpr uint8_t ScreenSwitchScanCode = 87;  // F11: switches window and full screen unless a binding uses it
constexpr uint32_t PauseWaitMs = 50;          // longest wait for the host's news while paused
extern const char* const PausedNotice;        // drawn in the middle of the picture while paused

struct PauseState {
  uint8_t PausedByHand = 0;   // 0 or 1: the Pause key stopped the emulation
  uint8_t PausedByFocus = 0;  // 0 or 1: the window lost the keyboard focus
  uint8_t WindowFocused = 1;  // 0 or 1: the focus as last seen; 1 at start
};
extern PauseState Pause;

// Tells the host about --window and whether F11 is free to switch the screen; called before
// the screen opens.
void PrepareDesktopComforts();
// At every input poll: a pause by the Pause key or a lost focus (waited out here), else the
// speed the fast-forward key asks for.
void FollowComfortKeys();
// The speed the fast-forward key asks for: fast while it is held, else the console's.
void FollowFastForwardKey();
// Shows the pause notice and waits, handling the host's news, until the pause ends or the
// window is closed; then the picture is put back and the speed follows the fast-forward key.
void RunPause();
