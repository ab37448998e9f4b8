// Rewind: a game run forward and then back shows exactly every frame it had, across a loaded
// state and a reset, and plays on from the frame shown as it played the first time; the
// history keeps its depth and stays within its memory; the key does nothing when a binding
// has it or no history is kept; battery RAM on disk keeps what the game saved; and records
// refuse damaged bytes.
#include <gtest/gtest.h>
#include <malloc.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "cart/battery.h"
#include "cart/rom.h"
#include "core/halt_batch.h"
#include "core/interrupts.h"
#include "core/lcd.h"
#include "core/machine.h"
#include "core/savestate.h"
#include "frontend/frame_end.h"
#include "frontend/input.h"
#include "frontend/mainloop.h"
#include "host/headless.h"
#include "rewind/rewind.h"
#include "tests/support/cart_files.h"
#include "tests/support/cartbuilder.h"
#include "tests/support/front_support.h"
#include "tests/support/modes.h"
#include "video/present.h"
#include "video/render.h"

namespace {

constexpr uint8_t KeyBackspace = 14, KeyF5 = 63, KeyF7 = 65, KeyF10 = 68, KeyBackquote = 41;
constexpr uint32_t PaceReferenceOffset = 51;  // in a state: host time, which the speed limiter sets anew
constexpr uint32_t TotalCyclesOffset = 43;    // in a state
constexpr uint32_t WorkRamOffset = 99;        // in a state
constexpr size_t PictureSize = LcdWidth * LcdHeight;

// Every frame: waits for V-blank, counts the frame at 0xC000, scrolls the picture by the count
// and writes the count to 0xFF7F (an address without a register) and into cartridge RAM and
// the tile map at an address it gives.
const char* const CountingProgram = R"(
        ld a, $0A
        ld ($0000), a           ; RAM enable
        ld hl, VRAM
        ld b, 16
.tile:  ld a, $F0               ; tile 0: four dark columns, four light
        ld (hl+), a
        dec b
        jr nz, .tile
        ld a, $E4
        ldh (BGP), a
        ld a, $91
        ldh (LCDC), a
        ld a, 1
        ldh (IE), a
        ei
.frame: halt
        ld hl, WORK_RAM
        inc (hl)
        ld a, (hl)
        ldh (SCX), a
        ldh ($FF7F), a
        ld l, a
        ld h, $A0
        ld (hl), a
        ld h, $98
        ld (hl), a
        jr .frame
        ORG $0040
        reti
)";

// Every frame: counts the frame at 0xC000, then opens cartridge RAM for even counts and closes
// it for odd ones with 0x0E. The published controllers keep the RAM enable in a cell of the
// shadow memory, which nothing else writes here; on HuC1, 0x0E selects the infrared port,
// which a state keeps in its controller block.
const char* const SwitchingProgram = R"(
        ld a, 1
        ldh (IE), a
        ei
.frame: halt
        ld hl, WORK_RAM
        inc (hl)
        ld a, (hl)
        and 1
        ld a, $0A
        jr z, .open
        ld a, $0E
.open:  ld ($0000), a
        jr .frame
        ORG $0040
        reti
)";

// Fills video RAM and work RAM with a 16-bit shift register's bytes, over and over, and
// scrolls by each byte as it goes: a frame changes a few kilobytes that do not compress, and
// the whole picture.
const char* const ScribblingProgram = R"(
        ld a, $E4
        ldh (BGP), a
        ld a, $91
        ldh (LCDC), a
        ld de, $ACE1
.pass:  ld hl, VRAM
        ld bc, $2000
        call Fill
        ld hl, WORK_RAM
        ld bc, $2000
        call Fill
        jr .pass
Fill:   srl d
        rr e
        jr nc, .keep
        ld a, d
        xor $B4
        ld d, a
.keep:  ld a, e
        ld (hl+), a
        ldh (SCX), a
        dec bc
        ld a, b
        or c
        jr nz, Fill
        ret
)";

// Stores 0x41 at 0xA000 in frame 30 and 0x42 at 0xA001 in frame 240, counting frames as above.
const char* const SavingProgram = R"(
        ld a, $0A
        ld ($0000), a
        ld a, 1
        ldh (IE), a
        ei
.frame: halt
        ld hl, WORK_RAM
        inc (hl)
        ld a, (hl)
        cp 30
        jr nz, .later
        ld a, $41
        ld ($A000), a
.later: ld a, (hl)
        cp 240
        jr nz, .frame
        ld a, $42
        ld ($A001), a
        jr .frame
        ORG $0040
        reti
)";

