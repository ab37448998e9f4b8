// The headless host: an in-memory screen, scripted keyboard and joysticks, a test clock
// (or the real one for tools), and a program end that is recorded instead of carried out.
#include "host/headless.h"

#include <algorithm>
#include <chrono>
#include <ctime>
#include <iterator>
#include <thread>

#include "host/host.h"

// The single state that every headless host function reads and writes: tests set its fields before
// the code runs, then read the counts and records afterwards.
HeadlessHostState Headless;

namespace {

// ResetHeadlessHost copies these sizes into Modes. HostListMode answers from Modes alone, so a
// test can replace the list.
const std::pair<uint32_t, uint32_t> DefaultModes[] = {
    {320, 200}, {512, 384}, {640, 480}, {800, 600}, {1024, 768}, {1280, 1024},
};

// 32 bits gives 4 bytes, 16 gives 2, and every other depth gives 1, so 640x480 at 16 bits makes a
// 614400-byte framebuffer.
uint32_t BytesPerPixel(uint8_t depth) {
  if (depth == 32) return 4;
  if (depth == 16) return 2;
  return 1;
}

double RealClockSeconds() {
  using namespace std::chrono;
  return duration<double>(steady_clock::now().time_since_epoch()).count();
}

}  // namespace

void ResetHeadlessHost() {
  // Assigning a fresh state restores every member initialiser, such as the test clock at 1000 s.
  // Modes starts empty, so it is then filled again.
  Headless = HeadlessHostState();
  Headless.Modes.assign(std::begin(DefaultModes), std::end(DefaultModes));
}

// Start with the default modes even when a test never resets the host.
static const bool HeadlessInitialised = (ResetHeadlessHost(), true);

// The depth is ignored and the index counts from 0: with the six defaults, index 5 gives 1280x1024
// and index 6 gives false.
bool HostListMode(uint8_t, uint32_t index, uint32_t& width, uint32_t& height) {
  if (index >= Headless.Modes.size()) return false;
  width = Headless.Modes[index].first;
  height = Headless.Modes[index].second;
  return true;
}

bool HostOpenScreen(uint32_t width, uint32_t height, uint8_t depth) {
  // When OpenFails is set, the earlier size and framebuffer stay as they were.
  if (Headless.OpenFails) return false;
  Headless.Width = width;
  Headless.Height = height;
  Headless.Depth = depth;
  Headless.Framebuffer.assign(size_t(width) * height * BytesPerPixel(depth), 0);
  return true;
}

void HostHideMouse() { Headless.MouseHidden = true; }

void HostSetPaletteEntry(uint8_t index, uint8_t red, uint8_t green, uint8_t blue) {
  Headless.Palette[index][0] = red;
  Headless.Palette[index][1] = green;
  Headless.Palette[index][2] = blue;
}

void HostFillRect(uint32_t x0, uint32_t y0, uint32_t x1, uint32_t y1, uint8_t colorIndex) {
  // Only 1-byte modes are filled, with the palette index itself. Corners are included and clipped
  // at the right and bottom edges, so (0,0)-(0,0) fills one pixel.
  if (BytesPerPixel(Headless.Depth) != 1) return;
  for (uint32_t y = y0; y <= y1 && y < Headless.Height; y++)
    for (uint32_t x = x0; x <= x1 && x < Headless.Width; x++)
      Headless.Framebuffer[size_t(y) * Headless.Width + x] = colorIndex;
}

void* HostFramebuffer() { return Headless.Framebuffer.data(); }

// Locked reflects only the last call; the two counts let a test check that locks and unlocks pair
// up.
void HostLockFramebuffer() {
  Headless.Locked = true;
  Headless.LockCount++;
}

void HostUnlockFramebuffer() {
  Headless.Locked = false;
  Headless.UnlockCount++;
}

void HostPrintAt(uint32_t, uint32_t, const std::string& text) { Headless.PrintedLines.push_back(text); }

void HostPrintConsole(const std::string& line) { Headless.ConsoleLines.push_back(line); }

bool HostKeyHeld(uint8_t scanCode) { return Headless.KeysHeld[scanCode]; }

// Keys come out in the order a test pushed them, and an empty buffer gives HostNoKey at once.
int HostTakeKey() {
  if (Headless.KeyBuffer.empty()) return HostNoKey;
  int key = Headless.KeyBuffer.front();
  Headless.KeyBuffer.pop_front();
  return key;
}

bool HostKeyAvailable() {
  // With AnswerKeyWaits, asking about an empty buffer types a space, so a program waiting for a
  // key moves on. The space stays for HostTakeKey.
  if (Headless.KeyBuffer.empty() && Headless.AnswerKeyWaits) {
    Headless.KeyBuffer.push_back(' ');
    Headless.KeyWaitsAnswered++;
  }
  return !Headless.KeyBuffer.empty();
}

void HostReadJoystick(uint32_t joystick, uint32_t& buttons, float axes[4]) {
  // Only the lowest bit picks the joystick: 2 reads joystick 0 and 3 reads joystick 1, keeping the
  // index inside the two-entry arrays.
  joystick &= 1;
  Headless.JoystickReads[joystick]++;
  buttons = Headless.JoyButtons[joystick];
  for (int i = 0; i < 4; i++) axes[i] = Headless.JoyAxes[joystick][i];
}

