// The real backend: the facilities built on SDL2 and the host.
#pragma once

#include <memory>

#include "platform/platform.h"

namespace hestrel::platform::sdl {

std::unique_ptr<Platform> MakeSdlPlatform();

}  // namespace hestrel::platform::sdl
