#include "platform/sdl/sdl_platform.h"

#include <SDL.h>

#include <cstdio>

#include "platform/app/spawn_shell.h"
#include "platform/app/system_clock.h"
#include "platform/sdl/instance_guard.h"
#include "platform/sdl/quit_signal.h"
#include "platform/sdl/sdl_audio.h"
#include "platform/sdl/sdl_input.h"
#include "platform/sdl/sdl_menu.h"
#include "platform/sdl/sdl_msgbox.h"
#include "platform/sdl/sdl_window.h"
#include "platform/text/freetype_font.h"

namespace hestrel::platform::sdl {
namespace {

constexpr Uint32 kSubsystems = SDL_INIT_VIDEO | SDL_INIT_GAMECONTROLLER | SDL_INIT_JOYSTICK;
int g_live_bundles = 0;

}  // namespace

SdlPlatform::SdlPlatform() {
  // The program's own handlers turn SIGINT and SIGTERM into a quit message.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  // Closing the window is reported once, as the window's close event.
  SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
  ++g_live_bundles;
  sdl_started_ = SDL_Init(kSubsystems) == 0;
  if (!sdl_started_) std::fprintf(stderr, "hestrel: SDL did not start: %s\n", SDL_GetError());
  InstallQuitSignals();

  auto in = std::make_unique<SdlInput>();
  auto win = std::make_unique<SdlWindow>(*in);
  auto guard = std::make_unique<SocketInstanceGuard>();
  SocketInstanceGuard* g = guard.get();
  // A raise request ends a minimised wait, so the game can bring itself forward.
  win->SetWakeCheck([g] { return g->HasPendingConnection(); });
  clock = std::make_unique<SystemClock>();
  audio = std::make_unique<SdlAudioDevice>();
  messageBox = std::make_unique<SdlMessageBox>(*win, *in);
  auto bar = std::make_unique<SdlMenuBar>(*win, *in);
  win->SetMenuBar(bar.get());
  menuBar = std::move(bar);
  window = std::move(win);
  input = std::move(in);
  instanceGuard = std::move(guard);
  shell = std::make_unique<SpawnShell>();
  fontRasterizer = MakeFreeTypeRasterizer();
}

SdlPlatform::~SdlPlatform() {
  // Everything that may hold SDL objects goes before SDL itself; the box
  // refers to the window and the input, the window to the input.
  messageBox.reset();
  window.reset();
  input.reset();
  menuBar.reset();
  dialogHost.reset();
  audio.reset();
  shell.reset();
  instanceGuard.reset();
  fontRasterizer.reset();
  fontCatalog.reset();
  UninstallQuitSignals();
  if (sdl_started_) SDL_QuitSubSystem(kSubsystems);
  if (--g_live_bundles == 0) SDL_Quit();
}

SdlWindow& SdlPlatform::sdlWindow() { return static_cast<SdlWindow&>(*window); }

std::unique_ptr<SdlPlatform> MakeSdlPlatform() { return std::make_unique<SdlPlatform>(); }

}  // namespace hestrel::platform::sdl
