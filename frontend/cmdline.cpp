#include "frontend/cmdline.h"

#include <cmath>
#include <iterator>

#include "cart/battery.h"
#include "cart/hiscore.h"
#include "cart/info.h"
#include "cart/mbc.h"
#include "cart/rom.h"
#include "core/lcd.h"
#include "core/machine.h"
#include "core/mode.h"
#include "core/quit.h"
#include "frontend/console.h"
#include "frontend/controllers.h"
#include "frontend/frame_end.h"
#include "frontend/help.h"
#include "frontend/input.h"
#include "frontend/mainloop.h"
#include "frontend/options_file.h"
#include "frontend/pause_window.h"
#include "frontend/picker.h"
#include "frontend/session.h"
#include "frontend/speed.h"
#include "host/host.h"
#include "host/number_text.h"
#include "rewind/rewind.h"
#include "sound/sound.h"
#include "video/blend.h"
#include "video/present.h"
#include "video/render.h"
#include "video/screenshot.h"

const char* const UsageText =
    "\n  *** LUMO V0.11 ***\n\nUSAGE: LUMO FILE.GB\n\nSEE LUMO.TXT FOR DETAILED INSTRUCTIONS.";

CommandLineSettings Settings;

namespace {

enum Option {
  OptionScale, OptionFastScale, OptionSkipFrames, OptionFullScreen, OptionBpp, OptionBootLogo, OptionPalette,
  OptionRomInfos, OptionInput, OptionFnKeys, OptionNoSpeedLimit, OptionNoScreenSaver, OptionShowFps,
  OptionHiscoresMem, OptionAccurate, OptionNoSound, OptionWindow, OptionPick, OptionPng, OptionDesktop, OptionRewind,
  OptionBlend, NotAnOption,
};

struct OptionWord {
  const char* Word;  // upper case; an argument matches when its upper-cased text is equal
  Option Meaning;
};

constexpr OptionWord OptionWords[] = {
    {"--SCALE", OptionScale},           {"--FASTSCALE", OptionFastScale},
    {"--SKIPFRAMES", OptionSkipFrames}, {"--FULLSCREEN", OptionFullScreen},
    {"--BPP", OptionBpp},               {"--BOOTLOGO", OptionBootLogo},
    {"--PALETTE", OptionPalette},       {"--ROMINFOS", OptionRomInfos},
    {"--INPUT", OptionInput},           {"--FNKEYS", OptionFnKeys},
    {"--NOSPEEDLIMIT", OptionNoSpeedLimit}, {"--NOSCREENSAVER", OptionNoScreenSaver},
    {"--SHOWFPS", OptionShowFps},       {"--HISCORESMEM", OptionHiscoresMem},
    {"--ACCURATE", OptionAccurate},     {"--NOSOUND", OptionNoSound},
    {"--WINDOW", OptionWindow},         {"--PICK", OptionPick},
    {"--PNG", OptionPng},               {"--DESKTOP", OptionDesktop},
    {"--REWIND", OptionRewind},         {"--BLEND", OptionBlend},
};
static_assert(std::size(OptionWords) == NotAnOption);

// Replacement values of refused numbers.
constexpr uint8_t DefaultScreenScale = 4;
constexpr uint8_t DefaultFrameSkip = 1;
constexpr uint8_t FallbackColorDepth = 32;

std::string ToUpper(std::string text) {
  for (char& c : text)
    if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
  return text;
}

Option FindOption(const std::string& argument) {
  std::string upper = ToUpper(argument);
  for (const OptionWord& option : OptionWords)
    if (upper == option.Word) return option.Meaning;
  return NotAnOption;
}

// A numeric option value: the decimal number at the start of the text after white space, as
// the C library reads it in the C locale (0 when there is none, and for a number too large for
// a double, which no option accepts), rounded to the nearest integer (halves away from zero),
// modulo 256.
uint8_t NumericValue(const std::string& text) {
  double wrapped = std::fmod(std::round(DecimalPrefix(SkipWhiteSpace(text))), 256.0);
  if (wrapped < 0) wrapped += 256.0;
  return uint8_t(wrapped);
}

// The seconds of --rewind: the decimal number at the start of the text, read and rounded as
// above but not wrapped, from 0 to MaxRewindSeconds. A text that does not start with a number
// is refused, so that a missing or mistyped value never switches rewind off unnoticed.
bool RewindSecondsValue(const std::string& text, uint32_t& seconds) {
  std::string_view rest = SkipWhiteSpace(text);
  if (!rest.empty() && (rest[0] == '+' || rest[0] == '-')) rest.remove_prefix(1);
  if (!rest.empty() && rest[0] == '.') rest.remove_prefix(1);
  if (rest.empty() || rest[0] < '0' || rest[0] > '9') return false;
  const double value = std::round(DecimalPrefix(SkipWhiteSpace(text)));
  if (!(value >= 0 && value <= MaxRewindSeconds)) return false;
  seconds = uint32_t(value);
  return true;
}

// The place of the first name the input mapping does not know (count when all are known).
size_t FirstUnknownName(const std::string* names, int count) {
  for (int k = 0; k < count; k++) {
    InputBinding scratch{};
    if (ParseInputName(names[k], scratch) != 0) return size_t(k);
  }
  return size_t(count);
}

}  // namespace

