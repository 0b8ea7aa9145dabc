// The real audio device: SDL's audio callback pulls 44.1 kHz stereo float
// from the kit's mixer. When no audio device opens, one line says so and a
// thread renders the mixer at real time into nothing, so that sounds still
// end and the game's pacing holds; the audio libraries print nothing of
// their own.
#pragma once

#include <SDL.h>

#include <atomic>
#include <memory>
#include <thread>

#include "platform/audio/software_mixer.h"
#include "platform/facilities.h"

namespace hestrel::platform::sdl {

class SdlAudioDevice : public IAudioDevice {
 public:
  SdlAudioDevice();
  ~SdlAudioDevice() override;
  SdlAudioDevice(const SdlAudioDevice&) = delete;
  SdlAudioDevice& operator=(const SdlAudioDevice&) = delete;

  std::shared_ptr<AudioMixer> Mixer() override { return mixer_; }
  // Whether SDL opened an audio device (else the silent thread runs).
  bool IsOpen() const { return device_ != 0; }

 private:
  static void Callback(void* self, Uint8* stream, int len);
  void SilentLoop();

  std::shared_ptr<AudioMixer> mixer_;
  bool subsystem_ = false;
  SDL_AudioDeviceID device_ = 0;
  std::atomic<bool> quit_{false};
  std::thread silent_;
};

}  // namespace hestrel::platform::sdl