// An MBC1 cartridge with 32 KB of battery RAM.
std::vector<uint8_t> WithBatteryRam(std::vector<uint8_t> image) {
  image[0x147] = 0x03;
  image[0x149] = 0x03;
  FixChecksums(image);
  return image;
}

// A HuC1 cartridge with 32 KB of battery RAM, whose infrared switch only --accurate runs.
std::vector<uint8_t> AsHuc1(std::vector<uint8_t> image) {
  image[0x147] = 0xFF;
  image[0x149] = 0x03;
  FixChecksums(image);
  return image;
}

// The machine as the history takes it: the state (its host pace reference cleared) and the picture.
struct Frame {
  std::vector<uint8_t> State, Picture;
  bool operator==(const Frame&) const = default;
};

Frame TakeFrame() {
  Frame frame{EncodeState(), std::vector<uint8_t>(Picture.LcdBuffer, Picture.LcdBuffer + PictureSize)};
  std::fill_n(frame.State.begin() + PaceReferenceOffset, sizeof(double), 0);
  return frame;
}

// Keys pressed and released at frame starts, forward or shown backwards alike, as the runner's
// scripts do; and what every frame start after RewindFrom finds.
struct KeyEvent {
  uint64_t Frame;
  uint8_t Key;
  bool Held;
};
std::vector<KeyEvent> Script;
uint64_t RewindFrom = UINT64_MAX;
std::vector<Frame> ShownBackwards;
bool NoticeAlwaysShown = true;

// The notice's corner as the screen shows it differs from the picture.
bool NoticeInCorner() {
  for (uint32_t x = LcdWidth - 40; x < LcdWidth; x++)
    for (uint32_t y = 0; y < 8; y++)
      if (Screen.ShownBuffer[x * LcdHeight + y] != LcdPixel(x, y)) return true;
  return false;
}

void OnFrameStart() {
  if (Headless.FramesStarted > RewindFrom) {
    ShownBackwards.push_back(TakeFrame());
    NoticeAlwaysShown &= NoticeInCorner();
  }
  for (const KeyEvent& event : Script)
    if (event.Frame == Headless.FramesStarted) Headless.KeysHeld[event.Key] = event.Held;
}

uint8_t Counted(const Frame& frame) { return frame.State[WorkRamOffset]; }
uint64_t Cycles(const Frame& frame) {
  uint64_t cycles = 0;
  std::memcpy(&cycles, frame.State.data() + TotalCyclesOffset, sizeof cycles);
  return cycles;
}

class RewindTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetFrontEndForTest();
    Script.clear();
    RewindFrom = UINT64_MAX;
    ShownBackwards.clear();
    NoticeAlwaysShown = true;
  }
  void TearDown() override {
    ResetFrontEndForTest();
    HaltBatching = true;
    UseMode(Default);
  }

  // As at start-up: cartridge, battery file, history. The turns run one by one, without HALT
  // batches, so that the machine after the turn that hands a frame over is that frame.
  void Start(const std::vector<uint8_t>& image, uint32_t seconds, TestMode mode = Default) {
    UseMode(mode);  // before the cartridge, whose type the mode reads
    InstallCart(image);
    HaltBatching = false;
    Frames.NoSpeedLimit = 1;
    ASSERT_TRUE(OpenHostScreen(""));
    if (Cart.HasBattery == 1 && Cart.CartRamSize > 0) LoadBatteryRam();
    Rewind.Seconds = seconds;
    StartRewind();
    Headless.OnFrameStart = OnFrameStart;
  }

  // Runs forward until count more frames have ended and been handed to the history; the
  // machine as it was handed over, after each.
  std::vector<Frame> RunFrames(uint64_t count) {
    std::vector<Frame> taken;
    while (taken.size() < count) {
      const uint64_t started = Headless.FramesStarted;
      const bool waiting = Frames.Ended == 1;
      if (!RunTurn()) {
        ADD_FAILURE() << "the loop ended";
        break;
      }
      if ((waiting || Headless.FramesStarted != started) && Frames.Ended == 0) taken.push_back(TakeFrame());
    }
    return taken;
  }

  // Holds the rewind key (and, when fast, the fast-forward key) from the next frame start
  // until count frames have been shown backwards; the frames shown.
  std::vector<Frame> RunBack(uint64_t count, bool fast = false) {
    const uint64_t from = Headless.FramesStarted + 1;
    Script.push_back({from, KeyBackspace, true});
    Script.push_back({from + count, KeyBackspace, false});
    if (fast) Script.push_back({from, KeyBackquote, true}), Script.push_back({from + count, KeyBackquote, false});
    RewindFrom = from;
    ShownBackwards.clear();
    while (Headless.FramesStarted < from + count)
      if (!RunTurn()) {
        ADD_FAILURE() << "the loop ended";
        break;
      }
    RewindFrom = UINT64_MAX;
    return ShownBackwards;
  }

  ScopedTempDir Dir;
};

