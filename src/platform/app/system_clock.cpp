/*
 * Time is read and slept through POSIX calls and converted between milliseconds and seconds with
 * nanoseconds. NowMs and SleepUntilMs must share the monotonic clock, because deadlines are
 * computed from NowMs values; only LocalNow uses wall-clock time.
 */
#include "platform/app/system_clock.h"

#include <cerrno>
#include <ctime>

namespace hestrel::platform {

uint64_t SystemClock::NowMs() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<uint64_t>(ts.tv_sec) * 1000u + static_cast<uint64_t>(ts.tv_nsec) / 1000000u;
}

void SystemClock::SleepMs(uint32_t ms) {
  timespec ts{static_cast<time_t>(ms / 1000), static_cast<long>(ms % 1000) * 1000000L};
  // An interrupted nanosleep writes the remaining time back into ts, so each retry sleeps only for
  // what is left.
  while (nanosleep(&ts, &ts) == -1 && errno == EINTR) {
  }
}

void SystemClock::SleepUntilMs(uint64_t ms) {
  // An absolute deadline on the monotonic clock, so interruptions do not drift.
  timespec ts{static_cast<time_t>(ms / 1000), static_cast<long>(ms % 1000) * 1000000L};
  while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &ts, nullptr) == EINTR) {
  }
}

LocalTime SystemClock::LocalNow() {
  time_t now = time(nullptr);
  tm t{};
  localtime_r(&now, &t);
  // The C library counts years from 1900 and months from 0.
  return {t.tm_year + 1900, t.tm_mon + 1, t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec};
}

}  // namespace hestrel::platform
