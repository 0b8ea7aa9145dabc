/*
 * Turns SDL's event stream into key, button and pointer state that the game reads at its own pace.
 * HandleEvent writes that state; the Is methods read what is down now, and the Take methods read
 * and clear a latch set by the press. A third set of flags, filled by ForgetPresses, hides what is
 * still held until its release arrives. The joystick takes another path: its buttons and axes are
 * asked of SDL at each call, and events serve just to choose the device.
 */
#include "platform/sdl/sdl_input.h"

#include <cmath>

#include "platform/input/dik.h"

namespace hestrel::platform::sdl {
namespace {

// Stick deflection (of 32767) that counts as a direction.
constexpr int kStickDeadZone = 16000;

bool InRange(int v, int n) { return v >= 0 && v < n; }

// The result indexes the mouse_ arrays, so it has to stay below kButtons. Buttons without a slot
// give -1, which HandleEvent drops once it has taken the pointer position.
int ButtonIndex(Uint8 sdlButton) {
  switch (sdlButton) {
    case SDL_BUTTON_LEFT: return 0;
    case SDL_BUTTON_RIGHT: return 1;
    case SDL_BUTTON_MIDDLE: return 2;
    default: return -1;
  }
}

}  // namespace

// The row tables rest on DirectInput codes running without a gap along a keyboard row. SDL numbers
// letters alphabetically, so its value can't be used as an offset: E is entry 2 of the top row and
// gives DIK_Q + 2, which is DIK_E. The order inside each table therefore matters.
int DikFromScancode(SDL_Scancode s) {
  // Letters by keyboard row, as the scan codes run.
  static constexpr SDL_Scancode kTopRow[] = {
      SDL_SCANCODE_Q, SDL_SCANCODE_W, SDL_SCANCODE_E, SDL_SCANCODE_R, SDL_SCANCODE_T,
      SDL_SCANCODE_Y, SDL_SCANCODE_U, SDL_SCANCODE_I, SDL_SCANCODE_O, SDL_SCANCODE_P};
  static constexpr SDL_Scancode kHomeRow[] = {
      SDL_SCANCODE_A, SDL_SCANCODE_S, SDL_SCANCODE_D, SDL_SCANCODE_F, SDL_SCANCODE_G,
      SDL_SCANCODE_H, SDL_SCANCODE_J, SDL_SCANCODE_K, SDL_SCANCODE_L};
  static constexpr SDL_Scancode kBottomRow[] = {SDL_SCANCODE_Z, SDL_SCANCODE_X, SDL_SCANCODE_C,
                                                SDL_SCANCODE_V, SDL_SCANCODE_B, SDL_SCANCODE_N,
                                                SDL_SCANCODE_M};
  for (int i = 0; i < 10; ++i) {
    if (s == kTopRow[i]) return DIK_Q + i;
  }
  for (int i = 0; i < 9; ++i) {
    if (s == kHomeRow[i]) return DIK_A + i;
  }
  for (int i = 0; i < 7; ++i) {
    if (s == kBottomRow[i]) return DIK_Z + i;
  }
  // SDL numbers 1..9 then 0, as the scan codes do.
  if (s >= SDL_SCANCODE_1 && s <= SDL_SCANCODE_0) return DIK_1 + (s - SDL_SCANCODE_1);
  // F11 and F12 are left to the switch, because their DirectInput codes don't follow on from F10.
  if (s >= SDL_SCANCODE_F1 && s <= SDL_SCANCODE_F10) return DIK_F1 + (s - SDL_SCANCODE_F1);
  switch (s) {
    case SDL_SCANCODE_ESCAPE: return DIK_ESCAPE;
    case SDL_SCANCODE_RETURN: return DIK_RETURN;
    case SDL_SCANCODE_KP_ENTER: return DIK_NUMPADENTER;
    case SDL_SCANCODE_SPACE: return DIK_SPACE;
    case SDL_SCANCODE_LCTRL: return DIK_LCONTROL;
    case SDL_SCANCODE_RCTRL: return DIK_RCONTROL;
    case SDL_SCANCODE_LSHIFT: return DIK_LSHIFT;
    case SDL_SCANCODE_RSHIFT: return DIK_RSHIFT;
    case SDL_SCANCODE_LALT: return DIK_LMENU;
    case SDL_SCANCODE_RALT: return DIK_RMENU;
    case SDL_SCANCODE_TAB: return DIK_TAB;
    case SDL_SCANCODE_BACKSPACE: return DIK_BACK;
    case SDL_SCANCODE_UP: return DIK_UP;
    case SDL_SCANCODE_DOWN: return DIK_DOWN;
    case SDL_SCANCODE_LEFT: return DIK_LEFT;
    case SDL_SCANCODE_RIGHT: return DIK_RIGHT;
    case SDL_SCANCODE_KP_8: return DIK_NUMPAD8;
    case SDL_SCANCODE_KP_2: return DIK_NUMPAD2;
    case SDL_SCANCODE_KP_4: return DIK_NUMPAD4;
    case SDL_SCANCODE_KP_6: return DIK_NUMPAD6;
    case SDL_SCANCODE_KP_7: return DIK_NUMPAD7;
    case SDL_SCANCODE_KP_9: return DIK_NUMPAD9;
    case SDL_SCANCODE_KP_1: return DIK_NUMPAD1;
    case SDL_SCANCODE_KP_3: return DIK_NUMPAD3;
    case SDL_SCANCODE_KP_5: return DIK_NUMPAD5;
    case SDL_SCANCODE_KP_0: return DIK_NUMPAD0;
    case SDL_SCANCODE_KP_PERIOD: return DIK_DECIMAL;
    case SDL_SCANCODE_F11: return DIK_F11;
    case SDL_SCANCODE_F12: return DIK_F12;
    case SDL_SCANCODE_HOME: return DIK_HOME;
    case SDL_SCANCODE_END: return DIK_END;
    case SDL_SCANCODE_PAGEUP: return DIK_PRIOR;
    case SDL_SCANCODE_PAGEDOWN: return DIK_NEXT;
    case SDL_SCANCODE_INSERT: return DIK_INSERT;
    case SDL_SCANCODE_DELETE: return DIK_DELETE;
    default: return 0;
  }
}

// This opens a device only if SDL's joystick subsystem is already running. If it isn't, a later
// device event tries again.
SdlInput::SdlInput() { OpenJoystick(); }

SdlInput::~SdlInput() { CloseJoystick(); }

// keys_ tells the real state and key_held_over_ masks it. A code outside the table reads as up
// rather than indexing past the array.
bool SdlInput::IsKeyDown(int scanCode) const {
  return InRange(scanCode, kKeys) && keys_[scanCode] && !key_held_over_[scanCode];
}

// The latch is separate from keys_, so a key pressed and released between two calls still gives
// true once. A second call gives false until the key goes down again.
bool SdlInput::TakeKeyPress(int scanCode) {
  if (!InRange(scanCode, kKeys)) return false;
  const bool pressed = key_pressed_[scanCode];
  key_pressed_[scanCode] = false;
  return pressed;
}

// With the pointer over the window, or with no window at all, this is the position from the last
// event or warp. Otherwise it is worked out afresh, and the result may be negative or beyond the
// game area.
void SdlInput::MousePosition(int& x, int& y) const {
  x = mouse_x_;
  y = mouse_y_;
  if (!window_ || !renderer_ || SDL_GetMouseFocus() == window_) return;
  // Outside the window no events arrive: follow the pointer on the desktop.
  int gx = 0, gy = 0, wx = 0, wy = 0;
  // Both positions are in desktop coordinates, so their difference is relative to the window: a
  // pointer at 450 with the window at 500 gives -50, which the renderer then scales to logical
  // pixels.
  SDL_GetGlobalMouseState(&gx, &gy);
  SDL_GetWindowPosition(window_, &wx, &wy);
  float lx = 0, ly = 0;
  SDL_RenderWindowToLogical(renderer_, gx - wx, gy - wy, &lx, &ly);
  // Rounds down, as a plain cast goes towards zero: -0.5, just left of the window, must become -1
  // and not 0, which is a column of the picture.
  x = static_cast<int>(std::floor(lx));
  y = static_cast<int>(std::floor(ly)) - game_top_;
}

// The position is stored first, so MousePosition answers with the new place before SDL reports the
// motion, and also while there is no window.
void SdlInput::WarpMouse(int x, int y) {
  mouse_x_ = x;
  mouse_y_ = y;
  if (!window_ || !renderer_) return;
  int wx = 0, wy = 0;
  // Adds the game_top_ that the event code subtracts: game row 10 with a top of 24 is logical row
  // 34.
  SDL_RenderLogicalToWindow(renderer_, static_cast<float>(x), static_cast<float>(y + game_top_),
                            &wx, &wy);
  SDL_WarpMouseInWindow(window_, wx, wy);
}

bool SdlInput::IsMouseDown(int button) const {
  return InRange(button, kButtons) && mouse_[button] && !mouse_held_over_[button];
}

bool SdlInput::TakeMousePress(int button) {
  if (!InRange(button, kButtons)) return false;
  const bool pressed = mouse_pressed_[button];
  mouse_pressed_[button] = false;
  return pressed;
}

// Codes 0 to 3 are up, down, left and right, and 4 and 5 are the first two buttons. An open game
// controller is asked alone, even if a plain joystick is connected too. Stick y grows downwards,
// so up is the negative side, and a value of exactly 16000 either way is still at rest.
bool SdlInput::IsJoystickDown(int code) const {
  if (controller_) {
    SDL_GameController* c = controller_;
    const int x = SDL_GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_LEFTX);
    const int y = SDL_GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_LEFTY);
    auto button = [c](SDL_GameControllerButton b) { return SDL_GameControllerGetButton(c, b) != 0; };
    switch (code) {
      case 0: return button(SDL_CONTROLLER_BUTTON_DPAD_UP) || y < -kStickDeadZone;
      case 1: return button(SDL_CONTROLLER_BUTTON_DPAD_DOWN) || y > kStickDeadZone;
      case 2: return button(SDL_CONTROLLER_BUTTON_DPAD_LEFT) || x < -kStickDeadZone;
      case 3: return button(SDL_CONTROLLER_BUTTON_DPAD_RIGHT) || x > kStickDeadZone;
      case 4: return button(SDL_CONTROLLER_BUTTON_A);
      case 5: return button(SDL_CONTROLLER_BUTTON_B);
      default: return false;
    }
  }
  if (joystick_) {
    SDL_Joystick* j = joystick_;
    // Plain joysticks differ in what they have. A missing hat counts as centred and a missing axis
    // as 0, so the other controls still work.
    const Uint8 hat = SDL_JoystickNumHats(j) > 0 ? SDL_JoystickGetHat(j, 0) : SDL_HAT_CENTERED;
    const int x = SDL_JoystickNumAxes(j) > 0 ? SDL_JoystickGetAxis(j, 0) : 0;
    const int y = SDL_JoystickNumAxes(j) > 1 ? SDL_JoystickGetAxis(j, 1) : 0;
    switch (code) {
      case 0: return (hat & SDL_HAT_UP) || y < -kStickDeadZone;
      case 1: return (hat & SDL_HAT_DOWN) || y > kStickDeadZone;
      case 2: return (hat & SDL_HAT_LEFT) || x < -kStickDeadZone;
      case 3: return (hat & SDL_HAT_RIGHT) || x > kStickDeadZone;
      case 4: return SDL_JoystickNumButtons(j) > 0 && SDL_JoystickGetButton(j, 0);
      case 5: return SDL_JoystickNumButtons(j) > 1 && SDL_JoystickGetButton(j, 1);
      default: return false;
    }
  }
  return false;
}

