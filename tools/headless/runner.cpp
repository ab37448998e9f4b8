// lumo-headless: runs a cartridge without a window, through the real command line, start-up
// sequence and main loop, for a number of frames, with scripted input; writes the final
// picture, the bytes the game sent over the link port and, when asked, its sound as a WAV file,
// and prints the program's console lines.
#include <algorithm>
#include <bit>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <iterator>
#include <string>
#include <vector>

#include "core/lcd.h"
#include "core/machine.h"
#include "core/quit.h"
#include "frontend/cmdline.h"
#include "frontend/help.h"
#include "frontend/mainloop.h"
#include "frontend/options_file.h"
#include "frontend/session.h"
#include "host/headless.h"
#include "host/host.h"
#include "rewind/rewind.h"
#include "tools/headless/script.h"
#include "video/present.h"
#include "video/render.h"
#include "video/screenshot.h"

namespace {

const char* const RunnerUsage =
    "usage: lumo-headless [--frames N] [--input FILE] [--screenshot FILE] [--serial FILE] [--wav FILE]\n"
    "                     [--realtime] -- [lumo options] ROM\n";

// The whole help: the runner's options, then lumo's.
std::string RunnerHelp() {
  return std::string(RunnerUsage) +
         "Runs a cartridge without a window through lumo's command line, start-up and main loop.\n"
         "\n"
         "Runner options (before --):\n"
         "  --frames N         end through the exit sequence after N frames (0: when the game ends)\n"
         "  --input FILE       scripted input: FRAME NAME down|up, or FRAME type altf4, a line each\n"
         "  --screenshot FILE  the final picture, as PNG when FILE ends in .png, else PCX\n"
         "  --serial FILE      append the bytes the game sends over the link port\n"
         "  --wav FILE         the sound as a 48,000 Hz stereo 16-bit WAV file\n"
         "  --realtime         run at real speed on the host clock (else emulated time)\n"
         "  --help, -h         this help; --version: the name and version\n"
         "\n"
         "lumo options (after --; the options file is not read):\n" +
         HelpOptionLines() +
         "\n"
         "Per-game files go to battmem/ in the current directory; the manual is man lumo-headless.\n";
}

struct RunnerOptions {
  uint64_t Frames = 0;  // 0: run until the program ends by itself
  std::string InputFile, ScreenshotFile, SerialFile, WavFile;
  bool Realtime = false;
  std::vector<std::string> LumoArguments;
};

RunnerOptions Options;
std::vector<ScriptEvent> Script;
size_t NextEvent = 0;

void ApplyDueEvents() {
  while (NextEvent < Script.size() && Script[NextEvent].Frame <= Headless.FramesStarted)
    ApplyScriptEvent(Script[NextEvent++]);
}

// Without --realtime the runner's clock is emulated time: at every frame start the test clock
// is brought up to its start value plus the cycles emulated so far (sleeps may have moved it
// further), and the local date and time move on with it from the headless host's start date,
// so that screenshots taken one after the other get the names of their own moments.
double ClockStart = 0;         // host seconds at start
int DateTimeStart[6] = {};     // year, month, day, hour, minute, second at start

void FollowEmulatedTime() {
  if (Options.Realtime) return;
  const double emulated = ClockStart + double(CyclesEmulated()) / CyclesPerSecond;
  if (Headless.ClockSeconds < emulated) Headless.ClockSeconds = emulated;
  std::tm date{};
  date.tm_year = DateTimeStart[0] - 1900, date.tm_mon = DateTimeStart[1] - 1, date.tm_mday = DateTimeStart[2];
  date.tm_hour = DateTimeStart[3], date.tm_min = DateTimeStart[4];
  date.tm_sec = DateTimeStart[5] + int(Headless.ClockSeconds - ClockStart);
  const std::time_t moment = timegm(&date);  // also carries the seconds over into the other fields
  if (!gmtime_r(&moment, &date)) return;
  const int now[6] = {date.tm_year + 1900, date.tm_mon + 1, date.tm_mday, date.tm_hour, date.tm_min, date.tm_sec};
  std::copy(std::begin(now), std::end(now), Headless.DateTime);
}

void OnFrameStart() {
  FollowEmulatedTime();
  ApplyDueEvents();
  if (Options.Frames != 0 && Headless.FramesStarted >= Options.Frames && Emulation.QuitRequest == QuitNone)
    Emulation.QuitRequest = QuitExit;
}

// Until a game has started (the game picker), each wait for the host's news counts as a frame,
// so that a script drives the picker and --frames ends it.
void OnEventWait() {
  if (Session.GameStarted) return;
  Headless.FramesStarted++;
  ApplyDueEvents();
  if (Options.Frames != 0 && Headless.FramesStarted >= Options.Frames) Headless.QuitRequested = true;
}

bool Fail(const std::string& message) {
  std::fprintf(stderr, "lumo-headless: %s\n", message.c_str());
  return false;
}

// --help, -h and --version before "--" answer on standard output; the run is then skipped.
bool AnsweredOnly = false;

bool ParseRunnerOptions(int argc, char** argv) {
  int i = 1;
  for (; i < argc; i++) {
    std::string option = argv[i];
    if (option == "--") {
      i++;
      break;
    }
    auto value = [&](std::string& out) {
      if (i + 1 >= argc) return Fail(option + " needs a value");
      out = argv[++i];
      return true;
    };
    std::string text;
    if (option == "--frames") {
      if (!value(text)) return false;
      char* end = nullptr;
      Options.Frames = std::strtoull(text.c_str(), &end, 10);
      if (text.empty() || *end != '\0' || text[0] == '-') return Fail("--frames takes a whole number, not '" + text + "'");
    } else if (option == "--input") {
      if (!value(Options.InputFile)) return false;
    } else if (option == "--screenshot") {
      if (!value(Options.ScreenshotFile)) return false;
    } else if (option == "--serial") {
      if (!value(Options.SerialFile)) return false;
    } else if (option == "--wav") {
      if (!value(Options.WavFile)) return false;
    } else if (option == "--realtime") {
      Options.Realtime = true;
    } else if (option == "--help" || option == "-h") {
      std::fputs(RunnerHelp().c_str(), stdout);
      AnsweredOnly = true;
      return true;
    } else if (option == "--version") {
      std::printf("lumo-headless %s\n", LUMO_VERSION);
      AnsweredOnly = true;
      return true;
    } else {
      return Fail("unknown option '" + option + "' (the lumo options and the ROM come after --)");
    }
  }
  for (; i < argc; i++) Options.LumoArguments.push_back(argv[i]);
  return true;
}

bool LoadScript() {
  if (Options.InputFile.empty()) return true;
  std::vector<uint8_t> bytes;
  if (!HostReadFile(Options.InputFile, bytes, 16 << 20)) return Fail("cannot read " + Options.InputFile);
  std::string error;
  if (!ParseInputScript(std::string(bytes.begin(), bytes.end()), Script, error))
    return Fail(Options.InputFile + ": " + error);
  return true;
}

// The sound as a PCM WAV file (48,000 Hz, stereo, 16-bit), written as the frames come; the
// sizes in the header are filled in at the end.
constexpr uint32_t WavHeaderSize = 44;
constexpr uint32_t WavDataLimit = 0xFFFFFFFFu - WavHeaderSize;  // what the format's sizes can count
FILE* WavOut = nullptr;
uint32_t WavDataBytes = 0;
bool WavFailed = false;

void PutLittleEndian(uint8_t* out, uint32_t value, int bytes) {
  for (int i = 0; i < bytes; i++) out[i] = uint8_t(value >> (8 * i));
}

void WavHeader(uint8_t (&header)[WavHeaderSize], uint32_t dataBytes) {
  constexpr uint32_t Channels = 2, BytesPerSample = 2;
  std::memcpy(header, "RIFF", 4);
  PutLittleEndian(header + 4, WavHeaderSize - 8 + dataBytes, 4);
  std::memcpy(header + 8, "WAVEfmt ", 8);
  PutLittleEndian(header + 16, 16, 4);  // format chunk size
  PutLittleEndian(header + 20, 1, 2);   // PCM
  PutLittleEndian(header + 22, Channels, 2);
  PutLittleEndian(header + 24, HostSoundRate, 4);
  PutLittleEndian(header + 28, HostSoundRate * Channels * BytesPerSample, 4);
  PutLittleEndian(header + 32, Channels * BytesPerSample, 2);
  PutLittleEndian(header + 34, 8 * BytesPerSample, 2);
  std::memcpy(header + 36, "data", 4);
  PutLittleEndian(header + 40, dataBytes, 4);
}

bool OpenWav() {
  WavOut = std::fopen(Options.WavFile.c_str(), "wb");
  if (!WavOut) return Fail("cannot write " + Options.WavFile);
  uint8_t header[WavHeaderSize];
  WavHeader(header, 0);
  WavFailed = std::fwrite(header, 1, WavHeaderSize, WavOut) != WavHeaderSize;
  return true;
}

// The samples are stored little-endian, as the format wants, whatever the host's order.
void OnSound(const int16_t* samples, uint32_t frames) {
  if constexpr (std::endian::native == std::endian::little) {
    const uint32_t size = 4 * frames;
    if (WavFailed || WavDataBytes > WavDataLimit - size) return;  // full: the rest is left out
    WavFailed = std::fwrite(samples, 1, size, WavOut) != size;
    WavDataBytes += size;
    return;
  }
  uint8_t bytes[4096];
  for (uint32_t done = 0; done < 2 * frames && !WavFailed;) {
    uint32_t count = 0;
    for (; count < sizeof bytes / 2 && done < 2 * frames; count++, done++)
      PutLittleEndian(bytes + 2 * count, uint16_t(samples[done]), 2);
    if (WavDataBytes > WavDataLimit - 2 * count) return;  // full: the rest is left out
    WavFailed = std::fwrite(bytes, 1, 2 * count, WavOut) != 2 * count;
    WavDataBytes += 2 * count;
  }
}

void CloseWav() {
  if (!WavOut) return;
  uint8_t header[WavHeaderSize];
  WavHeader(header, WavDataBytes);
  if (std::fseek(WavOut, 0, SEEK_SET) != 0 || std::fwrite(header, 1, WavHeaderSize, WavOut) != WavHeaderSize)
    WavFailed = true;
  if (std::fclose(WavOut) != 0) WavFailed = true;
  WavOut = nullptr;
  if (WavFailed) Fail("cannot write " + Options.WavFile);
}

bool EndsWith(const std::string& text, const std::string& tail) {
  return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

void WriteOutputs() {
  if (!Options.ScreenshotFile.empty()) {
    if (EndsWith(Options.ScreenshotFile, ".png") || EndsWith(Options.ScreenshotFile, ".PNG")) {
      if (!WriteScreenshotPng(Options.ScreenshotFile)) Fail("cannot write " + Options.ScreenshotFile);
    } else if (!WriteScreenshot(Options.ScreenshotFile)) {
      Fail("cannot write " + Options.ScreenshotFile);
    }
  }
  if (!Options.SerialFile.empty()) {
    FILE* file = std::fopen(Options.SerialFile.c_str(), "ab");
    if (!file) {
      Fail("cannot write " + Options.SerialFile);
      return;
    }
    const std::vector<uint8_t>& bytes = Headless.SerialBytes;
    const bool written = bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    if (std::fclose(file) != 0 || !written) Fail("cannot write " + Options.SerialFile);
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (!ParseRunnerOptions(argc, argv)) {
    std::fputs(RunnerUsage, stderr);
    return 2;
  }
  if (AnsweredOnly) return 0;
  ResetHeadlessHost();
  Headless.RealClock = Options.Realtime;
  ClockStart = Headless.ClockSeconds;
  std::copy(std::begin(Headless.DateTime), std::end(Headless.DateTime), DateTimeStart);
  Headless.RecordSerial = !Options.SerialFile.empty();
  if (!LoadScript()) return 2;
  if (!Options.WavFile.empty()) {
    if (!OpenWav()) return 2;
    Headless.RecordSound = true;
    Headless.OnSound = OnSound;
  }
  ApplyDueEvents();
  OptionsFile.Skipped = 1;
  Headless.OnFrameStart = OnFrameStart;
  Headless.OnEventWait = OnEventWait;

  auto start = std::chrono::steady_clock::now();
  RunProgram(Options.LumoArguments);
  double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

  for (const std::string& line : Headless.ConsoleLines) std::printf("%s\n", line.c_str());
  if (!Emulation.LastStopMessage.empty()) std::fprintf(stderr, "%s\n", Emulation.LastStopMessage.c_str());
  WriteOutputs();
  CloseWav();

  if (RewindRecording())
    std::printf("rewind history: %llu frames (%.1f s), %.2f MB of at most %.2f MB\n", (unsigned long long)Rewind.Frames,
                double(Rewind.Frames) * CyclesPerFrame / CyclesPerSecond, double(Rewind.Bytes) / (1 << 20),
                double(Rewind.ByteLimit) / (1 << 20));
  const uint64_t cycles = CyclesEmulated();
  double speed = seconds > 0 ? double(cycles) / CyclesPerSecond / seconds : 0;
  std::printf("frames %llu, cycles %llu, host seconds %.3f, speed %.1fx real time\n",
              (unsigned long long)Headless.FramesStarted, (unsigned long long)cycles, seconds, speed);
  return Headless.Exited ? Headless.ExitCode : 0;
}
