/*
 * Shows a stop message with the sound held and waits for a key or a host quit; FatalStop then ends
 * the program, while StopEmulation only sets QuitRequest.
 */
#include "core/stop.h"

#include "host/host.h"
#include "sound/sound.h"
#include "video/message.h"

uint8_t QuitRequest = QuitNone;
std::string LastStopMessage;
uint8_t FatalStopReturns = 0;

namespace {

void ShowAndWaitForKey(const std::string& message) {
  LastStopMessage = message;
  SoundHold();
  ShowMessage(message, false);
  // Keys already queued are drained, so only a later press ends the wait.
  while (HostTakeKey() != HostNoKey) {
  }
  while (!HostKeyAvailable() && !HostQuitRequested()) HostSleepMs(StopKeyWaitMs);
}

}  // namespace

void FatalStop(const std::string& message, int exitCode) {
  ShowAndWaitForKey(message);
  if (FatalStopReturns == 1) return;
  HostExit(exitCode);
  QuitRequest = QuitEnded;
}

void StopEmulation(const std::string& message) {
  ShowAndWaitForKey(message);
  // A QuitEnded already recorded is kept rather than lowered to QuitExit.
  if (QuitRequest != QuitEnded) QuitRequest = QuitExit;
}
