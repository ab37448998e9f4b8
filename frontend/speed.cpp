// Changes of speed and the fast-forward pace.
#include "frontend/speed.h"

#include "core/machine.h"
#include "frontend/frame_end.h"
#include "host/host.h"
#include "sound/sound.h"

uint8_t Speed = SpeedReal;
double FastStartSeconds = 0;
uint64_t FastStartCycles = 0;
double FastFrameSeconds = 1.0 / FallbackDisplayRate;
double LastFastPresent = 0;

namespace {

void StartFastPace(double now) {
  FastStartSeconds = now;
  FastStartCycles = Machine.TotalCycles;
}

}  // namespace

void MuteSoundOffRealSpeed() { SoundSetMuted(Speed != SpeedReal || NoSpeedLimit == 1); }

void SetSpeed(SpeedMode mode) {
  if (mode == Speed) return;
  Speed = mode;
  MuteSoundOffRealSpeed();
  const double now = HostClockSeconds();
  switch (mode) {
    case SpeedReal:  // the emulated time so far corresponds to the host time now
      Machine.PaceReference = now - double(Machine.TotalCycles) / CyclesPerSecond;
      break;
    case SpeedFast: {
      StartFastPace(now);
      const double rate = HostDisplayRate();
      FastFrameSeconds = 1.0 / (rate > 0 ? rate : FallbackDisplayRate);
      LastFastPresent = now;  // the frame on the screen was shown just now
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
  if (NoSpeedLimit) return;
  for (;;) {
    const double now = HostClockSeconds();
    const double elapsed = now - FastStartSeconds;
    const double emulated = Machine.TotalCycles >= FastStartCycles
                                ? double(Machine.TotalCycles - FastStartCycles) / (CyclesPerSecond * FastForwardFactor)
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
  if (now >= LastFastPresent && now - LastFastPresent < FastFrameSeconds) return false;
  LastFastPresent = now;
  return true;
}

void ResetSpeed() {
  Speed = SpeedReal;
  FastStartSeconds = 0;
  FastStartCycles = 0;
  FastFrameSeconds = 1.0 / FallbackDisplayRate;
  LastFastPresent = 0;
}
