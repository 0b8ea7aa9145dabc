// The current platform: the bundle of OS facilities supplied by one backend.
//
// The program installs the SDL bundle (or the headless one for --headless);
// tests install a fresh headless bundle per test with ScopedPlatform.
#pragma once

#include <memory>

#include "platform/app/msgbox.h"
#include "platform/app/timer.h"
#include "platform/facilities.h"

namespace hestrel::platform {

struct Platform {
  std::unique_ptr<IClock> clock;
  std::unique_ptr<IMessageBox> messageBox;
  std::unique_ptr<IWindow> window;
  std::unique_ptr<IMenuBar> menuBar;
  std::unique_ptr<IDialogHost> dialogHost;
  std::unique_ptr<IInputSource> input;
  std::unique_ptr<IAudioDevice> audio;
  std::unique_ptr<IShell> shell;
  std::unique_ptr<IInstanceGuard> instanceGuard;
  std::unique_ptr<IFontRasterizer> fontRasterizer;
  std::unique_ptr<IFontCatalog> fontCatalog;

  virtual ~Platform() = default;
};

// The installed platform. Aborts with a message when none is installed.
Platform& Current();
bool HasCurrent();

// Installs p as the current platform and returns the one it replaces.
std::unique_ptr<Platform> Install(std::unique_ptr<Platform> p);

// Installs a platform for the lifetime of the object and puts the previous
// one back afterwards.
class ScopedPlatform {
 public:
  explicit ScopedPlatform(std::unique_ptr<Platform> p);
  ~ScopedPlatform();
  ScopedPlatform(const ScopedPlatform&) = delete;
  ScopedPlatform& operator=(const ScopedPlatform&) = delete;

  Platform& get() { return *mine_; }

 private:
  Platform* mine_;
  std::unique_ptr<Platform> previous_;
};

}  // namespace hestrel::platform
