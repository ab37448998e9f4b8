// The headless runner as a ROM developer uses it: the real program on a cartridge, for a
// number of frames, with a script of inputs, returning what went over the link port, the
// final picture and the exit code.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <regex>
#include <map>
#include <sstream>

#include "cart/rom.h"
#include "host/host.h"
#include "tests/support/cart_files.h"
#include "tests/support/cartbuilder.h"
#include "tests/support/modes.h"
#include "tests/support/video_image.h"
#include "tests/support/zip_files.h"
#include "video/render.h"

namespace {

struct RunResult {
  int ExitCode;
  std::string Output;  // standard output and standard error
};

RunResult RunRunner(const std::string& arguments) {
  std::string command = std::string(LUMO_HEADLESS_RUNNER) + " " + arguments + " 2>&1";
  RunResult result{-1, ""};
  FILE* pipe = ::popen(command.c_str(), "r");
  if (!pipe) return result;
  char buffer[512];
  while (std::fgets(buffer, sizeof buffer, pipe)) result.Output += buffer;
  int status = ::pclose(pipe);
  result.ExitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return result;
}

std::string ReadText(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

// The number of frames in the runner's summary line; -1 without one.
long long FramesRun(const std::string& output) {
  size_t at = output.rfind("frames ");
  return at == std::string::npos ? -1 : std::atoll(output.c_str() + at + 7);
}

// The number of cycles in the runner's summary line; -1 without one.
long long CyclesRun(const std::string& output) {
  size_t at = output.rfind("cycles ");
  return at == std::string::npos ? -1 : std::atoll(output.c_str() + at + 7);
}

// LDH (SB),A then LDH (SC),A with 0x81: one byte sent with the internal clock.
void SendA(TestCart& cart) { cart.Emit({0xE0, 0x01, 0x3E, 0x81, 0xE0, 0x02}); }

class RunnerTest : public ::testing::Test {
 protected:
  ScopedTempDir Dir;
};

TEST_F(RunnerTest, CapturesWhatTheGameSendsOverTheLinkPort) {
  TestCart cart;
  for (char c : std::string("HELLO")) {
    cart.LdA(uint8_t(c));
    SendA(cart);
  }
  cart.Emit({0x3E, 0x21, 0xE0, 0x01, 0x3E, 0x80, 0xE0, 0x02});  // external clock: not sent
  cart.LoopForever();
  WriteImageFile("serial.gb", cart.Build());

  RunResult run = RunRunner("--frames 3 --serial out.bin -- serial.gb");
  EXPECT_EQ(run.ExitCode, 0) << run.Output;
  EXPECT_EQ(ReadText("out.bin"), "HELLO");
  EXPECT_EQ(FramesRun(run.Output), 3) << run.Output;
  EXPECT_EQ(CyclesRun(run.Output), 206112) << "up to the third V-blank start\n" << run.Output;
}

TEST_F(RunnerTest, ScriptPressesAKeyAtItsFrame) {
  TestCart cart;
  cart.Emit({0x3E, 0x10, 0xE0, 0x00,   // select the button row
             0xF0, 0x00, 0xE6, 0x01,   // A held? (active low)
             0x20, 0xF6});             // JR NZ back to the row selection
  cart.LdA('A');
  SendA(cart);
  cart.LoopForever();
  WriteImageFile("keys.gb", cart.Build());
  std::ofstream("script.txt") << "# press A late\n40 kb.alt down\n45 kb.alt up\n";

  RunResult early = RunRunner("--frames 30 --input script.txt --serial early.bin -- keys.gb");
  EXPECT_EQ(early.ExitCode, 0) << early.Output;
  EXPECT_EQ(ReadText("early.bin"), "");
  RunResult late = RunRunner("--frames 60 --input script.txt --serial late.bin -- keys.gb");
  EXPECT_EQ(late.ExitCode, 0) << late.Output;
  EXPECT_EQ(ReadText("late.bin"), "A");
}

// Every frame the game sends its frame count over the link port, right after V-blank, before
// the frame is handed to the history. The script holds Backspace from frame 100 while 30
// frames are shown backwards: with --rewind, after sending 100 the game goes back to frame 70
// (shown last, count 70 sent) and plays on from there; without it nothing goes back.
TEST_F(RunnerTest, TheScriptRewindsOnlyWithTheOption) {
  WriteImageFile("count.gb", AssembleCart(R"(
        ld a, 1
        ldh (IE), a
        ei
.frame: halt
        ld hl, WORK_RAM
        inc (hl)
        ld a, (hl)
        ldh (SB), a
        ld a, $81
        ldh (SC), a
        jr .frame
        ORG $0040
        reti
)"));
  std::ofstream("back.txt") << "100 kb.bks down\n130 kb.bks up\n";
  for (bool rewind : {false, true}) {
    SCOPED_TRACE(rewind ? "--rewind 10" : "no --rewind");
    const std::string out = rewind ? "with.bin" : "without.bin";
    RunResult run = RunRunner("--frames 200 --input back.txt --serial " + out + " -- " +
                              (rewind ? "--rewind 10 " : "") + "count.gb");
    ASSERT_EQ(run.ExitCode, 0) << run.Output;
    EXPECT_EQ(FramesRun(run.Output), 200) << run.Output;
    const std::string sent = ReadText(out);
    ASSERT_GT(sent.size(), 100u);
    std::vector<std::pair<int, int>> jumps;
    for (size_t i = 1; i < sent.size(); i++)
      if (uint8_t(sent[i]) != uint8_t(sent[i - 1] + 1)) jumps.emplace_back(uint8_t(sent[i - 1]), uint8_t(sent[i]));
    if (rewind) {
      ASSERT_EQ(jumps.size(), 1u);
      EXPECT_EQ(jumps[0], std::make_pair(100, 71));
    } else {
      EXPECT_TRUE(jumps.empty());
    }
  }
}

TEST_F(RunnerTest, BadScriptLinesAndOptionsAreRefused) {
  std::ofstream("bad.txt") << "1 kb.alt down\n2 kb.alt sideways\n";
  RunResult script = RunRunner("--input bad.txt -- x.gb");
  EXPECT_EQ(script.ExitCode, 2);
  EXPECT_NE(script.Output.find("bad.txt: line 2: the action must be 'down' or 'up'"), std::string::npos)
      << script.Output;
  RunResult option = RunRunner("--frames many -- x.gb");
  EXPECT_EQ(option.ExitCode, 2);
  EXPECT_NE(option.Output.find("--frames takes a whole number"), std::string::npos) << option.Output;
}

TEST_F(RunnerTest, HelpAndVersion) {
  RunResult help = RunRunner("--help");
  EXPECT_EQ(help.ExitCode, 0);
  EXPECT_EQ(help.Output.rfind("usage: lumo-headless", 0), 0u) << help.Output;
  RunResult version = RunRunner("--version");
  EXPECT_EQ(version.ExitCode, 0);
  EXPECT_TRUE(std::regex_match(version.Output, std::regex("lumo-headless [0-9]+\\.[0-9]+\n"))) << version.Output;
  RunResult lumo = RunRunner("-- --version");
  EXPECT_EQ(lumo.ExitCode, 0);
  EXPECT_EQ(lumo.Output.rfind("lumo ", 0), 0u) << "the program's own answer\n" << lumo.Output;
}

TEST_F(RunnerTest, StopMessagesGoToStandardErrorWithTheProgramsExitCode) {
  TestCart cart;
  cart.Emit({0x31, 0xFE, 0xFF, 0xC9});  // LD SP,0xFFFE; RET: stack overflow, exit code 0
  WriteImageFile("overflow.gb", cart.Build());
  RunResult overflow = RunRunner("-- overflow.gb");
  EXPECT_EQ(overflow.ExitCode, 0);
  EXPECT_NE(overflow.Output.find("FATAL ERROR: STACK OVERFLOW!"), std::string::npos) << overflow.Output;

  TestCart runaway;
  runaway.Jp(0xFFFF);  // at 0xFFFF: IE = 0x00 is NOP; PC then leaves the address space
  WriteImageFile("runaway.gb", runaway.Build());
  RunResult pc = RunRunner("-- runaway.gb");
  EXPECT_EQ(pc.ExitCode, 4);
  EXPECT_NE(pc.Output.find("EXCEEDED FFFF"), std::string::npos) << pc.Output;

  RunResult missing = RunRunner("-- missing.gb");
  EXPECT_EQ(missing.ExitCode, 0);
  EXPECT_NE(missing.Output.find("ERROR: THE SPECIFIED ROM FILE DOESN'T EXISTS!"), std::string::npos);
}

// A state saved while another function key is held carries no pending action of that key:
// the load key held at the save does not make the state load itself again at every poll (which
// would leave the program deaf to every function key), nor does the quit key end the program
// at a later load.
TEST_F(RunnerTest, ALoadedStateCarriesNoPendingFunctionKey) {
  const std::string demo = LUMO_DEMO_CARTRIDGE;
  std::ofstream("load_held.txt") << "20 kb.f7 down\n22 kb.f5 down\n25 kb.f5 up\n30 kb.f7 up\n60 kb.esc down\n66 kb.esc up\n";
  RunResult loaded = RunRunner("--frames 300 --input load_held.txt -- " + demo);
  EXPECT_EQ(loaded.ExitCode, 0) << loaded.Output;
  EXPECT_TRUE(FramesRun(loaded.Output) >= 66 && FramesRun(loaded.Output) <= 70) << "Esc ends the run\n" << loaded.Output;

  std::ofstream("quit_held.txt") << "20 kb.esc down\n22 kb.f5 down\n25 kb.f5 up\n40 kb.esc up\n";
  RunResult saved = RunRunner("--frames 300 --input quit_held.txt -- " + demo);
  EXPECT_TRUE(FramesRun(saved.Output) >= 40 && FramesRun(saved.Output) <= 44) << saved.Output;
  std::ofstream("load.txt") << "10 kb.f7 down\n12 kb.f7 up\n";
  RunResult later = RunRunner("--frames 60 --input load.txt -- " + demo);
  EXPECT_EQ(FramesRun(later.Output), 60) << "the load does not quit\n" << later.Output;
}

// The summary counts the cycles actually run: also in a run that ends before its first frame.
TEST_F(RunnerTest, TheSummaryCountsTheCyclesRun) {
  TestCart cart;
  cart.Nop().Nop().Emit({0x10, 0x00});  // STOP
  WriteImageFile("stop.gb", cart.Build());
  RunResult stop = RunRunner("-- stop.gb");
  EXPECT_EQ(FramesRun(stop.Output), 0) << stop.Output;
  EXPECT_GT(CyclesRun(stop.Output), 0) << stop.Output;
  EXPECT_LT(CyclesRun(stop.Output), 100) << stop.Output;
}

// The runner's clock moves on with emulated time, so that screenshots taken one after the
// other are named after their own moments and none replaces another.
TEST_F(RunnerTest, ScreenshotsOfOneRunGetNamesOfTheirOwn) {
  for (const char* limit : {"", "--nospeedlimit "}) {
    ScopedTempDir run;
    std::ofstream("shots.txt") << "10 kb.f9 down\n12 kb.f9 up\n200 kb.f9 down\n202 kb.f9 up\n";
    RunResult shots = RunRunner("--frames 220 --input shots.txt -- " + std::string(limit) + LUMO_DEMO_CARTRIDGE);
    ASSERT_EQ(shots.ExitCode, 0) << shots.Output;
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator("."))
      if (entry.path().extension() == ".pcx") names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    ASSERT_EQ(names.size(), 2u) << limit << shots.Output;
    EXPECT_EQ(names[0], "demo_2008-03-07_090502.pcx");
    EXPECT_EQ(names[1], "demo_2008-03-07_090505.pcx") << "frame 202 is 3.4 s into the run";
  }
}

TEST_F(RunnerTest, FinalPictureOfTheDemoCartridge) {
  RunResult run = RunRunner("--frames 120 --screenshot demo.pcx -- " + std::string(LUMO_DEMO_CARTRIDGE));
  ASSERT_EQ(run.ExitCode, 0) << run.Output;
  std::vector<uint8_t> file, pixels;
  ASSERT_TRUE(HostReadFile("demo.pcx", file, 1 << 20));
  ASSERT_TRUE(DecodePcx(file, pixels));
  std::memcpy(Picture.LcdBuffer, pixels.data(), sizeof Picture.LcdBuffer);
  EXPECT_TRUE(MatchesGolden(LcdImage(), "runner_demo"));
}

// A zipped game goes through the whole start-up: it runs, and its battery RAM is named by the
// CRC-32 of the ROM inside; a damaged archive ends with its message.
TEST_F(RunnerTest, OpensAZippedGame) {
  TestCart cart(0x8000, 0x03, 0x00, 0x02);  // MBC1 with battery RAM
  const std::vector<uint8_t> image = cart.StoreByte(0xA000, 0x5A).LoopForever().Build();
  const std::vector<uint8_t> archive = MakeZip({{"notes.txt", {'o', 'k'}}, {"game.gb", image}});
  WriteFileBytes("game.zip", archive);
  RunResult run = RunRunner("--frames 5 -- game.zip");
  EXPECT_EQ(run.ExitCode, 0) << run.Output;
  char name[32];
  std::snprintf(name, sizeof name, "battmem/%08X.ram", unsigned(ComputeCrc32(image.data(), image.size())));
  std::vector<uint8_t> ram = ReadFileBytes(name);
  ASSERT_EQ(ram.size(), 8192u) << name;
  EXPECT_EQ(ram[0], 0x5A);

  WriteFileBytes("damaged.zip", std::vector<uint8_t>(archive.begin(), archive.end() - 30));
  RunResult damaged = RunRunner("--frames 5 -- damaged.zip");
  EXPECT_EQ(damaged.ExitCode, 0);
  EXPECT_NE(damaged.Output.find("ERROR: THE ZIP FILE IS DAMAGED OR CANNOT BE READ!"), std::string::npos) << damaged.Output;
}

// ---- Sound recorded with --wav

// Runs the runner inside a directory of its own, so that battery files do not carry over
// from one run to the next; false when it did not end with code 0.
bool RunInside(const std::string& directory, const std::string& arguments) {
  std::filesystem::create_directory(directory);
  const std::string command =
      "cd " + directory + " && " + std::string(LUMO_HEADLESS_RUNNER) + " " + arguments + " >output.txt 2>&1";
  return std::system(command.c_str()) == 0;
}

// Every file a run left, by its path below the directory, with its bytes; the WAV file and
// the runner's report left out.
std::map<std::string, std::string> FilesLeft(const std::string& directory) {
  std::map<std::string, std::string> files;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(directory)) {
    if (!entry.is_regular_file()) continue;
    const std::string name = std::filesystem::relative(entry.path(), directory).string();
    if (name == "sound.wav" || name == "output.txt") continue;
    files[name] = ReadText(entry.path().string());
  }
  return files;
}

uint32_t LittleEndian(const std::string& bytes, size_t at, int size) {
  uint32_t value = 0;
  for (int i = size - 1; i >= 0; i--) value = value << 8 | uint8_t(bytes[at + i]);
  return value;
}

// The demo plays its chime and a blip for A, then the state is saved (F5); a small cartridge
// sends timer readings over the link port while it retriggers a note. Picture, state file,
// battery file and link bytes are the same with and without the recording.
TEST_F(RunnerTest, RecordingTheSoundChangesNothingInTheMachine) {
  std::ofstream("script.txt") << "30 kb.alt down\n34 kb.alt up\n100 kb.f5 down\n104 kb.f5 up\n";
  TestCart cart;
  cart.StoreByte(0xFF07, 0x05).StoreByte(0xFF26, 0x80).StoreByte(0xFF25, 0xFF).StoreByte(0xFF24, 0x77);
  const uint16_t loop = uint16_t(cart.Here);
  cart.StoreByte(0xFF12, 0xF1).StoreByte(0xFF13, 0x40).StoreByte(0xFF14, 0x87);
  cart.LdAMem(0xFF05);  // TIMA, counting every 16 cycles
  SendA(cart);
  cart.Emit({0x06, 0x80, 0x05, 0x20, 0xFD});  // LD B,0x80; DEC B; JR NZ
  cart.Jp(loop);
  WriteImageFile("link.gb", cart.Build());
  const std::string demo = LUMO_DEMO_CARTRIDGE, link = std::filesystem::absolute("link.gb").string();
  const std::string common = "--frames 150 --input ../script.txt --screenshot shot.pcx --serial link.bin -- ";

  ASSERT_TRUE(RunInside("plain", common + demo));
  ASSERT_TRUE(RunInside("sound", "--wav sound.wav " + common + demo));
  ASSERT_TRUE(RunInside("plain-link", common + link));
  ASSERT_TRUE(RunInside("sound-link", "--wav sound.wav " + common + link));

  const std::map<std::string, std::string> plain = FilesLeft("plain");
  EXPECT_EQ(plain.size(), 4u) << "picture, link bytes, state file, battery file";
  EXPECT_EQ(FilesLeft("sound"), plain);
  EXPECT_GT(ReadText("plain-link/link.bin").size(), 100u);
  EXPECT_EQ(FilesLeft("sound-link"), FilesLeft("plain-link"));
}

// A standard PCM WAV file of the frames the run lasted, the same in every run.
TEST_F(RunnerTest, WavFileHoldsTheRunsSound) {
  const std::string demo = LUMO_DEMO_CARTRIDGE;
  ASSERT_TRUE(RunInside("first", "--frames 120 --wav sound.wav -- " + demo));
  ASSERT_TRUE(RunInside("second", "--frames 120 --wav sound.wav -- " + demo));
  const std::string wav = ReadText("first/sound.wav");
  EXPECT_EQ(wav, ReadText("second/sound.wav"));
  ASSERT_GT(wav.size(), 44u);
  EXPECT_EQ(wav.substr(0, 4), "RIFF");
  EXPECT_EQ(LittleEndian(wav, 4, 4), wav.size() - 8);
  EXPECT_EQ(wav.substr(8, 8), "WAVEfmt ");
  EXPECT_EQ(LittleEndian(wav, 20, 2), 1u);      // PCM
  EXPECT_EQ(LittleEndian(wav, 22, 2), 2u);      // stereo
  EXPECT_EQ(LittleEndian(wav, 24, 4), 48000u);  // frames per second
  EXPECT_EQ(LittleEndian(wav, 34, 2), 16u);     // bits per sample
  EXPECT_EQ(wav.substr(36, 4), "data");
  const uint32_t frames = LittleEndian(wav, 40, 4) / 4;
  EXPECT_EQ(LittleEndian(wav, 40, 4), wav.size() - 44);
  // The run ends at the start of the 120th V-blank, 65,664 cycles into its frame.
  EXPECT_NEAR(double(frames), (119 * 70224 + 65664) / (4194304.0 / 48000), 1.0);
  // The chime is heard.
  int loudest = 0;
  for (size_t at = 44; at + 1 < wav.size(); at += 2) loudest = std::max(loudest, std::abs(int16_t(LittleEndian(wav, at, 2))));
  EXPECT_GT(loudest, 3000);

  ASSERT_FALSE(RunInside("bad", "--frames 1 --wav missing/sound.wav -- " + demo));
  EXPECT_NE(ReadText("bad/output.txt").find("cannot write missing/sound.wav"), std::string::npos);
}

}  // namespace
