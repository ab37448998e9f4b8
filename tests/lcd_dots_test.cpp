// The published LCD at dot level, driven through its registers and the clock: LY, STAT and the
// requests at their dots, the length of mode 3, video RAM and OAM access, LCD off and on, and
// states saved in the middle of a line. Dots count from the one at which LY changes.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "core/bus_cycle.h"
#include "core/lcd.h"
#include "core/lcd_dots.h"
#include "core/machine.h"
#include "core/savestate.h"
#include "frontend/frame_end.h"
#include "tests/support/cartbuilder.h"
#include "tests/support/modes.h"
#include "tests/support/video_scene.h"
#include "video/render.h"

namespace {

constexpr uint8_t LcdOnBackground = 0x91;  // LCD on, tiles at 0x8000, background on
constexpr uint8_t SpritesShown = 0x02, WindowShown = 0x20;

class LcdDotsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    InstallCart(TestCart().Build());
    UseMode(Published);
    Frames.NoSpeedLimit = 1;
    for (uint32_t i = 0; i < OamSize; i++) Machine.Oam[i] = 0;
  }
  void TearDown() override { UseMode(Default); }

  // Switches the LCD off and on: line 0 of frame 0 then stands at LcdOnDot.
  void Restart(uint8_t lcdc = LcdOnBackground) {
    WritePublishedBus(0xFF40, 0);
    WritePublishedBus(0xFF40, lcdc);
    Start = Machine.TotalCycles - LcdOnDot;
  }
  uint64_t CycleOf(uint32_t frame, uint32_t line, uint32_t dot) const {
    return Start + uint64_t(frame) * CyclesPerFrame + line * CyclesPerLine + dot;
  }
  // Moves the clock forward to a dot and catches the LCD up.
  void At(uint32_t frame, uint32_t line, uint32_t dot) {
    Machine.TotalCycles = CycleOf(frame, line, dot);
    CatchUpLcd();
  }
  static uint8_t Ly() { return ReadPublishedBus(0xFF44); }
  static uint8_t Stat() { return ReadPublishedBus(0xFF41); }
  static uint8_t Mode() { return Stat() & StatModeMask; }
  // The first dot of line 1 of frame 1 at which STAT shows mode 0.
  uint32_t HBlankDot() {
    At(1, 1, DrawingDot);
    while (Mode() != ModeHBlank) At(1, 1, uint32_t(Machine.TotalCycles - CycleOf(1, 1, 0)) + 1);
    return uint32_t(Machine.TotalCycles - CycleOf(1, 1, 0));
  }

  uint64_t Start = 0;
};

// A CPU read sees the state of its dot: the reads here come every four dots, as the processor's.
TEST_F(LcdDotsTest, LyModeAndCoincidenceAtTheirDots) {
  struct Point {
    uint32_t Frame, Line, Dot;
    uint8_t Lyc, Ly, Mode;
    bool Coincidence;
  };
  const Point points[] = {
      {1, 1, 0, 1, 1, 0, false},      {1, 1, 4, 1, 1, 2, true},       {1, 1, 80, 1, 1, 2, true},
      {1, 1, 84, 1, 1, 3, true},      {1, 1, 252, 1, 1, 3, true},     {1, 1, 256, 1, 1, 0, true},
      {1, 1, 452, 0, 1, 0, false},    {1, 2, 0, 1, 2, 0, false},      {1, 143, 452, 143, 143, 0, true},
      {1, 144, 0, 144, 144, 0, false}, {1, 144, 4, 144, 144, 1, true}, {1, 152, 452, 152, 152, 1, true},
      {1, 153, 0, 153, 153, 1, false}, {1, 153, 4, 153, 0, 1, true},  {1, 153, 8, 153, 0, 1, false},
      {1, 153, 8, 0, 0, 1, false},    {1, 153, 12, 0, 0, 1, true},    {1, 153, 452, 0, 0, 1, true},
      {2, 0, 0, 0, 0, 0, true},       {2, 0, 4, 0, 0, 2, true},       {2, 0, 84, 0, 0, 3, true},
  };
  Restart();
  for (const Point& p : points) {
    At(p.Frame, p.Line, p.Dot);
    WritePublishedBus(0xFF45, p.Lyc);
    SCOPED_TRACE("line " + std::to_string(p.Line) + " dot " + std::to_string(p.Dot));
    EXPECT_EQ(Ly(), p.Ly);
    EXPECT_EQ(Mode(), p.Mode);
    EXPECT_EQ((Stat() & StatCoincidence) != 0, p.Coincidence);
  }
}