// The frame on the screen when the key is seen is not kept: the first frame shown is the one
// before, and each frame start goes one further back. Frames are handed over after their end,
// between two steps of a turn, and the machine stands at that point after a release.
TEST_F(RewindTest, ForwardThenBackShowsEveryEarlierFrameExactlyAndPlaysOnAsBefore) {
  for (TestMode mode : BothModes) {
    SCOPED_TRACE(ModeName(mode));
    SetUp();
    Start(WithBatteryRam(AssembleCart(CountingProgram)), 60, mode);
    constexpr size_t Forward = 300, Back = 200;  // back over the start of a group
    const std::vector<Frame> forward = RunFrames(Forward);
    const std::vector<Frame> shown = RunBack(Back);
    ASSERT_EQ(shown.size(), Back);
    for (size_t k = 0; k < Back; k++) ASSERT_TRUE(shown[k] == forward[Forward - 1 - k]) << "frame shown " << k;
    EXPECT_TRUE(NoticeAlwaysShown);
    EXPECT_EQ(std::memcmp(Screen.ShownBuffer, Picture.LcdBuffer, PictureSize), 0) << "released: the picture without the notice";
    EXPECT_TRUE(TakeFrame() == forward[Forward - Back]);

    const std::vector<Frame> again = RunFrames(80);
    for (size_t k = 0; k < again.size(); k++)
      ASSERT_TRUE(again[k] == forward[Forward - Back + 1 + k]) << "frame " << k << " after the release";
    EXPECT_GT(Counted(again.back()), Counted(forward[Forward - Back]));
  }
}

