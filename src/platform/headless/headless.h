// The headless backend: deterministic facilities for tests, CI and scripted
// whole-game runs.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/headless/null_audio.h"
#include "platform/platform.h"

namespace hestrel::platform::headless {

// A clock that moves only when someone sleeps on it or advances it.
class FakeClock : public IClock {
 public:
  explicit FakeClock(uint64_t startMs = 0) : now_(startMs) {}
  uint64_t NowMs() override { return now_; }
  void SleepMs(uint32_t ms) override;
  void SleepUntilMs(uint64_t ms) override;
  LocalTime LocalNow() override { return local_; }

  void Advance(uint64_t ms) {
    now_ += ms;
    Moved();
  }
  void SetLocalTime(const LocalTime& t) { local_ = t; }
  // Called after every move of the clock (one listener: the null audio
  // device, which mixes up to the new time there).
  void SetAdvanceListener(std::function<void()> listener) { listener_ = std::move(listener); }

  // Every sleep, in milliseconds, in call order.
  const std::vector<uint64_t>& Sleeps() const { return sleeps_; }
  void ClearSleeps() { sleeps_.clear(); }

 private:
  void Moved() {
    if (listener_) listener_();
  }

  uint64_t now_;
  LocalTime local_{2000, 1, 1, 0, 0, 0};
  std::vector<uint64_t> sleeps_;
  std::function<void()> listener_;
};

// Records every box and answers at once: a queued answer, else the default
// button. The newest kRecordLimit boxes are kept, so that a run that shows a
// box every frame for hours keeps flat memory.
class RecordingMessageBox : public IMessageBox {
 public:
  static constexpr size_t kRecordLimit = 256;

  struct Record {
    std::string captionUtf8;
    std::string textUtf8;
    MbButtons buttons;
    MbFlags flags;
    MbResult answer;
  };

  MbResult Show(const std::string& sjisText, const std::string& sjisCaption, MbButtons buttons,
                MbFlags flags) override;

  void QueueAnswer(MbResult r) { answers_.push_back(r); }
  // Prints every box to stderr as "messagebox: <caption>: <text>" in UTF-8,
  // on one line: CR and LF are written as \r and \n.
  void SetEchoToStderr(bool on) { echo_ = on; }
  // The newest boxes, oldest first.
  const std::vector<Record>& Records() const { return records_; }
  // Every box shown, the ones no longer kept included.
  size_t ShownCount() const { return shown_; }

 private:
  std::deque<MbResult> answers_;
  std::vector<Record> records_;
  size_t shown_ = 0;
  bool echo_ = false;
};

// A window in memory: what was presented is what a screenshot shows.
class MemoryWindow : public IWindow {
 public:
  explicit MemoryWindow(FakeClock& clock) : clock_(clock) {}

  bool Create(const std::string& sjisCaption, int width, int height) override;
  void Destroy() override { exists_ = false; }
  bool Exists() const override { return exists_; }
  void PollMessages(std::vector<WindowMessage>& out) override;
  void WaitWhileMinimised(std::vector<WindowMessage>& out) override;
  bool IsMinimised() const override { return minimised_for_ > 0; }
  void Present(const uint32_t* pixels, int width, int height, int x, int y, int w,
               int h) override;
  bool SetFullScreen(bool on) override;
  bool IsFullScreen() const override { return full_screen_; }
  void Raise() override { ++raises_; }

  // Test controls.
  void SetCreateFails(bool fails) { create_fails_ = fails; }
  void SetFullScreenPossible(bool possible) { full_screen_possible_ = possible; }
  void PostClose() { queue_.push_back({WindowMessage::kClose, 0, 0}); }
  void PostQuit() { queue_.push_back({WindowMessage::kQuit, 0, 0}); }
  void PostCommand(int id) { queue_.push_back({WindowMessage::kCommand, uint32_t(id), 0}); }
  void PostMaximise() { queue_.push_back({WindowMessage::kSize, kSizeMaximised, 0}); }
  // Minimised until the next pump that waits, which then lasts ms on the clock.
  void MinimiseFor(uint64_t ms) { minimised_for_ = ms; }
  // Called at the start of every poll, before the queue is read: the
  // headless runner counts frames and feeds scripted events here.
  void SetPollHook(std::function<void()> hook) { poll_hook_ = std::move(hook); }