// Every request of one frame, found dot by dot. Mode 2 rises at dot 4 of lines 0-143 and once
// more with V-blank; the mode 0 source lasts until dot 4 of the next line (where STAT shows
// mode 0 still), so it keeps the line high into mode 2 and mode 1.
TEST_F(LcdDotsTest, RequestsAtTheirDots) {
  using Dots = std::vector<std::pair<uint32_t, uint32_t>>;  // line, dot
  auto every = [](uint32_t dot, uint32_t first = 0) {
    Dots dots;
    for (uint32_t line = first; line < VBlankLine; line++) dots.push_back({line, dot});
    return dots;
  };
  auto join = [](Dots a, const Dots& b) {
    a.insert(a.end(), b.begin(), b.end());
    std::sort(a.begin(), a.end());
    return a;
  };
  struct Case {
    const char* Name;
    uint8_t Stat, Lyc;
    Dots Requests;
  };
  const Case cases[] = {
      {"mode 0", 0x08, 200, every(256)},
      {"mode 2", 0x20, 200, join(every(4), {{144, 4}})},
      {"mode 1", 0x10, 200, {{144, 4}}},
      {"LY = LYC 5", 0x40, 5, {{5, 4}}},
      {"LY = LYC 153", 0x40, 153, {{153, 4}}},
      {"LY = LYC 0", 0x40, 0, {{153, 12}}},
      {"modes 0 and 2", 0x28, 200, join({{0, 4}}, every(256))},
      {"modes 0 and 1", 0x18, 200, every(256)},
      {"LY = LYC 1 and mode 0: LY = LYC rises and mode 0 comes back while the line is high", 0x48, 1,
       join({{0, 256}}, every(256, 2))},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    WritePublishedBus(0xFF41, c.Stat);
    WritePublishedBus(0xFF45, c.Lyc);
    Restart();
    At(0, LastLine, CyclesPerLine - 1);
    Io(RegIF) = 0;
    Dots requests, vblank;
    for (uint32_t position = 0; position < CyclesPerFrame; position++) {
      At(1, 0, position);
      const Dots::value_type dot = {position / CyclesPerLine, position % CyclesPerLine};
      if (Io(RegIF) & IntLcdStat) requests.push_back(dot);
      if (Io(RegIF) & IntVBlank) vblank.push_back(dot);
      Io(RegIF) = 0;
    }
    EXPECT_EQ(requests, c.Requests);
    EXPECT_EQ(vblank, Dots({{144, 4}}));
  }
}

