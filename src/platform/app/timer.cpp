/*
 * Elapsed time and frame pacing both rest on the current platform's clock, fetched anew at each
 * use, so a fake clock drives them as well as the real one.
 */
#include "platform/app/timer.h"

#include "platform/platform.h"

namespace hestrel::platform {

IClock& Clock() { return *Current().clock; }

ElapsedTimer::ElapsedTimer() { Reset(); }

void ElapsedTimer::Reset() { start_ = Clock().NowMs(); }

uint32_t ElapsedTimer::Get() const { return static_cast<uint32_t>(Clock().NowMs() - start_); }

CFrameTimer::CFrameTimer() { ResetTimer(); }

void CFrameTimer::SetFPS(int fps) {
  // A rate of at least 1 keeps WaitFrame from dividing by zero.
  fps_ = fps > 0 ? fps : 1;
  ResetTimer();
}

void CFrameTimer::ResetTimer() {
  base_ = Clock().NowMs();
  frame_ = 0;
  skip_ = false;
}

void CFrameTimer::WaitFrame() {
  IClock& clock = Clock();
  ++frame_;
  const uint64_t target = base_ + frame_ * 1000u / static_cast<uint64_t>(fps_);
  const uint64_t now = clock.NowMs();
  if (now < target) {
    skip_ = false;
    clock.SleepUntilMs(target);
    return;
  }
  const uint64_t late = now - target;
  // Three frame periods late or more: 3 * 1000 / fps, compared without rounding.
  skip_ = late * static_cast<uint64_t>(fps_) >= 3000u;
  // At 60 fps the skip flag rises from 50 ms late and the schedule restarts from 250 ms. At 10 fps
  // a frame 250 ms late restarts it without raising the flag.
  if (late > 249) {
    base_ = now;
    frame_ = 0;
  }
}

}  // namespace hestrel::platform