  const std::string& CaptionUtf8() const { return caption_utf8_; }
  int Width() const { return width_; }
  int Height() const { return height_; }
  // 0x00RRGGBB, alpha dropped as a window shows it.
  const std::vector<uint32_t>& WindowImage() const { return image_; }
  struct PresentRecord {
    int x, y, w, h;
  };
  const std::vector<PresentRecord>& PresentLog() const { return present_log_; }
  void ClearPresentLog() { present_log_.clear(); }
  int FullScreenAttempts() const { return full_screen_attempts_; }
  int Raises() const { return raises_; }
  bool SavePng(const std::string& hostPath) const;

 private:
  FakeClock& clock_;
  bool exists_ = false;
  bool create_fails_ = false;
  bool full_screen_possible_ = true;
  bool full_screen_ = false;
  uint64_t minimised_for_ = 0;
  int width_ = 0;
  int height_ = 0;
  int full_screen_attempts_ = 0;
  int raises_ = 0;
  std::string caption_utf8_;
  std::vector<uint32_t> image_;
  std::vector<PresentRecord> present_log_;
  std::deque<WindowMessage> queue_;
  std::function<void()> poll_hook_;
};

// Keyboard (DirectInput scan codes), mouse and joystick driven by the test.
class ScriptedInput : public IInputSource {
 public:
  bool IsKeyDown(int scanCode) const override;
  bool TakeKeyPress(int scanCode) override;
  void MousePosition(int& x, int& y) const override {
    x = mouse_x_;
    y = mouse_y_;
  }
  void WarpMouse(int x, int y) override;
  bool IsMouseDown(int button) const override;
  bool TakeMousePress(int button) override;
  bool IsJoystickDown(int code) const override;

  void KeyDown(int scanCode);
  void KeyUp(int scanCode);
  // Down and up between two polls.
  void Tap(int scanCode);
  void MouseMove(int x, int y) {
    mouse_x_ = x;
    mouse_y_ = y;
  }
  void MouseDown(int button);
  void MouseUp(int button);
  void Joystick(int code, bool down);
  struct Warp {
    int x, y;
  };
  const std::vector<Warp>& WarpLog() const { return warps_; }

 private:
  bool keys_[256] = {};
  bool key_pressed_[256] = {};
  bool mouse_[3] = {};
  bool mouse_pressed_[3] = {};
  bool joystick_[6] = {};
  int mouse_x_ = 0;
  int mouse_y_ = 0;
  std::vector<Warp> warps_;
};

// Single-instance guards in one process, keyed by name.
class InProcessInstanceGuard : public IInstanceGuard {
 public:
  ~InProcessInstanceGuard() override { Release(); }
  bool Acquire(const std::string& key) override;
  void Release() override;
  bool TakeRaiseRequest() override;

 private:
  std::string key_;
  bool held_ = false;
};

struct HeadlessOptions {
  uint64_t startMs = 0;
  LocalTime localTime{2000, 1, 1, 0, 0, 0};
  bool fullScreenPossible = true;
  // The box font of synthetic_font.h (what tests predict pixels with), or the
  // installed fonts through FreeType, as the window's run draws them.
  enum class Font { kSynthetic, kFreeType };
  Font font = Font::kSynthetic;
};

// The headless bundle, with typed access to its parts for tests.
class HeadlessPlatform : public Platform {
 public:
  explicit HeadlessPlatform(const HeadlessOptions& options = {});
  FakeClock& fakeClock() { return *static_cast<FakeClock*>(clock.get()); }
  RecordingMessageBox& recordingMessageBox() {
    return *static_cast<RecordingMessageBox*>(messageBox.get());
  }
  MemoryWindow& memoryWindow() { return *static_cast<MemoryWindow*>(window.get()); }
  ScriptedInput& scriptedInput() { return *static_cast<ScriptedInput*>(input.get()); }
  NullAudioDevice& nullAudio() { return *static_cast<NullAudioDevice*>(audio.get()); }
};

std::unique_ptr<HeadlessPlatform> MakeHeadless(const HeadlessOptions& options = {});

}  // namespace hestrel::platform::headless
