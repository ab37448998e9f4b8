// Games dropped on the window while another runs, and the desktop's folders for the per-game
// files and screenshots.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "cart/battery.h"
#include "cart/rom.h"
#include "core/machine.h"
#include "core/quit.h"
#include "frontend/cmdline.h"
#include "frontend/session.h"
#include "host/headless.h"
#include "host/host.h"
#include "tests/support/cart_files.h"
#include "tests/support/cartbuilder.h"
#include "tests/support/front_support.h"
#include "video/screenshot.h"

namespace {

constexpr uint8_t F9ScanCode = 67;

// MBC1 with 8 KB of battery RAM: enables the RAM, stores 0x5A at 0xA000 and waits.
std::vector<uint8_t> BatteryGame() {
  // The 0x5A stored at the start of battery RAM is what the test later finds at offset 0 of the
  // .ram file.
  return TestCart(0x8000, 0x03, 0x00, 0x02).StoreByte(0x0000, 0x0A).StoreByte(0xA000, 0x5A).LoopForever().Build();
}
// 0xC000 is WorkRam[0], where the test sees that the second game ran.
std::vector<uint8_t> PlainGame() { return TestCart().StoreByte(0xC000, 0x77).LoopForever().Build(); }

std::string Hex(uint32_t crc) {
  char text[9];
  std::snprintf(text, sizeof text, "%08X", unsigned(crc));
  return text;
}

// What the running program looked like at a frame, and what happens there.
struct FrameEvent {
  uint64_t Frame;
  std::string Drop;     // a file dropped on the window
  bool Quit = false;    // Alt+F4
  bool Screenshot = false;
};
// Scheduled by each test, and read by OnFrame at the start of every frame.
std::vector<FrameEvent> Events;
std::vector<std::string> RunningAt;  // RomFileName at each event

constexpr uint64_t ScreenshotKeyFrames = 6;  // F9 held over more than one input poll

// Called by the headless host at each frame start. It holds F9 for ScreenshotKeyFrames frames from
// each screenshot event. At an event's exact frame it records the running ROM and queues any
// dropped file or close key.
void OnFrame() {
  // Released first, so the key stays down only while some event's window covers this frame.
  Headless.KeysHeld[F9ScanCode] = false;
  for (const FrameEvent& event : Events)
    if (event.Screenshot && Headless.FramesStarted >= event.Frame &&
        Headless.FramesStarted < event.Frame + ScreenshotKeyFrames)
      Headless.KeysHeld[F9ScanCode] = true;
  for (const FrameEvent& event : Events) {
    // Only an exact frame match fires, so each event acts once.
    if (event.Frame != Headless.FramesStarted) continue;
    RunningAt.push_back(Cart.RomFileName);
    if (!event.Drop.empty()) Headless.DroppedFiles.push_back(event.Drop);
    if (event.Quit) Headless.KeyBuffer.push_back(HostExtendedKey(0x6B));
  }
}

class SessionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetFrontEndForTest();
    Events.clear();
    RunningAt.clear();
    // Every test's frames go through OnFrame, using the Events list set by that test.
    Headless.OnFrameStart = OnFrame;
  }
  ScopedTempDir Dir;
};

// A good file dropped while a game runs: the first game's battery file is written and the new
// game starts from a machine as at program start; a bad one shows its message and the running
// game goes on.
TEST_F(SessionTest, AFileDroppedOnTheWindowReplacesTheGame) {
  REQUIRE_BUILT(RomLoaderRuns());
  WriteImageFile("first.gb", BatteryGame());
  WriteImageFile("second.gb", PlainGame());
  WriteImageFile("short.gb", std::vector<uint8_t>(100, 0));
  // The CRC that names the first game's battery file.
  const uint32_t firstCrc = ComputeCrc32(BatteryGame().data(), BatteryGame().size());
  // Frame 10 drops a file that is too short, 20 a missing one, and 30 a good one by full path; 40
  // only records, and 60 sends the close key.
  Events = {{10, "short.gb"}, {20, "missing.gb"}, {30, Dir.Path + "/second.gb"}, {40, ""}, {60, "", true}};
  RunProgram({"first.gb"});

  // A drop takes effect after that frame's record, so frames 10 to 30 still show first.gb; the
  // name is kept without its directory.
  EXPECT_EQ(RunningAt, (std::vector<std::string>{"first.gb", "first.gb", "first.gb", "second.gb", "second.gb"}));
  // Only the last failure's message remains.
  EXPECT_EQ(Emulation.LastStopMessage, "ERROR: THE SPECIFIED ROM FILE DOESN'T EXISTS!");
  const std::vector<uint8_t> ram = ReadFileBytes("battmem/" + Hex(firstCrc) + ".ram");
  ASSERT_EQ(ram.size(), 8192u) << "the first game's battery RAM, written when it ended";
  EXPECT_EQ(ram[0], 0x5A);
  EXPECT_EQ(Cart.RomFileName, "second.gb");
  EXPECT_EQ(Machine.WorkRam[0], 0x77);
  EXPECT_EQ(Machine.CartRam[0xA000], 0) << "the new game starts with the RAM of a program start";
  EXPECT_EQ(Emulation.QuitRequest, QuitCloseKey);
  EXPECT_EQ(Headless.ExitCode, 0);
  // One key wait for each refused drop: the short file and the missing one.
  EXPECT_EQ(Headless.KeyWaitsAnswered, 2u) << "a key after each message";
}

