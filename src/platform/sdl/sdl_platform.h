// The real backend: the facilities built on SDL2 and the host.
#pragma once

#include <memory>

#include "platform/platform.h"

namespace hestrel::platform::sdl {

class SdlWindow;

// The SDL bundle: clock, window, input, audio, message boxes and the instance
// guard. SDL is started with the bundle and shut down when the last bundle
// goes; SIGINT and SIGTERM become a quit message while it lives.
class SdlPlatform : public Platform {
 public:
  SdlPlatform();
  ~SdlPlatform() override;

  SdlWindow& sdlWindow();

 private:
  bool sdl_started_ = false;
};

std::unique_ptr<SdlPlatform> MakeSdlPlatform();

}  // namespace hestrel::platform::sdl
