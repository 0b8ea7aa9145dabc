// The host's clock: CLOCK_MONOTONIC milliseconds, nanosleep and localtime_r.
#pragma once

#include "platform/app/timer.h"

namespace hestrel::platform {

class SystemClock : public IClock {
 public:
  uint64_t NowMs() override;
  void SleepMs(uint32_t ms) override;
  void SleepUntilMs(uint64_t ms) override;
  LocalTime LocalNow() override;
};

}  // namespace hestrel::platform
