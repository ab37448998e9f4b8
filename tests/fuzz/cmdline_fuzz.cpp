// Fuzz target: a command line, input names, the options file and the recent list. The input
// is split at zero bytes into at most MaxArguments arguments for ParseCommandLine; the whole
// input is also handed to ParseInputName as one name, read as the options file, and read as
// the recent list. Checked on every input: the settings stay inside their ranges, the file
// names are arguments as typed (or words of the options file), every binding is a record that
// the input mapping can produce, and an unknown name leaves its record untouched; the options
// file never names a ROM and a fault names the file; the recent list holds at most ten
// distinct absolute paths, each a line of the text, and a game recorded comes first.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "cart/rom.h"
#include "core/lcd.h"
#include "core/machine.h"
#include "frontend/cmdline.h"
#include "frontend/frame_end.h"
#include "frontend/input.h"
#include "frontend/options_file.h"
#include "frontend/picker.h"
#include "frontend/session.h"
#include "host/host.h"
#include "tests/fuzz/fuzz_support.h"
#include "tests/support/cartbuilder.h"
#include "video/present.h"

namespace {

bool BindingIsWellFormed(const InputBinding& b) {
  switch (b.Kind) {
    case InputNothing:
      return b.KeyCode == 0 && b.Joystick == 0 && b.ButtonMask == 0 && b.Axis == 0 && b.Direction == 0;
    case InputKeyboard:
      return b.KeyCode >= 1 && b.KeyCode <= 127 && b.Joystick == 0 && b.ButtonMask == 0 && b.Axis == 0 &&
             b.Direction == 0;
    case InputJoystick:
      if (b.Joystick > 1 || b.KeyCode != 0) return false;
      if (b.ButtonMask != 0) return (b.ButtonMask & (b.ButtonMask - 1)) == 0 && b.ButtonMask <= 0x8000 && b.Axis == 0;
      return b.Axis >= 1 && b.Axis <= 4 && (b.Direction == 1 || b.Direction == -1);
    default:
      return false;
  }
}

bool ArgumentsHold(const std::vector<std::string>& arguments, const std::string& text) {
  for (const std::string& argument : arguments)
    if (argument == text) return true;
  return false;
}

void CheckSettings() {
  FUZZ_CHECK(Screen.ScreenScale >= 1 && Screen.ScreenScale <= 7, "scale out of range");
  FUZZ_CHECK(Screen.RowStep == 1 || Screen.RowStep == 2, "row step out of range");
  FUZZ_CHECK(Frames.FrameSkip >= 1 && Frames.FrameSkip <= 10, "frame skip out of range");
  FUZZ_CHECK(Screen.ColorDepth == 0 || Screen.ColorDepth == 4 || Screen.ColorDepth == 8 || Screen.ColorDepth == 16 || Screen.ColorDepth == 32,
             "colour depth out of range");
  FUZZ_CHECK(Session.PickFolder.empty() || HostDirectoryExists(Session.PickFolder), "the picker's folder is none");
  for (const InputBinding& binding : Mapping.ButtonBindings) FUZZ_CHECK(BindingIsWellFormed(binding), "a button binding is malformed");
  for (const InputBinding& binding : Mapping.FunctionBindings)
    FUZZ_CHECK(BindingIsWellFormed(binding), "a function binding is malformed");
}

// The text as the options file, read as the program reads it before its command line.
void CheckOptionsFile(const std::string& text) {
  ResetSettingsForTest();
  Cart.RomFileName.clear();
  Settings.PaletteFileName.clear();
  WriteFuzzFile("options", std::vector<uint8_t>(text.begin(), text.end()));
  OptionsFile.Path = "options";
  ReadOptionsFile();
  CheckSettings();
  FUZZ_CHECK(Cart.RomFileName.empty(), "the options file named a ROM");
  FUZZ_CHECK(OptionsFile.Fault.empty() || OptionsFile.Fault.starts_with("FAULT IN OPTIONS: "),
             "a fault that does not name the file");
  std::vector<std::string> words;
  if (SplitOptionWords(text, words)) {
    for (const std::string& word : words) FUZZ_CHECK(word.find('\0') == std::string::npos, "a word holds a zero byte");
    FUZZ_CHECK(Settings.PaletteFileName.empty() || ArgumentsHold(words, Settings.PaletteFileName) || Settings.PaletteFileName.starts_with("/"),
               "the palette name is no word of the file");
  } else {
    FUZZ_CHECK(!OptionsFile.Fault.empty(), "an unsplittable file without a fault");
  }
}

// The text as the recent list, parsed, and with a game recorded on top of it.
void CheckRecentList(const std::string& text) {
  const std::vector<std::string> games = ParseRecentList(text);
  FUZZ_CHECK(games.size() <= RecentGamesKept, "more recent games than kept");
  for (size_t i = 0; i < games.size(); i++) {
    const std::string& game = games[i];
    FUZZ_CHECK(!game.empty() && game[0] == '/', "a recent game that is no absolute path");
    FUZZ_CHECK(game.find('\n') == std::string::npos && game.find('\0') == std::string::npos, "a recent game with a break");
    FUZZ_CHECK(text.find(game) != std::string::npos, "a recent game that is no line of the file");
    for (size_t j = 0; j < i; j++) FUZZ_CHECK(games[j] != game, "a recent game listed twice");
  }
  std::filesystem::create_directories("state/lumo");
  setenv("XDG_STATE_HOME", (std::filesystem::current_path() / "state").c_str(), 1);
  WriteFuzzFile("state/lumo/recent", std::vector<uint8_t>(text.begin(), text.end()));
  const std::vector<std::string> before = text.size() > RecentListLimit ? std::vector<std::string>() : games;
  FUZZ_CHECK(RecordRecentGame("/fuzz/game.gb"), "the recent list was not written");
  const std::vector<std::string> after = ReadRecentList();
  FUZZ_CHECK(!after.empty() && after[0] == "/fuzz/game.gb", "the game recorded is not first");
  std::vector<std::string> expected = {"/fuzz/game.gb"};
  for (const std::string& game : before)
    if (game != "/fuzz/game.gb" && expected.size() < RecentGamesKept) expected.push_back(game);
  FUZZ_CHECK(after == expected, "recording changed the other recent games");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzRun run;
  const std::string text(reinterpret_cast<const char*>(data), size);

  std::vector<std::string> arguments;
  size_t start = 0;
  while (start <= text.size() && arguments.size() < size_t(MaxArguments)) {
    size_t end = text.find('\0', start);
    if (end == std::string::npos) end = text.size();
    arguments.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  ParseCommandLine(arguments);
  CheckSettings();
  FUZZ_CHECK(Cart.RomFileName.empty() || ArgumentsHold(arguments, Cart.RomFileName), "the ROM name is no argument");
  FUZZ_CHECK(Settings.PaletteFileName.empty() || ArgumentsHold(arguments, Settings.PaletteFileName), "the palette name is no argument");

  InputBinding record;
  std::memset(&record, 0xA5, sizeof record);
  InputBinding untouched = record;
  const int result = ParseInputName(text, record);
  FUZZ_CHECK(result == 0 || result == 1, "ParseInputName gave neither 0 nor 1");
  if (result == 1)
    FUZZ_CHECK(std::memcmp(&record, &untouched, sizeof record) == 0, "an unknown name changed its record");
  else
    FUZZ_CHECK(BindingIsWellFormed(record), "a known name gave a malformed record");

  CheckOptionsFile(text);
  CheckRecentList(text);
  return 0;
}
