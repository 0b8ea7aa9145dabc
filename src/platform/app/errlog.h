// The kit's error log. It keeps the last message and writes nothing to disk;
// a bounded history of recent messages is kept for tests and the headless run.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace hestrel::platform {

class ErrorLog {
 public:
  static constexpr size_t kHistorySize = 256;

  // Messages are Shift-JIS text.
  static void Out(const std::string& sjis);
  // A printf format with one integer, e.g. "scope_size %d".
  static void Out(const char* format, int value);
  // A number alone.
  static void Out(int value);

  // Also hands every message to echo (the headless run prints them); an empty
  // function turns that off.
  static void SetEcho(std::function<void(const std::string& sjis)> echo);

  static std::string Last();
  // Oldest first, at most kHistorySize entries.
  static std::vector<std::string> History();
  static void Clear();
};

}  // namespace hestrel::platform
