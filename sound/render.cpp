// The generators stepped at the cycles their output changes, each change entered into the
// difference buffer at its position within the output frame it falls in.
#include "sound/sound_unit.h"

namespace {

constexpr float DacSlope = -1.0f / 7.5f;  // DAC units per digital step: 0 gives +1, 15 gives -1

// A step of the mix at a cycle position since the last hand-over: the part of the frame it
// falls in that lies after it gets the step, and every later frame all of it.
inline void AddStep(uint32_t cycle, float left, float right) {
  const double position = (double(cycle) - Mix.Origin) / Mix.SamplePeriod;
  const uint32_t frame = uint32_t(position);
  const float after = float(position - frame), before = 1.0f - after;
  Mix.Buffer[frame][0] += left * before;
  Mix.Buffer[frame + 1][0] += left * after;
  Mix.Buffer[frame][1] += right * before;
  Mix.Buffer[frame + 1][1] += right * after;
  Mix.Level[0] += left;
  Mix.Level[1] += right;
  Mix.Stepped = true;
}

// One generator over cycles from Mix.Elapsed: next(ch) advances it by one step, reloads its
// countdown and returns its new digital output.
template <typename Next>
inline void RunGenerator(uint8_t channel, uint32_t cycles, Next next) {
  SoundChannel& ch = Sound.Channels[channel];
  const float left = Mix.Weights[channel][0] * DacSlope, right = Mix.Weights[channel][1] * DacSlope;
  uint32_t cycle = Mix.Elapsed;
  uint32_t remaining = cycles;
  while (ch.Countdown <= remaining) {
    remaining -= ch.Countdown;
    cycle += ch.Countdown;
    const uint8_t output = next(ch);
    if (output != ch.Output) {
      const float step = float(int(output) - int(ch.Output));
      ch.Output = output;
      AddStep(cycle, step * left, step * right);
    }
  }
  ch.Countdown -= remaining;
}

}  // namespace

void ReloadCountdown(uint8_t channel) {
  SoundChannel& ch = Sound.Channels[channel];
  switch (channel) {
    case Pulse1:
    case Pulse2:
      ch.Countdown = (2048u - ch.Period) * 4;
      break;
    case Wave:
      ch.Countdown = (2048u - ch.Period) * 2;
      break;
    default: {
      const uint8_t nr43 = Sound.Regs[RegNR43];
      ch.Countdown = NoiseDivisors[nr43 & 0x07] << (nr43 >> 4);  // at most 112 << 15
      break;
    }
  }
}

void RenderChannels(uint32_t cycles) {
  const SoundChannel* channels = Sound.Channels;
  const uint8_t* regs = Sound.Regs;
  for (uint8_t channel : {Pulse1, Pulse2}) {
    if (!channels[channel].On) continue;
    const uint8_t duty = DutyPatterns[regs[channel == Pulse1 ? RegNR11 : RegNR21] >> 6];
    RunGenerator(channel, cycles, [duty](SoundChannel& ch) {
      ch.Countdown = (2048u - ch.Period) * 4;
      ch.Position = (ch.Position + 1) & (PulseSteps - 1);
      return ((duty >> ch.Position) & 1) ? ch.Volume : uint8_t(0);
    });
  }
  if (channels[Wave].On) {
    const uint8_t levelShift = WaveLevelShifts[(regs[RegNR32] >> 5) & 0x03];
    RunGenerator(Wave, cycles, [levelShift](SoundChannel& ch) {
      ch.Countdown = (2048u - ch.Period) * 2;
      ch.Position = (ch.Position + 1) & (WaveSamples - 1);
      const uint8_t byte = Sound.WaveRam[ch.Position >> 1];
      Sound.WaveBuffer = (ch.Position & 1) ? (byte & 0x0F) : (byte >> 4);
      return uint8_t(Sound.WaveBuffer >> levelShift);
    });
  }
  if (channels[Noise].On && (regs[RegNR43] >> 4) < NoClockShift) {
    const uint8_t nr43 = regs[RegNR43];
    const uint32_t period = NoiseDivisors[nr43 & 0x07] << (nr43 >> 4);
    const bool narrow = nr43 & 0x08;
    RunGenerator(Noise, cycles, [period, narrow](SoundChannel& ch) {
      ch.Countdown = period;
      uint16_t lfsr = Sound.Lfsr;
      const uint16_t feedback = (lfsr ^ (lfsr >> 1)) & 1;
      lfsr = uint16_t((lfsr >> 1) | (feedback << 14));
      if (narrow) lfsr = uint16_t((lfsr & ~0x40u) | (feedback << 6));
      Sound.Lfsr = lfsr;
      return (lfsr & 1) ? uint8_t(0) : ch.Volume;
    });
  }
}

void RemixLevels() {
  const uint8_t nr50 = Sound.Regs[RegNR50], nr51 = Sound.Regs[RegNR51];
  const float gain[2] = {float(((nr50 >> 4) & 0x07) + 1) / 8.0f * float(OutputScale),
                         float((nr50 & 0x07) + 1) / 8.0f * float(OutputScale)};
  double level[2] = {0, 0};
  uint8_t dacsOn = 0;
  for (uint8_t channel = 0; channel < SoundChannelCount; channel++) {
    SoundChannel& ch = Sound.Channels[channel];
    if (!ch.DacOn && (Mix.DacsOn >> channel & 1)) {  // switched off: its last level stays in the mix
      const double dac = 1.0 + DacSlope * ch.Output;
      Mix.RestLevel[0] += dac * Mix.Weights[channel][0];
      Mix.RestLevel[1] += dac * Mix.Weights[channel][1];
    }
    ch.Output = ChannelOutput(channel);
    Mix.Weights[channel][0] = (nr51 >> (channel + 4)) & 1 ? gain[0] : 0.0f;
    Mix.Weights[channel][1] = (nr51 >> channel) & 1 ? gain[1] : 0.0f;
    if (!ch.DacOn) continue;
    dacsOn |= uint8_t(1 << channel);
    const double dac = 1.0 + DacSlope * ch.Output;
    level[0] += dac * Mix.Weights[channel][0];
    level[1] += dac * Mix.Weights[channel][1];
  }
  Mix.DacsOn = dacsOn;
  level[0] += Mix.RestLevel[0];
  level[1] += Mix.RestLevel[1];
  const float left = float(level[0] - Mix.Level[0]), right = float(level[1] - Mix.Level[1]);
  if (left != 0 || right != 0) AddStep(Mix.Elapsed, left, right);
  Mix.Level[0] = level[0];
  Mix.Level[1] = level[1];
}