// Mode 3 lasts 172 dots plus SCX % 8, 6 for the window and, for each sprite, 6 and (for the first
// on its background tile) the tile's pixels right of the sprite's left column less 2, with all
// sprites at X 0 on one tile of 5; X 168 and beyond costs nothing; the line's first sprite
// overlaps the drawing by 3 dots; OAM DMA during the OAM scan leaves no sprite on the line.
// Measured on line 1.
TEST_F(LcdDotsTest, DrawingLengthWithItsPenalties) {
  struct Case {
    const char* Name;
    uint8_t Scx;
    std::vector<uint8_t> SpriteX;  // OAM X of sprites covering line 1
    uint8_t Lcdc;
    uint32_t HBlank;  // first dot of mode 0
    bool Dma = false;  // an OAM DMA transfer starts at the line's dot 0
  };
  const uint8_t sprites = LcdOnBackground | SpritesShown, window = LcdOnBackground | WindowShown;
  const Case cases[] = {
      {"nothing", 0, {}, LcdOnBackground, 256},
      {"SCX 3", 3, {}, LcdOnBackground, 259},
      {"SCX 13", 13, {}, LcdOnBackground, 261},
      {"sprite at X 0", 0, {0}, sprites, 264},
      {"ten sprites at X 0", 0, std::vector<uint8_t>(10, 0), sprites, 318},
      {"eleven sprites at X 0: ten kept", 0, std::vector<uint8_t>(11, 0), sprites, 318},
      {"sprite on a tile's first pixel", 0, {8}, sprites, 264},
      {"sprite on a tile's fourth pixel", 0, {11}, sprites, 261},
      {"sprite on a tile's sixth pixel", 0, {13}, sprites, 259},
      {"the same with SCX 3: its first pixel", 3, {13}, sprites, 267},
      {"two sprites on one tile", 0, {8, 12}, sprites, 270},
      {"two sprites on two tiles", 0, {8, 16}, sprites, 275},
      {"sprite at X 160", 0, {160}, sprites, 264},
      {"sprite at X 168", 0, {168}, sprites, 256},
      {"sprites switched off", 0, {8, 16}, LcdOnBackground, 256},
      {"sprite hidden by OAM DMA during the scan", 0, {0}, sprites, 256, true},
      {"window from column 0", 0, {}, window, 262},
      {"window and SCX 2", 2, {}, window, 264},
      {"window and a sprite", 0, {8}, window | SpritesShown, 270},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    SetUp();
    WritePublishedBus(0xFF43, c.Scx);
    WritePublishedBus(0xFF4A, 0);
    WritePublishedBus(0xFF4B, 7);
    for (uint32_t i = 0; i < c.SpriteX.size(); i++) {
      Machine.Oam[4 * i] = 17;  // rows 0-7 on lines 1-8
      Machine.Oam[4 * i + 1] = c.SpriteX[i];
    }
    Restart(c.Lcdc);
    if (c.Dma) {  // the same sprite from 0xDE00 in work RAM
      std::copy(Machine.Oam, Machine.Oam + OamSize, Machine.WorkRam + 0x1E00);
      At(1, 1, 0);
      WritePublishedBus(0xFF46, 0xDE);
    }
    EXPECT_EQ(HBlankDot(), c.HBlank);
  }
}

// Reads refused give 0xFF, writes refused are dropped.
TEST_F(LcdDotsTest, VideoRamAndOamAccessByDot) {
  struct Point {
    uint32_t Line, Dot;
    bool OamRead, OamWrite, VideoRead, VideoWrite;
  };
  const Point points[] = {
      {1, 0, false, true, true, true},      {1, 4, false, false, true, true},   {1, 76, false, false, true, true},
      {1, 80, false, true, false, true},    {1, 84, false, false, false, false}, {1, 252, false, false, false, false},
      {1, 256, true, true, true, true},     {1, 452, true, true, true, true},    {144, 0, true, true, true, true},
      {144, 4, true, true, true, true},     {153, 452, true, true, true, true},
  };
  Restart();
  for (const Point& p : points) {
    SCOPED_TRACE("line " + std::to_string(p.Line) + " dot " + std::to_string(p.Dot));
    At(1, p.Line, p.Dot);
    Machine.Oam[0] = 0x12;
    Machine.VideoRam[0] = 0x34;
    EXPECT_EQ(ReadPublishedBus(0xFE00), p.OamRead ? 0x12 : 0xFF);
    EXPECT_EQ(ReadPublishedBus(0x8000), p.VideoRead ? 0x34 : 0xFF);
    WritePublishedBus(0xFE00, 0x56);
    WritePublishedBus(0x8000, 0x78);
    EXPECT_EQ(Machine.Oam[0], p.OamWrite ? 0x56 : 0x12);
    EXPECT_EQ(Machine.VideoRam[0], p.VideoWrite ? 0x78 : 0x34);
  }
}