TEST_F(SessionTest, TheUserFoldersFollowTheDesktopsRules) {
  const std::string home = Dir.Path + "/home";
  std::filesystem::create_directories(home + "/Bilder");
  std::filesystem::create_directories(home + "/.config");
  // HOME is restored at the end of the test; an unset HOME comes back as an empty string.
  const char* kept = std::getenv("HOME");
  const std::string keptHome = kept ? kept : "";
  setenv("HOME", home.c_str(), 1);
  struct Case {
    const char* Config;  // XDG_CONFIG_HOME ("" unset)
    std::string UserDirs;
    HostFolderKind Kind;
    std::string Expected;
  };
  // A relative XDG_CONFIG_HOME is ignored and trailing slashes are dropped. Pictures fall back to
  // HOME when user-dirs.dirs has no entry, or when its entry names a folder that does not exist.
  // $HOME inside the entry expands.
  const Case cases[] = {
      {"", "", HostConfigFolder, home + "/.config"},
      {"relative/config", "", HostConfigFolder, home + "/.config"},
      {"/etc/xdg/", "", HostConfigFolder, "/etc/xdg"},
      {"", "", HostStateFolder, home + "/.local/state"},
      {"", "", HostDataFolder, home + "/.local/share"},
      {"", "", HostPicturesFolder, home},
      {"", "XDG_PICTURES_DIR=\"$HOME/Bilder\"\n", HostPicturesFolder, home + "/Bilder"},
      {"", "# comment\nXDG_PICTURES_DIR=\"$HOME/Missing\"\n", HostPicturesFolder, home},
      {"", "XDG_PICTURES_DIR=\"" + home + "/Bilder/\"\n", HostPicturesFolder, home + "/Bilder"},
  };
  for (const Case& c : cases) {
    // The state and data variables are cleared, so their defaults under HOME apply.
    unsetenv("XDG_STATE_HOME");
    unsetenv("XDG_DATA_HOME");
    if (*c.Config)
      setenv("XDG_CONFIG_HOME", c.Config, 1);
    else
      unsetenv("XDG_CONFIG_HOME");
    // Rewritten for every case, so an empty UserDirs leaves an empty file.
    WriteFileBytes(home + "/.config/user-dirs.dirs", std::vector<uint8_t>(c.UserDirs.begin(), c.UserDirs.end()));
    EXPECT_EQ(HostUserFolder(c.Kind), c.Expected) << c.Config << " " << c.UserDirs;
  }
  setenv("HOME", keptHome.c_str(), 1);
}

// --desktop: the per-game files in the data folder, screenshots in the pictures folder (PNG
// with --png); nothing in the current directory.
TEST_F(SessionTest, FromTheMenuTheFilesGoToTheUsersFolders) {
  REQUIRE_BUILT(RomLoaderRuns());
  const std::string home = Dir.Path + "/home";
  std::filesystem::create_directories(home + "/.config");
  std::filesystem::create_directories(home + "/Pictures");
  const std::string dirs = "XDG_PICTURES_DIR=\"$HOME/Pictures\"\n";
  WriteFileBytes(home + "/.config/user-dirs.dirs", std::vector<uint8_t>(dirs.begin(), dirs.end()));
  const char* kept = std::getenv("HOME");
  const std::string keptHome = kept ? kept : "";
  setenv("HOME", home.c_str(), 1);
  unsetenv("XDG_CONFIG_HOME");
  // Data and state folders point into the temporary directory; the pictures folder comes from
  // user-dirs.dirs under HOME.
  setenv("XDG_DATA_HOME", (Dir.Path + "/data").c_str(), 1);
  setenv("XDG_STATE_HOME", (Dir.Path + "/state").c_str(), 1);
  std::filesystem::create_directories("cwd");
  WriteImageFile("cwd/game.gb", BatteryGame());
  // Running from cwd means any file written to the current directory would show up there.
  std::filesystem::current_path("cwd");
  // F9 is held from frame 5 for one screenshot, and the close key comes at frame 100.
  Events = {{5, "", false, true}, {100, "", true}};
  RunProgram({"--desktop", "--png", "game.gb"});
  std::filesystem::current_path(Dir.Path);
  setenv("HOME", keptHome.c_str(), 1);

  EXPECT_EQ(Emulation.QuitRequest, QuitCloseKey);
  const uint32_t crc = ComputeCrc32(BatteryGame().data(), BatteryGame().size());
  // The battery file goes under the data folder, in the program's own subfolder.
  EXPECT_EQ(ReadFileBytes(Dir.Path + "/data/lumo/battmem/" + Hex(crc) + ".ram").size(), 8192u);
  std::vector<std::string> pictures;
  for (const auto& entry : std::filesystem::directory_iterator(home + "/Pictures"))
    pictures.push_back(entry.path().filename().string());
  ASSERT_EQ(pictures.size(), 1u);
  // The screenshot is named after the ROM's stem and saved as PNG because of --png.
  EXPECT_TRUE(pictures[0].starts_with("game_2008-03-07_") && pictures[0].ends_with(".png")) << pictures[0];
  std::vector<std::string> left;
  for (const auto& entry : std::filesystem::directory_iterator(Dir.Path + "/cwd"))
    left.push_back(entry.path().filename().string());
  EXPECT_EQ(left, std::vector<std::string>{"game.gb"});
  // The state folder keeps a recent list holding the game's absolute path and a newline.
  const std::vector<uint8_t> recent = ReadFileBytes(Dir.Path + "/state/lumo/recent");
  EXPECT_EQ(std::string(recent.begin(), recent.end()), Dir.Path + "/cwd/game.gb\n");
}

}  // namespace
