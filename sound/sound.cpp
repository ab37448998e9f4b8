// The unit's doors: catching up to the machine's time, handing the finished frames to the
// output through the high-pass, and keeping a real-time device's queue at its target fill.
#include "sound/sound_unit.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/machine.h"

SoundState Sound;
SoundMixState Mix;

namespace {

constexpr double QueueSmoothing = 0.05;      // share of a new queue reading in the smoothed fill
constexpr double RateGain = 0.01;            // ratio change per relative queue error
constexpr uint32_t HandOverChunk = 1024;     // frames converted at a time

void SetSamplePeriod(double period) {
  Mix.SamplePeriod = period;
  Mix.HighPassFactor = std::pow(HighPassPerCycle, period);
}

// The mix starts over at the level it has now: the running sum and the capacitor at that
// level, so the output continues from silence without a step.
void StartMixFromSilence() {
  std::memset(Mix.Buffer, 0, sizeof Mix.Buffer);
  Mix.Elapsed = 0;
  Mix.Origin = 0;
  Mix.DacsOn = 0;
  Mix.RestLevel[0] = Mix.RestLevel[1] = 0;
  RemixLevels();
  std::memset(Mix.Buffer, 0, sizeof Mix.Buffer);
  Mix.Stepped = false;
  for (int side = 0; side < 2; side++) {
    Mix.Sum[side] = Mix.Level[side];
    Mix.Capacitor[side] = Mix.Level[side];
  }
}

void QueueSilence(uint32_t frames) {
  static const int16_t Zeros[2 * 256] = {};
  while (frames > 0) {
    const uint32_t part = std::min<uint32_t>(frames, 256);
    HostQueueSound(Zeros, part);
    frames -= part;
  }
}

// A short ramp from the last frame handed over to silence, unless it is silent.
void FadeOut() {
  if (Mix.Last[0] == 0 && Mix.Last[1] == 0) return;
  int16_t ramp[2 * FadeFrames];
  for (uint32_t i = 0; i < FadeFrames; i++) {
    const double share = double(FadeFrames - 1 - i) / FadeFrames;
    ramp[2 * i] = int16_t(std::lround(Mix.Last[0] * share));
    ramp[2 * i + 1] = int16_t(std::lround(Mix.Last[1] * share));
  }
  HostQueueSound(ramp, FadeFrames);
  Mix.Last[0] = Mix.Last[1] = 0;
}

// Rounded half away from zero, without a library call.
inline int16_t Clamp16(double value) {
  if (value > 32767.0) return 32767;
  if (value < -32768.0) return -32768;
  return int16_t(value + (value >= 0 ? 0.5 : -0.5));
}

// Whether the frames to hand over are all silent: no difference in the buffer, and the
// high-pass output rounds to 0 and only shrinks. The capacitor then settles at the level.
bool QuietFrames() {
  if (Mix.Stepped) return false;
  for (int side = 0; side < 2; side++)
    if (std::fabs(Mix.Sum[side] - Mix.Capacitor[side]) >= 0.5) return false;
  return true;
}

// The levels that switched-off DACs left in the mix become part of the base that the running
// sum and the capacitor share: the output, their difference, does not change.
void RebaseRestLevels() {
  for (int side = 0; side < 2; side++) {
    const double rest = Mix.RestLevel[side];
    if (rest == 0) continue;
    Mix.Sum[side] -= rest;
    Mix.Capacitor[side] -= rest;
    Mix.Level[side] -= rest;
    Mix.RestLevel[side] = 0;
  }
}

// Hands every finished frame over: running sum of the differences, then the high-pass.
void HandOver() {
  RebaseRestLevels();
  const double finished = (double(Mix.Elapsed) - Mix.Origin) / Mix.SamplePeriod;
  const uint32_t frames = std::min<uint32_t>(uint32_t(finished), MixBufferFrames);
  if (Mix.Resuming) {
    Mix.Resuming = false;
    Mix.Capacitor[0] = Mix.Sum[0] + Mix.Buffer[0][0];
    Mix.Capacitor[1] = Mix.Sum[1] + Mix.Buffer[0][1];
    if (Mix.Output == HostSoundDevice) {
      const uint32_t queued = HostSoundQueued();
      if (queued < TargetQueueFrames) QueueSilence(TargetQueueFrames - queued);
      Mix.QueueFill = TargetQueueFrames;
    }
  }
  int16_t out[2 * HandOverChunk];
  if (QuietFrames()) {
    std::memset(out, 0, sizeof out);
    for (uint32_t first = 0; first < frames; first += HandOverChunk) HostQueueSound(out, std::min(frames - first, HandOverChunk));
    Mix.Capacitor[0] = Mix.Sum[0], Mix.Capacitor[1] = Mix.Sum[1];
    if (frames > 0) Mix.Last[0] = Mix.Last[1] = 0;
    Mix.Origin += frames * Mix.SamplePeriod - Mix.Elapsed;
    Mix.Elapsed = 0;
    return;
  }
  const double k = Mix.HighPassFactor;
  double sumL = Mix.Sum[0], sumR = Mix.Sum[1], capL = Mix.Capacitor[0], capR = Mix.Capacitor[1];
  for (uint32_t first = 0; first < frames; first += HandOverChunk) {
    const uint32_t count = std::min(frames - first, HandOverChunk);
    for (uint32_t i = 0; i < count; i++) {
      sumL += Mix.Buffer[first + i][0];
      sumR += Mix.Buffer[first + i][1];
      const double outL = sumL - capL, outR = sumR - capR;
      capL = sumL - outL * k;
      capR = sumR - outR * k;
      out[2 * i] = Clamp16(outL);
      out[2 * i + 1] = Clamp16(outR);
    }
    HostQueueSound(out, count);
    Mix.Last[0] = out[2 * count - 2];
    Mix.Last[1] = out[2 * count - 1];
  }
  Mix.Sum[0] = sumL, Mix.Sum[1] = sumR, Mix.Capacitor[0] = capL, Mix.Capacitor[1] = capR;
  // The frame in progress and the one after it keep their differences.
  Mix.Buffer[0][0] = Mix.Buffer[frames][0], Mix.Buffer[0][1] = Mix.Buffer[frames][1];
  Mix.Buffer[1][0] = Mix.Buffer[frames + 1][0], Mix.Buffer[1][1] = Mix.Buffer[frames + 1][1];
  if (frames > 0) std::memset(Mix.Buffer[2], 0, sizeof(Mix.Buffer[0]) * frames);
  Mix.Stepped = Mix.Buffer[0][0] != 0 || Mix.Buffer[0][1] != 0 || Mix.Buffer[1][0] != 0 || Mix.Buffer[1][1] != 0;
  Mix.Origin += frames * Mix.SamplePeriod - Mix.Elapsed;
  Mix.Elapsed = 0;
}

// Moves the resampling ratio by a fraction of a percent towards the device's target fill.
// What that cannot mend soon, the device mends by shifting its play position to the target
// through a crossfade: the burst of frames after a stall at once, and a fill that kept the
// ratio at its limit for about a second then. A queue that runs dry is the device's to fade.
void KeepQueueInStep() {
  uint32_t queued = HostSoundQueued();
  if (queued > ResyncQueueFrames || Mix.Pinned >= PinnedHandOvers) {
    HostShiftSound(int32_t(queued) - int32_t(TargetQueueFrames));
    queued = TargetQueueFrames;
    Mix.QueueFill = TargetQueueFrames;
  }
  Mix.QueueFill += (double(queued) - Mix.QueueFill) * QueueSmoothing;
  const double error = (Mix.QueueFill - TargetQueueFrames) / TargetQueueFrames;
  const double adjust = std::clamp(error * RateGain, -MaxRateAdjust, MaxRateAdjust);
  Mix.Pinned = std::fabs(adjust) >= MaxRateAdjust ? Mix.Pinned + 1 : 0;
  SetSamplePeriod(NominalSamplePeriod * (1.0 + adjust));
}

// Whether the sequencer follows the divider (SoundFollowDivider).
bool SequencerFollowsDivider = false;

// Advances the channels and the sequencer to the time now, and the mix with them while samples
// are computed. A time that went back (the speed limiter's restart) is taken as now. A sequencer
// that follows the divider keeps its countdown out of reach.
void CatchUpTo(uint64_t now) {
  if (SequencerFollowsDivider) Sound.SequencerCountdown = SequencerOff;
  if (now <= Sound.Clock) {
    Sound.Clock = now;
    return;
  }
  uint64_t cycles = now - Sound.Clock;
  Sound.Clock = now;
  while (cycles > 0) {
    const uint32_t step = uint32_t(std::min<uint64_t>(cycles, Sound.SequencerCountdown));
    if (Mix.Rendering) {
      if ((double(Mix.Elapsed) + step - Mix.Origin) / Mix.SamplePeriod >= MixBufferFrames) HandOver();
      RenderChannels(step);
      Mix.Elapsed += step;
    }
    Sound.SequencerCountdown -= step;
    cycles -= step;
    if (Sound.SequencerCountdown == 0) {
      Sound.SequencerCountdown = SequencerPeriod;
      StepSequencer();
      if (Mix.Rendering) RemixLevels();
    }
  }
}

void CatchUp() { CatchUpTo(Machine.TotalCycles); }

void UpdateRendering() {
  const bool rendering = Mix.Output != HostSoundNone && !(Mix.Muted && Mix.Output == HostSoundDevice);
  if (rendering == Mix.Rendering) return;
  if (rendering) {
    Mix.Rendering = true;
    StartMixFromSilence();
    Mix.Resuming = true;
  } else {
    HandOver();
    FadeOut();
    Mix.Rendering = false;
  }
}

}  // namespace

