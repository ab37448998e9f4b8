// Changes of speed and the fast-forward pace.
#include "frontend/speed.h"

#include "core/machine.h"
#include "frontend/frame_end.h"
#include "host/host.h"
#include "sound/sound.h"

PaceState Pace;

namespace {

void StartFastPace(double now) {
  Pace.FastStartSeconds = now;
  Pace.FastStartCycles = Machine.TotalCycles;
}

}  // namespace

void MuteSoundOffRealSpeed() { SoundSetMuted(Pace.Speed != SpeedReal || Frames.NoSpeedLimit == 1); }

void SetSpeed(SpeedMode mode) {
  if (mode == Pace.Speed) return;
  Pace.Speed = mode;
  MuteSoundOffRealSpeed();
  const double now = HostClockSeconds();
  switch (mode) {
    case SpeedReal:  // the emulated time so far corresponds to the host time now
      Machine.PaceReference = now - double(Machine.TotalCycles) / CyclesPerSecond;
      break;
    case SpeedFast: {
      StartFastPace(now);
      const double rate = HostDisplayRate();
      Pace.FastFrameSeconds = 1.0 / (rate > 0 ? rate : FallbackDisplayRate);
      Pace.LastFastPresent = now;  // the frame on the screen was shown just now
      break;
    }
    case SpeedPaused:
      break;
  }
}

// The pace counts from a start of its own, not from PaceReference, so that leaving it needs
// nothing but a new reference. A reset, a loaded state, a clock that jumps or a host that
// cannot keep up take the target far from the host clock; the pace then starts afresh instead
// of stalling or racing to make up the difference.
void LimitFastSpeed() {
  if (Frames.NoSpeedLimit) return;
  for (;;) {
    const double now = HostClockSeconds();
    const double elapsed = now - Pace.FastStartSeconds;
    const double emulated = Machine.TotalCycles >= Pace.FastStartCycles
                                ? double(Machine.TotalCycles - Pace.FastStartCycles) / (CyclesPerSecond * FastForwardFactor)
                                : -1.0;
    if (emulated < 0 || emulated - elapsed > FastRestartSeconds || elapsed - emulated > FastRestartSeconds) {
      StartFastPace(now);
      return;
    }
    if (elapsed >= emulated) return;
    HostSleepMs(PaceSleepMs);
  }
}

bool FastFrameDue() {
  const double now = HostClockSeconds();
  if (now >= Pace.LastFastPresent && now - Pace.LastFastPresent < Pace.FastFrameSeconds) return false;
  Pace.LastFastPresent = now;
  return true;
}
