// The desktop's sound queue: the frames the sound unit hands over wait in a ring until the
// audio device's callback plays them. The callback notices an underrun at the frame it
// happens: the sound fades out from the last frame played, stays silent until the queue
// holds enough again, and fades back in. A shift that the sound unit asks for moves the play
// position forward (over a burst that followed a stall) or back (playing some frames again)
// through a short crossfade, so that the queue returns to its target without a gap. One
// thread pushes, another (the device's) plays; neither waits for the other.
#pragma once
#include <atomic>
#include <cstdint>

constexpr uint32_t SoundQueueFrames = 1 << 16;         // ring size, 1.37 s at 48,000 Hz
constexpr uint32_t QueueFadeFrames = 96;               // 2 ms fade out and back in around an underrun
constexpr uint32_t QueueCrossfadeFrames = 240;         // 5 ms crossfade of a shift
constexpr uint32_t QueueResumeFrames = 2400;           // 50 ms waiting: playing resumes after an underrun
constexpr uint32_t QueueMaxRepeatFrames = 9600;        // a shift back goes at most 200 ms
// The frames behind the play position that a shift back may still play are never overwritten.
constexpr uint32_t QueueCapacity = SoundQueueFrames - QueueMaxRepeatFrames - QueueCrossfadeFrames;

struct SoundQueueState {
  int16_t Ring[SoundQueueFrames][2];  // left, right; frame n at n % SoundQueueFrames
  std::atomic<uint32_t> Written;      // frames pushed since the reset (wraps)
  std::atomic<uint32_t> Played;       // position of the next frame to play (wraps)
  std::atomic<int32_t> Shift;         // shift asked for and not started yet, frames
  std::atomic<uint32_t> Underruns;    // underruns since the reset
  // The playing side's own state.
  bool Starved;                       // silent after an underrun until QueueResumeFrames wait
  uint32_t FadeOut;                   // 0..QueueFadeFrames frames of the fade to silence left
  uint32_t FadeIn;                    // 0..QueueFadeFrames frames of the fade back in left
  uint32_t CrossfadeLeft;             // 0..QueueCrossfadeFrames frames of a shift's crossfade left
  int32_t CrossfadeShift;             // the shift that crossfade makes
  int16_t Last[2];                    // the last frame played
};
extern SoundQueueState SoundQueue;

// Empties the queue before the device starts; it starts silent, as after an underrun.
void SoundQueueReset();
// Appends frames (left, right, left, right ...); frames beyond QueueCapacity waiting are dropped.
void SoundQueuePush(const int16_t* samples, uint32_t frames);
// Frames waiting to be played, with a shift asked for already taken off.
uint32_t SoundQueueWaiting();
// Asks the playing side to move its position by frames (forward skips, back repeats).
void SoundQueueShift(int32_t frames);
// The device's callback: the next frames to play.
void SoundQueuePlay(int16_t* out, uint32_t frames);
