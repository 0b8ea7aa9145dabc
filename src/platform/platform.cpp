/*
 * Holds the current platform in a function-local static that Install swaps, handing the old one
 * back, while ScopedPlatform keeps that for its destructor.
 */
#include "platform/platform.h"

#include <cstdio>
#include <cstdlib>

namespace hestrel::platform {
namespace {
std::unique_ptr<Platform>& Slot() {
  static std::unique_ptr<Platform> current;
  return current;
}
}  // namespace

Platform& Current() {
  auto& p = Slot();
  if (!p) {
    std::fputs("hestrel: no platform installed\n", stderr);
    std::abort();
  }
  return *p;
}

bool HasCurrent() { return Slot() != nullptr; }

std::unique_ptr<Platform> Install(std::unique_ptr<Platform> p) {
  std::unique_ptr<Platform> old = std::move(Slot());
  Slot() = std::move(p);
  return old;
}

ScopedPlatform::ScopedPlatform(std::unique_ptr<Platform> p) : mine_(p.get()) {
  // mine_ was set from p before this line, since the move leaves p null.
  previous_ = Install(std::move(p));
}

ScopedPlatform::~ScopedPlatform() { Install(std::move(previous_)); }

}  // namespace hestrel::platform
