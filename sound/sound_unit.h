// The sound unit's insides, shared by its files (sound/sound.h is its door): the console's
// numbers, the circuits' state, the output side.
#pragma once
#include <cstdint>

#include "host/host.h"
#include "sound/sound.h"

// ---- The console's numbers ---------------------------------------------------------------

constexpr uint32_t SequencerPeriod = 8192;   // cycles per frame-sequencer step (512 Hz)
constexpr uint8_t SequencerSteps = 8;
constexpr uint32_t SequencerOff = UINT32_MAX;  // SequencerCountdown of a sequencer that follows the divider
constexpr uint16_t PulseLength = 64;         // length counter limit of CH1, CH2, CH4
constexpr uint16_t WaveLength = 256;         // length counter limit of CH3
constexpr uint16_t PeriodLimit = 2047;       // largest 11-bit period; a sweep past it stops CH1
constexpr uint8_t PulseSteps = 8;            // duty steps per pulse cycle
constexpr uint8_t WaveSamples = 32;          // 4-bit samples in wave RAM
constexpr uint32_t WaveRamSize = 16;         // 0xFF30-0xFF3F
constexpr uint8_t NoClockShift = 14;         // NR43 clock shifts 14 and 15 stop the LFSR

// Duty patterns by NRx1 bits 7-6: bit n is duty step n (1 = high).
constexpr uint8_t DutyPatterns[4] = {0x80, 0x81, 0xE1, 0x7E};
// Right shifts of the wave sample by NR32 bits 6-5: mute, 100 %, 50 %, 25 %.
constexpr uint8_t WaveLevelShifts[4] = {4, 0, 1, 2};
// Noise divisors by NR43 bits 2-0, in cycles; the LFSR steps every divisor << shift cycles.
constexpr uint32_t NoiseDivisors[8] = {8, 16, 32, 48, 64, 80, 96, 112};

// Register offsets from 0xFF10 in SoundRegs.
enum SoundReg : uint8_t {
  RegNR10 = 0x00, RegNR11 = 0x01, RegNR12 = 0x02, RegNR13 = 0x03, RegNR14 = 0x04,
  RegNR21 = 0x06, RegNR22 = 0x07, RegNR23 = 0x08, RegNR24 = 0x09,
  RegNR30 = 0x0A, RegNR31 = 0x0B, RegNR32 = 0x0C, RegNR33 = 0x0D, RegNR34 = 0x0E,
  RegNR41 = 0x10, RegNR42 = 0x11, RegNR43 = 0x12, RegNR44 = 0x13,
  RegNR50 = 0x14, RegNR51 = 0x15, RegNR52 = 0x16,
};
constexpr uint32_t SoundRegCount = 0x20;  // 0xFF10-0xFF2F
constexpr uint8_t NRx4Trigger = 0x80;
constexpr uint8_t NRx4LengthEnable = 0x40;
constexpr uint8_t NR52Power = 0x80;

enum SoundChannelIndex : uint8_t { Pulse1 = 0, Pulse2 = 1, Wave = 2, Noise = 3, SoundChannelCount = 4 };

// ---- State ----------------------------------------------------------------------------

// One channel as the circuits hold it; fields a kind of channel does not have stay 0.
struct SoundChannel {
  uint8_t On;              // 0 or 1: playing (its NR52 bit)
  uint8_t DacOn;           // 0 or 1: the DAC converts (NRx2 & 0xF8, NR30 bit 7)
  uint8_t LengthEnabled;   // 0 or 1: NRx4 bit 6
  uint16_t Length;         // 0..256: length clocks left before the channel stops
  uint16_t Period;         // 0..2047: the 11-bit period of NRx3/NRx4 (CH1: written back by the sweep)
  uint32_t Countdown;      // 1..2^21 cycles until the next duty step, wave sample or LFSR step
  uint8_t Position;        // 0..7 duty step, 0..31 wave index
  uint8_t Volume;          // 0..15 live envelope volume
  uint8_t EnvelopePace;    // 0..7, taken from NRx2 at the trigger
  uint8_t EnvelopeUp;      // 0 or 1, taken from NRx2 at the trigger
  uint8_t EnvelopeTimer;   // 0..8 envelope clocks to the next volume step
  uint8_t EnvelopeStopped; // 0 or 1: the envelope reached 0 or 15 and steps no more until a trigger
  uint8_t Output;          // 0..15 digital value the generator outputs now
};

