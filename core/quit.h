// The request to leave the main loop, and the two ways emulation ends with a message on the
// screen.
#pragma once
#include <cstdint>
#include <string>

// How the run stands: whether the main loop is to end, and how the last message that ended it read.
enum QuitRequestValue : uint8_t {
  QuitNone = 0,      // keep running
  QuitExit = 1,      // quit through the exit sequence (quit binding, StopEmulation)
  QuitCloseKey = 2,  // quit through the exit sequence (Alt+F4, window closed)
  QuitEnded = 3,     // the program has already ended (FatalStop with a host whose exit returns)
};
struct EmulationState {
  uint8_t QuitRequest;          // QuitRequestValue: the request to leave the main loop, read at the end of each turn
  std::string LastStopMessage;  // the text of the last FatalStop or StopEmulation, for tools that report it elsewhere too
  // 0: FatalStop ends the program. 1 only while a game chosen in the game picker or dropped on
  // the window is being loaded: FatalStop then shows its message and waits for a key as always,
  // and returns with QuitRequest unchanged, so that the loader's refusal leads back to the
  // picker or the running game.
  uint8_t FatalStopReturns;
};
extern EmulationState Emulation;

// Shows the message on a blank screen until a key is pressed (Hooks.ShowEnd) and ends the
// program with the code; nothing is saved. With a host whose exit returns, it sets QuitRequest
// to QuitEnded and returns, and the caller unwinds at once.
void FatalStop(const std::string& message, int exitCode);

// The same display and key wait, then QuitRequest = 1, so the main loop ends through its
// exit sequence and battery RAM and hiscores are saved.
void StopEmulation(const std::string& message);