// Off: LY 0, mode 0, no requests, a blank picture, the LY = LYC flag kept as it was. On: line 0
// at once, without an OAM scan (OAM open until mode 3, 80 dots after the write), line 1 452
// dots after the write, and a first frame that is not shown.
TEST_F(LcdDotsTest, LcdOffAndOn) {
  WritePublishedBus(0xFF45, 0);
  WritePublishedBus(0xFF41, 0x78);  // every source selected
  Restart();
  At(1, 10, 300);
  Io(RegIF) = 0;
  WritePublishedBus(0xFF40, 0x11);
  const uint64_t off = Machine.TotalCycles;
  EXPECT_EQ(Ly(), 0);
  EXPECT_EQ(Mode(), 0);
  EXPECT_EQ(Stat() & StatCoincidence, 0) << "the flag as it was: LY 10 against LYC 0";
  WritePublishedBus(0xFF45, 10);
  EXPECT_EQ(Stat() & StatCoincidence, 0) << "LYC is not compared while off";
  uint32_t frames = 0;
  for (uint64_t cycle = off; cycle < off + 3 * CyclesPerFrame; cycle += 4) {
    Machine.TotalCycles = cycle;
    const uint32_t presented = Frames.FramesPresented;
    CatchUpLcd();
    if (Frames.FramesPresented != presented) {
      frames++;
      EXPECT_EQ(LcdLine(70), std::vector<uint8_t>(LcdWidth, ShadeLightest));
    }
    ASSERT_EQ(Ly(), 0);
    ASSERT_EQ(Io(RegIF), 0);
  }
  EXPECT_EQ(frames, 3u) << "blank frames go on at the console's pace";
  EXPECT_EQ(ReadPublishedBus(0xFE00), Machine.Oam[0]);

  WritePublishedBus(0xFF45, 0);
  WritePublishedBus(0xFF40, LcdOnBackground);
  const uint64_t on = Machine.TotalCycles;
  EXPECT_EQ(Io(RegIF), IntLcdStat) << "LY 0 meets LYC 0 at once";
  for (uint32_t dots = 0; dots < CyclesPerLine; dots += 4) {
    Machine.TotalCycles = on + dots;
    CatchUpLcd();
    SCOPED_TRACE(std::to_string(dots) + " dots after the write");
    EXPECT_EQ(Ly(), dots < 452 ? 0 : 1);
    EXPECT_EQ(Mode(), dots >= 80 && dots < 252 ? 3 : 0);
    if (dots < 80) {
      EXPECT_EQ(ReadPublishedBus(0xFE00), Machine.Oam[0]);
    }
  }
  WritePublishedBus(0xFF47, 0xE7);  // colour 0 shows shade 3
  Machine.TotalCycles = on - LcdOnDot + FrameEndDot;
  CatchUpLcd();
  EXPECT_EQ(LcdLine(70), std::vector<uint8_t>(LcdWidth, ShadeLightest)) << "the first frame is not shown";
  Machine.TotalCycles += CyclesPerFrame;
  CatchUpLcd();
  EXPECT_EQ(LcdLine(70), std::vector<uint8_t>(LcdWidth, ShadeDarkest));
}

}  // namespace

