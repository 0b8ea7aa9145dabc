/*
 * Runs the game's window from set-up to shut-down and turns window messages into engine requests.
 * GameApp::Main creates a GameWindowObject, whose Run initialises the engine and then pumps
 * messages, updates and draws until one of those steps says stop. Menu commands and maximising
 * reach the engine through a hook that lives as long as the window object. The engine is reached
 * through g_system, which must be set before FillWindowOptions is called, and its two full-screen
 * flags decide when the loop switches the display.
 */
#include "app/game_app.h"

#include "core/game_system.h"
#include "core/texts.h"
#include "platform/app/msgbox.h"
#include "platform/platform.h"

namespace hestrel {

namespace {
constexpr uint32_t kWindowStyle = 0x00CB0000;  // caption, system menu, min and max boxes

// A chosen window-menu command, by its id.
void RouteMenuCommand(GameWindowObject& owner, int id) {
  namespace id_of = menu_command;
  HGameSystem& game = *g_system;
  // The engine gets the first say: the id less kCommandBase is tried as a menu function, and the
  // fixed commands below are looked at when that returns false.
  if (game.RunMenuFunction(id - HMenuBar::kCommandBase)) return;
  switch (id) {
    case id_of::kQuit:
      if (!ConfirmQuit() && owner.application) owner.application->Close();
      break;
    case id_of::kRewind: game.RequestRewind(); break;
    case id_of::kMessageSkip: game.RequestMessageSkip(); break;
    case id_of::kSystemVersion: game.ShowSystemVersion(); break;
    default:  // the settings dialogs' items and unknown ids
      break;
  }
}

}  // namespace

bool ConfirmQuit() {
  return !platform::AskYesNo(kQuitQuestion, kQuitCaption, /*defaultNo=*/true, /*topmost=*/true);
}

int32_t MenuCommandHook::OnMessage(platform::WindowHandle, const platform::WindowMessage& message) {
  HGameSystem& game = *g_system;
  switch (message.kind) {
    case platform::WindowMessage::kSize:
      if (message.wParam == platform::kSizeMaximised) {
        // The request flag has to be set first, because SwitchDisplayMode reads it to choose
        // between full screen and window.
        game.requested_full_screen = true;
        owner_->SwitchDisplayMode();
      }
      break;
    case platform::WindowMessage::kCommand:
      // The command id is the low 16 bits of wParam; 0x00010005 is routed as 5.
      RouteMenuCommand(*owner_, static_cast<int>(message.wParam & 0xFFFF));
      break;
    default:
      break;
  }
  return 0;
}

GameWindowObject::GameWindowObject() {
  application = platform::CAppManager::GetMyApp();
  // Main later stores itself in application, and the destructor takes the hook off that pointer,
  // so both must be the same object for the removal to match.
  if (application) application->AddWindowHook(&menu_hook);
}

GameWindowObject::~GameWindowObject() {
  if (application) application->RemoveWindowHook(&menu_hook);
}

void GameWindowObject::UpdateScreenMenuMarks() {
  HGameSystem& game = *g_system;
  // The mode is read back from the screen, not from the request, so the checked item shows what is
  // really in force.
  game.full_screen_shown = screen.IsFullScreen();
  if (platform::IMenuBar* menu = platform::Current().menuBar.get()) {
    menu->Check(menu_command::kFullScreen, game.full_screen_shown);
    menu->Check(menu_command::kWindow, !game.full_screen_shown);
  }
}

void GameWindowObject::SwitchDisplayMode() {
  HGameSystem& game = *g_system;
  // Keep the picture across the change: the drawing surface may be replaced.
  platform::CBlitPlane keep;
  keep.CreateAndClear(game.screen_width, game.screen_height);
  if (platform::CDIBPlane32* old = screen.GetSecondary()) keep.Blt(*old, 0, 0);

  bool full = false;
  int w = 0, h = 0, bpp = 0;
  // Of these values just bpp is used below: the present depth is tried first for full screen, then
  // 16, 24 and 32 bits.
  screen.GetDisplayMode(full, w, h, bpp);
  screen.BeginChangeDisplay();
  if (game.requested_full_screen) {
    screen.TestDisplayMode(game.screen_width, game.screen_height, true, bpp);
    screen.TestDisplayMode(game.screen_width, game.screen_height, true, 16);
    screen.TestDisplayMode(game.screen_width, game.screen_height, true, 24);
    screen.TestDisplayMode(game.screen_width, game.screen_height, true, 32);
  } else {
    screen.TestDisplayMode(game.screen_width, game.screen_height, false, 0);
  }
  screen.EndChangeDisplay();
  // Both flags take the mode really in force, so a refused change is not
  // retried by the loop on its own.
  game.requested_full_screen = game.current_full_screen = screen.IsFullScreen();

  // The surface is fetched again because a pointer taken before the change may be stale, and
  // g_screen_surface has to follow it.
  if (platform::CDIBPlane32* now = screen.GetSecondary()) {
    now->Blt(keep, 0, 0);
    g_screen_surface = now;
  }
  UpdateScreenMenuMarks();
}

void GameWindowObject::Run() {
  HGameSystem& game = *g_system;
  // Set-up.
  screen.SetDisplay(false, game.screen_width, game.screen_height, 0);
  if (application) application->SetWaitWhileMinimised(true);
  game.frame_rate.SetPeriod(16);
  game.frame_rate.SetFPS(60);
  game.frame_rate.Reset();
  game.frame_rate.SetSpeedCap(199);
  // The menu is built on the window's bar before the engine sets its marks.
  game.menu.Build();
  game.Init(&screen, &cursor_image, &blank_image, platform::GetMyWindowHandle());
  g_screen_surface = screen.GetSecondary();
  // The display was opened as a window above, so a full-screen request is carried out here, once
  // the engine is initialised.
  if (game.requested_full_screen) {
    SwitchDisplayMode();
  } else {
    UpdateScreenMenuMarks();
  }

  // The frame loop.
  for (;;) {
    if (!application || !application->PumpMessage()) break;
    if (game.IsActive()) {
      // A false from Update leaves the loop before Draw, so that last frame is not drawn.
      if (!game.Update()) break;
      game.Draw();
    } else if (!game.Idle()) {
      break;
    }
    // Picks up a request made during the frame. With requested true and current false the switch
    // is tried; if it is refused both become false and the next pass does nothing.
    if (game.requested_full_screen != game.current_full_screen) SwitchDisplayMode();
  }

  // Shut-down.
  game.Shutdown();
}

int GameApp::FillWindowOptions(platform::WindowOptions& options) {
  HGameSystem& game = *g_system;
  // Startup runs before the caption and size are read, so what it sets in them reaches the window.
  game.Startup();
  options.caption = game.caption;
  options.className = "HESTREL";
  options.width = game.screen_width;
  options.height = game.screen_height;
  options.style = kWindowStyle;
  return 0;
}

void GameApp::Main() {
  auto object = std::make_unique<GameWindowObject>();
  // A borrowed pointer, set while the object exists; QueryClose tells by it whether there is a
  // game to ask about.
  window_object_ = object.get();
  object->application = this;
  object->Run();
  object.reset();
  window_object_ = nullptr;
}

// Gives 1 when the player wants to stay and 0 on Yes. Without a window object no question is put
// and the result is 0.
int32_t GameApp::QueryClose() { return window_object_ ? (ConfirmQuit() ? 1 : 0) : 0; }

}  // namespace hestrel
