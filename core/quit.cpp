/*
 * Both stops record the message and show it through Hooks.ShowEnd, then either end the program or
 * leave a quit request for the main loop.
 */
#include "core/quit.h"

#include "core/hooks.h"
#include "core/quiet_stretch.h"

EmulationState Emulation;

void FatalStop(const std::string& message, int exitCode) {
  EventNow();  // the loop looks at the quit request after this instruction
  Emulation.LastStopMessage = message;
  Hooks.ShowEnd(message);
  if (Emulation.FatalStopReturns == 1) return;
  Hooks.Exit(exitCode);
  Emulation.QuitRequest = QuitEnded;
}

void StopEmulation(const std::string& message) {
  EventNow();
  Emulation.LastStopMessage = message;
  Hooks.ShowEnd(message);
  // A QuitEnded left by an earlier FatalStop is kept, not turned back into an exit request.
  if (Emulation.QuitRequest != QuitEnded) Emulation.QuitRequest = QuitExit;
}
