// The game picker: the folder listing, the recent list, moving through the list with keys,
// and games chosen in it running as if named on the command line.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "cart/rom.h"
#include "core/machine.h"
#include "core/quit.h"
#include "frontend/cmdline.h"
#include "frontend/picker.h"
#include "host/headless.h"
#include "host/host.h"
#include "tests/support/cart_files.h"
#include "tests/support/cartbuilder.h"
#include "tests/support/front_support.h"
#include "tests/support/zip_files.h"

namespace {

// Up, Down and Right are raw scan codes; Right is the key the cases below use as a page down.
constexpr uint8_t Up = 72, Down = 80, Right = 77, Enter = EnterScanCode, Backspace = BackspaceScanCode,
                  Esc = EscScanCode;

// One look of the picker: the keys held, a typed key, a file dropped.
struct Look {
  // Keys held during this look; PlayLooks releases every other key first, so a key held over
  // several looks must be listed in each of them.
  std::vector<uint8_t> Held = {};
  // HostNoKey means nothing typed; any other value is put in the key buffer once, at this look.
  int Typed = HostNoKey;
  // Empty means no drop; otherwise the path is handed to the host as a dropped file.
  std::string Dropped = "";
};
// Looks and NextLook are program-wide because the hook installed in Headless.OnEventWait is a
// plain function; SetUp and each case reset both.
std::vector<Look> Looks;
size_t NextLook = 0;

// Called at every wait of the picker: the next look's keys; after the last, the window closes.
void PlayLooks() {
  // Releasing every key first makes each look a whole picture of the keyboard, not a change on top
  // of the last look.
  for (bool& held : Headless.KeysHeld) held = false;
  // Once the script has run out the window is reported closed, so a picker that never chooses
  // still returns, and Chosen gives "(quit)".
  if (NextLook >= Looks.size()) {
    Headless.QuitRequested = true;
    return;
  }
  const Look& look = Looks[NextLook++];
  for (uint8_t key : look.Held) Headless.KeysHeld[key] = true;
  if (look.Typed != HostNoKey) Headless.KeyBuffer.push_back(look.Typed);
  if (!look.Dropped.empty()) Headless.DroppedFiles.push_back(look.Dropped);
}

// Pressed for one look, then released for one.
void Tap(std::vector<Look>& looks, uint8_t key) {
  // A look with the key down, then an empty look; the release between two Taps of the same key
  // keeps them two separate presses.
  looks.push_back({{key}});
  looks.push_back({});
}

class PickerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetFrontEndForTest();
    // The state folder and HOME point into the temporary folder, so the recent list is written
    // there and the heading's HOME form can be checked.
    setenv("XDG_STATE_HOME", (Dir.Path + "/state").c_str(), 1);
    setenv("HOME", (Dir.Path + "/home").c_str(), 1);
    // Only the home folder is made; the state folder is left for the code under test, and
    // WithoutPickNothingChanges checks it never appears.
    std::filesystem::create_directories(Dir.Path + "/home");
    Looks.clear();
    NextLook = 0;
    // The picker waits for events between looks, and each wait plays the next look.
    Headless.OnEventWait = PlayLooks;
  }
  void TearDown() override {
    // HOME is put back from the value saved when the fixture was built.
    if (Home) setenv("HOME", Home->c_str(), 1);
  }
  // A folder of games and folders, hidden ones and another file among them.
  std::string MakeGames() {
    // Two visible folders and a hidden one; every file holds the same cart, so only its name
    // decides whether it is listed.
    const std::string folder = Dir.Path + "/games";
    for (const char* sub : {"zeta", "Alpha", ".git"}) std::filesystem::create_directories(folder + "/" + sub);
    for (const char* name : {"b.gb", "A.gb", "c.ZIP", "notes.txt", ".hidden.gb", "gb"})
      WriteImageFile(folder + "/" + name, TestCart().LoopForever().Build());
    return folder;
  }
  // Entry names in list order, the heading included.
  std::vector<std::string> Shown() {
    std::vector<std::string> names;
    for (const PickerEntry& entry : Picker.Entries) names.push_back(entry.Name);
    return names;
  }
  std::string Chosen() {
    std::string chosen;
    // The chosen path on a choice; "(quit)" when RunPicker returns false, which the absolute paths
    // compared against never equal.
    return RunPicker(chosen) ? chosen : "(quit)";
  }

  // Read at construction, before SetUp changes HOME; a null pointer records that HOME was not set
  // at all.
  const std::unique_ptr<std::string> Home{std::getenv("HOME") ? new std::string(std::getenv("HOME")) : nullptr};
  ScopedTempDir Dir;
};

