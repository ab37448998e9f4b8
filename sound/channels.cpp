// The channels' registers as the sound circuits see them: writes, triggers, power, and the
// frame sequencer's length, sweep and envelope clocks.
#include "sound/sound_unit.h"

#include <cstring>

namespace {

// The register offset of NRx1 for each channel; NRx2, NRx3 and NRx4 follow it.
constexpr uint8_t LengthRegs[SoundChannelCount] = {RegNR11, RegNR21, RegNR31, RegNR41};

uint16_t LengthLimit(uint8_t channel) { return channel == Wave ? WaveLength : PulseLength; }

bool NextStepClocksLength() { return (Sound.SequencerStep & 1) == 0; }

void ClockLength(SoundChannel& ch) {
  if (ch.LengthEnabled && ch.Length > 0 && --ch.Length == 0) ch.On = 0;
}

// The sweep's next period from the shadow, and its overflow check.
uint16_t SweepCalculate() {
  const uint8_t nr10 = Sound.Regs[RegNR10];
  const uint16_t delta = uint16_t(Sound.SweepShadow >> (nr10 & 0x07));
  uint16_t next;
  if (nr10 & 0x08) {
    next = uint16_t(Sound.SweepShadow - delta);
    Sound.SweepSubtracted = 1;
  } else {
    next = uint16_t(Sound.SweepShadow + delta);
  }
  if (next > PeriodLimit) Sound.Channels[Pulse1].On = 0;
  return next;
}

void ClockSweep() {
  const uint8_t pace = (Sound.Regs[RegNR10] >> 4) & 0x07;
  if (Sound.SweepTimer > 0) Sound.SweepTimer--;
  if (Sound.SweepTimer != 0) return;
  Sound.SweepTimer = pace ? pace : 8;
  if (!Sound.SweepEnabled || pace == 0) return;
  const uint16_t next = SweepCalculate();
  if (next <= PeriodLimit && (Sound.Regs[RegNR10] & 0x07) != 0) {
    Sound.SweepShadow = next;
    Sound.Channels[Pulse1].Period = next;  // NR13/NR14 as the circuits see them
    SweepCalculate();
  }
}

void ClockEnvelope(SoundChannel& ch) {
  if (ch.EnvelopePace == 0 || ch.EnvelopeStopped) return;
  if (ch.EnvelopeTimer > 0) ch.EnvelopeTimer--;
  if (ch.EnvelopeTimer != 0) return;
  ch.EnvelopeTimer = ch.EnvelopePace;
  if (ch.EnvelopeUp ? ch.Volume < 15 : ch.Volume > 0)
    ch.Volume = uint8_t(ch.EnvelopeUp ? ch.Volume + 1 : ch.Volume - 1);
  else
    ch.EnvelopeStopped = 1;
}

// NRx2 written while the channel plays moves the live volume: by 1 when the old value's pace
// was 0 and the envelope had not stopped, otherwise by 2 when the old direction was down; a
// change of direction then turns the volume v into 16 - v, and only its low four bits stay.
// Pace and direction remain those of the trigger. Games step the volume with repeated 0x08
// writes after a trigger with pace 0 and direction up (each adds 1, 15 wraps to 0).
void WriteEnvelope(uint8_t channel, uint8_t previous, uint8_t value) {
  SoundChannel& ch = Sound.Channels[channel];
  ch.DacOn = (value & 0xF8) ? 1 : 0;
  if (!ch.DacOn) ch.On = 0;
  if (!ch.On) return;
  const bool wasUp = previous & 0x08, up = value & 0x08;
  uint8_t volume = ch.Volume;
  if ((previous & 0x07) == 0 && !ch.EnvelopeStopped)
    volume += 1;
  else if (!wasUp)
    volume += 2;
  if (wasUp != up) volume = uint8_t(16 - volume);
  ch.Volume = volume & 0x0F;
}

void Trigger(uint8_t channel) {
  SoundChannel& ch = Sound.Channels[channel];
  const uint8_t base = LengthRegs[channel];
  ch.On = ch.DacOn;
  if (ch.Length == 0) {
    ch.Length = LengthLimit(channel);
    // Loaded while the next step does not clock length: the step that was missed counts.
    if (ch.LengthEnabled && !NextStepClocksLength()) ch.Length--;
  }
  ReloadCountdown(channel);
  if (channel == Wave) {
    ch.Position = 0;
    return;
  }
  const uint8_t nrx2 = Sound.Regs[base + 1];
  ch.Volume = nrx2 >> 4;
  ch.EnvelopeUp = (nrx2 >> 3) & 1;
  ch.EnvelopePace = nrx2 & 0x07;
  ch.EnvelopeTimer = ch.EnvelopePace ? ch.EnvelopePace : 8;
  ch.EnvelopeStopped = 0;
  if (Sound.SequencerStep == 7) ch.EnvelopeTimer++;  // the next step clocks the envelope
  if (channel == Noise) Sound.Lfsr = 0x7FFF;
  if (channel == Pulse1) {
    const uint8_t nr10 = Sound.Regs[RegNR10];
    const uint8_t pace = (nr10 >> 4) & 0x07, shift = nr10 & 0x07;
    Sound.SweepShadow = ch.Period;
    Sound.SweepTimer = pace ? pace : 8;
    Sound.SweepEnabled = pace != 0 || shift != 0;
    Sound.SweepSubtracted = 0;
    if (shift != 0) SweepCalculate();
  }
}

// NRx4: length enable (with its extra clock), period high bits, trigger.
void WriteControl(uint8_t channel, uint8_t value) {
  SoundChannel& ch = Sound.Channels[channel];
  const bool wasEnabled = ch.LengthEnabled;
  ch.LengthEnabled = (value & NRx4LengthEnable) ? 1 : 0;
  if (channel != Noise) ch.Period = uint16_t((ch.Period & 0xFF) | ((value & 0x07) << 8));
  if (!wasEnabled && ch.LengthEnabled && !NextStepClocksLength() && ch.Length > 0) {
    if (--ch.Length == 0 && !(value & NRx4Trigger)) ch.On = 0;
  }
  if (value & NRx4Trigger) Trigger(channel);
}

// previous: the register's value before the write.
void WriteChannelRegister(uint8_t channel, uint8_t field, uint8_t value, uint8_t previous) {
  SoundChannel& ch = Sound.Channels[channel];
  switch (field) {
    case 0:  // NRx0: CH1's sweep, CH3's DAC
      if (channel == Pulse1) {
        if (Sound.SweepSubtracted && !(value & 0x08)) Sound.Channels[Pulse1].On = 0;
      } else if (channel == Wave) {
        ch.DacOn = (value & 0x80) ? 1 : 0;
        if (!ch.DacOn) ch.On = 0;
      }
      break;
    case 1:  // NRx1: length
      ch.Length = uint16_t(LengthLimit(channel) - (channel == Wave ? value : (value & 0x3F)));
      break;
    case 2:  // NRx2: DAC and envelope, CH3's level
      if (channel != Wave) WriteEnvelope(channel, previous, value);
      break;
    case 3:  // NRx3: period low bits, CH4's clock
      if (channel != Noise) ch.Period = uint16_t((ch.Period & 0x700) | value);
      break;
    case 4:
      WriteControl(channel, value);
      break;
  }
}

}  // namespace

