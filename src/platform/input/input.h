// The kit's input devices over the input facility: the keyboard by
// DirectInput scan code, the joystick read as six keys, a table of virtual
// keys mapped to device keys, and the mouse.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace hestrel::platform {

// A device read once per update: which keys are down, and which went down
// since the previous update.
class IKeyDevice {
 public:
  virtual ~IKeyDevice() = default;
  virtual void Update() = 0;
  virtual bool IsDown(int code) const = 0;
  // Down now and up at the previous update, or pressed and released in
  // between (a tap shorter than a frame is not lost).
  virtual bool WentDown(int code) const = 0;
};

// The keyboard: 256 scan codes.
class CDirectInput : public IKeyDevice {
 public:
  void Update() override;
  bool IsDown(int code) const override;
  bool WentDown(int code) const override;

 private:
  std::array<bool, 256> down_{};
  std::array<bool, 256> went_{};
};

// The first joystick or game controller: 0 up, 1 down, 2 left, 3 right,
// 4 first button, 5 second button. Without one, no key is ever down.
class CJoyStick : public IKeyDevice {
 public:
  static constexpr int kCodes = 6;
  void Update() override;
  bool IsDown(int code) const override;
  bool WentDown(int code) const override;

 private:
  std::array<bool, kCodes> down_{};
  std::array<bool, kCodes> went_{};
};

// Virtual keys, each mapped to keys of the devices added.
class VirtualKeyMap {
 public:
  // Devices are numbered in the order they are added; not owned.
  void AddDevice(IKeyDevice* device);
  void AddKey(int vkey, int device, int code);
  // Every device reads its state once.
  void Update();
  // A mapped key went down since the previous update.
  bool IsPushed(int vkey) const;
  // A mapped key is down.
  bool IsPressed(int vkey) const;

 private:
  struct Mapping {
    int vkey, device, code;
  };
  std::vector<IKeyDevice*> devices_;
  std::vector<Mapping> keys_;
};

// The mouse, in drawing-area pixels of the game.
class MouseInput {
 public:
  void Update();
  // The button went down since the previous update.
  bool IsLPushed() const { return left_pushed_; }
  bool IsRPushed() const { return right_pushed_; }
  void GetXY(int& x, int& y) const {
    x = x_;
    y = y_;
  }
  // Moves the pointer; the next update reads the new position.
  void SetXY(int x, int y);

 private:
  bool left_pushed_ = false;
  bool right_pushed_ = false;
  int x_ = 0;
  int y_ = 0;
};

}  // namespace hestrel::platform