TEST_F(PickerTest, AFolderListsItsFoldersThenItsGamesEachSortedWithoutHiddenNames) {
  const std::string folder = MakeGames();
  ListPickerFolder(folder);
  // The heading is checked apart; then "..", the folders, then the games, each group sorted, with
  // notes.txt, the bare "gb" and the hidden names left out.
  const std::vector<std::string> expected = {"(heading)", "..", "Alpha", "zeta", "A.gb", "b.gb", "c.ZIP"};
  ASSERT_EQ(Shown().size(), expected.size());
  // The heading need not hold the whole path: it starts with "..." and ends with the folder's own
  // name.
  EXPECT_TRUE(Shown()[0].starts_with("...") && Shown()[0].ends_with("/games")) << Shown()[0];
  EXPECT_EQ(Picker.Entries[0].Kind, PickerHeading);
  for (size_t i = 1; i < expected.size(); i++) EXPECT_EQ(Shown()[i], expected[i]) << i;
  // Selection skips the heading and "..": index 2 here.
  EXPECT_EQ(Picker.Entries[Picker.Selected].Name, "Alpha") << "the first folder or game, not ..";
  // The ".." entry carries the parent folder as its path.
  EXPECT_EQ(Picker.Entries[1].Path, Dir.Path);

  ListPickerFolder(folder + "/Alpha");
  // An empty folder lists only the heading and "..", so the selection falls back to "..".
  ASSERT_EQ(Shown().size(), 2u);
  EXPECT_EQ(Picker.Entries[Picker.Selected].Name, "..") << "nothing else to choose";

  // With HOME set to the games folder, a folder below it is headed HOME followed by the rest of
  // its path.
  setenv("HOME", folder.c_str(), 1);
  ListPickerFolder(folder + "/zeta");
  EXPECT_EQ(Shown()[0], "HOME/zeta");
}

TEST_F(PickerTest, TheRecentListKeepsTheLastTenMostRecentFirst) {
  std::vector<std::string> games;
  // Twelve games recorded in order; with ten kept, game0 and game1 drop out, leaving game11 first
  // and game2 last.
  for (int i = 0; i < 12; i++) {
    games.push_back(Dir.Path + "/game" + std::to_string(i) + ".gb");
    WriteImageFile(games.back(), TestCart().Build());
    ASSERT_TRUE(RecordRecentGame(games.back()));
  }
  std::vector<std::string> recent = ReadRecentList();
  ASSERT_EQ(recent.size(), RecentGamesKept);
  EXPECT_EQ(recent.front(), games[11]);
  EXPECT_EQ(recent.back(), games[2]);
  // game5 is already in the list, so recording it moves it to the front without a second copy, and
  // the size stays ten.
  ASSERT_TRUE(RecordRecentGame(games[5]));
  recent = ReadRecentList();
  EXPECT_EQ(recent.size(), RecentGamesKept) << "a game played again moves to the front";
  EXPECT_EQ(recent[0], games[5]);
  EXPECT_EQ(recent[1], games[11]);
  // Recording leaves no temporary file beside the list.
  EXPECT_FALSE(PathExists(RecentListPath() + ".tmp"));
  // A relative path is refused.
  EXPECT_FALSE(RecordRecentGame("relative.gb"));

  // Listed first, the games that are gone left out; the demo shows only while none is there.
  std::filesystem::remove(games[11]);
  // game0 still exists but is no longer in the recent list, so it can only appear as the demo.
  Picker.DemoCartridge = games[0];
  // game11 was deleted from disk and is skipped, so game5 and then game10 follow the heading, and
  // the first recent game is selected.
  ListPickerFolder(Dir.Path);
  ASSERT_GE(Shown().size(), 10u);
  EXPECT_EQ(Shown()[0], "RECENT GAMES");
  EXPECT_EQ(Shown()[1], "game5.gb");
  EXPECT_EQ(Shown()[2], "game10.gb");
  EXPECT_EQ(Picker.Entries[Picker.Selected].Name, "game5.gb");
  // With the list file gone the demo is the only recent entry, still of kind PickerRecent.
  std::filesystem::remove(RecentListPath());
  ListPickerFolder(Dir.Path);
  EXPECT_EQ(Shown()[0], "RECENT GAMES");
  EXPECT_EQ(Shown()[1], "game0.gb");
  EXPECT_EQ(Picker.Entries[1].Kind, PickerRecent);
}

