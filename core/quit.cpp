#include "core/quit.h"

#include "core/hooks.h"

EmulationState Emulation;

void FatalStop(const std::string& message, int exitCode) {
  Emulation.LastStopMessage = message;
  Hooks.ShowEnd(message);
  if (Emulation.FatalStopReturns == 1) return;
  Hooks.Exit(exitCode);
  Emulation.QuitRequest = QuitEnded;
}

void StopEmulation(const std::string& message) {
  Emulation.LastStopMessage = message;
  Hooks.ShowEnd(message);
  if (Emulation.QuitRequest != QuitEnded) Emulation.QuitRequest = QuitExit;
}
