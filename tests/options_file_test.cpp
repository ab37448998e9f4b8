// The options file: its words, read before the command line, which wins; its faults.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "cart/rom.h"
#include "core/lcd.h"
#include "core/machine.h"
#include "core/quit.h"
#include "frontend/cmdline.h"
#include "frontend/input.h"
#include "frontend/options_file.h"
#include "frontend/session.h"
#include "host/headless.h"
#include "host/host.h"
#include "tests/support/cart_files.h"
#include "tests/support/cartbuilder.h"
#include "tests/support/front_support.h"
#include "video/present.h"
#include "video/screenshot.h"

namespace {

// Fixture that points HOME at a home folder inside the temporary directory and XDG_CONFIG_HOME at
// its config folder, so the options file is looked up and written only there; HOME is put back
// after each test.
class OptionsFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::create_directories(Dir.Path + "/home");
    // HOME is overridden so that "~/" in option values and the fallback configuration path both
    // resolve inside the temporary directory.
    setenv("HOME", (Dir.Path + "/home").c_str(), 1);
    Reset();
  }
  void TearDown() override { setenv("HOME", KeptHome.c_str(), 1); }
  // Called between cases so that each one starts from the front end's reset state with the
  // temporary configuration folder in place.
  void Reset() {
    ResetFrontEndForTest();
    setenv("XDG_CONFIG_HOME", (Dir.Path + "/config").c_str(), 1);
  }
  // The lumo folder must exist before WriteFileBytes can create the options file in it.
  void Write(const std::string& text) {
    std::filesystem::create_directories(Dir.Path + "/config/lumo");
    WriteFileBytes(Path(), std::vector<uint8_t>(text.begin(), text.end()));
  }
  std::string Path() const { return Dir.Path + "/config/lumo/options"; }
  // Captured when the fixture is constructed, before SetUp replaces HOME, so TearDown can restore
  // it.
  const std::string KeptHome = std::getenv("HOME") ? std::getenv("HOME") : "";
  ScopedTempDir Dir;
};