TEST_F(PickerTest, ADamagedRecentListIsAnEmptyList) {
  struct Case {
    std::string Text;
    std::vector<std::string> Games;
  };
  // Blank lines are skipped and a repeated path is kept once, in first place; one relative or "~"
  // path, or an embedded NUL byte, empties the whole list, not just that line.
  const Case cases[] = {
      {"/a.gb\n/b.zip\n", {"/a.gb", "/b.zip"}},
      {"\n/a.gb\n\n/a.gb\n/c.gb", {"/a.gb", "/c.gb"}},
      {"/a.gb\nb.gb\n", {}},
      {"/a.gb\n~/b.gb\n", {}},
      {std::string("/a.gb\n/b\0.gb\n", 13), {}},
      {"", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(ParseRecentList(c.Text), c.Games) << c.Text;

  std::filesystem::create_directories(Dir.Path + "/state/lumo");
  // One byte over RecentListLimit: the file is read as an empty list whatever it holds.
  WriteFileBytes(RecentListPath(), std::vector<uint8_t>(RecentListLimit + 1, '/'));
  EXPECT_TRUE(ReadRecentList().empty()) << "too long";
  std::filesystem::remove(RecentListPath());
  // A folder where the list file should be reads as empty and cannot be recorded to.
  std::filesystem::create_directories(RecentListPath());
  EXPECT_TRUE(ReadRecentList().empty()) << "a folder in its place";
  EXPECT_FALSE(RecordRecentGame(Dir.Path + "/a.gb"));
}

TEST_F(PickerTest, KeysMoveThroughTheListAndChoose) {
  const std::string folder = MakeGames();
  struct Case {
    std::string What;
    std::vector<Look> Looks;
    std::string Chosen;  // a name in the folder; empty: the window closed after the last look
    std::string Listed = "";  // the folder listed at the end, below the games' folder
  };
  std::vector<Case> cases;
  auto taps = [&](const char* what, std::vector<uint8_t> keys, std::string chosen, std::string listed = "") {
    // Each case opens with one empty look, so the picker's first wait sees nothing held.
    Case c{what, {{}}, chosen, listed};
    for (uint8_t key : keys) Tap(c.Looks, key);
    cases.push_back(c);
  };
  // The selection starts on Alpha; Down gives zeta, Down again A.gb, and Enter chooses it.
  taps("down twice, enter", {Down, Down, Enter}, "A.gb");
  // Alpha, zeta, A.gb, back to zeta; Enter opens zeta, then the script ends and the window closes
  // there.
  taps("down and up, enter opens the folder", {Down, Down, Up, Enter}, "", "/zeta");
  // One page down from Alpha runs past the last entry and stops on c.ZIP.
  taps("a page down stops at the end", {Right, Enter}, "c.ZIP");
  // Enter opens Alpha, Backspace returns with Alpha selected, Down reaches zeta and Enter opens
  // it.
  taps("into a folder, back up with backspace", {Enter, Backspace, Down, Enter}, "", "/zeta");
  // In the empty zeta the selection is "..", so the second Enter goes back to the games folder.
  taps("into a folder and out through ..", {Down, Enter, Enter, Down}, "", "");
  // Esc ends the picker before the Enter is seen, with the games folder still listed.
  taps("escape quits", {Down, Esc, Enter}, "");
  // Enter is already held when the picker starts (set below) and is only released: no new press,
  // no choice.
  cases.push_back({"enter held from before does nothing", {{{Enter}}, {}, {}}, ""});
  // Typing b jumps to b.gb, and the next look's Enter chooses it.
  cases.push_back({"a typed letter jumps", {{}, {{}, 'b'}, {{Enter}}, {}}, "b.gb"});
  // A dropped file is chosen even though notes.txt is not in the listing.
  cases.push_back({"a dropped file is chosen", {{}, {{}, HostNoKey, folder + "/notes.txt"}}, "notes.txt"});
  std::vector<Look> held = {{}};
  // Forty looks with Down held: the repeats pass zeta, A.gb and b.gb and stop on the last entry,
  // c.ZIP.
  for (int i = 0; i < 40; i++) held.push_back({{Down}});
  Tap(held, Enter);
  cases.push_back({"a held key repeats", held, "c.ZIP"});

  for (const Case& c : cases) {
    ListPickerFolder(folder);
    Looks = c.Looks;
    NextLook = 0;
    // The previous case may have left the quit flag set, typed keys queued or keys held.
    Headless.QuitRequested = false;
    Headless.KeyBuffer.clear();
    for (bool& key : Headless.KeysHeld) key = false;
    // Only this case starts with Enter already down.
    Headless.KeysHeld[Enter] = c.What == "enter held from before does nothing";
    EXPECT_EQ(Chosen(), c.Chosen.empty() ? "(quit)" : folder + "/" + c.Chosen) << c.What;
    if (c.Chosen.empty()) {
      // For a case that quit, this checks the folder the picker was showing.
      EXPECT_EQ(Picker.Folder, folder + c.Listed) << c.What;
    }
  }
  // Out through "..", the folder left is the one chosen.
  ListPickerFolder(folder + "/zeta");
  // In zeta the selection is "..", so the single Enter leaves for the parent, where zeta is
  // selected.
  Looks = {{}};
  Tap(Looks, Enter);
  NextLook = 0;
  Headless.QuitRequested = false;
  EXPECT_EQ(Chosen(), "(quit)");
  EXPECT_EQ(Picker.Folder, folder);
  EXPECT_EQ(Picker.Entries[Picker.Selected].Name, "zeta");
}

class PickerStartTest : public PickerTest {
 protected:
  static void QuitAtFrame() {
    // At the twentieth frame started this pushes the extended key that ends the run; the test then
    // sees QuitRequest as QuitCloseKey.
    if (Headless.FramesStarted == 20) Headless.KeyBuffer.push_back(HostExtendedKey(0x6B));
  }
};

// A zip archive chosen with the keys runs as if it had been named, and is kept as recent.
TEST_F(PickerStartTest, AZipChosenWithTheKeysRunsAndIsRemembered) {
  REQUIRE_BUILT(RomLoaderRuns());
  const std::string folder = Dir.Path + "/roms";
  std::filesystem::create_directories(folder);
  // The cart inside the zip stores 0x77 at 0xC000, the first byte of work RAM, so WorkRam[0] shows
  // the zip's game ran.
  WriteFileBytes(folder + "/game.zip", MakeZip({{"game.gb", TestCart().StoreByte(0xC000, 0x77).LoopForever().Build()}}));
  // A 100-byte file sorts before game.zip and is refused as too small.
  WriteImageFile(folder + "/bad.gb", std::vector<uint8_t>(100, 0));
  Looks = {{}};
  Tap(Looks, Enter);  // bad.gb: refused, back in the picker after a key
  Tap(Looks, Down);
  Tap(Looks, Enter);  // game.zip
  Headless.OnFrameStart = QuitAtFrame;
  RunProgram({"--pick", folder});
  EXPECT_EQ(Emulation.LastStopMessage, "ERROR: THE FILE IS TOO SMALL TO BE A VALID GAMEBOY ROM!");
  EXPECT_EQ(Cart.RomFileName, "game.zip");
  EXPECT_EQ(Machine.WorkRam[0], 0x77);
  EXPECT_EQ(Emulation.QuitRequest, QuitCloseKey);
  EXPECT_EQ(Headless.ExitCode, 0);
  // The zip's own path is recorded, not the name inside it.
  EXPECT_EQ(ReadRecentList(), std::vector<std::string>{folder + "/game.zip"});

  // The next start lists the game first and begins in its folder.
  ResetFrontEndForTest();
  setenv("XDG_STATE_HOME", (Dir.Path + "/state").c_str(), 1);
  // A single empty look, then the window closes in the picker and the program exits before any
  // cycle runs.
  Looks = {{}};
  Headless.OnEventWait = PlayLooks;
  NextLook = 0;
  RunProgram({"--pick"});
  EXPECT_EQ(Picker.Folder, folder);
  ASSERT_FALSE(Picker.Entries.empty());
  EXPECT_EQ(Picker.Entries[1].Path, folder + "/game.zip");
  EXPECT_EQ(Picker.Entries[Picker.Selected].Kind, PickerRecent);
  EXPECT_TRUE(Headless.Exited) << "the window closed in the picker ends the program";
  EXPECT_EQ(Machine.TotalCycles, 0u);
}

// Without --pick nothing of the picker shows: no ROM is the usage text, and a ROM named is not
// remembered.
TEST_F(PickerStartTest, WithoutPickNothingChanges) {
  REQUIRE_BUILT(RomLoaderRuns());
  // With no arguments the usage text stops the program and the picker never waits.
  RunProgram({});
  EXPECT_EQ(Emulation.LastStopMessage, UsageText);
  EXPECT_EQ(Headless.EventWaits, 0u);
  ResetFrontEndForTest();
  setenv("XDG_STATE_HOME", (Dir.Path + "/state").c_str(), 1);
  // A ROM named on the command line runs without --pick and is not recorded, so no state folder
  // appears.
  WriteImageFile("game.gb", TestCart().LoopForever().Build());
  Headless.KeyBuffer = {HostExtendedKey(0x6B)};
  RunProgram({"game.gb"});
  EXPECT_EQ(Emulation.QuitRequest, QuitCloseKey);
  EXPECT_FALSE(PathExists(Dir.Path + "/state"));
  ResetFrontEndForTest();
  // An invalid --scale value gives the usage text even with --pick present.
  RunProgram({"--pick", "--scale", "9"});
  EXPECT_EQ(Emulation.LastStopMessage, UsageText) << "a faulty command line is the usage text, --pick or not";
}

}  // namespace