// Stores the pointers without owning them. They must be set to null before the window or renderer
// is destroyed, since MousePosition and WarpMouse use them whenever both are set.
void SdlInput::SetWindow(SDL_Window* window, SDL_Renderer* renderer) {
  window_ = window;
  renderer_ = renderer;
}

void SdlInput::HandleEvent(const SDL_Event& e) {
  switch (e.type) {
    case SDL_KEYDOWN: {
      // Auto-repeat is ignored, or a key held through ForgetPresses could latch a new press
      // without ever being released.
      if (e.key.repeat) break;
      const int code = DikFromScancode(e.key.keysym.scancode);
      if (code == 0) break;
      if (!keys_[code]) key_pressed_[code] = true;
      keys_[code] = true;
      break;
    }
    case SDL_KEYUP: {
      const int code = DikFromScancode(e.key.keysym.scancode);
      if (code == 0) break;
      keys_[code] = false;
      // The release ends the mask, so the next press of this key counts again.
      key_held_over_[code] = false;
      break;
    }
    case SDL_MOUSEMOTION:
      // With a logical size set, SDL has already mapped these to game pixels.
      mouse_x_ = e.motion.x;
      mouse_y_ = e.motion.y - game_top_;
      break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      // A click carries its own position, so the pointer is right even if no motion event came
      // before it.
      mouse_x_ = e.button.x;
      mouse_y_ = e.button.y - game_top_;
      const int b = ButtonIndex(e.button.button);
      if (b < 0) break;
      if (e.type == SDL_MOUSEBUTTONDOWN) {
        if (!mouse_[b]) mouse_pressed_[b] = true;
        mouse_[b] = true;
      } else {
        mouse_[b] = false;
        mouse_held_over_[b] = false;
      }
      break;
    }
    case SDL_WINDOWEVENT:
      // Keys released while another window has the focus never reach us:
      // forget what was down rather than keep it held.
      if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
        // The masks go as well. If one stayed after a release that was never seen, the next press
        // of that key would read as up.
        for (int i = 0; i < kKeys; ++i) keys_[i] = key_pressed_[i] = key_held_over_[i] = false;
        for (int i = 0; i < kButtons; ++i) mouse_[i] = mouse_pressed_[i] = mouse_held_over_[i] = false;
      }
      break;
    case SDL_JOYDEVICEADDED:
    case SDL_JOYDEVICEREMOVED:
    case SDL_CONTROLLERDEVICEADDED:
    case SDL_CONTROLLERDEVICEREMOVED:
      // The event isn't looked into: OpenJoystick compares what is open with what is attached now,
      // so several events for one device do no harm.
      OpenJoystick();
      break;
    default:
      break;
  }
}

