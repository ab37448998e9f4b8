// The sound unit heard through its output: small cartridges write the sound registers through
// the real processor and bus, the headless host records what the desktop would play, and the
// tests measure pitch, duty, timing, levels and sides in the recording.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "core/lcd.h"
#include "core/machine.h"
#include "core/quit.h"
#include "frontend/frame_end.h"
#include "frontend/speed.h"
#include "host/headless.h"
#include "sound/sound_unit.h"
#include "tests/support/cartbuilder.h"
#include "tests/support/modes.h"

namespace {

struct RegWrite {
  uint16_t Address;
  uint8_t Value;
};

constexpr double FrameSeconds = 1.0 / SoundRate;
constexpr double UnitSwing = OutputScale / 7.5;  // output units per digital step at full NR50 volume

// The two sides of a recording, with the high-pass undone (up to a constant), so that levels
// are the mixer's levels: each frame's input is its output plus the capacitor, which gathers
// (1 - k) of every output before it.
struct Recording {
  std::vector<double> Out[2];  // as played
  std::vector<double> Mix[2];  // before the high-pass

  size_t Frame(double seconds) const { return std::min(Out[0].size(), size_t(std::lround(seconds * SoundRate))); }

  // Largest minus smallest mixer level over [from, to) seconds.
  double Swing(int side, double from, double to) const {
    auto first = Mix[side].begin() + Frame(from), last = Mix[side].begin() + Frame(to);
    if (first >= last) return 0;
    auto [low, high] = std::minmax_element(first, last);
    return *high - *low;
  }

  // Largest absolute output over [from, to) seconds.
  double Loudest(int side, double from, double to) const {
    double loudest = 0;
    for (size_t i = Frame(from); i < Frame(to); i++) loudest = std::max(loudest, std::fabs(Out[side][i]));
    return loudest;
  }

  // Times (seconds) where the mixer level rises through the middle of its range in [from, to).
  std::vector<double> Rises(int side, double from, double to) const {
    auto first = Mix[side].begin() + Frame(from), last = Mix[side].begin() + Frame(to);
    auto [low, high] = std::minmax_element(first, last);
    const double middle = (*low + *high) / 2;
    std::vector<double> rises;
    for (size_t i = Frame(from) + 1; i < Frame(to); i++) {
      const double a = Mix[side][i - 1], b = Mix[side][i];
      if (a < middle && b >= middle) rises.push_back((double(i - 1) + (middle - a) / (b - a)) * FrameSeconds);
    }
    return rises;
  }

  double Frequency(int side, double from, double to) const {
    std::vector<double> rises = Rises(side, from, to);
    if (rises.size() < 2) return 0;
    return double(rises.size() - 1) / (rises.back() - rises.front());
  }

  // Share of the frames in [from, to) whose level lies above the middle of the range.
  double HighShare(int side, double from, double to) const {
    auto first = Mix[side].begin() + Frame(from), last = Mix[side].begin() + Frame(to);
    auto [low, high] = std::minmax_element(first, last);
    const double middle = (*low + *high) / 2;
    // A higher digital value is a lower DAC output: "high" of the waveform is below the middle.
    return double(std::count_if(first, last, [middle](double v) { return v < middle; })) / double(last - first);
  }

