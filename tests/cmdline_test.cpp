/*
 * Checks how the front end reads its command line and how start-up acts on it. The CommandLineTest
 * cases call ParseCommandLine and then read the shared globals it fills: Cart, Screen, Frames,
 * Settings, Mapping, Rewind and Blend. A refused line shows as an empty Cart.RomFileName. The
 * StartUpTest cases run RunProgram on the headless host and inspect its exit, console lines, key
 * waits and opened screen. Because all of this state is global, ResetFrontEndForTest must run
 * before each parse or run, or one case's settings leak into the next.
 */
#include <gtest/gtest.h>

#include <cctype>
#include <regex>

#include "cart/rom.h"
#include "core/lcd.h"
#include "core/machine.h"
#include "core/quit.h"
#include "frontend/cmdline.h"
#include "frontend/frame_end.h"
#include "frontend/help.h"
#include "frontend/input.h"
#include "host/headless.h"
#include "host/host.h"
#include "rewind/rewind.h"
#include "tests/support/cartbuilder.h"
#include "tests/support/front_support.h"
#include "video/blend.h"
#include "video/present.h"

namespace {

using Args = std::vector<std::string>;

// Every test in this fixture starts from the front end's reset state.
class CommandLineTest : public ::testing::Test {
 protected:
  void SetUp() override { ResetFrontEndForTest(); }
};

// The numeric settings after parsing, with the ROM name that tells whether the line was accepted.
struct Outcome {
  // Empty when parsing refused the line; otherwise the one file name it found.
  std::string Rom;
  // Copied from Screen.ScreenScale, Screen.RowStep, Frames.FrameSkip and Screen.ColorDepth; after
  // a reset they read 4, 1, 1 and 0.
  int Scale, Rows, Skip, Depth;
};

// Resets before parsing, so a case never inherits options from the case before it.
Outcome Parse(const Args& arguments) {
  ResetFrontEndForTest();
  ParseCommandLine(arguments);
  return {Cart.RomFileName, Screen.ScreenScale, Screen.RowStep, Frames.FrameSkip, Screen.ColorDepth};
}

void ExpectOutcome(const Args& arguments, const Outcome& expected) {
  Outcome got = Parse(arguments);
  std::string line;
  // Brackets make empty arguments and embedded spaces visible in the failure message, e.g. [g] []
  // .
  for (const std::string& a : arguments) line += "[" + a + "] ";
  EXPECT_EQ(got.Rom, expected.Rom) << line;
  EXPECT_EQ(got.Scale, expected.Scale) << line;
  EXPECT_EQ(got.Rows, expected.Rows) << line;
  EXPECT_EQ(got.Skip, expected.Skip) << line;
  EXPECT_EQ(got.Depth, expected.Depth) << line;
}

// Scale accepts 1 to 7 after wrapping, so "260" gives 260 - 256 = 4 and is kept, while 0 and 8 are
// refused. Giving an option twice, or leaving it without its value, also refuses the line.
// FASTSCALE 2 sets both scale and row step to 2, and a later --SCALE replaces only the scale. A
// refused BPP of 24 still leaves depth 32, while 264 wraps to 8 and is accepted. Option words
// match in any letter case.
TEST_F(CommandLineTest, NumericOptionsTakeOneValueEachAndReplaceRefusedOnes) {
  struct Case {
    Args Arguments;
    Outcome Expected;
  };
  const Case cases[] = {
      {{"Game.GB"}, {"Game.GB", 4, 1, 1, 0}},
      {{"--scale", "2", "Game.GB"}, {"Game.GB", 2, 1, 1, 0}},
      {{"--Scale", "7", "g"}, {"g", 7, 1, 1, 0}},
      {{"--SCALE", "260", "g"}, {"g", 4, 1, 1, 0}},
      {{"--SCALE", "0", "g"}, {"", 4, 1, 1, 0}},
      {{"--SCALE", "8", "g"}, {"", 4, 1, 1, 0}},
      {{"--SCALE", "two", "g"}, {"", 4, 1, 1, 0}},
      {{"--SCALE", "6", "--SCALE", "9", "g"}, {"", 4, 1, 1, 0}},
      {{"g", "--SCALE"}, {"", 4, 1, 1, 0}},
      {{"--FASTSCALE", "1", "g"}, {"g", 1, 1, 1, 0}},
      {{"--FASTSCALE", "2", "g"}, {"g", 2, 2, 1, 0}},
      {{"--FASTSCALE", "3", "--SCALE", "2", "g"}, {"g", 2, 2, 1, 0}},
      {{"--FASTSCALE", "9", "g"}, {"", 4, 1, 1, 0}},
      {{"--SKIPFRAMES", "10", "g"}, {"g", 4, 1, 10, 0}},
      {{"--skipframes", "0", "g"}, {"", 4, 1, 1, 0}},
      {{"--SKIPFRAMES", "5", "--SKIPFRAMES", "11", "g"}, {"", 4, 1, 1, 0}},
      {{"--BPP", "4", "g"}, {"g", 4, 1, 1, 4}},
      {{"--BPP", "16", "g"}, {"g", 4, 1, 1, 16}},
      {{"--bpp", "32", "g"}, {"g", 4, 1, 1, 32}},
      {{"--BPP", "24", "g"}, {"", 4, 1, 1, 32}},
      {{"--BPP", "264", "g"}, {"g", 4, 1, 1, 8}},
  };
  // Each case resets and parses on its own through ExpectOutcome.
  for (const Case& c : cases) ExpectOutcome(c.Arguments, c.Expected);
}

// Only --SCALE is exercised; its 1 to 7 range makes wrapping visible. Values are rounded half up:
// "2.5" gives 3 and "0.4" gives 0, which is refused. Worked wraps: "515" is 515 - 2*256 = 3,
// "1799" is 1799 - 7*256 = 7, and "-254" is -254 + 256 = 2. "1e1" is 10 and out of range, while
// "1e999", "0x3", "inf" and "nan" are all refused.
TEST_F(CommandLineTest, NumbersAreLeadingDecimalsRoundedAndTakenModulo256) {
  struct Case {
    const char* Text;
    int Scale;  // 0: refused
  };
  const Case cases[] = {
      {"3", 3},      {"+3", 3},    {" 3", 3},     {"\t5", 5},     {"3x", 3},      {"3 4", 3},  {"2.5", 3},
      {"2.49", 2},   {"1.5", 2},   {"0.5", 1},    {"0.4", 0},     {"-0.4", 0},    {"-254", 2}, {"-255.5", 0},
      {".5e1", 5},   {"5.", 5},    {"5e0", 5},    {"1e", 1},      {"1e+", 1},     {"2E0x", 2}, {"1e1", 0},
      {"515", 3},    {"1e999", 0}, {"0x3", 0},    {"inf", 0},     {"nan", 0},     {"", 0},     {".", 0},
      {"-", 0},      {"+-3", 0},   {"00006", 6},  {"6.0000001", 6}, {"1e-400", 0}, {"1799", 7},
  };
  for (const Case& c : cases) {
    Outcome got = Parse({"--SCALE", c.Text, "g"});
    // A refused number refuses the whole line, so no ROM name is kept.
    EXPECT_EQ(got.Rom, c.Scale ? "g" : "") << "[" << c.Text << "]";
    // A refused value leaves the default scale of 4 in place.
    EXPECT_EQ(got.Scale, c.Scale ? c.Scale : 4) << "[" << c.Text << "]";
  }
}

// Any word that is not a known option counts as a file name, so "--FOO" alone is a ROM and "--FOO
// game.gb" is two names and refused. "-SCALE" with a single dash is a name too. With an empty
// argument after "game.gb", that name is kept even though "b.gb" follows.
TEST_F(CommandLineTest, FileNamesAndUnknownWords) {
  struct Case {
    Args Arguments;
    std::string Rom;
  };
  const Case cases[] = {
      {{}, ""},
      {{""}, ""},
      {{"", "game.gb"}, ""},
      {{"a.gb", "b.gb"}, ""},
      {{"--FOO"}, "--FOO"},
      {{"--FOO", "game.gb"}, ""},
      {{"--SCALEX", "2"}, ""},
      {{"--scalex"}, "--scalex"},
      {{"-SCALE"}, "-SCALE"},
      {{"game.gb", "", "b.gb"}, "game.gb"},
      {{"My Game (E).gb"}, "My Game (E).gb"},
  };
  // The argument count tags the failure, since the arguments themselves may be empty.
  for (const Case& c : cases) EXPECT_EQ(Parse(c.Arguments).Rom, c.Rom) << c.Arguments.size();
}

// Every flag takes no value, so "game.gb" after them is still read as the file name; --palette
// takes the next word unchanged.
TEST_F(CommandLineTest, FlagsAndPaletteName) {
  ParseCommandLine({"--FULLSCREEN", "--NOSCREENSAVER", "--BootLogo", "--palette", "Gray.PAL", "--ROMINFOS",
                    "--SHOWFPS", "--HISCORESMEM", "--NOSPEEDLIMIT", "game.gb"});
  EXPECT_EQ(Cart.RomFileName, "game.gb");
  EXPECT_EQ(Screen.FullScreen, 1);
  EXPECT_EQ(Machine.BootImageMapped, 1);
  EXPECT_EQ(Settings.PaletteFileName, "Gray.PAL");
  EXPECT_EQ(Settings.ShowRomInfo, 1);
  EXPECT_EQ(Settings.ShowFps, 1);
  EXPECT_EQ(Settings.HiscoreMemory, 1);
  EXPECT_EQ(Frames.NoSpeedLimit, 1);
}

// The depth of --rewind is not wrapped at 256; a value that is no number is refused rather
// than read as 0. Refused lines keep the depth set before.
TEST_F(CommandLineTest, RewindSecondsAndBlend) {
  // Seconds holds the expected Rewind.Seconds after the parse.
  struct Case {
    Args Arguments;
    std::string Rom;
    uint32_t Seconds;
  };
  // The range is 0 to 3600 and is not wrapped. "2.5" rounds to 3, and " 300s" skips the leading
  // blank and the trailing letter. 3601, -1, text, an empty value and a missing value are all
  // refused.
  const Case cases[] = {
      {{"g"}, "g", 7},
      {{"--rewind", "0", "g"}, "g", 0},
      {{"--REWIND", "120", "g"}, "g", 120},
      {{"--Rewind", "3600", "g"}, "g", 3600},
      {{"--rewind", "2.5", "g"}, "g", 3},
      {{"--rewind", " 300s", "g"}, "g", 300},
      {{"--rewind", "3601", "g"}, "", 7},
      {{"--rewind", "-1", "g"}, "", 7},
      {{"--rewind", "ten", "g"}, "", 7},
      {{"--rewind", "", "g"}, "", 7},
      {{"g", "--rewind"}, "", 7},
  };
  for (const Case& c : cases) {
    ResetFrontEndForTest();
    // Set after the reset, so a refused line can be told apart from one that wrote a default.
    Rewind.Seconds = 7;
    ParseCommandLine(c.Arguments);
    EXPECT_EQ(Cart.RomFileName, c.Rom) << c.Arguments[0] << " " << c.Arguments.size();
    EXPECT_EQ(Rewind.Seconds, c.Seconds) << c.Arguments[0] << " " << c.Arguments.size();
  }
  // --Blend is a plain flag; after a reset Blend.On is 0.
  ResetFrontEndForTest();
  EXPECT_EQ(Blend.On, 0);
  ParseCommandLine({"--Blend", "g"});
  EXPECT_EQ(Cart.RomFileName, "g");
  EXPECT_EQ(Blend.On, 1);
}

// The second file name refuses the line, so the later --SHOWFPS and --SCALE 2 are never applied.
TEST_F(CommandLineTest, AFaultEndsParsingAtOnce) {
  ParseCommandLine({"a.gb", "b.gb", "--SHOWFPS", "--SCALE", "2"});
  EXPECT_EQ(Cart.RomFileName, "");
  EXPECT_EQ(Settings.ShowFps, 0);
  EXPECT_EQ(Screen.ScreenScale, 4);
}

// 63 flags plus "g" makes 64 arguments, the last of which is still read.
TEST_F(CommandLineTest, ParsingStopsAfterArgument64) {
  Args arguments(63, "--SHOWFPS");
  arguments.push_back("g");
  ParseCommandLine(arguments);
  EXPECT_EQ(Cart.RomFileName, "g");

  ResetFrontEndForTest();
  // One more flag in front pushes "g" to argument 65; the flag at position 1 is still applied.
  arguments.insert(arguments.begin(), "--HISCORESMEM");
  ParseCommandLine(arguments);
  EXPECT_EQ(Cart.RomFileName, "") << "the file name at argument 65 is never looked at";
  EXPECT_EQ(Settings.HiscoreMemory, 1);

  ResetFrontEndForTest();
  // --SCALE lands at argument 64, and its value at 65 is still consumed.
  Args valueLate(63, "--NOSCREENSAVER");
  valueLate.insert(valueLate.end(), {"--SCALE", "3"});
  ParseCommandLine(valueLate);
  EXPECT_EQ(Screen.ScreenScale, 3) << "an option at argument 64 still takes its value";
}

// --INPUT takes ten names and --FNKEYS eight; "none" leaves a slot with no input, and "KB.W" in
// capitals is accepted.
TEST_F(CommandLineTest, InputNamesAreTakenAsTypedAndCheckedInFull) {
  ParseCommandLine({"--INPUT", "KB.W", "kb.s", "kb.a", "kb.d", "joy1.b1", "joy1.b2", "kb.j", "kb.k", "joy2.a1pos",
                    "none", "--FNKEYS", "kb.1", "kb.2", "kb.3", "kb.4", "kb.5", "kb.6", "kb.7", "kb.q", "g"});
  EXPECT_EQ(Cart.RomFileName, "g");
  EXPECT_EQ(Mapping.ButtonBindings[SlotUp].KeyCode, 17u);
  EXPECT_EQ(Mapping.ButtonBindings[SlotStart].ButtonMask, 1u);
  // The joy2 name binds with Joystick 1 and also marks Joystick2Used.
  EXPECT_EQ(Mapping.ButtonBindings[SlotTurboB].Joystick, 1u);
  EXPECT_EQ(Mapping.ButtonBindings[SlotTurboA].Kind, InputNothing);
  EXPECT_EQ(Mapping.FunctionBindings[SlotQuit].KeyCode, 16u);
  EXPECT_EQ(Mapping.Joystick1Used, 1);
  EXPECT_EQ(Mapping.Joystick2Used, 1);

  ResetFrontEndForTest();
  // The fifth name is refused, so parsing stops there. The first four slots hold their new codes,
  // and the later slots keep the values the reset gave them, as the table below records.
  ParseCommandLine({"--INPUT", "kb.w", "kb.s", "kb.a", "kb.d", "kb.pgdn", "kb.q", "kb.j", "kb.k", "kb.u", "kb.i", "g"});
  EXPECT_EQ(Cart.RomFileName, "");
  const uint32_t expected[ButtonSlots] = {17, 31, 30, 32, 28, 15, 29, 56, 0, 0};
  for (int slot = 0; slot < ButtonSlots; slot++) EXPECT_EQ(Mapping.ButtonBindings[slot].KeyCode, expected[slot]) << slot;

  // Each list is one name short of its option's count: nine for --INPUT, one for the trailing
  // --INPUT, and seven for --FNKEYS, so "g" falls where the eighth name is due. All three are
  // refused.
  const Args shortLists[] = {
      {"--INPUT", "kb.w", "kb.s", "kb.a", "kb.d", "kb.e", "kb.q", "kb.j", "kb.k", "kb.u"},
      {"g", "--INPUT", "kb.w"},
      {"--FNKEYS", "kb.1", "kb.2", "kb.3", "kb.4", "kb.5", "kb.6", "kb.7", "g"},
  };
  for (const Args& arguments : shortLists) {
    ResetFrontEndForTest();
    ParseCommandLine(arguments);
    EXPECT_EQ(Cart.RomFileName, "") << arguments.size();
  }
}

// ---- Start-up ----------------------------------------------------------------------

class StartUpTest : public ::testing::Test {
 protected:
  void SetUp() override { ResetFrontEndForTest(); }
  // A scratch directory for the files the tests write; one test builds its ROM path from Dir.Path.
  ScopedTempDir Dir;
};

// Each line is refused at parse time. The usage text is shown, one key wait is answered, and the
// program ends with code 0.
TEST_F(StartUpTest, FaultyCommandLinesShowTheUsageTextAndEnd) {
  const Args lines[] = {{}, {""}, {"a.gb", "b.gb"}, {"--SCALE", "0", "g"}, {"--INPUT", "kb.a"}, {"--FNKEYS"}};
  for (const Args& arguments : lines) {
    ResetFrontEndForTest();
    RunProgram(arguments);
    EXPECT_EQ(Emulation.LastStopMessage, UsageText) << arguments.size();
    EXPECT_TRUE(Headless.Exited);
    EXPECT_EQ(Headless.ExitCode, 0);
    EXPECT_EQ(Emulation.QuitRequest, QuitEnded);
    EXPECT_EQ(Headless.KeyWaitsAnswered, 1u);
  }
  EXPECT_STREQ(UsageText, "\n  *** LUMO V0.11 ***\n\nUSAGE: LUMO FILE.GB\n\nSEE LUMO.TXT FOR DETAILED INSTRUCTIONS.");
}

// --help, -h and --version answer on the console and end with code 0 before any screen is
// opened; a file of that name is a ROM as any other.
TEST_F(StartUpTest, HelpAndVersionAnswerOnTheConsole) {
  const Args lines[] = {{"--help"}, {"-h"}, {"--version"}, {"--help", "game.gb"}};
  for (const Args& arguments : lines) {
    ResetFrontEndForTest();
    RunProgram(arguments);
    EXPECT_TRUE(Headless.Exited) << arguments[0];
    EXPECT_EQ(Headless.ExitCode, 0);
    EXPECT_EQ(Emulation.QuitRequest, QuitEnded);
    // A width of 0 means no screen mode was ever set.
    EXPECT_EQ(Headless.Width, 0u) << "no screen";
    EXPECT_EQ(Headless.KeyWaitsAnswered, 0u);
    EXPECT_EQ(Emulation.LastStopMessage, "");
    ASSERT_EQ(Headless.ConsoleLines.size(), 1u);
    if (arguments[0] == "--version")
      EXPECT_TRUE(std::regex_match(Headless.ConsoleLines[0], std::regex("lumo [0-9]+\\.[0-9]+"))) << Headless.ConsoleLines[0];
    else
      EXPECT_EQ(Headless.ConsoleLines[0], HelpText());
  }
  // The help names every option word on a line of its own, the keys, and the files.
  const std::string help = "\n" + HelpText();
  // Each option word, lowercased, must start a line indented by two spaces and be followed by a
  // space.
  for (std::string word : OptionWordList()) {
    for (char& c : word) c = char(std::tolower(static_cast<unsigned char>(c)));
    EXPECT_NE(help.find("\n  " + word + " "), std::string::npos) << word;
  }
  for (const char* named : {"Default keys:", "Desktop keys:", "F11", "options file", "config/lumo/options",
                            "per-game files", "battmem/", "manual", "LUMO.TXT"})
    EXPECT_NE(help.find(named), std::string::npos) << named;
  // Only the exact words are recognised; other letter cases and spellings are taken as ROM paths
  // that do not exist.
  for (const char* word : {"--HELP", "-H", "--versions", "help"}) {
    ResetFrontEndForTest();
    RunProgram({word});
    EXPECT_NE(Emulation.LastStopMessage.find("DOESN'T EXIST"), std::string::npos) << word << ": taken as the ROM path";
  }
  // Once a file named "--version" exists, it is loaded as an empty ROM instead of printing the
  // version.
  WriteImageFile("--version", {});
  ResetFrontEndForTest();
  RunProgram({"--version"});
  EXPECT_EQ(Emulation.LastStopMessage, "ERROR: THE FILE IS TOO SMALL TO BE A VALID GAMEBOY ROM!");
  EXPECT_TRUE(Headless.ConsoleLines.empty());
}

// The refused depth is replaced by 32 before the screen opens, so the usage text appears on an
// 800-wide, 32-bit screen.
TEST_F(StartUpTest, ARefusedDepthOpensA32BitScreenForTheUsageText) {
  RunProgram({"--BPP", "24", "game.gb"});
  EXPECT_EQ(Emulation.LastStopMessage, UsageText);
  EXPECT_EQ(Screen.ColorDepth, 32);
  EXPECT_EQ(Headless.Depth, 32);
  EXPECT_EQ(Headless.Width, 800u);
}

// With no screen modes on the host, start-up prints one console line and exits before showing
// usage text or waiting for a key.
TEST_F(StartUpTest, WithoutTheModeStartUpEndsRightThere) {
  Headless.Modes.clear();
  RunProgram({});
  ASSERT_EQ(Headless.ConsoleLines.size(), 1u);
  EXPECT_EQ(Headless.ConsoleLines[0], "Resolution not supported by your graphic adapter!");
  EXPECT_TRUE(Headless.Exited);
  EXPECT_EQ(Headless.ExitCode, 0);
  EXPECT_EQ(Emulation.LastStopMessage, "") << "no usage text after the program ended";
  EXPECT_EQ(Headless.KeyWaitsAnswered, 0u);
}

// The binding and colours are cleared before the run, so finding them set afterwards shows that
// start-up writes the defaults before parsing fails on the empty line.
TEST_F(StartUpTest, DefaultColoursAndBindingsComeFirst) {
  Mapping.ButtonBindings[SlotA] = InputBinding{};
  for (uint32_t& color : Screen.DisplayColors32) color = 0;
  RunProgram({});
  EXPECT_EQ(Screen.DisplayColors32[0], 0xFFFFFFFFu);
  EXPECT_EQ(Mapping.ButtonBindings[SlotA].KeyCode, 56u);
  EXPECT_EQ(Mapping.FunctionBindings[SlotQuit].KeyCode, 1u);
}

TEST_F(StartUpTest, AMissingRomFileStopsStartUp) {
  REQUIRE_BUILT(RomLoaderRuns());
  // "--FOO" is the ROM path here; the file is missing, so the run ends before any cycle is
  // counted.
  RunProgram({"--FOO"});
  EXPECT_TRUE(Headless.Exited);
  EXPECT_EQ(Headless.ExitCode, 0);
  EXPECT_EQ(Emulation.QuitRequest, QuitEnded);
  EXPECT_NE(Emulation.LastStopMessage.find("DOESN'T EXIST"), std::string::npos) << Emulation.LastStopMessage;
  EXPECT_EQ(Machine.TotalCycles, 0u) << "no instruction ran";
}

// File names are counted before any file is opened, so existing files do not change the refusal.
TEST_F(StartUpTest, TwoExistingFilesAreStillTwoFileNames) {
  WriteImageFile("a.gb", TestCart().Build());
  WriteImageFile("b.gb", TestCart().Build());
  RunProgram({"a.gb", "b.gb"});
  EXPECT_EQ(Emulation.LastStopMessage, UsageText);
  EXPECT_EQ(Emulation.QuitRequest, QuitEnded);
}

TEST_F(StartUpTest, TheInformationScreenComesBeforeTheRefusal) {
  REQUIRE_BUILT(RomLoaderRuns());
  // An MBC5-with-rumble header, which start-up refuses after --ROMINFOS has shown its screen.
  WriteImageFile("rumble.gb", TestCart(0x8000, 0x1C).Build());  // MBC5 with rumble
  RunProgram({"--ROMINFOS", "rumble.gb"});
  EXPECT_TRUE(Headless.Exited);
  EXPECT_EQ(Emulation.QuitRequest, QuitEnded);
  EXPECT_EQ(Headless.KeyWaitsAnswered, 2u) << "one wait for the information screen, one for the refusal";
  EXPECT_EQ(Machine.TotalCycles, 0u);
}

TEST_F(StartUpTest, AGoodCartridgeRunsFromItsEntryPointUntilTheCloseKey) {
  REQUIRE_BUILT(RomLoaderRuns());
  REQUIRE_BUILT(ProcessorRuns());
  ASSERT_TRUE(HostCreateDirectory("roms"));
  // The program stores 0x77 at 0xC000 and then loops, so WorkRam[0] changing from 0 to 0x77 proves
  // the code ran.
  WriteImageFile("roms/game.gb", TestCart().StoreByte(0xC000, 0x77).LoopForever().Build());
  Machine.WorkRam[0] = 0;
  // The plain key is passed through; the extended key ends the run as QuitCloseKey.
  Headless.KeyBuffer = {'x', HostExtendedKey(0x6B)};
  RunProgram({"--skipframes", "2", Dir.Path + "/roms/game.gb"});
  // Only the base name of the given path is kept.
  EXPECT_EQ(Cart.RomFileName, "game.gb");
  EXPECT_EQ(Machine.WorkRam[0], 0x77);
  EXPECT_EQ(Emulation.QuitRequest, QuitCloseKey);
  EXPECT_TRUE(Headless.Exited);
  EXPECT_EQ(Headless.ExitCode, 0);
  // The loop must run long enough to pass two million cycles before the close key is taken.
  EXPECT_GT(Machine.TotalCycles, 2000000u);
  EXPECT_EQ(Frames.FrameSkip, 2);
}

TEST_F(StartUpTest, TheStartupImageRunsFirstWhenAsked) {
  REQUIRE_BUILT(RomLoaderRuns());
  REQUIRE_BUILT(ProcessorRuns());
  WriteImageFile("game.gb", TestCart().LoopForever().Build());
  Headless.KeyBuffer = {HostExtendedKey(0x6B)};
  RunProgram({"--BOOTLOGO", "game.gb"});
  EXPECT_EQ(Emulation.QuitRequest, QuitCloseKey);
  // The start-up image runs below 0x0100, the cartridge entry point.
  EXPECT_LT(Machine.PC, 0x0100u) << "the first instruction came from the start-up image";
}

}  // namespace
