#include "core/input_state.h"

#include "platform/input/dik.h"

namespace hestrel {

namespace {
constexpr int kKeyboard = 0;
constexpr int kJoystick = 1;
}  // namespace

HInputState::HInputState() {
  using namespace platform;
  keys_.AddDevice(&keyboard_);
  keys_.AddDevice(&joystick_);
  keys_.AddKey(kEsc, kKeyboard, DIK_ESCAPE);
  keys_.AddKey(kUp, kKeyboard, DIK_NUMPAD8);
  keys_.AddKey(kUp, kKeyboard, DIK_UP);
  keys_.AddKey(kUp, kJoystick, 0);
  keys_.AddKey(kDown, kKeyboard, DIK_NUMPAD2);
  keys_.AddKey(kDown, kKeyboard, DIK_DOWN);
  keys_.AddKey(kDown, kJoystick, 1);
  keys_.AddKey(kLeft, kKeyboard, DIK_NUMPAD4);
  keys_.AddKey(kLeft, kKeyboard, DIK_LEFT);
  keys_.AddKey(kLeft, kJoystick, 2);
  keys_.AddKey(kRight, kKeyboard, DIK_NUMPAD6);
  keys_.AddKey(kRight, kKeyboard, DIK_RIGHT);
  keys_.AddKey(kRight, kJoystick, 3);
  keys_.AddKey(kDecide, kKeyboard, DIK_RETURN);
  keys_.AddKey(kDecide, kKeyboard, DIK_NUMPADENTER);
  keys_.AddKey(kDecide, kKeyboard, DIK_X);
  keys_.AddKey(kDecide, kJoystick, 4);
  keys_.AddKey(kCancel, kKeyboard, DIK_SPACE);
  keys_.AddKey(kCancel, kKeyboard, DIK_DECIMAL);
  keys_.AddKey(kCancel, kKeyboard, DIK_Z);
  keys_.AddKey(kCancel, kJoystick, 5);
  keys_.AddKey(kCtrl, kKeyboard, DIK_LCONTROL);
  keys_.AddKey(kCtrl, kKeyboard, DIK_RCONTROL);
}

bool HInputState::Poll() {
  keys_.Update();
  mouse_.Update();
  const bool left = mouse_.IsLPushed();
  const bool right = mouse_.IsRPushed();

  frame_.decide = keys_.IsPushed(kDecide) || left;
  frame_.cancel = keys_.IsPushed(kCancel) || right;

  const int32_t oldX = frame_.mouse_x, oldY = frame_.mouse_y;
  int x = 0, y = 0;
  mouse_.GetXY(x, y);
  frame_.mouse_x = x;
  frame_.mouse_y = y;
  frame_.moved = x != oldX || y != oldY;

  frame_.up = keys_.IsPushed(kUp);
  frame_.down = keys_.IsPushed(kDown);
  frame_.left = keys_.IsPushed(kLeft);
  frame_.right = keys_.IsPushed(kRight);
  if (frame_.up && frame_.down) frame_.up = frame_.down = false;
  if (frame_.left && frame_.right) frame_.left = frame_.right = false;
  // Up 8, down 2, left 6, right 4, up-left 9, up-right 7, down-left 3,
  // down-right 1, none 0: the buttons' neighbour tables are indexed by it.
  const int32_t v = 5 + (frame_.up ? 3 : 0) - (frame_.down ? 3 : 0) + (frame_.left ? 1 : 0) -
                    (frame_.right ? 1 : 0);
  frame_.direction = v == 5 ? 0 : v;

  mouse_frame_ = &frame_;
  ctrl_ = keys_.IsPressed(kCtrl);
  // A press of Esc that went down and up between two polls counts as held in
  // the poll that sees it, as short presses of decide and cancel count.
  esc_ = keys_.IsPressed(kEsc) || keys_.IsPushed(kEsc);
  return esc_;
}

}  // namespace hestrel
