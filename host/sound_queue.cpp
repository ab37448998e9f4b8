/*
 * A single-writer, single-reader ring of stereo frames: SoundQueuePush fills cells and advances
 * Written, and SoundQueuePlay reads them and advances Played, both free-running uint32 counters
 * whose difference is the frames waiting. SoundQueueShift only adds to a pending request, which
 * the player later carries out as a crossfade from the current position to a shifted one. When the
 * ring runs dry, the player fades the last frame to silence and stays starved until
 * QueueResumeFrames wait, then fades back in.
 */
#include "host/sound_queue.h"

#include <algorithm>
#include <cstring>

SoundQueueState SoundQueue;

namespace {

// a and b weighted (steps - step) : step.
int16_t Blend(int16_t a, int16_t b, uint32_t step, uint32_t steps) {
  // Integer division truncates, e.g. a=100, b=200, step=1, steps=4 gives (300+200)/4=125.
  return int16_t((int32_t(a) * int32_t(steps - step) + int32_t(b) * int32_t(step)) / int32_t(steps));
}

// Starts the shift asked for, where the frames it needs are there: forward, the frames
// skipped and the crossfade's; back, the crossfade's. While silent, a shift forward is made
// at once and one back is dropped.
void StartShift(uint32_t written, uint32_t& played) {
  SoundQueueState& q = SoundQueue;
  // The whole pending request is taken at once, so shifts added during a crossfade wait for the
  // next one.
  int32_t shift = q.Shift.exchange(0, std::memory_order_relaxed);
  const uint32_t waiting = written - played;
  if (q.Starved) {
    if (shift > 0) played += std::min(uint32_t(shift), waiting);
    return;
  }
  if (shift > 0) {
    if (waiting <= QueueCrossfadeFrames) return;
    // Clamped so the shifted read position plus a full crossfade stays within the frames written.
    shift = int32_t(std::min(uint32_t(shift), waiting - QueueCrossfadeFrames));
  } else if (shift < 0) {
    if (waiting < QueueCrossfadeFrames) return;
    // Backward jumps are bounded because the ring's older cells are overwritten by later pushes.
    shift = std::max(shift, -int32_t(QueueMaxRepeatFrames));
  } else {
    return;
  }
  q.CrossfadeShift = shift;
  q.CrossfadeLeft = QueueCrossfadeFrames;
}

}  // namespace

void SoundQueueReset() {
  SoundQueueState& q = SoundQueue;
  std::memset(q.Ring, 0, sizeof q.Ring);
  q.Written.store(0);
  q.Played.store(0);
  q.Shift.store(0);
  q.Underruns.store(0);
  q.Starved = true;
  q.FadeOut = q.FadeIn = q.CrossfadeLeft = 0;
  q.CrossfadeShift = 0;
  q.Last[0] = q.Last[1] = 0;
}

void SoundQueuePush(const int16_t* samples, uint32_t frames) {
  SoundQueueState& q = SoundQueue;
  const uint32_t played = q.Played.load(std::memory_order_acquire);
  const uint32_t written = q.Written.load(std::memory_order_relaxed);
  const uint32_t waiting = written - played;
  // Frames past free capacity are dropped; a full queue accepts none.
  frames = std::min(frames, waiting < QueueCapacity ? QueueCapacity - waiting : 0);
  for (uint32_t i = 0; i < frames; i++) {
    int16_t* cell = q.Ring[(written + i) % SoundQueueFrames];
    cell[0] = samples[2 * i];
    cell[1] = samples[2 * i + 1];
  }
  q.Written.store(written + frames, std::memory_order_release);
}

uint32_t SoundQueueWaiting() {
  const SoundQueueState& q = SoundQueue;
  // The pending shift is subtracted so callers see the level after it, clamped since it may exceed
  // what waits.
  const int64_t waiting = int64_t(q.Written.load(std::memory_order_acquire) - q.Played.load(std::memory_order_acquire)) -
                          q.Shift.load(std::memory_order_relaxed);
  return uint32_t(std::clamp<int64_t>(waiting, 0, SoundQueueFrames));
}

void SoundQueueShift(int32_t frames) { SoundQueue.Shift.fetch_add(frames, std::memory_order_relaxed); }

void SoundQueuePlay(int16_t* out, uint32_t frames) {
  SoundQueueState& q = SoundQueue;
  const uint32_t written = q.Written.load(std::memory_order_acquire);
  uint32_t played = q.Played.load(std::memory_order_relaxed);
  if (q.CrossfadeLeft == 0) StartShift(written, played);
  if (q.Starved && written - played >= QueueResumeFrames) {
    q.Starved = false;
    q.FadeIn = QueueFadeFrames;
  }
  for (uint32_t i = 0; i < frames; i++) {
    int16_t* frame = out + 2 * i;
    if (!q.Starved && played == written) {  // ran dry: the fade starts from the last frame played
      q.Starved = true;
      q.FadeOut = QueueFadeFrames;
      q.FadeIn = 0;
      q.Underruns.fetch_add(1, std::memory_order_relaxed);
    }
    if (q.Starved) {
      // Counts down to 0, after which the output is silence.
      const uint32_t left = q.FadeOut > 0 ? --q.FadeOut : 0;
      frame[0] = Blend(0, q.Last[0], left, QueueFadeFrames);
      frame[1] = Blend(0, q.Last[1], left, QueueFadeFrames);
      continue;
    }
    const int16_t* cell = q.Ring[played % SoundQueueFrames];
    int16_t left = cell[0], right = cell[1];
    if (q.CrossfadeLeft > 0) {
      const int16_t* other = q.Ring[(played + uint32_t(q.CrossfadeShift)) % SoundQueueFrames];
      // Step runs 1 to QueueCrossfadeFrames out of QueueCrossfadeFrames+1, so neither end is
      // purely one source.
      const uint32_t step = QueueCrossfadeFrames + 1 - q.CrossfadeLeft;
      left = Blend(left, other[0], step, QueueCrossfadeFrames + 1);
      right = Blend(right, other[1], step, QueueCrossfadeFrames + 1);
      // For a backward shift, the unsigned add wraps and moves played back.
      if (--q.CrossfadeLeft == 0) played += uint32_t(q.CrossfadeShift);
    }
    if (q.FadeIn > 0) {
      const uint32_t step = QueueFadeFrames + 1 - q.FadeIn--;
      left = Blend(0, left, step, QueueFadeFrames + 1);
      right = Blend(0, right, step, QueueFadeFrames + 1);
    }
    frame[0] = q.Last[0] = left;
    frame[1] = q.Last[1] = right;
    played++;
  }
  // Release publishes the freed cells to the pushing side.
  q.Played.store(played, std::memory_order_release);
}