// Writes while line 1 is drawn, at dot 116 (column 20 leaves there without stalls). The palettes
// and LCDC bit 0 act from the next column to leave; the background's map row and column, which
// the fetcher reads a tile ahead, from the next tile (column 24); the window where WX puts it.
// The background's map columns show tiles 0-3 in turn, of colours 0-3; map row 1 and the window
// map tile 3; a sprite of colour 3 at columns 16-23 (in one case) stalls the drawing by 8 dots.
TEST_F(LcdDotsTest, WritesWhileALineIsDrawn) {
  struct Case {
    const char* Name;
    uint16_t Address;
    uint8_t Value;
    uint32_t Dot;
    std::string Line;  // columns 0-47
    bool Sprite = false;
  };
  const std::string before = "0000000011111111222222223333333300000000111111112222";
  const Case cases[] = {
      {"nothing", 0xFF80, 0, 116, before.substr(0, 48)},
      {"BGP reversed", 0xFF47, 0x1B, 116, "00000000111111112222" "1111" "000000003333333322222222"},
      {"SCX one tile on", 0xFF43, 8, 116, "000000001111111122222222" "000000001111111122222222"},
      {"SCY one tile row down", 0xFF42, 8, 116, "000000001111111122222222" "333333333333333333333333"},
      {"LCDC bit 0 clear", 0xFF40, 0x90, 116, "00000000111111112222" + std::string(28, '0')},
      {"WX brings the window to column 40", 0xFF4B, 47, 116,
       "0000000011111111222222223333333300000000" "33333333"},
      {"WX to a column already drawn", 0xFF4B, 17, 116, before.substr(0, 48)},
      {"OBP0 in the sprite, column 20 leaving after its stall", 0xFF48, 0x00, 124,
       "0000000011111111" "3333" "0000" "333333330000000011111111", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    SetUp();
    for (uint32_t tile = 0; tile < 4; tile++)
      for (uint32_t i = 0; i < 16; i++) Machine.VideoRam[tile * 16 + i] = (tile >> (i & 1)) & 1 ? 0xFF : 0x00;
    for (uint32_t column = 0; column < 32; column++) {
      Machine.VideoRam[0x1800 + column] = uint8_t(column % 4);
      Machine.VideoRam[0x1820 + column] = 3;
    }
    for (uint32_t i = 0x1C00; i < 0x2000; i++) Machine.VideoRam[i] = 3;
    if (c.Sprite) Machine.Oam[0] = 17, Machine.Oam[1] = 24, Machine.Oam[2] = 3;
    WritePublishedBus(0xFF47, 0xE4);
    WritePublishedBus(0xFF48, 0xE4);
    WritePublishedBus(0xFF4A, 0);
    WritePublishedBus(0xFF4B, 150);
    Restart(LcdOnBackground | 0x40 | WindowShown | SpritesShown);
    At(1, 1, c.Dot);
    WritePublishedBus(c.Address, c.Value);
    At(1, 2, 0);
    EXPECT_EQ(LcdLineText(1, 0, 48), c.Line);
  }
}

// A state saved in the middle of a line's drawing goes on from the same dot when loaded: the
// line's picture starts again from column 0 with the stored registers, and every later dot
// reads and requests as in the run that was not interrupted. The default LCD takes the same
// state on from the stored line and dot.
TEST_F(LcdDotsTest, StateSavedInTheMiddleOfALine) {
  for (uint32_t i = 0; i < 16; i++) Machine.VideoRam[0x10 + i] = 0xFF;      // tile 1: colour 3
  for (uint32_t i = 0; i < 0x400; i += 3) Machine.VideoRam[0x1800 + i] = 1;  // every third map column
  WritePublishedBus(0xFF41, 0x08);
  Restart();
  At(1, 50, 150);
  const std::vector<uint8_t> state = EncodeState();
  struct Trace {
    std::vector<uint32_t> Reads;
    std::vector<uint8_t> Picture;
  };
  auto runToFrameEnd = [this] {
    Trace trace;
    for (uint64_t cycle = Machine.TotalCycles; cycle < CycleOf(1, VBlankLine, 0); cycle += 4) {
      Machine.TotalCycles = cycle;
      CatchUpLcd();
      trace.Reads.push_back(uint32_t(Ly() << 16 | Stat() << 8 | Io(RegIF)));
      Io(RegIF) = 0;
    }
    for (uint32_t line = 50; line < LcdHeight; line++) {
      const std::vector<uint8_t> pixels = LcdLine(line);
      trace.Picture.insert(trace.Picture.end(), pixels.begin(), pixels.end());
    }
    return trace;
  };
  const Trace straight = runToFrameEnd();
  std::fill(std::begin(Picture.LcdBuffer), std::end(Picture.LcdBuffer), ShadeNotDrawn);
  ASSERT_TRUE(DecodeState(state));
  const Trace resumed = runToFrameEnd();
  EXPECT_EQ(resumed.Reads, straight.Reads);
  EXPECT_EQ(resumed.Picture, straight.Picture);
  EXPECT_EQ(LcdLineText(50, 0, 32), "33333333000000000000000033333333");

  UseMode(Default);
  ASSERT_TRUE(DecodeState(state));
  EXPECT_EQ(Machine.FrameCycles, 50 * CyclesPerLine + 150);
  for (uint32_t step = 0; step < CyclesPerLine / 4; step++) {
    Machine.StepCycles = 4;
    AfterInstruction();
  }
  EXPECT_EQ(Io(RegLY), 51);
}
