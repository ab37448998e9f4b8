#include "core/stop.h"

#include "core/events.h"

#include "host/host.h"
#include "sound/sound.h"
#include "video/message.h"

uint8_t QuitRequest = QuitNone;
std::string LastStopMessage;

namespace {

void ShowAndWaitForKey(const std::string& message) {
  LastStopMessage = message;
  SoundHold();
  ShowMessage(message, false);
  while (HostTakeKey() != HostNoKey) {
  }
  while (!HostKeyAvailable() && !HostQuitRequested()) HostSleepMs(StopKeyWaitMs);
}

}  // namespace

void FatalStop(const std::string& message, int exitCode) {
  EventNow();
  ShowAndWaitForKey(message);
  HostExit(exitCode);
  QuitRequest = QuitEnded;
}

void StopEmulation(const std::string& message) {
  EventNow();
  ShowAndWaitForKey(message);
  if (QuitRequest != QuitEnded) QuitRequest = QuitExit;
}