  // The last time (seconds) at which the mixer level moved by more than a threshold.
  double LastMove(int side, double threshold = 500) const {
    for (size_t i = Mix[side].size() - 1; i > 0; i--)
      if (std::fabs(Mix[side][i] - Mix[side][i - 1]) > threshold) return double(i) * FrameSeconds;
    return 0;
  }
};

// A cartridge that makes the writes in order, waits where a write's address is 0 (Value
// times about 10 ms), then loops forever.
std::vector<uint8_t> SoundCart(const std::vector<RegWrite>& writes) {
  TestCart cart;
  for (const RegWrite& write : writes) {
    if (write.Address == 0) {
      // LD B,n; then per step LD DE,1497; DEC DE; LD A,D; OR E; JR NZ; DEC B; JR NZ: ~10 ms a step.
      cart.Emit({0x06, write.Value, 0x11, 0xD9, 0x05, 0x1B, 0x7A, 0xB3, 0x20, 0xFB, 0x05, 0x20, 0xF5});
      continue;
    }
    cart.StoreByte(write.Address, write.Value);
  }
  cart.LoopForever();
  return cart.Build();
}

Recording Record(const std::vector<RegWrite>& writes, double seconds) {
  InstallCart(SoundCart(writes));
  Headless.RecordSound = true;
  StartSound(true, false);
  const uint64_t cycles = uint64_t(seconds * CyclesPerSecond);
  while (Machine.TotalCycles < cycles && Emulation.QuitRequest == QuitNone) RunTurns(1000);
  SoundEndFrame();
  StopSound();

  Recording recording;
  const double keep = std::pow(HighPassPerCycle, NominalSamplePeriod);
  const std::vector<int16_t>& samples = Headless.SoundSamples;
  for (int side = 0; side < 2; side++) {
    double capacitor = 0;
    for (size_t i = side; i < samples.size(); i += 2) {
      const double out = samples[i];
      recording.Out[side].push_back(out);
      recording.Mix[side].push_back(out + capacitor);
      capacitor += out * (1 - keep);
    }
  }
  return recording;
}

// Sound on, full volume both sides, every channel routed to both sides.
const std::vector<RegWrite> SoundOn = {{0xFF26, 0x80}, {0xFF24, 0x77}, {0xFF25, 0xFF}};

std::vector<RegWrite> With(std::vector<RegWrite> writes, const std::vector<RegWrite>& more) {
  writes.insert(writes.end(), more.begin(), more.end());
  return writes;
}

// A pulse channel (1 or 2) at period x with a duty code and an NRx2 value, triggered.
std::vector<RegWrite> Pulse(int channel, uint16_t period, uint8_t duty, uint8_t envelope = 0xF0,
                            uint8_t lengthBits = 0, bool lengthOn = false) {
  const uint16_t base = channel == 1 ? 0xFF11 : 0xFF16;
  return {{base, uint8_t(duty << 6 | lengthBits)},
          {uint16_t(base + 1), envelope},
          {uint16_t(base + 2), uint8_t(period & 0xFF)},
          {uint16_t(base + 3), uint8_t(0x80 | (lengthOn ? 0x40 : 0) | (period >> 8))}};
}

class SoundTest : public ::testing::Test {
 protected:
  void TearDown() override {
    StopSound();
    UseMode(Default);
  }
};

TEST_F(SoundTest, PulseChannelsPlayTheirPitchAndDuty) {
  struct Case {
    int Channel;
    uint16_t Period;
    uint8_t Duty;
    double Share;  // of each cycle at the high level
  } cases[] = {
      {1, 1750, 0, 0.125}, {1, 1024, 1, 0.25}, {2, 1899, 2, 0.5}, {2, 1536, 3, 0.75}, {1, 2000, 2, 0.5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "channel " << c.Channel << " period " << c.Period);
    const Recording r = Record(With(SoundOn, Pulse(c.Channel, c.Period, c.Duty)), 0.6);
    const double expected = 131072.0 / (2048 - c.Period);
    for (int side = 0; side < 2; side++) {
      EXPECT_NEAR(r.Frequency(side, 0.1, 0.6), expected, expected * 0.005);
      EXPECT_NEAR(r.HighShare(side, 0.1, 0.6), c.Share, 0.02);
      EXPECT_NEAR(r.Swing(side, 0.1, 0.6), 15 * UnitSwing, 15 * UnitSwing * 0.02);
    }
  }
}

TEST_F(SoundTest, LengthCounterStopsTheChannelAfterItsTime) {
  const std::vector<RegWrite> waveRam = {
      {0xFF30, 0xF0}, {0xFF31, 0xF0}, {0xFF32, 0xF0}, {0xFF33, 0xF0}, {0xFF34, 0xF0}, {0xFF35, 0xF0},
      {0xFF36, 0xF0}, {0xFF37, 0xF0}, {0xFF38, 0xF0}, {0xFF39, 0xF0}, {0xFF3A, 0xF0}, {0xFF3B, 0xF0},
      {0xFF3C, 0xF0}, {0xFF3D, 0xF0}, {0xFF3E, 0xF0}, {0xFF3F, 0xF0}};
  struct Case {
    const char* Name;
    std::vector<RegWrite> Writes;
    double Seconds;  // expected time to the stop
    uint8_t Bit;     // NR52 bit of the channel
  } cases[] = {
      {"pulse 1, 32", Pulse(1, 1982, 2, 0xF0, 32, true), 32 / 256.0, 0x01},
      {"pulse 2, 56", Pulse(2, 1982, 2, 0xF0, 56, true), 8 / 256.0, 0x02},
      {"wave, 192", With(waveRam, {{0xFF1A, 0x80}, {0xFF1B, 192}, {0xFF1C, 0x20}, {0xFF1D, 0x00}, {0xFF1E, 0xC7}}),
       64 / 256.0, 0x04},
      {"noise, 0", {{0xFF20, 0}, {0xFF21, 0xF0}, {0xFF22, 0x21}, {0xFF23, 0xC0}}, 64 / 256.0, 0x08},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    const Recording r = Record(With(SoundOn, c.Writes), 0.5);
    EXPECT_NEAR(r.LastMove(0), c.Seconds, 0.006);
    EXPECT_GT(r.Swing(0, 0.0, c.Seconds - 0.01), 1000);
    EXPECT_LT(r.Loudest(0, c.Seconds + 0.1, 0.5), 10) << "silent once stopped";
  }
}

TEST_F(SoundTest, ChannelStatusFollowsTriggerAndLength) {
  InstallCart(SoundCart(With(SoundOn, Pulse(2, 1982, 2, 0xF0, 32, true))));
  StartSound(false, true);  // following the channels without output
  RunTurns(50);
  EXPECT_EQ(SoundChannelsActive(), 0x02);
  while (Machine.TotalCycles < CyclesPerSecond / 4 && Emulation.QuitRequest == QuitNone) RunTurns(1000);
  EXPECT_EQ(SoundChannelsActive(), 0x00) << "stopped by the length counter after 1/8 s";
  EXPECT_TRUE(Headless.SoundSamples.empty());
  EXPECT_EQ(Machine.IoRegs[0x26], 0x80) << "NR52 still reads as written";
}

// The program watches a channel's NR52 bit itself (the published read-back, with the unit
// following the channels without output): after its writes it reads NR52 until the bit
// clears, making one more write at every look where a row asks for it.
TEST_F(SoundTest, ChannelBitsAsTheProgramReadsThem) {
  struct Case {
    const char* Name;
    std::vector<RegWrite> Writes;
    uint8_t Bit;           // NR52 bit of the channel
    RegWrite EveryLook;    // written before every read of NR52; address 0: nothing
    double Seconds;        // until the bit clears; 0: still set after a second
  } cases[] = {
      {"NR22 0x09: a note swelling from volume 0", Pulse(2, 1982, 2, 0x09), 0x02, {}, 0},
      {"length 64, NR24 written again with length enabled", Pulse(2, 1982, 2, 0xF0, 0, true), 0x02,
       {0xFF19, 0x40 | (1982 >> 8)}, 64 / 256.0},
      {"sweep to exactly 2047 at the trigger, no pace", With({{0xFF10, 0x01}}, Pulse(1, 1365, 2)), 0x01, {}, 0},
      {"sweep to exactly 2047, past it at the next step", With({{0xFF10, 0x71}}, Pulse(1, 1365, 2)), 0x01, {},
       7 / 128.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    TestCart cart;
    for (const RegWrite& write : With(SoundOn, c.Writes)) cart.StoreByte(write.Address, write.Value);
    const uint32_t look = cart.Here;
    if (c.EveryLook.Address) cart.LdA(c.EveryLook.Value).Emit({0xE0, uint8_t(c.EveryLook.Address)});  // LDH (n),A
    cart.Emit({0xF0, 0x26, 0xE6, c.Bit});                     // LDH A,(NR52); AND bit
    cart.Emit({0x20, uint8_t(look - (cart.Here + 2))});       // JR NZ,look
    const uint16_t cleared = uint16_t(cart.Here);
    cart.LoopForever();
    InstallCart(cart.Build());
    UseMode(Published);
    StartSound(false, true);
    while (Machine.PC != cleared && Machine.TotalCycles < CyclesPerSecond && Emulation.QuitRequest == QuitNone) RunTurns(100);
    if (c.Seconds == 0) {
      EXPECT_NE(Machine.PC, cleared) << "cleared after " << double(Machine.TotalCycles) / CyclesPerSecond << " s";
    } else {
      ASSERT_EQ(Machine.PC, cleared);
      EXPECT_NEAR(double(Machine.TotalCycles) / CyclesPerSecond, c.Seconds, 1 / 128.0);
    }
  }
}

TEST_F(SoundTest, EnvelopeStepsAtItsPace) {
  struct Case {
    uint8_t Envelope;  // NRx2
    double Seconds;    // until the volume is 0
  } cases[] = {{0xF1, 15 / 64.0}, {0xF3, 45 / 64.0}, {0x72, 14 / 64.0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "NR22 " << int(c.Envelope));
    const Recording r = Record(With(SoundOn, Pulse(2, 1982, 2, c.Envelope)), 1.0);
    EXPECT_NEAR(r.LastMove(0), c.Seconds, 1 / 64.0 + 0.002);
    // Half-way through, about half the starting volume is left.
    const double half = r.Swing(0, c.Seconds / 2, c.Seconds / 2 + 0.004) / UnitSwing;
    EXPECT_NEAR(half, (c.Envelope >> 4) / 2.0, 1.5);
  }
  // Rising every 1/64 s from 1, and from 0: NRx2 0x08-0x0F keeps the DAC on, so the note swells.
  for (uint8_t envelope : {0x19, 0x09}) {
    SCOPED_TRACE(testing::Message() << "NR22 " << int(envelope));
    const Recording up = Record(With(SoundOn, Pulse(2, 1982, 2, envelope)), 0.5);
    EXPECT_NEAR(up.Swing(0, 0.4, 0.45) / UnitSwing, 15, 0.3);
  }
}

// NRx2 written while the channel plays moves the live volume; the writes follow the trigger
// at once, and the volume is heard before the envelope's first step.
TEST_F(SoundTest, EnvelopeWritesWhilePlayingMoveTheVolume) {
  struct Case {
    const char* Rule;
    uint8_t Trigger;               // NR22 at the trigger
    std::vector<uint8_t> Writes;   // NR22 afterwards
    double Volume;                 // heard after the writes
  } cases[] = {
      {"pace 0, up: each 0x08 adds 1", 0x28, {0x08, 0x08, 0x08}, 5},
      {"15 wraps to 0", 0xF8, {0x08}, 0},
      {"old pace not 0, down: adds 2", 0xA3, {0xA3}, 12},
      {"a change of direction: 16 - v", 0x58, {0x50}, 10},
      {"the DAC switched off stops it", 0xF0, {0x00, 0xF0}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Rule);
    std::vector<RegWrite> writes = With(SoundOn, Pulse(2, 1899, 2, c.Trigger));
    for (uint8_t value : c.Writes) writes.push_back({0xFF17, value});
    const Recording r = Record(writes, 0.04);
    EXPECT_NEAR(r.Swing(0, 0.005, 0.025) / UnitSwing, c.Volume, 0.2);
  }
}

TEST_F(SoundTest, SweepRaisesThePitchUntilItOverflows) {
  // Period 1024 rising by a quarter every 7/128 s: 1280, 1600, 2000, then 2500 overflows.
  const Recording r = Record(With(SoundOn, With({{0xFF10, 0x72}}, Pulse(1, 1024, 2))), 0.4);
  EXPECT_NEAR(r.Frequency(0, 0.005, 0.045), 131072.0 / 1024, 131072.0 / 1024 * 0.01);
  EXPECT_NEAR(r.Frequency(0, 0.060, 0.100), 131072.0 / 768, 131072.0 / 768 * 0.01);
  EXPECT_NEAR(r.Frequency(0, 0.115, 0.155), 131072.0 / 448, 131072.0 / 448 * 0.01);
  EXPECT_LT(r.LastMove(0), 0.166) << "the overflow check stops the channel";
  EXPECT_LT(r.Loudest(0, 0.25, 0.4), 10);

  // Falling: never overflows, and the period stops changing once the step is 0.
  const Recording down = Record(With(SoundOn, With({{0xFF10, 0x1B}}, Pulse(1, 1024, 2))), 0.4);
  EXPECT_GT(down.LastMove(0), 0.39);
}

TEST_F(SoundTest, WaveChannelPlaysTheStoredSamples) {
  // Samples 0, 1, ... 15, 15, 14, ... 0, high nibble first.
  std::vector<RegWrite> writes = SoundOn;
  const uint8_t bytes[16] = {0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF,
                             0xFE, 0xDC, 0xBA, 0x98, 0x76, 0x54, 0x32, 0x10};
  uint8_t samples[32];
  for (int i = 0; i < 16; i++) {
    writes.push_back({uint16_t(0xFF30 + i), bytes[i]});
    samples[2 * i] = bytes[i] >> 4, samples[2 * i + 1] = bytes[i] & 0x0F;
  }
  struct Case {
    uint8_t Level;  // NR32
    int Shift;
  } cases[] = {{0x20, 0}, {0x40, 1}, {0x60, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "NR32 " << int(c.Level));
    // Period 0: one sample every 4096 cycles, 46.875 output frames.
    const Recording r =
        Record(With(writes, {{0xFF1A, 0x80}, {0xFF1C, c.Level}, {0xFF1D, 0x00}, {0xFF1E, 0x80}}), 1.2);
    const double perSample = 4096 / NominalSamplePeriod;
    const std::vector<double>& mix = r.Mix[0];
    // The first sample read after the trigger is number 1; before it the buffer holds 0. The
    // first step heard is that of the first sample that is not 0 after the shift.
    const size_t start = 20;
    auto digital = [&](double frame) { return (mix[start] - mix[size_t(frame)]) / UnitSwing; };
    int audible = 1;
    while ((samples[audible] >> c.Shift) == 0) audible++;
    size_t first = start;
    while (first < mix.size() && digital(double(first)) < 0.5) first++;
    ASSERT_LT(first, size_t((audible + 1) * perSample) + start);
    for (int k = 0; k < 40; k++) {
      const int expected = samples[(audible + k) % 32] >> c.Shift;
      EXPECT_NEAR(digital(double(first) + perSample * (k + 0.5)), expected, 0.1) << "sample " << audible + k;
    }
  }
}

TEST_F(SoundTest, NoiseRepeatsOnlyInSevenBitMode) {
  // One LFSR step every 16 << 4 = 256 cycles: the 7-bit sequence repeats every 127 steps.
  const double lag = 127 * 256 / NominalSamplePeriod;
  auto correlation = [&](uint8_t nr43) {
    const Recording r = Record(With(SoundOn, {{0xFF21, 0xF0}, {0xFF22, nr43}, {0xFF23, 0x80}}), 1.0);
    const std::vector<double>& x = r.Mix[0];
    const size_t from = r.Frame(0.05), to = r.Frame(0.95) - size_t(lag) - 1;
    double mean = 0;
    for (size_t i = from; i < to; i++) mean += x[i];
    mean /= double(to - from);
    double same = 0, power = 0;
    for (size_t i = from; i < to; i++) {
      const double a = x[i] - mean;
      const double position = double(i) + lag, share = position - std::floor(position);
      const double b = x[size_t(position)] * (1 - share) + x[size_t(position) + 1] * share - mean;
      same += a * b;
      power += a * a;
    }
    EXPECT_GT(power, 0);
    return same / power;
  };
  EXPECT_GT(correlation(0x49), 0.9) << "7-bit";
  EXPECT_LT(std::fabs(correlation(0x41)), 0.2) << "15-bit";
}

TEST_F(SoundTest, PanningAndMasterVolume) {
  struct Case {
    uint8_t NR51, NR50;
    double Left, Right;  // expected swing in digital steps at full volume
  } cases[] = {
      {0x20, 0x77, 15, 0},    {0x02, 0x77, 0, 15},        {0x22, 0x77, 15, 15},
      {0x22, 0x33, 7.5, 7.5}, {0x22, 0x70, 15, 15 / 8.0}, {0x22, 0x07, 15 / 8.0, 15},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "NR51 " << int(c.NR51) << " NR50 " << int(c.NR50));
    const Recording r =
        Record(With({{0xFF26, 0x80}, {0xFF24, c.NR50}, {0xFF25, c.NR51}}, Pulse(2, 1899, 2)), 0.3);
    EXPECT_NEAR(r.Swing(0, 0.05, 0.3) / UnitSwing, c.Left, 0.05 + c.Left * 0.01);
    EXPECT_NEAR(r.Swing(1, 0.05, 0.3) / UnitSwing, c.Right, 0.05 + c.Right * 0.01);
  }
}

TEST_F(SoundTest, ADacSwitchedOffIsSilent) {
  struct Case {
    const char* Name;
    std::vector<RegWrite> Writes;
  } cases[] = {
      {"triggered with the DAC off", Pulse(2, 1899, 2, 0x00)},
      {"pulse DAC off while playing", With(Pulse(2, 1899, 2), {{0, 10}, {0xFF17, 0x00}})},
      {"wave DAC off while playing",
       {{0xFF30, 0xF0}, {0xFF31, 0x0F}, {0xFF1A, 0x80}, {0xFF1C, 0x20}, {0xFF1D, 0x00}, {0xFF1E, 0x87},
        {0, 10}, {0xFF1A, 0x00}}},
      {"sound switched off while playing", With(Pulse(2, 1899, 2), {{0, 10}, {0xFF26, 0x00}})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    const Recording r = Record(With(SoundOn, c.Writes), 0.5);
    for (int side = 0; side < 2; side++) EXPECT_LT(r.Loudest(side, 0.25, 0.5), 2);
  }
}

// Channels whose DACs are on but that sound nothing hold the mix at a level the high-pass has
// long taken away; switching the DACs off, or the sound, leaves no tick: no sample differs
// from the one before by more than a trace.
TEST_F(SoundTest, SwitchingOffTheLastDacsLeavesNoTick) {
  const std::vector<RegWrite> quiet = With(Pulse(2, 1899, 2, 0x08),  // volume 0, DAC on
                                           {{0xFF1A, 0x80}, {0xFF1C, 0x00}, {0xFF1E, 0x80}, {0, 10}});
  struct Case {
    const char* Name;
    std::vector<RegWrite> Writes;
  } cases[] = {
      {"the DACs one after the other", {{0xFF1A, 0x00}, {0, 5}, {0xFF17, 0x00}}},
      {"the sound switched off", {{0xFF26, 0x00}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    const Recording r = Record(With(With(SoundOn, quiet), c.Writes), 0.3);
    for (int side = 0; side < 2; side++) {
      double largest = 0;
      for (size_t i = r.Frame(0.05); i < r.Out[side].size(); i++)
        largest = std::max(largest, std::fabs(r.Out[side][i] - r.Out[side][i - 1]));
      EXPECT_LT(largest, 2) << "side " << side;
    }
  }
}

TEST_F(SoundTest, ResetFadesOutAndRestartsFromSilence) {
  InstallCart(SoundCart(With(SoundOn, Pulse(2, 1899, 2))));
  Headless.RecordSound = true;
  StartSound(true, false);
  while (Machine.TotalCycles < CyclesPerSecond / 10) RunTurns(1000);
  SoundEndFrame();
  const size_t before = Headless.SoundSamples.size();
  ASSERT_NE(Headless.SoundSamples.back(), 0) << "the tone sounds at the reset";
  ResetMachine();
  const std::vector<int16_t>& s = Headless.SoundSamples;
  ASSERT_EQ(s.size(), before + 2 * FadeFrames);
  // The fade leaves no step larger than a fraction of the tone's, and ends at silence.
  for (size_t i = before; i + 2 < s.size(); i++) EXPECT_LT(std::abs(s[i + 2] - s[i]), 400) << i;
  EXPECT_EQ(s.back(), 0);
  EXPECT_EQ(SoundChannelsActive(), 0x00) << "every channel off after the reset";
  // The restarted mix begins at silence: before the cartridge's first write, nothing sounds.
  while (Machine.TotalCycles < 40) RunSteps(1);
  SoundEndFrame();
  EXPECT_EQ(s.back(), 0);
}

// The desktop's device, played in real time: its queue is kept at the target fill by moving
// the resampling ratio by at most half a percent; what that cannot mend soon, the device
// mends by shifting its play position to the target (nothing is thrown away); muting fades
// out and stops the samples until it ends.
TEST_F(SoundTest, ADeviceIsKeptInStepAndFadesWhenMuted) {
  InstallCart(SoundCart(With(SoundOn, Pulse(2, 1899, 2))));
  Headless.RecordSound = true;
  Headless.SoundIsDevice = true;
  StartSound(true, false);
  const std::vector<int16_t>& s = Headless.SoundSamples;
  auto runFor = [](double seconds) {
    const uint64_t end = Machine.TotalCycles + uint64_t(seconds * CyclesPerSecond);
    while (Machine.TotalCycles < end) RunTurns(1000);
  };
  struct Case {
    uint32_t Queued;  // frames the device reports waiting
    double Ratio;     // expected cycles per frame over the nominal
  } cases[] = {
      {TargetQueueFrames, 1.0},
      {TargetQueueFrames * 21 / 20, 1.0005},
      {TargetQueueFrames * 6 / 5, 1.002},  // too full: fewer frames
      {TargetQueueFrames * 4 / 5, 0.998},  // too empty: more frames
  };
  for (const Case& c : cases) {
    Headless.SoundQueued = c.Queued;
    runFor(2.0);
    EXPECT_NEAR(Mix.SamplePeriod / NominalSamplePeriod, c.Ratio, 0.0002) << c.Queued;
    EXPECT_EQ(Headless.SoundShifted, 0) << c.Queued;
  }

  // Far off the target: the ratio sits at its limit for about a second, then the device shifts
  // to the target; the burst of frames after a stall is shifted over at once.
  struct Resync {
    uint32_t Queued;
    double Before, After;  // seconds without a shift, then with exactly one
    double Ratio;          // while waiting
  } resyncs[] = {
      {TargetQueueFrames * 2, 0.5, 1.5, 1.005},
      {0, 0.5, 1.5, 0.995},  // ran dry: the device fades; no silence comes from here
      {ResyncQueueFrames + 1, 0, 1 / 60.0, 1.0},
  };
  for (const Resync& r : resyncs) {
    SCOPED_TRACE(r.Queued);
    Headless.SoundShifted = 0;
    Headless.SoundQueued = r.Queued;
    const size_t before = s.size();
    runFor(r.Before);
    EXPECT_EQ(Headless.SoundShifted, 0);
    if (r.Before > 0) {
      EXPECT_NEAR(Mix.SamplePeriod / NominalSamplePeriod, r.Ratio, 0.0002);
    }
    runFor(r.After);
    EXPECT_EQ(Headless.SoundShifted, int64_t(r.Queued) - int64_t(TargetQueueFrames));
    EXPECT_EQ(Headless.SoundQueued, TargetQueueFrames);
    EXPECT_NEAR(double(s.size() - before) / 2, (r.Before + r.After) * SoundRate, SoundRate / 50.0);
    runFor(0.1);
    EXPECT_NEAR(Mix.SamplePeriod / NominalSamplePeriod, 1.0, 0.0002);
  }

  // Muted: a short fade to silence, then nothing, then a fresh start from silence.
  Headless.SoundQueued = TargetQueueFrames;
  runFor(0.1);
  const size_t before = s.size();
  SoundSetMuted(true);
  const size_t faded = s.size();
  // What was computed since the last frame end, then the fade: it never grows louder.
  const uint32_t frameWorth = uint32_t(70224 / NominalSamplePeriod) + 2;
  ASSERT_LE(faded - before, 2 * (frameWorth + FadeFrames));
  ASSERT_GE(faded - before, 2 * FadeFrames);
  for (size_t i = faded - 2 * FadeFrames + 2; i < faded; i++) EXPECT_LE(std::abs(s[i]), std::abs(s[i - 2]) + 1) << i;
  EXPECT_EQ(s.back(), 0);
  runFor(0.5);
  EXPECT_EQ(s.size(), faded) << "nothing computed while muted";
  EXPECT_EQ(SoundChannelsActive(), 0x02) << "the channels are still followed";
  Headless.SoundQueued = 0;
  SoundSetMuted(false);
  runFor(0.1);
  ASSERT_GT(s.size(), faded + 2 * TargetQueueFrames);
  for (size_t i = faded; i < faded + 2 * TargetQueueFrames; i++) ASSERT_EQ(s[i], 0) << "silence first";
  EXPECT_GT(*std::max_element(s.begin() + faded, s.end()), 3000) << "then the tone again";
}

// Sound plays only at the console's speed: fast-forward and a pause stop the samples, real
// speed brings them back, and with the speed limiter off it stays silent throughout.
TEST_F(SoundTest, PlayedOnlyAtRealSpeed) {
  InstallCart(SoundCart(With(SoundOn, Pulse(2, 1899, 2))));
  Headless.RecordSound = true;
  Headless.SoundIsDevice = true;
  Headless.SoundQueued = TargetQueueFrames;
  StartSound(true, false);
  const std::vector<int16_t>& s = Headless.SoundSamples;
  auto grows = [&s] {
    RunTurns(20000);  // more than a frame, after any fade
    const size_t before = s.size();
    RunTurns(40000);
    return s.size() > before;
  };
  struct Case {
    uint8_t NoLimit;
    SpeedMode Speed;
    bool Plays;
  } cases[] = {
      {0, SpeedFast, false}, {0, SpeedReal, true}, {0, SpeedPaused, false},
      {0, SpeedReal, true},  {1, SpeedFast, false}, {1, SpeedReal, false},
  };
  for (const Case& c : cases) {
    Frames.NoSpeedLimit = c.NoLimit;
    SetSpeed(c.Speed);
    EXPECT_EQ(grows(), c.Plays) << "speed " << int(c.Speed) << ", no limit " << int(c.NoLimit);
  }
  Frames.NoSpeedLimit = 0;
  Pace = PaceState{};
}

}  // namespace