void ParseCommandLine(const std::vector<std::string>& arguments) {
  ParseArguments(arguments, size_t(MaxArguments), true);
}

ArgumentFault ParseArguments(const std::vector<std::string>& arguments, size_t limit, bool romAllowed) {
  static const std::string Missing;
  auto argument = [&](size_t i) -> const std::string& {
    return i >= 1 && i <= arguments.size() ? arguments[i - 1] : Missing;
  };
  size_t i = 1;
  for (;;) {
    const std::string& current = argument(i);
    const size_t optionAt = i;
    size_t wrongAt = 0;  // the wrong word of a refused option, when it is not the last one taken
    bool accepted = true;
    switch (FindOption(current)) {
      case OptionScale:
      case OptionFastScale: {
        bool fast = FindOption(current) == OptionFastScale;
        uint8_t n = NumericValue(argument(++i));
        accepted = n >= 1 && n <= 7;
        Screen.ScreenScale = accepted ? n : DefaultScreenScale;
        if (accepted && fast && n >= 2) Screen.RowStep = 2;
        break;
      }
      case OptionSkipFrames: {
        uint8_t n = NumericValue(argument(++i));
        accepted = n >= 1 && n <= 10;
        Frames.FrameSkip = accepted ? n : DefaultFrameSkip;
        break;
      }
      case OptionBpp: {
        uint8_t n = NumericValue(argument(++i));
        accepted = n == 4 || n == 8 || n == 16 || n == 32;
        Screen.ColorDepth = accepted ? n : FallbackColorDepth;
        break;
      }
      case OptionFullScreen:  // the later of --fullscreen and --window counts
        Screen.FullScreen = 1;
        Settings.WindowMode = 0;
        break;
      case OptionBootLogo: Machine.BootImageMapped = 1; break;
      case OptionPalette: Settings.PaletteFileName = argument(++i); break;
      case OptionRomInfos: Settings.ShowRomInfo = 1; break;
      case OptionInput: {
        std::string names[ButtonSlots];
        for (std::string& name : names) name = argument(++i);
        accepted = SetButtonBindings(names) == 0;
        if (!accepted) wrongAt = optionAt + 1 + FirstUnknownName(names, ButtonSlots);
        break;
      }
      case OptionFnKeys: {
        std::string names[FunctionSlots];
        for (std::string& name : names) name = argument(++i);
        accepted = SetFunctionBindings(names) == 0;
        if (!accepted) wrongAt = optionAt + 1 + FirstUnknownName(names, FunctionSlots);
        break;
      }
      case OptionNoSpeedLimit: Frames.NoSpeedLimit = 1; break;
      case OptionNoScreenSaver: break;
      case OptionShowFps: Settings.ShowFps = 1; break;
      case OptionHiscoresMem: Settings.HiscoreMemory = 1; break;
      case OptionAccurate: Settings.Mode = MachineMode::Published; break;
      case OptionNoSound: Settings.NoSound = 1; break;
      case OptionWindow: Settings.WindowMode = 1; break;
      case OptionPick: {
        Session.Pick = 1;
        const std::string& next = argument(i + 1);
        if (!next.empty() && FindOption(next) == NotAnOption && HostDirectoryExists(next)) Session.PickFolder = argument(++i);
        break;
      }
      case OptionPng: Screenshots.Png = 1; break;
      case OptionDesktop: Session.DesktopFiles = 1; break;
      case OptionRewind: accepted = RewindSecondsValue(argument(++i), Rewind.Seconds); break;
      case OptionBlend: Blend.On = 1; break;
      case NotAnOption:
        accepted = romAllowed && Cart.RomFileName.empty() && !current.empty();
        if (accepted) Cart.RomFileName = current;
        break;
    }
    if (!accepted) {
      Cart.RomFileName.clear();
      return {optionAt, wrongAt != 0 ? wrongAt : i};
    }
    i++;
    if (argument(i).empty() || i > limit) return {0, 0};
  }
}

