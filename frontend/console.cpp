#include "frontend/console.h"

#include <string>

#include "core/hooks.h"
#include "core/machine.h"
#include "frontend/frame_end.h"
#include "host/host.h"
#include "sound/sound.h"
#include "video/message.h"
#include "video/render.h"

namespace {

// The sound unit hands over the frame's samples before the frame is paced and shown.
void EndOfFrame() {
  HostFrameStarted();
  SoundEndFrame();
  EndFrame();
}

void ShowNotice(const std::string& text) { OsdMessage = text; }

void MachineWasReset() {
  Machine.PaceReference = HostClockSeconds();
  SoundRestart();
}

void StateWasLoaded() {
  ForgetWindowProgress();
  SoundRestart();
}

// Keys typed before the message are discarded; the key that ends the wait is left in the buffer.
void ShowUntilKey(const std::string& message) {
  SoundHold();
  ShowMessage(message, false);
  while (HostTakeKey() != HostNoKey) {
  }
  while (!HostKeyAvailable() && !HostQuitRequested()) HostSleepMs(StopKeyWaitMs);
}

}  // namespace

void InstallConsoleHooks() {
  Hooks = ConsoleHooks{
      .LineDue = DrawLine,
      .FrameEnded = EndOfFrame,
      .PictureCleared = ClearLcdBuffer,
      .SoundWritten = SoundWrite,
      .SoundChannels = SoundChannelsActive,
      .SerialSent = HostSerialSent,
      .Notice = ShowNotice,
      .MachineReset = MachineWasReset,
      .StateLoaded = StateWasLoaded,
      .ShowEnd = ShowUntilKey,
      .Exit = HostExit,
  };
}
