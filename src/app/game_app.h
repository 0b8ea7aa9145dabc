// The program's outermost layer: the application class that plugs the engine
// into the application frame, the window object that owns the screen and runs
// the set-up, the frame loop and the shut-down, the display switch, the quit
// confirmation and the hook that turns window messages into engine requests.
#pragma once

#include <memory>

#include "platform/app/app_frame.h"
#include "platform/graphics/screen.h"
#include "platform/graphics/surface.h"

namespace hestrel {

class GameApp;
class GameWindowObject;

class MenuCommandHook : public platform::WindowMessageHook {
 public:
  explicit MenuCommandHook(GameWindowObject* owner) : owner_(owner) {}
  int32_t OnMessage(platform::WindowHandle window, const platform::WindowMessage& message) override;

 private:
  GameWindowObject* owner_;
};

class GameWindowObject : public platform::CAppMainObject {
 public:
  GameWindowObject();
  ~GameWindowObject() override;

  void Run();
  void SwitchDisplayMode();
  void UpdateScreenMenuMarks();

  platform::CAppWindowBase* application = nullptr;
  platform::CDIBDraw screen;
  MenuCommandHook menu_hook{this};
  platform::CBlitPlane cursor_image;
  platform::CBlitPlane blank_image;
};

// True unless the player answered Yes to "ゲームを終了しますか？".
bool ConfirmQuit();

class GameApp : public platform::CAppWindowBase {
 public:
  GameWindowObject* window_object() const { return window_object_; }

 protected:
  int FillWindowOptions(platform::WindowOptions& options) override;
  int OnCreate() override { return 0; }
  void Main() override;
  int32_t QueryClose() override;

 private:
  GameWindowObject* window_object_ = nullptr;
};

}  // namespace hestrel
