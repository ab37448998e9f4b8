// The desktop's sound queue, played as its device would: in callbacks of 512 frames. A
// steady or slowly rising signal shows every fade and crossfade as a series of small steps.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "host/sound_queue.h"

namespace {

constexpr uint32_t CallbackFrames = 512;

// Pushes frames whose both sides hold value(n) for frame n of the pushes so far.
template <typename Value>
void Push(uint32_t frames, uint32_t& pushed, Value value) {
  std::vector<int16_t> samples;
  for (uint32_t i = 0; i < frames; i++, pushed++) samples.insert(samples.end(), 2, int16_t(value(pushed)));
  SoundQueuePush(samples.data(), frames);
}

// Plays whole callbacks and appends the left side of what they play.
void Play(uint32_t callbacks, std::vector<int>& played) {
  int16_t out[2 * CallbackFrames];
  for (uint32_t c = 0; c < callbacks; c++) {
    SoundQueuePlay(out, CallbackFrames);
    for (uint32_t i = 0; i < CallbackFrames; i++) played.push_back(out[2 * i]);
  }
}

int LargestStep(const std::vector<int>& played) {
  int largest = 0;
  for (size_t i = 1; i < played.size(); i++) largest = std::max(largest, std::abs(played[i] - played[i - 1]));
  return largest;
}

// An underrun fades the sound out from the last frame played; the queue then stays silent
// until enough frames wait, and fades back in.
TEST(SoundQueueTest, AnUnderrunFadesOutAndBackIn) {
  constexpr int Level = 9600;
  auto steady = [](uint32_t) { return Level; };
  SoundQueueReset();
  uint32_t pushed = 0;
  std::vector<int> played;
  Push(QueueResumeFrames - 1, pushed, steady);
  Play(2, played);
  EXPECT_EQ(*std::max_element(played.begin(), played.end()), 0) << "silent until enough frames wait";
  Push(CallbackFrames * 4, pushed, steady);
  Play(4, played);
  EXPECT_EQ(played.back(), Level);
  Play(6, played);  // runs dry in the middle of a callback
  EXPECT_EQ(SoundQueue.Underruns.load(), 1u);
  EXPECT_EQ(played.back(), 0);
  EXPECT_EQ(std::count(played.begin(), played.end(), Level), int(pushed - QueueFadeFrames)) << "every frame pushed played";
  Push(QueueResumeFrames, pushed, steady);
  Play(2, played);
  EXPECT_EQ(played.back(), Level);
  EXPECT_LE(LargestStep(played), Level / int(QueueFadeFrames) + 1);
  EXPECT_EQ(SoundQueue.Underruns.load(), 1u);
}

// A shift moves the play position through a crossfade: over a signal that rises by one per
// frame the output never jumps, and after the crossfade it goes on from the shifted frame.
TEST(SoundQueueTest, AShiftCrossfadesToItsNewPosition) {
  struct Case {
    int32_t Shift;
    int32_t Moved;  // how far the position moves
  } cases[] = {{4000, 4000}, {-3000, -3000}, {-20000, -int32_t(QueueMaxRepeatFrames)}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Shift);
    SoundQueueReset();
    uint32_t pushed = 0;
    std::vector<int> played;
    auto rising = [](uint32_t n) { return int(n); };
    Push(QueueResumeFrames + 30000, pushed, rising);
    Play(24, played);  // past the fade in: frame n plays frame n
    const uint32_t waiting = SoundQueueWaiting();
    SoundQueueShift(c.Shift);
    EXPECT_EQ(SoundQueueWaiting(), uint32_t(int32_t(waiting) - c.Shift));
    Play(2, played);
    EXPECT_EQ(played.back(), int(played.size() - 1) + c.Moved);
    EXPECT_LE(LargestStep(std::vector<int>(played.begin() + 24 * CallbackFrames, played.end())),
              std::abs(c.Moved) / int(QueueCrossfadeFrames) + 2);
  }
  // A queue full to its capacity takes no more frames: those a shift back plays again stay.
  SoundQueueReset();
  uint32_t pushed = 0;
  Push(SoundQueueFrames, pushed, [](uint32_t) { return 1; });
  EXPECT_EQ(SoundQueueWaiting(), QueueCapacity);
}

}  // namespace