bool AnswerInformationRequest(const std::vector<std::string>& arguments) {
  if (arguments.empty()) return false;
  const std::string& first = arguments[0];
  const bool help = first == "--help" || first == "-h";
  if ((!help && first != "--version") || HostFileExists(first)) return false;
  HostPrintConsole(help ? HelpText() : std::string("lumo ") + LUMO_VERSION);
  HostExit(0);
  Emulation.QuitRequest = QuitEnded;
  return true;
}

std::vector<std::string> OptionWordList() {
  std::vector<std::string> words;
  for (const OptionWord& option : OptionWords) words.push_back(option.Word);
  return words;
}

void RunProgram(const std::vector<std::string>& arguments) {
  if (AnswerInformationRequest(arguments)) return;
  InstallConsoleHooks();
  SetDefaultDisplayColors();
  std::string buttonNames[ButtonSlots], functionNames[FunctionSlots];
  for (int slot = 0; slot < ButtonSlots; slot++) buttonNames[slot] = DefaultButtonNames[slot];
  for (int slot = 0; slot < FunctionSlots; slot++) functionNames[slot] = DefaultFunctionNames[slot];
  SetButtonBindings(buttonNames);
  SetFunctionBindings(functionNames);
  if (OptionsFile.Skipped == 0) {
    OptionsFile.Path = OptionsFilePath();
    ReadOptionsFile();
  }
  // No arguments at all names no ROM; any other fault is one.
  const bool faulty = ParseArguments(arguments, size_t(MaxArguments), true).Option != 0 && !arguments.empty();
  PrepareDesktopComforts();
  SelectMode(Settings.Mode);
  if (Session.DesktopFiles) UseDesktopFolders();
  SetUpControllers();

  // Every step that can end the program returns false or leaves QuitRequest at QuitEnded;
  // with a host whose exit returns, start-up stops right there.
  auto ended = [] { return Emulation.QuitRequest == QuitEnded; };
  if (!OpenHostScreen(Settings.PaletteFileName) || ended()) return;
  if (Blend.On) PrepareBlendColors();
  if (!OptionsFile.Fault.empty()) {
    FatalStop(std::string(UsageText) + "\n\n" + OptionsFile.Fault, 0);
    return;
  }
  if (Cart.RomFileName.empty()) {
    if (faulty || Session.Pick == 0) {
      FatalStop(UsageText, 0);
      return;
    }
    Picker.DemoCartridge = HostInstalledFile("demo.gb");
    if (!PickAndStartGame()) return;
  } else if (!StartGame(Cart.RomFileName, false)) {
    return;
  }
  RunMainLoop();
}