// Without RealClock, the time moves only through HostSleepMs and HostWaitEvents, so runs repeat
// exactly.
double HostClockSeconds() { return Headless.RealClock ? RealClockSeconds() : Headless.ClockSeconds; }

HostDateTime HostLocalDateTime() {
  if (Headless.RealClock) {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec};
  }
  const int* d = Headless.DateTime;
  return {d[0], d[1], d[2], d[3], d[4], d[5]};
}

// The test date is read as UTC.
int64_t HostUnixTime() {
  if (Headless.RealClock) return int64_t(std::time(nullptr));
  const int* d = Headless.DateTime;
  std::tm date{};
  // tm counts years from 1900 and months from 0. timegm reads the fields as UTC, whatever the
  // local time zone.
  date.tm_year = d[0] - 1900, date.tm_mon = d[1] - 1, date.tm_mday = d[2];
  date.tm_hour = d[3], date.tm_min = d[4], date.tm_sec = d[5];
  return int64_t(timegm(&date));
}

void HostSleepMs(uint32_t milliseconds) {
  // Both counters grow in either clock mode; a 16 ms sleep adds 0.016 s to the test clock.
  Headless.SleptMs += milliseconds;
  Headless.SleepCalls++;
  if (Headless.RealClock)
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
  else
    Headless.ClockSeconds += milliseconds / 1000.0;
}

void HostFrameStarted() {
  // The count goes up before the hook runs, so OnFrameStart sees its frame already counted.
  Headless.FramesStarted++;
  if (Headless.OnFrameStart) Headless.OnFrameStart();
}

void HostSerialSent(uint8_t byte) {
  if (Headless.RecordSerial) Headless.SerialBytes.push_back(byte);
}

void HostUseWindow(bool window) { Headless.WindowRequested = window; }

void HostSetPictureArea(uint32_t x, uint32_t y, uint32_t width, uint32_t height, uint32_t pictureWidth,
                        uint32_t pictureHeight) {
  const uint32_t area[6] = {x, y, width, height, pictureWidth, pictureHeight};
  std::copy(std::begin(area), std::end(area), Headless.PictureArea);
}

void HostEnableScreenSwitchKey(bool enabled) { Headless.ScreenSwitchKey = enabled; }

uint32_t HostTakePausePresses() {
  // Presses are handed over once: a second call returns 0 until a test adds more.
  const uint32_t presses = Headless.PausePresses;
  Headless.PausePresses = 0;
  return presses;
}

bool HostWindowFocused() { return Headless.Focused; }

void HostWaitEvents(uint32_t milliseconds) {
  Headless.EventWaits++;
  if (Headless.RealClock)
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
  else
    Headless.ClockSeconds += milliseconds / 1000.0;
  // The hook runs after the clock moved, so it sees the time at the end of the wait.
  if (Headless.OnEventWait) Headless.OnEventWait();
}

double HostDisplayRate() { return Headless.DisplayRate; }

void HostUseControllers(bool use) { Headless.ControllersUsed = use; }

HostPadState HostReadControllers() {
  Headless.ControllerReads++;
  // Every read is counted; while controllers are off, the read holds nothing, whatever Pad says.
  return Headless.ControllersUsed ? Headless.Pad : HostPadState{0, 0.0f, 0.0f};
}

bool HostTakeDroppedFile(std::string& path) {
  if (Headless.DroppedFiles.empty()) return false;
  path = Headless.DroppedFiles.front();
  Headless.DroppedFiles.pop_front();
  return true;
}

bool HostQuitRequested() { return Headless.QuitRequested; }

HostSoundKind HostOpenSound() {
  if (!Headless.RecordSound) return HostSoundNone;
  return Headless.SoundIsDevice ? HostSoundDevice : HostSoundRecorder;
}

void HostQueueSound(const int16_t* samples, uint32_t frames) {
  // Queuing leaves SoundQueued unchanged. Without OnSound, 2 * frames samples are appended, so 800
  // frames add 1600 samples.
  if (Headless.OnSound)
    Headless.OnSound(samples, frames);
  else
    Headless.SoundSamples.insert(Headless.SoundSamples.end(), samples, samples + 2 * size_t(frames));
}

uint32_t HostSoundQueued() { return Headless.SoundQueued; }

void HostShiftSound(int32_t frames) {
  Headless.SoundShifted += frames;
  // The subtraction runs in 64 bits and stops at 0: with 100 queued, a shift of 150 gives 0 and a
  // shift of -50 gives 150.
  Headless.SoundQueued = uint32_t(std::max<int64_t>(int64_t(Headless.SoundQueued) - frames, 0));
}

void HostExit(int code) {
  if (Headless.Exited) return;  // the first end counts
  // Nothing ends here: the flag and code are recorded and control returns to the caller.
  Headless.Exited = true;
  Headless.ExitCode = code;
}
