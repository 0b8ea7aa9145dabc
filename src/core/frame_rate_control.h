// Frame pacing and measuring: sleeps to the next frame, keeps the duration of
// the last frame (the clock of script waits, cell animations, the message
// window and the block game) and a smoothed frame time, from which the block
// game's speed factor comes.
#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "platform/app/timer.h"

namespace hestrel {

class HFrameRateControl {
 public:
  static constexpr int kRingSize = 32;

  HFrameRateControl();
  ~HFrameRateControl();

  // Creates the timers (the frame timer at 1000 / period frames per second)
  // and resets the measuring.
  void Init();
  void Teardown();
  void Reset();
  // Takes the time sample of an active frame.
  void Sample();
  // Sleeps until the next frame is due.
  void WaitFrame();
  // Smoothed frame time as a percentage of the nominal period, at most the cap.
  uint32_t GetSpeedFactor() const;

  // Current time minus previous time: the length of the last frame in ms.
  uint32_t GetLastFrameDuration() const { return current_time_ - previous_time_; }

  void SetPeriod(uint32_t ms) { period_ = ms; }
  uint32_t GetPeriod() const { return period_; }
  void SetFPS(int fps);
  void SetSpeedCap(uint32_t cap) { speed_cap_ = cap; }

  uint32_t GetCurrentTime() const { return current_time_; }
  uint32_t GetPreviousTime() const { return previous_time_; }
  uint32_t GetCurrentFrame() const { return current_frame_; }
  uint32_t GetPreviousFrame() const { return previous_frame_; }
  uint32_t GetAverage() const { return average_; }
  int64_t GetSum() const { return sum_; }
  int GetRingIndex() const { return ring_index_; }
  const std::array<uint32_t, kRingSize>& GetRing() const { return ring_; }

 private:
  uint32_t period_ = 50;
  uint32_t current_time_ = 0;
  uint32_t current_frame_ = 0;
  uint32_t previous_time_ = 0;
  uint32_t previous_frame_ = 0;
  std::unique_ptr<platform::ElapsedTimer> elapsed_;
  std::unique_ptr<platform::CFrameTimer> frame_timer_;
  std::array<uint32_t, kRingSize> ring_{};
  int ring_index_ = 0;
  uint32_t average_ = 0;
  // Kept wide and never below zero: a long frame in the ring's first slot
  // followed by very short frames would otherwise wrap the sum.
  int64_t sum_ = 0;
  uint32_t speed_cap_ = 199;
};

}  // namespace hestrel
