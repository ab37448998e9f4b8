// The main loop: one instruction per turn, input polls, function keys, notices, quitting.
#pragma once
#include <cstdint>

constexpr uint64_t InputPollCycles = 160000;
constexpr uint64_t OsdLifeCycles = 8000000;
constexpr uint64_t CloseKeyCheckCycles = 2000000;
constexpr uint64_t TurboPressedCycles = 400000;
constexpr uint64_t TurboReleasedCycles = 800000;
constexpr uint8_t AltF4ScanCode = 0x6B;
constexpr uint64_t FpsClockCycles = 4096;  // cycles between two looks at the host clock (about 1 ms emulated)

// The main loop's marks.
struct MainLoopMarks {
  uint64_t TurboMark[2];       // TotalCycles marks of the auto-fire phases: [0] B, [1] A
  uint64_t OsdExpiry;          // TotalCycles mark at which OsdMessage is cleared; 0 unarmed
  uint64_t CloseKeyCheckMark;  // TotalCycles mark of the next look into the key buffer
  double LastFpsUpdate;        // host seconds
  uint64_t FpsClockMark;       // TotalCycles mark of the next look at the host clock; 0 at start
  uint64_t CyclesSetBack;      // what resets and loaded states took off TotalCycles, summed (modulo 2^64)
};
extern MainLoopMarks Marks;

// Runs turns until a quit request (Mode.Loop), then the exit sequence. Returns only with a host
// whose exit returns.
void RunMainLoop();
// One turn: instruction, serial, input poll when due (with a look at the host's quit request),
// joypad, interrupt, FPS line, notice ageing, close key, and the quiet HALT turns that follow.
// False when the loop is to end (a quit request, or the program ended). The turn of the mode in
// use (Mode.Turn), for callers that go one turn at a time: the plain stepping, every read
// through the chain of regions, that the default mode's loop must match state for state
// (tests/fast_loop_test.cpp), while it runs a turn in full only where one can do more than
// count (core/quiet_stretch.h) and reads through the page table (core/pages.h).
bool RunTurn();
// One turn and the loop of turns, each with one mode's instruction step expanded in place (the
// mode record holds the pair of its mode).
bool TurnDefault();
bool TurnPublished();
void LoopDefault();
void LoopPublished();
// One input poll: joysticks and controllers, function keys on release, buttons, auto-fire; then
// pause and fast-forward (frontend/pause_window.h) and a file dropped on the window
// (frontend/session.h).
void PollInput();
// Saves battery RAM and hiscores, empties the keyboard buffer and ends with exit code 0.
void RunExitSequence();
// Its two halves: the saves of the running game, and the end of the program.
void SaveGameFiles();
void EndProgram();
// Moves the marks of the loop (close key, auto-fire, notice expiry) along with TotalCycles,
// which a reset, a loaded state or a new game moved from before to after.
void MoveMarks(uint64_t before, uint64_t after);
// The cycles emulated since start, across resets and loaded states (not across the speed
// limiter's restart after the host clock went back), for tools that report them.
uint64_t CyclesEmulated();
