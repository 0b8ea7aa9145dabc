/*
 * Samples the current platform's input source into stored flags, which the queries read until the
 * next update. VirtualKeyMap updates its devices, then answers from their flags through its key
 * table. Update should run once per frame, before the queries: a second run overwrites the
 * went-down flags. Without a platform or source, keys read as up.
 */
#include "platform/input/input.h"

#include "platform/platform.h"

namespace hestrel::platform {
namespace {
IInputSource* Source() { return HasCurrent() ? Current().input.get() : nullptr; }
}  // namespace

void CDirectInput::Update() {
  IInputSource* src = Source();
  for (int code = 0; code < 256; ++code) {
    const bool was = down_[code];
    const bool now = src && src->IsKeyDown(code);
    // A press event since the last update also counts, so a tap that went
    // down and up between two updates is seen.
    const bool pressed = src && src->TakeKeyPress(code);
    down_[code] = now;
    // A tap between updates leaves down_ false but went_ true; a held key without a new press sets
    // went_ only once.
    went_[code] = (now && !was) || pressed;
  }
}

bool CDirectInput::IsDown(int code) const { return code >= 0 && code < 256 && down_[code]; }

bool CDirectInput::WentDown(int code) const { return code >= 0 && code < 256 && went_[code]; }

void CJoyStick::Update() {
  IInputSource* src = Source();
  for (int code = 0; code < kCodes; ++code) {
    const bool was = down_[code];
    const bool now = src && src->IsJoystickDown(code);
    down_[code] = now;
    went_[code] = now && !was;
  }
}

bool CJoyStick::IsDown(int code) const { return code >= 0 && code < kCodes && down_[code]; }

bool CJoyStick::WentDown(int code) const { return code >= 0 && code < kCodes && went_[code]; }

// A null device still takes a number, which keeps later indices right; updates and queries skip
// it.
void VirtualKeyMap::AddDevice(IKeyDevice* device) { devices_.push_back(device); }

void VirtualKeyMap::AddKey(int vkey, int device, int code) { keys_.push_back({vkey, device, code}); }

void VirtualKeyMap::Update() {
  for (IKeyDevice* d : devices_) {
    if (d) d->Update();
  }
}

bool VirtualKeyMap::IsPushed(int vkey) const {
  for (const Mapping& m : keys_) {
    // Several entries may share a vkey, and one match is enough; entries naming a device not added
    // are passed over.
    if (m.vkey != vkey || m.device < 0 || m.device >= static_cast<int>(devices_.size())) continue;
    if (devices_[m.device] && devices_[m.device]->WentDown(m.code)) return true;
  }
  return false;
}

bool VirtualKeyMap::IsPressed(int vkey) const {
  for (const Mapping& m : keys_) {
    if (m.vkey != vkey || m.device < 0 || m.device >= static_cast<int>(devices_.size())) continue;
    if (devices_[m.device] && devices_[m.device]->IsDown(m.code)) return true;
  }
  return false;
}

void MouseInput::Update() {
  IInputSource* src = Source();
  // Only the presses are cleared; x_ and y_ keep the last position.
  if (!src) {
    left_pushed_ = right_pushed_ = false;
    return;
  }
  left_pushed_ = src->TakeMousePress(0);
  right_pushed_ = src->TakeMousePress(1);
  src->MousePosition(x_, y_);
}

void MouseInput::SetXY(int x, int y) {
  if (IInputSource* src = Source()) src->WarpMouse(x, y);
}

}  // namespace hestrel::platform