void StartSound(bool output, bool followChannels) {
  Sound = SoundState();
  Mix = SoundMixState();
  Mix.Output = output ? HostOpenSound() : HostSoundNone;
  Mix.Listening = Mix.Output != HostSoundNone || followChannels;
  if (!Mix.Listening) return;
  SetSamplePeriod(NominalSamplePeriod);
  SoundRestart();
  UpdateRendering();
}

void StopSound() {
  Mix.Listening = false;
  Mix = SoundMixState();
}

void SoundWrite(uint16_t address, uint8_t value) {
  if (!Mix.Listening) return;
  CatchUp();
  ApplySoundWrite(uint8_t(address - SoundFirstAddress), value);
  if (Mix.Rendering) RemixLevels();
}

void SoundEndFrame() {
  if (!Mix.Listening) return;
  CatchUp();
  if (!Mix.Rendering) return;
  HandOver();
  if (Mix.Output == HostSoundDevice) KeepQueueInStep();
}

void SoundFollowDivider(bool follow) {
  SequencerFollowsDivider = follow;
  if (!follow && Sound.SequencerCountdown == SequencerOff) Sound.SequencerCountdown = SequencerPeriod;
}

void SoundDividerStep(uint64_t cycle) {
  if (!Mix.Listening) return;
  CatchUpTo(std::max(cycle, Sound.Clock));
  StepSequencer();
  if (Mix.Rendering) RemixLevels();
}

