// The desktop host's sound output: an SDL audio device, 48,000 Hz stereo 16-bit, whose
// callback plays from the sound queue (host/sound_queue.h). A machine where no device opens
// (no sound card, no sound server) plays nothing and says nothing.
#define SDL_MAIN_HANDLED
#include <SDL.h>

#include "host/host.h"
#include "host/sound_queue.h"

namespace {

constexpr Uint16 DeviceBufferFrames = 480;  // the device's own buffer, 10 ms
constexpr int BytesPerFrame = 2 * sizeof(int16_t);

SDL_AudioDeviceID Device = 0;  // 0: none open

void PlayFromQueue(void*, Uint8* stream, int length) {
  SoundQueuePlay(reinterpret_cast<int16_t*>(stream), uint32_t(length / BytesPerFrame));
}

}  // namespace

HostSoundKind HostOpenSound() {
  if (Device != 0) return HostSoundDevice;
  SDL_SetMainReady();
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return HostSoundNone;
  SDL_AudioSpec wanted{};
  wanted.freq = int(HostSoundRate);
  wanted.format = AUDIO_S16SYS;
  wanted.channels = 2;
  wanted.samples = DeviceBufferFrames;
  wanted.callback = PlayFromQueue;
  SoundQueueReset();
  SDL_AudioSpec obtained{};
  Device = SDL_OpenAudioDevice(nullptr, 0, &wanted, &obtained, 0);  // SDL converts to the device's format
  if (Device == 0) {
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return HostSoundNone;
  }
  SDL_PauseAudioDevice(Device, 0);
  return HostSoundDevice;
}

void HostQueueSound(const int16_t* samples, uint32_t frames) {
  if (Device != 0 && frames > 0) SoundQueuePush(samples, frames);
}

uint32_t HostSoundQueued() { return Device != 0 ? SoundQueueWaiting() : 0; }

void HostShiftSound(int32_t frames) {
  if (Device != 0) SoundQueueShift(frames);
}
