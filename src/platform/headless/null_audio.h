// The headless audio device: the kit's mixer rendered on the main thread as
// the fake clock moves, ms * 44100 / 1000 frames for every ms, so that play
// state, positions, ends, loops, fades and stop tails behave exactly as with
// a real device. What it renders can be kept for tests to measure.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/audio/software_mixer.h"
#include "platform/facilities.h"

namespace hestrel::platform::headless {

class FakeClock;

class NullAudioDevice : public IAudioDevice {
 public:
  explicit NullAudioDevice(FakeClock& clock);
  ~NullAudioDevice() override;
  NullAudioDevice(const NullAudioDevice&) = delete;
  NullAudioDevice& operator=(const NullAudioDevice&) = delete;

  std::shared_ptr<AudioMixer> Mixer() override { return mixer_; }

  // Renders up to the clock's present time.
  void CatchUp();
  // On: keeps what is rendered from now on (interleaved stereo), dropping
  // what was kept before. Off: stops keeping, and keeps what it has.
  void SetCapture(bool on);
  const std::vector<float>& Captured() const { return captured_; }
  // The largest absolute sample kept between two clock times (ms).
  float Peak(uint64_t fromMs, uint64_t toMs) const;

 private:
  FakeClock& clock_;
  std::shared_ptr<AudioMixer> mixer_;
  uint64_t startMs_;
  uint64_t rendered_ = 0;
  bool capture_ = false;
  uint64_t captureStart_ = 0;  // the frame at which captured_ begins
  std::vector<float> captured_;
  std::vector<float> scratch_;
};

}  // namespace hestrel::platform::headless
