// Keyboard, mouse and joystick from SDL events, in the terms the engine asks
// for: DirectInput scan codes, mouse positions in game pixels and presses
// latched until they are taken, so a tap shorter than a frame is not lost.
#pragma once

#include <SDL.h>

#include "platform/facilities.h"

namespace hestrel::platform::sdl {

// The DirectInput scan code for an SDL scancode; 0 for keys the engine has
// no code for.
int DikFromScancode(SDL_Scancode scancode);

class SdlInput : public IInputSource {
 public:
  SdlInput();
  ~SdlInput() override;
  SdlInput(const SdlInput&) = delete;
  SdlInput& operator=(const SdlInput&) = delete;

  bool IsKeyDown(int scanCode) const override;
  bool TakeKeyPress(int scanCode) override;
  void MousePosition(int& x, int& y) const override;
  void WarpMouse(int x, int y) override;
  bool IsMouseDown(int button) const override;
  bool TakeMousePress(int button) override;
  bool IsJoystickDown(int code) const override;

  // The window whose drawing area mouse positions are relative to, and the
  // renderer whose logical size maps window pixels to game pixels; both null
  // while there is no window.
  void SetWindow(SDL_Window* window, SDL_Renderer* renderer);
  // Where the game area starts in the renderer's logical pixels (below the
  // menu bar's strip): mouse positions are taken relative to it.
  void SetGameTop(int top) { game_top_ = top; }
  // Keyboard, mouse and joystick device events; others are ignored.
  void HandleEvent(const SDL_Event& event);
  // After a modal box: presses latched meanwhile are dropped, and keys and
  // buttons still held count as up until they are released, so the key or
  // click that closed the box does not reach the game.
  void ForgetPresses();

 private:
  void OpenJoystick();
  void CloseJoystick();

  static constexpr int kKeys = 256;
  static constexpr int kButtons = 3;
  bool keys_[kKeys] = {};
  bool key_pressed_[kKeys] = {};
  bool key_held_over_[kKeys] = {};
  bool mouse_[kButtons] = {};
  bool mouse_pressed_[kButtons] = {};
  bool mouse_held_over_[kButtons] = {};
  int mouse_x_ = 0;
  int mouse_y_ = 0;
  int game_top_ = 0;
  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  SDL_GameController* controller_ = nullptr;
  SDL_Joystick* joystick_ = nullptr;  // used only when no game controller is attached
};

}  // namespace hestrel::platform::sdl
