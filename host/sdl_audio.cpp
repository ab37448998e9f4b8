// The desktop host's sound output: an SDL audio device fed from its queue, 48,000 Hz stereo
// 16-bit. A machine where no device opens (no sound card, no sound server) plays nothing and
// says nothing.
#define SDL_MAIN_HANDLED
#include <SDL.h>

#include "host/host.h"

namespace {

constexpr Uint16 DeviceBufferFrames = 512;  // the device's own buffer, about 11 ms
constexpr uint32_t BytesPerFrame = 2 * sizeof(int16_t);

SDL_AudioDeviceID Device = 0;  // 0: none open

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
  wanted.callback = nullptr;  // fed through SDL_QueueAudio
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
  if (Device != 0 && frames > 0) SDL_QueueAudio(Device, samples, frames * BytesPerFrame);
}

uint32_t HostSoundQueued() { return Device != 0 ? SDL_GetQueuedAudioSize(Device) / BytesPerFrame : 0; }

void HostDropSound() {
  if (Device != 0) SDL_ClearQueuedAudio(Device);
}
