#include "platform/sdl/sdl_audio.h"

#include <dlfcn.h>

#include <chrono>
#include <cstdio>
#include <vector>

#include "platform/app/errlog.h"

namespace hestrel::platform::sdl {
namespace {

// ALSA's error handler: source file, line, function, error number, then a
// printf format and its arguments.
using AlsaErrorHandler = void (*)(const char*, int, const char*, int, const char*, ...);

void IgnoreAlsaError(const char*, int, const char*, int, const char*, ...) {}

// When no sound server answers, SDL falls back on ALSA, and the ALSA library
// prints every step of its failure to stderr (nine lines on a machine with
// no sound card) before our own one line. Its error printing is sent to a
// handler that prints nothing, in the one copy of the library that SDL loads
// too. The library stays loaded for the life of the program, as the handler
// must; without it there is nothing to quiet.
void QuietAlsa() {
  static void* const library = [] {
    void* lib = dlopen("libasound.so.2", RTLD_NOW | RTLD_LOCAL);
    if (!lib) return lib;
    using SetHandler = int (*)(AlsaErrorHandler);
    if (auto set = reinterpret_cast<SetHandler>(dlsym(lib, "snd_lib_error_set_handler"))) {
      set(&IgnoreAlsaError);
    }
    return lib;
  }();
  (void)library;
}

}  // namespace

SdlAudioDevice::SdlAudioDevice() : mixer_(std::make_shared<AudioMixer>()) {
  mixer_->SetSynthEnabled(true);
  QuietAlsa();
  subsystem_ = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
  if (subsystem_) {
    SDL_AudioSpec want{};
    want.freq = AudioMixer::kRate;
    want.format = AUDIO_F32SYS;
    want.channels = 2;
    want.samples = 1024;
    want.callback = &SdlAudioDevice::Callback;
    want.userdata = this;
    SDL_AudioSpec have{};
    // No changes allowed: SDL converts to whatever the hardware takes.
    device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
  }
  if (device_ != 0) {
    SDL_PauseAudioDevice(device_, 0);
    return;
  }
  std::fprintf(stderr, "hestrel: no audio device (%s); sound is silent\n", SDL_GetError());
  ErrorLog::Out("audio: no audio device; sound is silent");
  silent_ = std::thread([this] { SilentLoop(); });
}

SdlAudioDevice::~SdlAudioDevice() {
  if (device_ != 0) SDL_CloseAudioDevice(device_);
  quit_ = true;
  if (silent_.joinable()) silent_.join();
  if (subsystem_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void SdlAudioDevice::Callback(void* self, Uint8* stream, int len) {
  auto* d = static_cast<SdlAudioDevice*>(self);
  d->mixer_->Render(reinterpret_cast<float*>(stream), static_cast<size_t>(len) / (2 * sizeof(float)));
}

void SdlAudioDevice::SilentLoop() {
  using Clock = std::chrono::steady_clock;
  const auto start = Clock::now();
  uint64_t rendered = 0;
  std::vector<float> scratch;
  while (!quit_) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    const auto us = std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - start);
    const uint64_t due = static_cast<uint64_t>(us.count()) * AudioMixer::kRate / 1000000;
    if (due <= rendered) continue;
    const size_t n = static_cast<size_t>(due - rendered);
    scratch.resize(2 * n);
    mixer_->Render(scratch.data(), n);
    rendered = due;
  }
}

}  // namespace hestrel::platform::sdl
