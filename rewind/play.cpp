// The doors of rewind: start-up, the end of each frame, and the game run backwards while the
// key is held.
#include <cstring>

#include "cart/battery.h"
#include "core/interrupts.h"
#include "core/lcd.h"
#include "core/machine.h"
#include "core/quit.h"
#include "frontend/frame_end.h"
#include "frontend/input.h"
#include "frontend/pause_window.h"
#include "frontend/speed.h"
#include "host/host.h"
#include "rewind/rewind.h"
#include "sound/sound.h"
#include "video/blend.h"
#include "video/message.h"
#include "video/present.h"
#include "video/render.h"

const char* const RewindNotice = "REWIND";
RewindState Rewind;

namespace {

constexpr double FrameSeconds = double(CyclesPerFrame) / CyclesPerSecond;
constexpr double PaceRestartSeconds = 0.25;  // the backward pace starts afresh when it is this far off

bool RewindKeyHeld() { return Rewind.KeyFree && HostKeyHeld(RewindScanCode); }

// The frame the machine stands at, with the notice in the corner (mixed with the frame shown
// before it under --blend); Picture.LcdBuffer keeps the picture alone.
void ShowRewoundFrame() {
  static uint8_t picture[LcdWidth * LcdHeight];
  std::memcpy(picture, Picture.LcdBuffer, sizeof picture);
  if (Blend.On) MixWithPreviousFrame();
  DrawCornerNotice(RewindNotice);
  PresentFrame();
  std::memcpy(Picture.LcdBuffer, picture, sizeof picture);
  Frames.FramesPresented++;
}

// Sleeps in the speed limiter's steps until the next frame is due, one console frame after
// the last; a host that fell behind or a clock that jumped starts the count afresh.
void WaitForNextFrame(double& due) {
  due += FrameSeconds;
  const double now = HostClockSeconds();
  if (now - due > PaceRestartSeconds || due - now > PaceRestartSeconds) due = now;
  while (HostClockSeconds() < due) HostSleepMs(PaceSleepMs);
}

// The first frame shown is the newest one kept, the frame before the one on the screen; each
// later one lies one frame further back, or as many as the fast-forward factor while that
// key is held too. At the oldest frame the picture stays until the key is released. The
// function keys' latches belong to the keys held now, as after a loaded state.
bool RunBackwards() {
  WriteUnsavedBatteryRam();  // the file keeps what the game stored before the rewind, and only that
  SetSpeed(SpeedPaused);     // no sound, and the speed limiter counts afresh afterwards
  uint8_t heldLatches[FunctionLatchCount];
  std::memcpy(heldLatches, Input.FunctionLatch, sizeof heldLatches);
  bool moved = false;
  double due = HostClockSeconds();
  for (uint32_t steps = 0; StepBack(steps);) {
    moved = true;
    ShowRewoundFrame();
    WaitForNextFrame(due);
    HostFrameStarted();
    if (Emulation.QuitRequest == QuitNone && HostQuitRequested()) Emulation.QuitRequest = QuitCloseKey;
    if (Emulation.QuitRequest != QuitNone || !RewindKeyHeld()) break;
    steps = HostKeyHeld(FastForwardScanCode) ? uint32_t(FastForwardFactor) : 1;
  }
  std::memcpy(Input.FunctionLatch, heldLatches, sizeof heldLatches);
  if (moved) {
    SoundRestart();
    PresentFrame();  // the picture without the notice
  }
  FollowFastForwardKey();
  return moved;
}

}  // namespace

void StartRewind() {
  Rewind.KeyFree = !KeyboardKeyBound(RewindScanCode);
  SizeHistory();
}

bool RewindFrameEnd() {
  if (RewindKeyHeld() && Rewind.Frames != 0) return RunBackwards();
  RecordFrame();
  return false;
}
