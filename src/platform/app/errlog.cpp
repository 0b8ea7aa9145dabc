/*
 * Keeps the latest message and a bounded history in one process-wide state behind a mutex. The
 * integer overloads of Out turn their value into text and end in the string overload, which stores
 * the message and then passes it to the echo function, if one is set.
 */
#include "platform/app/errlog.h"

#include <cstdio>
#include <deque>
#include <mutex>

namespace hestrel::platform {
namespace {

struct LogState {
  std::mutex mutex;
  std::string last;
  std::deque<std::string> history;
  std::function<void(const std::string&)> echo;
};

LogState& State() {
  static LogState state;
  return state;
}

}  // namespace

void ErrorLog::Out(const std::string& sjis) {
  LogState& s = State();
  std::function<void(const std::string&)> echo;
  {
    std::lock_guard<std::mutex> lock(s.mutex);
    s.last = sjis;
    s.history.push_back(sjis);
    while (s.history.size() > kHistorySize) s.history.pop_front();
    // The echo is copied under the lock and called after it, so an echo that calls Last or History
    // does not deadlock on the mutex.
    echo = s.echo;
  }
  if (echo) echo(sjis);
}

void ErrorLog::SetEcho(std::function<void(const std::string&)> echo) {
  LogState& s = State();
  std::lock_guard<std::mutex> lock(s.mutex);
  s.echo = std::move(echo);
}

void ErrorLog::Out(const char* format, int value) {
  char buffer[1024];
  // A longer result is cut to 1023 characters and the closing null.
  std::snprintf(buffer, sizeof buffer, format, value);
  Out(std::string(buffer));
}

void ErrorLog::Out(int value) { Out(std::to_string(value)); }

std::string ErrorLog::Last() {
  LogState& s = State();
  std::lock_guard<std::mutex> lock(s.mutex);
  return s.last;
}

std::vector<std::string> ErrorLog::History() {
  LogState& s = State();
  std::lock_guard<std::mutex> lock(s.mutex);
  return {s.history.begin(), s.history.end()};
}

void ErrorLog::Clear() {
  LogState& s = State();
  std::lock_guard<std::mutex> lock(s.mutex);
  s.last.clear();
  s.history.clear();
}

}  // namespace hestrel::platform