struct SoundState {
  uint8_t Regs[SoundRegCount];     // the register view of the circuits, 0xFF10-0xFF2F
  uint8_t WaveRam[WaveRamSize];    // 32 samples, high nibble first
  SoundChannel Channels[SoundChannelCount];
  uint8_t SweepEnabled;            // 0 or 1
  uint8_t SweepTimer;              // 0..8 sweep clocks to the next iteration
  uint16_t SweepShadow;            // 0..2047
  uint8_t SweepSubtracted;         // 0 or 1: a subtracting calculation ran since the trigger
  uint8_t WaveBuffer;              // 0..15 the wave sample last read
  uint16_t Lfsr;                   // 15 bits, complemented form: preset 0x7FFF, output when bit 0 is 0
  uint8_t SequencerStep;           // 0..7 the next frame-sequencer step
  uint32_t SequencerCountdown;     // 1..8192 cycles to the next frame-sequencer step; counted from the
                                   // restart on its own, so a DIV write does not move it; SequencerOff
                                   // while the unit follows the divider
  uint64_t Clock;                  // TotalCycles the unit has caught up to
};
extern SoundState Sound;

// ---- Output side ------------------------------------------------------------------------

constexpr uint32_t SoundRate = HostSoundRate;           // output frames per second
constexpr double NominalSamplePeriod = 4194304.0 / SoundRate;  // cycles per output frame, 87.38
constexpr double HighPassPerCycle = 0.999958;           // the capacitor's charge kept per cycle
constexpr double OutputScale = 6000.0;                  // 16-bit units per DAC unit (the mix spans -4..+4)
constexpr uint32_t TargetQueueFrames = SoundRate * 60 / 1000;   // 60 ms waiting in the device's queue
constexpr uint32_t ResyncQueueFrames = SoundRate * 150 / 1000;  // more than this waiting (the burst after a
                                                                // stall): the device shifts to the target at once
constexpr double MaxRateAdjust = 0.005;                 // the resampling ratio moves by at most 0.5 %
constexpr uint32_t PinnedHandOvers = 60;                // hand-overs (about a second) the ratio may sit at
                                                        // its limit before the device shifts to the target
constexpr uint32_t FadeFrames = 96;                     // 2 ms fade to silence when muted
constexpr uint32_t MixBufferFrames = 4096;              // differences kept between two hand-overs

struct SoundMixState {
  HostSoundKind Output;              // where the samples go
  bool Muted;                        // SoundSetMuted(true) holds
  bool Rendering;                    // samples are computed: an output, and not a muted device
  bool Resuming;                     // the next hand-over starts from silence (and refills a device's queue)
  bool Stepped;                      // Buffer may hold differences (false: all 0)
  double SamplePeriod;               // cycles per output frame: nominal, moved by the rate control
  double Origin;                     // cycles since the last hand-over at which buffer frame 0 starts (-period..0)
  uint32_t Elapsed;                  // cycles rendered since the last hand-over
  float Weights[SoundChannelCount][2];  // per channel and side (0 left, 1 right): NR51 routing times NR50 gain
  double Level[2];                   // the mix per side that the differences sum to now
  uint8_t DacsOn;                    // bit n: channel n's DAC was on at the last remix
  double RestLevel[2];               // the last levels of DACs switched off since the last hand-over,
                                     // kept in the mix so that the high-pass, not a step, brings them to rest
  double Sum[2];                     // running sum of the differences at the next frame handed over
  double Capacitor[2];               // high-pass state per side
  double HighPassFactor;             // HighPassPerCycle ^ SamplePeriod
  double QueueFill;                  // smoothed device queue fill, frames
  uint32_t Pinned;                   // hand-overs in a row with the ratio at MaxRateAdjust
  int16_t Last[2];                   // the last frame handed over
  float Buffer[MixBufferFrames + 2][2];  // differences per frame and side
  bool Listening;                    // StartSound found an output or was asked to follow the channels
};
extern SoundMixState Mix;

// ---- Pieces shared by the unit's files ---------------------------------------------------

// Register writes, triggers and the frame sequencer (sound/channels.cpp).
void ApplySoundWrite(uint8_t offset, uint8_t value);  // offset from 0xFF10
void StepSequencer();
void PowerOffSound();
bool SoundDacOn(uint8_t channel);  // from the register view
// The digital output of a channel from its state (0 when off).
uint8_t ChannelOutput(uint8_t channel);

// Stepping of the generators into the difference buffer (sound/render.cpp).
void RenderChannels(uint32_t cycles);  // advances every playing channel by cycles from Mix.Elapsed
void RemixLevels();                    // weights from NR50/NR51 and the level now, with the step to it
                                       // (a DAC switched off holds its last level in RestLevel)
void ReloadCountdown(uint8_t channel); // the full period of the channel's next step
