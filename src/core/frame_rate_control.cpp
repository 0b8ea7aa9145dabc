#include "core/frame_rate_control.h"

namespace hestrel {

HFrameRateControl::HFrameRateControl() = default;
HFrameRateControl::~HFrameRateControl() = default;

void HFrameRateControl::Init() {
  elapsed_ = std::make_unique<platform::ElapsedTimer>();
  frame_timer_ = std::make_unique<platform::CFrameTimer>();
  frame_timer_->SetFPS(period_ ? static_cast<int>(1000 / period_) : 60);
  Reset();
}

void HFrameRateControl::Teardown() {
  elapsed_.reset();
  frame_timer_.reset();
}

void HFrameRateControl::SetFPS(int fps) {
  if (frame_timer_) frame_timer_->SetFPS(fps);
}

void HFrameRateControl::Reset() {
  current_time_ = previous_time_ = 0;
  current_frame_ = previous_frame_ = 0;
  if (elapsed_) elapsed_->Reset();
  ring_index_ = 0;
  average_ = period_;
  sum_ = static_cast<int64_t>(period_) * kRingSize;
  ring_.fill(period_);
}

void HFrameRateControl::Sample() {
  previous_time_ = current_time_;
  previous_frame_ = current_frame_;
  current_time_ = elapsed_ ? elapsed_->Get() : 0;
  current_frame_ = period_ ? current_time_ / period_ : 0;
  const uint32_t d = current_time_ - previous_time_;
  // A pause, a dialog or a window drag: the times move on, the average does not.
  if (d >= 200) return;
  ring_[ring_index_] = d;
  // Not a moving sum: the average is taken away, except at the last slot, so
  // the average follows the frame times as a running mean with weight 1/32.
  const uint32_t s = ring_index_ == kRingSize - 1 ? ring_[0] : average_;
  sum_ += static_cast<int64_t>(d) - static_cast<int64_t>(s);
  if (sum_ < 0) sum_ = 0;
  average_ = static_cast<uint32_t>(static_cast<uint64_t>(sum_) >> 5);
  ring_index_ = ring_index_ == kRingSize - 1 ? 0 : ring_index_ + 1;
}

void HFrameRateControl::WaitFrame() {
  if (frame_timer_) frame_timer_->WaitFrame();
}

uint32_t HFrameRateControl::GetSpeedFactor() const {
  if (period_ == 0) return speed_cap_;
  const uint32_t factor = average_ * 100u / period_;
  return factor > speed_cap_ ? speed_cap_ : factor;
}

}  // namespace hestrel