// Copies the held state into the masks and leaves keys_ and mouse_ true. If Enter closed a box and
// is still down, keys_ and the mask are both true and IsKeyDown gives false; its release clears
// both, and the next press is seen as usual.
void SdlInput::ForgetPresses() {
  for (int i = 0; i < kKeys; ++i) {
    key_pressed_[i] = false;
    key_held_over_[i] = keys_[i];
  }
  for (int i = 0; i < kButtons; ++i) {
    mouse_pressed_[i] = false;
    mouse_held_over_[i] = mouse_[i];
  }
}

// Keeps the device in use while it stays attached; otherwise takes the first
// game controller, or failing that the first joystick.
void SdlInput::OpenJoystick() {
  if (!SDL_WasInit(SDL_INIT_JOYSTICK)) return;
  if (controller_ && SDL_GameControllerGetAttached(controller_)) return;
  if (!controller_ && joystick_ && SDL_JoystickGetAttached(joystick_)) {
    // A controller may have arrived that is better than the plain joystick.
    bool anyController = false;
    for (int i = 0; i < SDL_NumJoysticks(); ++i) anyController |= SDL_IsGameController(i) != 0;
    if (!anyController) return;
  }
  // Reached when the device is gone or a controller can replace the joystick. The old handle is
  // closed before its pointer is overwritten.
  CloseJoystick();
  const int count = SDL_NumJoysticks();
  // A controller that fails to open leaves the pointer null, so the loop goes on to the next one.
  for (int i = 0; i < count && !controller_; ++i) {
    if (SDL_IsGameController(i)) controller_ = SDL_GameControllerOpen(i);
  }
  if (!controller_ && count > 0) joystick_ = SDL_JoystickOpen(0);
}

// The pointers are cleared so that a second call, or a query after it, finds no device instead of
// a closed handle.
void SdlInput::CloseJoystick() {
  if (controller_) SDL_GameControllerClose(controller_);
  if (joystick_) SDL_JoystickClose(joystick_);
  controller_ = nullptr;
  joystick_ = nullptr;
}

}  // namespace hestrel::platform::sdl