// What a controller keeps outside the memory areas the bus writes (the published RAM enable's
// cell, HuC1's infrared switch in the state's controller block), changed every frame, is
// taken and put back with the rest.
TEST_F(RewindTest, TheControllersOwnStateGoesBackWithTheRest) {
  auto block = [](const Frame& frame) { return std::vector<uint8_t>(frame.State.begin() + StateFileSize(), frame.State.end()); };
  struct Case {
    const char* Name;
    std::vector<uint8_t> Image;
    bool HasBlock;
  };
  const Case cases[] = {
      {"MBC1", WithBatteryRam(AssembleCart(SwitchingProgram)), false},
      {"HuC1", AsHuc1(AssembleCart(SwitchingProgram)), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    SetUp();
    Start(c.Image, 60, Published);
    const std::vector<Frame> forward = RunFrames(40);
    ASSERT_EQ(forward[0].State.size() > StateFileSize(), c.HasBlock);
    if (c.HasBlock) {
      ASSERT_NE(block(forward[38]), block(forward[39]));
    }
    const std::vector<Frame> shown = RunBack(30);
    ASSERT_EQ(shown.size(), 30u);
    for (size_t k = 0; k < shown.size(); k++) ASSERT_TRUE(shown[k] == forward[39 - k]) << "frame shown " << k;
    EXPECT_TRUE(TakeFrame() == forward[10]);
  }
}

TEST_F(RewindTest, WithFastForwardEachFrameShownGoesBackAsManyFrames) {
  Start(WithBatteryRam(AssembleCart(CountingProgram)), 60);
  const std::vector<Frame> forward = RunFrames(260);
  const std::vector<Frame> shown = RunBack(20, true);
  ASSERT_EQ(shown.size(), 20u);
  for (size_t k = 0; k < shown.size(); k++) ASSERT_TRUE(shown[k] == forward[259 - 8 * k]) << "frame shown " << k;
}

TEST_F(RewindTest, GoesBackAcrossALoadedStateAndAReset) {
  Start(WithBatteryRam(AssembleCart(CountingProgram)), 60);
  Script = {{41, KeyF5, true}, {45, KeyF5, false},   {121, KeyF7, true},
            {125, KeyF7, false}, {181, KeyF10, true}, {185, KeyF10, false}};
  const std::vector<Frame> forward = RunFrames(240);
  ASSERT_LT(Cycles(forward[150]), Cycles(forward[110])) << "the state saved at frame 45 was loaded";
  ASSERT_LT(Cycles(forward[230]), Cycles(forward[170])) << "the game was reset";
  const std::vector<Frame> shown = RunBack(230);
  ASSERT_EQ(shown.size(), 230u);
  for (size_t k = 0; k < shown.size(); k++) ASSERT_TRUE(shown[k] == forward[239 - k]) << "frame shown " << k;
  EXPECT_TRUE(TakeFrame() == forward[10]);
}

// With one second of depth the history keeps at least that (60 frames back) and at most one
// group more; holding the key longer stays at the oldest frame.
TEST_F(RewindTest, TheOldestHistoryIsDroppedAtTheDepth) {
  Start(WithBatteryRam(AssembleCart(CountingProgram)), 1);
  ASSERT_EQ(Rewind.FrameLimit, 60u);
  const std::vector<Frame> forward = RunFrames(600);
  const size_t kept = Rewind.Frames;
  EXPECT_GT(kept, 60u);
  EXPECT_LE(kept, 60u + RewindGroupFrames);
  const std::vector<Frame> shown = RunBack(kept + 30);
  for (size_t k = 0; k < shown.size(); k++)
    ASSERT_TRUE(shown[k] == forward[599 - std::min(k, kept - 1)]) << "frame shown " << k;
  EXPECT_TRUE(TakeFrame() == forward[600 - kept]);
}

// The limit of 20 seconds of depth is 20 x 64 MB / 300; frames that change many bytes that do
// not compress reach it first, and the history then holds less than the depth (a whole group,
// at most a quarter of the limit, goes at a time). The heap the process uses grows by no
// more than the history counts.
TEST_F(RewindTest, MemoryStaysWithinTheLimitOverALongRun) {
  const size_t heapBefore = mallinfo2().uordblks;
  Start(AssembleCart(ScribblingProgram), 20);
  EXPECT_EQ(Rewind.ByteLimit, 20 * RewindBytesPerSecond);
  uint64_t most = 0;
  size_t mostHeap = 0;
  for (int frame = 0; frame < 3000; frame++) {
    RunFrames(1);
    most = std::max(most, Rewind.Bytes);
    mostHeap = std::max(mostHeap, mallinfo2().uordblks);
  }
  EXPECT_LE(most, Rewind.ByteLimit);
  EXPECT_GT(most, Rewind.ByteLimit - Rewind.ByteLimit / RewindGroupShare) << "the limit was reached";
  EXPECT_LT(Rewind.Frames, Rewind.FrameLimit) << "memory, not depth, set how much is kept";
  EXPECT_GT(Rewind.Frames, RewindGroupFrames);
  if (heapBefore != 0) {
    EXPECT_LE(mostHeap - heapBefore, Rewind.ByteLimit + (1u << 20));
  }
}

TEST_F(RewindTest, TheKeyBoundToAButtonDoesNotRewind) {
  std::string buttons[ButtonSlots];
  for (int i = 0; i < ButtonSlots; i++) buttons[i] = DefaultButtonNames[i];
  buttons[SlotSelect] = "kb.bks";
  ASSERT_EQ(SetButtonBindings(buttons), 0);
  Start(WithBatteryRam(AssembleCart(CountingProgram)), 60);
  Script = {{20, KeyBackspace, true}, {100, KeyBackspace, false}};
  bool selectSeen = false;
  std::vector<Frame> forward;
  for (int frame = 0; frame < 120; frame++) {
    forward.push_back(RunFrames(1)[0]);
    selectSeen |= Input.ButtonState[ButtonSelect] == 1;
  }
  EXPECT_TRUE(selectSeen);
  EXPECT_EQ(Headless.FramesStarted, 120u) << "no frame shown backwards";
  for (size_t k = 1; k < forward.size(); k++) ASSERT_EQ(Counted(forward[k]), uint8_t(Counted(forward[k - 1]) + 1));
}

TEST_F(RewindTest, ZeroSecondsKeepNothingAndTheKeyDoesNothing) {
  Start(WithBatteryRam(AssembleCart(CountingProgram)), 0);
  Script = {{20, KeyBackspace, true}, {100, KeyBackspace, false}};
  const std::vector<Frame> forward = RunFrames(120);
  EXPECT_EQ(Headless.FramesStarted, 120u);
  EXPECT_EQ(Counted(forward[119]), uint8_t(Counted(forward[0]) + 119));
  EXPECT_EQ(Rewind.Frames, 0u);
  EXPECT_EQ(Rewind.Bytes, 0u);
  EXPECT_EQ(Rewind.Newest.capacity() + Rewind.Plain.capacity(), 0u) << "nothing allocated";
}

// The store of frame 240 is written as the rewind begins; the rewound RAM in memory lacks it,
// and no write follows while the game stores nothing.
TEST_F(RewindTest, BatteryRamOnDiskKeepsWhatTheGameLastSaved) {
  Start(WithBatteryRam(AssembleCart(SavingProgram)), 60);
  RunFrames(250);
  ASSERT_EQ(Machine.CartRam[0xA001], 0x42);
  RunBack(150);
  ASSERT_EQ(Machine.CartRam[0xA000], 0x41);
  EXPECT_EQ(Machine.CartRam[0xA001], 0) << "memory follows the rewound state";
  std::vector<uint8_t> file = ReadFileBytes(PerGameFileName(".ram"));
  ASSERT_GE(file.size(), 2u);
  EXPECT_EQ(file[0], 0x41);
  EXPECT_EQ(file[1], 0x42);
  RunFrames(130);  // more than two quiet seconds, before the game stores again
  file = ReadFileBytes(PerGameFileName(".ram"));
  ASSERT_GE(file.size(), 2u);
  EXPECT_EQ(file[1], 0x42) << "the file is not rewritten with the rewound RAM";
}

// A difference takes the earlier frame to the later one and back; damaged records are refused
// and leave the frame as it was.
TEST(RewindRecordTest, DifferencesGoBothWaysAndDamagedRecordsAreRefused) {
  constexpr uint32_t Size = 1000;
  std::vector<uint8_t> earlier(Size), later(Size);
  for (uint32_t i = 0; i < Size; i++) earlier[i] = later[i] = uint8_t(i * 7);
  for (uint32_t i : {0u, 1u, 40u, 500u, 501u, 999u}) later[i] ^= 0x5A;
  std::vector<uint8_t> plain(MaxDifferenceSize(Size)), record(MaxRecordSize(Size));
  std::vector<uint8_t> frame = earlier;
  uint32_t lastEnd = 0;
  uint8_t* runsEnd = TakeRuns(later.data(), 500, 0, frame.data(), lastEnd, plain.data());
  runsEnd = TakeRuns(later.data() + 500, Size - 500, 500, frame.data(), lastEnd, runsEnd);
  EXPECT_EQ(frame, later) << "taken in two pieces";
  record.resize(PackRecord(RecordDifference, plain.data(), uint32_t(runsEnd - plain.data()), record.data(),
                           record.size()));

  frame = earlier;
  ASSERT_TRUE(UnpackRecord(record.data(), record.size(), frame.data(), Size, plain.data()));
  EXPECT_EQ(frame, later);
  ASSERT_TRUE(UnpackRecord(record.data(), record.size(), frame.data(), Size, plain.data()));
  EXPECT_EQ(frame, earlier);

  std::vector<uint8_t> whole(MaxRecordSize(Size));
  whole.resize(PackRecord(RecordWhole, later.data(), Size, whole.data(), whole.size()));
  ASSERT_TRUE(UnpackRecord(whole.data(), whole.size(), frame.data(), Size, plain.data()));
  EXPECT_EQ(frame, later);

  struct Damage {
    const char* Name;
    std::vector<uint8_t> Record;
    uint32_t FrameSize;
  };
  auto changed = [](std::vector<uint8_t> bytes, size_t at, uint8_t value) {
    bytes[at] = value;
    return bytes;
  };
  const Damage damages[] = {
      {"empty", {}, Size},
      {"header only", std::vector<uint8_t>(record.begin(), record.begin() + RecordHeaderSize), Size},
      {"cut short", std::vector<uint8_t>(record.begin(), record.end() - 1), Size},
      {"unknown kind", changed(record, 0, 7), Size},
      {"plain length too long", changed(record, 1, uint8_t(record[1] + 1)), Size},
      {"runs past a smaller frame", record, 900},
      {"whole frame of another size", whole, Size - 1},
  };
  for (const Damage& d : damages) {
    frame = earlier;
    frame.resize(d.FrameSize);
    const std::vector<uint8_t> before = frame;
    EXPECT_FALSE(UnpackRecord(d.Record.data(), d.Record.size(), frame.data(), d.FrameSize, plain.data())) << d.Name;
    EXPECT_EQ(frame, before) << d.Name;
  }
}

}  // namespace
