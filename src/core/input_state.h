// The input of one frame: decide and cancel pushed, the pushed directions
// folded into one direction code, the mouse position and whether it moved,
// Ctrl held and Esc held. Polled once per frame by the engine's update; every
// reader of the frame sees the values of that poll.
#pragma once

#include <cstdint>

#include "platform/input/input.h"

namespace hestrel {

class HInputState {
 public:
  // Virtual keys.
  enum { kEsc = 0, kUp = 1, kDown = 2, kLeft = 3, kRight = 4, kDecide = 5, kCancel = 6, kCtrl = 7 };

  struct FrameRecord {
    bool decide = false;
    bool cancel = false;
    bool up = false, down = false, left = false, right = false;
    int32_t direction = 0;
    bool moved = false;
    int32_t mouse_x = 0, mouse_y = 0;
  };

  HInputState();
  HInputState(const HInputState&) = delete;
  HInputState& operator=(const HInputState&) = delete;

  // Returns whether Esc is held.
  bool Poll();

  bool IsDecidePushed() const { return frame_.decide; }
  bool IsCancelPushed() const { return frame_.cancel; }
  int32_t GetDirectionCode() const { return frame_.direction; }
  bool IsMouseMoved() const { return frame_.moved; }
  void GetMousePos(int32_t& x, int32_t& y) const {
    x = frame_.mouse_x;
    y = frame_.mouse_y;
  }
  void GetFrameMousePos(int32_t& x, int32_t& y) const {
    x = mouse_frame_->mouse_x;
    y = mouse_frame_->mouse_y;
  }
  bool IsCtrlDown() const { return ctrl_; }
  bool IsEscDown() const { return esc_; }
  void SetMousePos(int32_t x, int32_t y) { mouse_.SetXY(x, y); }

  const FrameRecord& Frame() const { return frame_; }

 private:
  FrameRecord frame_;
  const FrameRecord* mouse_frame_ = &frame_;
  bool ctrl_ = false;
  bool esc_ = false;
  platform::CDirectInput keyboard_;
  platform::CJoyStick joystick_;
  platform::VirtualKeyMap keys_;
  platform::MouseInput mouse_;
};

}  // namespace hestrel