bool SoundDacOn(uint8_t channel) {
  if (channel == Wave) return Sound.Regs[RegNR30] & 0x80;
  return Sound.Regs[LengthRegs[channel] + 1] & 0xF8;
}

uint8_t ChannelOutput(uint8_t channel) {
  const SoundChannel& ch = Sound.Channels[channel];
  if (!ch.On) return 0;
  switch (channel) {
    case Pulse1:
    case Pulse2: {
      const uint8_t duty = Sound.Regs[LengthRegs[channel]] >> 6;
      return ((DutyPatterns[duty] >> ch.Position) & 1) ? ch.Volume : 0;
    }
    case Wave:
      return uint8_t(Sound.WaveBuffer >> WaveLevelShifts[(Sound.Regs[RegNR32] >> 5) & 0x03]);
    default:
      return (Sound.Lfsr & 1) ? 0 : ch.Volume;
  }
}

void PowerOffSound() {
  for (uint32_t offset = RegNR10; offset < RegNR52; offset++) Sound.Regs[offset] = 0;
  for (SoundChannel& ch : Sound.Channels) {
    ch.On = 0;
    ch.DacOn = 0;
    ch.LengthEnabled = 0;
    ch.Period = 0;
    ch.Volume = 0;
    ch.EnvelopePace = 0;
  }
  Sound.SweepEnabled = 0;
}

void ApplySoundWrite(uint8_t offset, uint8_t value) {
  if (offset >= SoundRegCount) {  // wave RAM
    Sound.WaveRam[offset - SoundRegCount] = value;
    return;
  }
  uint8_t* regs = Sound.Regs;
  const bool powered = regs[RegNR52] & NR52Power;
  if (offset == RegNR52) {
    if (powered && !(value & NR52Power)) PowerOffSound();
    if (!powered && (value & NR52Power)) {
      Sound.SequencerStep = 0;
      for (SoundChannel& ch : Sound.Channels) ch.Position = 0;
      Sound.WaveBuffer = 0;
    }
    regs[RegNR52] = value & NR52Power;
    return;
  }
  if (offset > RegNR52) return;  // unused addresses
  // Powered off, only the length fields of NRx1 take writes.
  const bool lengthField = offset == RegNR11 || offset == RegNR21 || offset == RegNR31 || offset == RegNR41;
  if (!powered && !lengthField) return;
  const uint8_t previous = regs[offset];
  if (powered) regs[offset] = value;
  if (offset >= RegNR50) return;  // NR50 and NR51 act through the mixer's weights
  const uint8_t channel = offset / 5, field = offset % 5;  // the registers come in fives
  if (!powered) {
    const uint8_t mask = channel == Wave ? 0xFF : 0x3F;
    WriteChannelRegister(channel, 1, value & mask, previous);
    return;
  }
  WriteChannelRegister(channel, field, value, previous);
}

void StepSequencer() {
  const uint8_t step = Sound.SequencerStep;
  Sound.SequencerStep = uint8_t((step + 1) & (SequencerSteps - 1));
  if (!(Sound.Regs[RegNR52] & NR52Power)) return;
  if ((step & 1) == 0)
    for (SoundChannel& ch : Sound.Channels) ClockLength(ch);
  if (step == 2 || step == 6) ClockSweep();
  if (step == 7) {
    ClockEnvelope(Sound.Channels[Pulse1]);
    ClockEnvelope(Sound.Channels[Pulse2]);
    ClockEnvelope(Sound.Channels[Noise]);
  }
}