TEST_F(OptionsFileTest, WordsCommentsAndQuotes) {
  struct Case {
    std::string Text;
    bool Accepted;
    std::vector<std::string> Words;
  };
  // A comment starts only where a word would start, so "a#b" stays one word; CR and tabs separate
  // words; quotes keep spaces and allow an empty word; an unclosed quote or a zero byte rejects
  // the whole text.
  const Case cases[] = {
      {"--scale 2 --showfps\n--window", true, {"--scale", "2", "--showfps", "--window"}},
      {"# settings\n  --png # for the viewer\n\t--nosound\r\n#--accurate", true, {"--png", "--nosound"}},
      {"--palette \"My Colours.pal\" --pick \"\"", true, {"--palette", "My Colours.pal", "--pick", ""}},
      {"--palette a#b", true, {"--palette", "a#b"}},
      {"--palette \"open", false, {}},
      {std::string("--png\0", 6), false, {}},
      {"", true, {}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> words;
    // The words are compared only for accepted text, because the contents of a rejected split are
    // not checked.
    EXPECT_EQ(SplitOptionWords(c.Text, words), c.Accepted) << c.Text;
    if (c.Accepted) {
      EXPECT_EQ(words, c.Words) << c.Text;
    }
  }
}

// The file comes first: a value the command line gives again is the command line's, and
// --fullscreen there undoes --window of the file.
TEST_F(OptionsFileTest, TheCommandLineWinsWhereTheyConflict) {
  WriteImageFile("game.gb", TestCart().Build());
  // The file's --input binds kb.w to up; the command line gives --fnkeys but no --input, so up
  // keeps the file's key (code 17) while quit takes the command line's.
  Write("--scale 2 --showfps --window --input kb.w kb.s kb.a kb.d kb.ret kb.tab kb.j kb.k none none\n"
        "--palette ~/gray.pal --pick ~/\n");
  const std::string home = HostUserFolder(HostHomeFolder);
  OptionsFile.Path = OptionsFilePath();
  EXPECT_EQ(OptionsFile.Path, Path());
  // Reading the file before parsing the command line is what lets every repeated value, such as
  // --scale 3 over 2, end up as the command line's.
  ReadOptionsFile();
  ParseCommandLine({"--scale", "3", "--fullscreen", "--fnkeys", "kb.1", "kb.2", "kb.3", "kb.4", "kb.5", "kb.6",
                    "kb.7", "kb.q", "game.gb"});
  EXPECT_EQ(OptionsFile.Fault, "");
  EXPECT_EQ(Screen.ScreenScale, 3);
  EXPECT_EQ(Settings.ShowFps, 1);
  EXPECT_EQ(Settings.WindowMode, 0);
  EXPECT_EQ(Mapping.ButtonBindings[SlotUp].KeyCode, 17u) << "the file's binding";
  EXPECT_EQ(Mapping.FunctionBindings[SlotQuit].KeyCode, 16u) << "the command line's";
  EXPECT_EQ(Settings.PaletteFileName, home + "/gray.pal");
  EXPECT_EQ(Session.Pick, 1);
  EXPECT_EQ(Session.PickFolder, home + "/");
  EXPECT_EQ(Cart.RomFileName, "game.gb");

  // No file, nothing changed.
  std::filesystem::remove(Path());
  Reset();
  OptionsFile.Path = OptionsFilePath();
  ReadOptionsFile();
  EXPECT_EQ(OptionsFile.Fault, "");
  // Without a file the reset values stay, which means scale 4 and no frame counter.
  EXPECT_EQ(Screen.ScreenScale, 4);
  EXPECT_EQ(Settings.ShowFps, 0);

  // --pick in the file lets a start without arguments open the picker.
  Reset();
  Write("--pick " + Dir.Path + "\n");
  // Each event wait ends the program, so exactly one wait shows that the picker was entered
  // without a cart argument.
  Headless.OnEventWait = [] { Headless.QuitRequested = true; };
  RunProgram({});
  EXPECT_EQ(Emulation.LastStopMessage, "");
  EXPECT_EQ(Headless.EventWaits, 1u);
  EXPECT_TRUE(Headless.Exited);
}

// A faulty file: the usage text, then a line naming the file and the word; the program ends.
TEST_F(OptionsFileTest, AFaultyFileShowsTheUsageTextAndNamesTheWord) {
  struct Case {
    std::string Text;
    std::string Named;
  };
  // Named is the faulty word upper-cased, followed by its value; "(NOTHING)" marks a missing value
  // and an empty word also gives its position.
  const Case cases[] = {
      {"--showfps\n--scale 9", "--SCALE 9"},
      {"--showfps game.gb", "GAME.GB"},
      {"--input kb.up kb.foo kb.left", "--INPUT KB.FOO"},
      {"--scale", "--SCALE (NOTHING)"},
      {"--FOO", "--FOO"},
      {"--palette \"x", "OPEN QUOTE OR ZERO BYTE"},
      {"--showfps \"\" --window", "EMPTY WORD \"\" (WORD 2)"},
  };
  for (const Case& c : cases) {
    Reset();
    Write(c.Text);
    WriteImageFile("game.gb", TestCart().Build());
    RunProgram({"game.gb"});
    const std::string shown = "FAULT IN " + Path() + ": " + c.Named;
    std::string upper = shown;
    for (char& ch : upper)
      if (ch >= 'a' && ch <= 'z') ch = char(ch - 'a' + 'A');
    // The stop message is the usage text, a blank line, then the upper-cased fault line; the exit
    // code is 0 and no machine cycle has run.
    EXPECT_EQ(Emulation.LastStopMessage, std::string(UsageText) + "\n\n" + upper) << c.Text;
    EXPECT_TRUE(Headless.Exited);
    EXPECT_EQ(Headless.ExitCode, 0);
    EXPECT_EQ(Machine.TotalCycles, 0u);
  }
  // The home folder is written as "~".
  Reset();
  // With XDG_CONFIG_HOME empty, the path falls back to .config under HOME, and the shown path
  // writes the home part as "~".
  setenv("XDG_CONFIG_HOME", "", 1);
  const std::string home = Dir.Path + "/home";
  std::filesystem::create_directories(home + "/.config/lumo");
  WriteFileBytes(home + "/.config/lumo/options", {'-', '-', 'x'});
  RunProgram({});
  EXPECT_EQ(Emulation.LastStopMessage, std::string(UsageText) + "\n\nFAULT IN ~/.CONFIG/LUMO/OPTIONS: --X");
}

}  // namespace