void SoundRestart() {
  if (!Mix.Listening) return;
  if (Mix.Rendering) {
    HandOver();
    FadeOut();
  }
  const uint8_t* io = Machine.IoRegs + (SoundFirstAddress - 0xFF00);
  Sound = SoundState();
  std::memcpy(Sound.Regs, io, RegNR52);
  Sound.Regs[RegNR52] = io[RegNR52] & NR52Power;
  std::memcpy(Sound.WaveRam, io + SoundRegCount, WaveRamSize);
  if (!(Sound.Regs[RegNR52] & NR52Power)) PowerOffSound();
  constexpr uint8_t PeriodLow[SoundChannelCount] = {RegNR13, RegNR23, RegNR33, RegNR43};
  for (uint8_t channel = 0; channel < SoundChannelCount; channel++) {
    SoundChannel& ch = Sound.Channels[channel];
    const uint8_t low = Sound.Regs[PeriodLow[channel]], control = Sound.Regs[PeriodLow[channel] + 1];
    ch.DacOn = SoundDacOn(channel);
    ch.LengthEnabled = (control & NRx4LengthEnable) ? 1 : 0;
    if (channel != Noise) ch.Period = uint16_t(((control & 0x07) << 8) | low);
  }
  Sound.Lfsr = 0x7FFF;
  Sound.SequencerCountdown = SequencerFollowsDivider ? SequencerOff : SequencerPeriod;
  Sound.Clock = Machine.TotalCycles;
  if (Mix.Rendering) {
    StartMixFromSilence();
    Mix.Resuming = true;
  }
}

void SoundSetMuted(bool muted) {
  if (!Mix.Listening || Mix.Muted == muted) return;
  CatchUp();
  Mix.Muted = muted;
  UpdateRendering();
}

void SoundHold() {
  if (!Mix.Listening || !Mix.Rendering) return;
  CatchUp();
  HandOver();
  FadeOut();
  Mix.Resuming = true;
}

uint8_t SoundChannelsActive() {
  if (!Mix.Listening) return 0;
  CatchUp();
  uint8_t bits = 0;
  for (uint8_t channel = 0; channel < SoundChannelCount; channel++)
    if (Sound.Channels[channel].On) bits |= uint8_t(1 << channel);
  return bits;
}
