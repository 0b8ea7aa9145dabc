// The desktop opener: hands a file or an address to xdg-open, which picks the
// program the desktop has for it.
#pragma once

#include <string>

#include "platform/facilities.h"

namespace hestrel::platform {

class SpawnShell : public IShell {
 public:
  // The opener's program name, looked up on PATH; tests may name another.
  explicit SpawnShell(std::string program = "xdg-open");

  // Starts the opener with the target as its one argument (no shell between,
  // so nothing in the target is interpreted), its output to /dev/null, and
  // returns at once. The opener is started from a short-lived child that is
  // reaped here, so it leaves no zombie and SIGCHLD handling is untouched.
  // False when the opener could not be started.
  bool Open(const std::string& hostTarget) override;

 private:
  std::string program_;
};

}  // namespace hestrel::platform
