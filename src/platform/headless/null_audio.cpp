/*
 * Each clock move runs CatchUp, which renders the frames now due into captured_ while capturing,
 * else into scratch_. rendered_ counts frames since construction. captureStart_ is taken from it,
 * so Peak can turn clock times into positions in captured_.
 */
#include "platform/headless/null_audio.h"

#include <algorithm>
#include <cmath>

#include "platform/headless/headless.h"

namespace hestrel::platform::headless {

NullAudioDevice::NullAudioDevice(FakeClock& clock)
    : clock_(clock), mixer_(std::make_shared<AudioMixer>()), startMs_(clock.NowMs()) {
  clock_.SetAdvanceListener([this] { CatchUp(); });
}

// The listener holds this, so the clock must outlive the device and drop it here.
NullAudioDevice::~NullAudioDevice() { clock_.SetAdvanceListener(nullptr); }

void NullAudioDevice::CatchUp() {
  // Counted from the total time, so rounding does not add up: ten 1 ms moves reach 441 frames, not
  // 440.
  const uint64_t due = (clock_.NowMs() - startMs_) * AudioMixer::kRate / 1000;
  while (rendered_ < due) {
    const size_t n = static_cast<size_t>(std::min<uint64_t>(due - rendered_, 4096));
    float* out;
    if (capture_) {
      captured_.resize(captured_.size() + 2 * n);
      out = captured_.data() + captured_.size() - 2 * n;
    } else {
      scratch_.resize(2 * n);
      out = scratch_.data();
    }
    mixer_->Render(out, n);
    rendered_ += n;
  }
}

void NullAudioDevice::SetCapture(bool on) {
  // Frames already due are rendered under the old setting first.
  CatchUp();
  capture_ = on;
  if (on) {
    captured_.clear();
    captureStart_ = rendered_;
  }
}

float NullAudioDevice::Peak(uint64_t fromMs, uint64_t toMs) const {
  // Times outside the capture clamp to its ends; an empty range gives 0.
  auto frameAt = [this](uint64_t ms) {
    const uint64_t f = ms <= startMs_ ? 0 : (ms - startMs_) * AudioMixer::kRate / 1000;
    const uint64_t rel = f <= captureStart_ ? 0 : f - captureStart_;
    return std::min<uint64_t>(rel, captured_.size() / 2);
  };
  float peak = 0.0f;
  for (uint64_t i = 2 * frameAt(fromMs); i < 2 * frameAt(toMs); ++i) {
    peak = std::max(peak, std::fabs(captured_[i]));
  }
  return peak;
}

}  // namespace hestrel::platform::headless
