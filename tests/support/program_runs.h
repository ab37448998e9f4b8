// Whole-program runs for the tests that run one program two ways and compare: the start-up
// sequence as RunProgram runs it, and everything a frame can differ in, as one line of text.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/machine.h"

// Scan codes of the default bindings, and of the key some runs bind to turbo A.
constexpr uint8_t KeyDown = 80, KeyRet = 28, KeyAlt = 56, KeyF1 = 59, KeyF2 = 60, KeyF5 = 63, KeyF7 = 65, KeyF9 = 67,
                  KeyF10 = 68, KeyX = 45;

// A key pressed or released as a frame starts.
struct KeyEvent {
  uint64_t Frame;
  uint8_t Key;
  bool Held;
};
// A run's keys, in frame order, and the next one to play.
struct KeyScript {
  const KeyEvent* Events;
  size_t Count;
  size_t Next;
};
// Presses and releases in the headless host the keys of the script whose frame has started.
void PlayKeys(KeyScript& script);

// FNV-1a over bytes, eight at a time.
uint64_t Hash(const void* data, size_t size, uint64_t hash = 1469598103934665603ull);
// The whole machine, without the cartridge RAM banks past the first four, which no program of
// these tests reaches.
uint64_t MachineHash();
// Registers, counters, the main loop's marks, the notice, pacing and the host's clock, and
// hashes of the machine, the emulated screen, the input latches and (withScreen) the host's
// framebuffer: a failure shows both lines.
std::string Snapshot(bool withScreen);
// The start-up sequence of the program, as RunProgram runs it, up to the main loop.
bool StartProgram(const std::vector<std::string>& arguments);
// A file's bytes; empty when it cannot be read.
std::vector<uint8_t> ReadFile(const char* path);

// What a whole run leaves to compare: a snapshot per V-blank start (the tests record them),
// and at the end the last snapshot, the whole machine, the host's framebuffer, the link port's
// output and the stop message.
struct ProgramRun {
  std::vector<std::string> Frames;
  std::string End;
  std::unique_ptr<MachineState> Final;
  std::vector<uint8_t> Framebuffer, Serial;
  std::string StopMessage;
};
// Fills in the end of a run from the program as it stands.
void FinishRun(ProgramRun& run);
// Every frame and everything at the end the same in both runs (a test failure otherwise).
void ExpectSameRun(const ProgramRun& expected, const ProgramRun& actual);
