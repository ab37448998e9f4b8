// Speeds other than the console's own: paused, and fast-forward at up to eight times real
// speed. The main loop chooses the speed from the keys the host reports; the end of each frame
// follows it: the fast pace replaces the speed limiter and presents no more frames than the
// display shows. Nothing of this reaches the emulated machine.
#pragma once
#include <cstdint>

enum SpeedMode : uint8_t {
  SpeedReal = 0,    // the console's speed, held by the speed limiter
  SpeedPaused = 1,  // no instruction runs; the main loop waits for the host
  SpeedFast = 2,    // fast-forward
};

constexpr double FastForwardFactor = 8.0;     // the fast pace, in console speeds
constexpr double FastRestartSeconds = 0.25;   // the fast pace starts afresh when it is this far off
constexpr double FallbackDisplayRate = 60.0;  // frames per second when the host does not know its display's

struct PaceState {
  uint8_t Speed = SpeedReal;                            // SpeedMode now; SpeedReal at start
  double FastStartSeconds = 0;                          // host seconds at which the fast pace was last started
  uint64_t FastStartCycles = 0;                         // TotalCycles at that moment
  double FastFrameSeconds = 1.0 / FallbackDisplayRate;  // host seconds between two presented frames while fast (1 / display rate)
  double LastFastPresent = 0;                           // host seconds of the last frame presented while fast
};
extern PaceState Pace;

// The one place where the speed changes; every change of what "real speed" means (sound, the
// limiter's reference) follows here. Back at real speed the limiter counts from now, so that
// neither a pause nor fast-forward is caught up or paid back afterwards.
void SetSpeed(SpeedMode mode);
// Whether the emulation runs at the console's speed now (false while paused or fast).
inline bool AtRealSpeed() { return Pace.Speed == SpeedReal; }
// Sound plays only at the console's speed: muted while paused or fast, and with NoSpeedLimit.
void MuteSoundOffRealSpeed();
// The fast pace: sleeps in 1 ms steps until the host clock has caught up with eight times
// the emulated time since FastStartSeconds; off with NoSpeedLimit.
void LimitFastSpeed();
// Whether a finished frame is shown while fast: only once a display frame has passed since the last.
bool FastFrameDue();
