// Time for the kit: the clock facility, the millisecond timer and the frame timer.
#pragma once

#include <cstdint>

namespace hestrel::platform {

struct LocalTime {
  int year = 0;    // e.g. 2026
  int month = 0;   // 1..12
  int day = 0;     // 1..31
  int hour = 0;    // 0..23
  int minute = 0;  // 0..59
  int second = 0;  // 0..59
};

// The clock facility. The real one is the monotonic clock; the headless one is
// a fake that moves only when someone sleeps or advances it.
class IClock {
 public:
  virtual ~IClock() = default;
  // Monotonic milliseconds since an arbitrary origin.
  virtual uint64_t NowMs() = 0;
  // Sleeps (never spins) for ms milliseconds.
  virtual void SleepMs(uint32_t ms) = 0;
  // Sleeps until NowMs() reaches ms; returns at once when it already has.
  virtual void SleepUntilMs(uint64_t ms) = 0;
  virtual LocalTime LocalNow() = 0;
  // The system tick count: milliseconds, wrapping at 2^32.
  uint32_t TickCount() { return static_cast<uint32_t>(NowMs()); }
};

// The clock of the current platform.
IClock& Clock();

// Milliseconds since the last Reset, wrapping at 2^32 like the system timer.
class ElapsedTimer {
 public:
  ElapsedTimer();
  void Reset();
  uint32_t Get() const;

 private:
  uint64_t start_ = 0;
};

// Sleeps to the next frame time at a set rate. Frame n of a schedule is due
// at base + n * 1000 / fps milliseconds, computed in integers, so 60 fps gives
// 16, 17, 17 ms steps without drift. A frame more than 249 ms late restarts the
// schedule instead of being caught up; three or more frames late raises the
// skip flag.
class CFrameTimer {
 public:
  CFrameTimer();
  void SetFPS(int fps);
  int GetFPS() const { return fps_; }
  void WaitFrame();
  bool IsSkip() const { return skip_; }
  // Restarts the schedule at the present time.
  void ResetTimer();

 private:
  int fps_ = 60;
  uint64_t base_ = 0;
  uint64_t frame_ = 0;
  bool skip_ = false;
};

}  // namespace hestrel::platform
