// Controls of the headless host for tests and tools: a framebuffer to read back, keys and
// joysticks to script, a clock to read and advance, and a record of how the program ended.
#pragma once
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "host/host.h"

struct HeadlessHostState {
  // Screen
  std::vector<std::pair<uint32_t, uint32_t>> Modes;  // listed for every depth; default: all modes of the table
  bool OpenFails = false;                            // make HostOpenScreen fail
  uint32_t Width = 0, Height = 0;
  uint8_t Depth = 0;
  std::vector<uint8_t> Framebuffer;                  // Width * Height * bytes per pixel
  uint8_t Palette[256][3] = {};
  uint32_t LockCount = 0, UnlockCount = 0;
  bool Locked = false;
  bool MouseHidden = false;
  std::vector<std::string> PrintedLines;             // HostPrintAt texts, in order
  std::vector<std::string> ConsoleLines;             // HostPrintConsole texts, in order

  // Keyboard and joysticks
  bool KeysHeld[256] = {};
  std::deque<int> KeyBuffer;
  bool AnswerKeyWaits = true;     // a wait for a key with an empty buffer is answered by a typed space
  uint32_t KeyWaitsAnswered = 0;
  uint32_t JoyButtons[2] = {0, 0};
  float JoyAxes[2][4] = {};
  uint32_t JoystickReads[2] = {0, 0};

  // Clock
  bool RealClock = false;         // true: the host's monotonic clock and real sleeps
  double ClockSeconds = 1000.0;   // the test clock; sleeps advance it
  uint64_t SleptMs = 0;           // total of all sleeps
  uint32_t SleepCalls = 0;
  int DateTime[6] = {2008, 3, 7, 9, 5, 2};  // year, month, day, hour, minute, second; also the UNIX time, as UTC

  // Observers
  uint64_t FramesStarted = 0;             // V-blank starts seen, and frames shown while rewinding
  void (*OnFrameStart)() = nullptr;       // called at every V-blank start, after counting it
  bool RecordSerial = true;               // keep the bytes below; the runner turns it off unless
                                          // asked, so a game that sends forever cannot grow them
  std::vector<uint8_t> SerialBytes;       // every byte sent with the internal clock

  // Desktop comforts
  bool WindowRequested = false;        // the last HostUseWindow
  uint32_t PictureArea[6] = {};        // the last HostSetPictureArea: x, y, width, height, picture width, height
  bool ScreenSwitchKey = true;         // the last HostEnableScreenSwitchKey
  uint32_t PausePresses = 0;           // Pause presses not taken yet
  bool Focused = true;                 // the window's focus
  double DisplayRate = 60.0;           // frames per second
  uint32_t EventWaits = 0;             // HostWaitEvents calls; each moves the test clock as a sleep does
  void (*OnEventWait)() = nullptr;     // called at every HostWaitEvents, after the clock moved
  // Sound
  bool RecordSound = false;               // HostOpenSound gives a recorder (otherwise no output)
  bool SoundIsDevice = false;             // with RecordSound: a real-time device instead of a recorder
  uint32_t SoundQueued = 0;               // what HostSoundQueued reports
  int64_t SoundShifted = 0;               // sum of the HostShiftSound shifts (which also move SoundQueued)
  std::vector<int16_t> SoundSamples;      // every frame queued, left and right, unless OnSound is set
  void (*OnSound)(const int16_t* samples, uint32_t frames) = nullptr;  // takes the frames instead

  // The user's desktop
  bool ControllersUsed = false;           // the last HostUseControllers
  HostPadState Pad = {0, 0.0f, 0.0f};     // what the connected controllers hold
  uint32_t ControllerReads = 0;           // HostReadControllers calls
  std::deque<std::string> DroppedFiles;   // files dropped on the window, taken from the front

  // Program end
  bool QuitRequested = false;     // HostQuitRequested's answer: the window closed, a signal
  bool Exited = false;
  int ExitCode = -1;
};

extern HeadlessHostState Headless;

// Puts the headless host back to its start values (empty framebuffer, no keys, test clock).
void ResetHeadlessHost();
