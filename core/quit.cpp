#include "core/quit.h"

#include "core/hooks.h"

uint8_t QuitRequest = QuitNone;
std::string LastStopMessage;

void FatalStop(const std::string& message, int exitCode) {
  LastStopMessage = message;
  Hooks.ShowEnd(message);
  Hooks.Exit(exitCode);
  QuitRequest = QuitEnded;
}

void StopEmulation(const std::string& message) {
  LastStopMessage = message;
  Hooks.ShowEnd(message);
  if (QuitRequest != QuitEnded) QuitRequest = QuitExit;
}
