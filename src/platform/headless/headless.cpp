/*
 * Stands in for a desktop within one process: time, window, message boxes, input and the
 * single-instance check are plain memory that a caller scripts beforehand and reads back
 * afterwards. Sleeping and being minimised move the fake clock on instead of waiting, and logs
 * keep what the program did. Key and mouse presses are held as one-shot flags beside the current
 * up or down state. HeadlessPlatform builds and connects the parts, giving the window and the
 * audio device the same clock.
 */
#include "platform/headless/headless.h"

#include <stb_image_write.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <mutex>

#include "platform/headless/headless_menu.h"
#include "platform/headless/synthetic_font.h"
#include "platform/text/freetype_font.h"
#include "platform/text/sjis.h"

namespace hestrel::platform::headless {

void FakeClock::SleepMs(uint32_t ms) {
  // Moved comes last, so whatever it does finds the new time. A sleep of 0 is logged too.
  sleeps_.push_back(ms);
  now_ += ms;
  Moved();
}

void FakeClock::SleepUntilMs(uint64_t ms) {
  // A deadline already reached is neither logged nor passed on to Moved. From 1000, a deadline of
  // 1016 logs a sleep of 16.
  if (ms <= now_) return;
  sleeps_.push_back(ms - now_);
  now_ = ms;
  Moved();
}

namespace {

// A text on one line: CR and LF written as \r and \n, so that a reader of
// the echo finds one box per line.
std::string OneLine(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    if (c == '\r') {
      out += "\\r";
    } else if (c == '\n') {
      out += "\\n";
    } else {
      out.push_back(c);
    }
  }
  return out;
}

}  // namespace

MbResult RecordingMessageBox::Show(const std::string& sjisText, const std::string& sjisCaption,
                                   MbButtons buttons, MbFlags flags) {
  MbResult answer;
  // Queued answers go first and are not checked against the buttons. Without one, a box with only
  // OK gives OK and others give Yes, or No when defaultButton is 1.
  if (!answers_.empty()) {
    answer = answers_.front();
    answers_.pop_front();
  } else if (buttons == MbButtons::kOk) {
    answer = MbResult::kOk;
  } else {
    answer = flags.defaultButton == 1 ? MbResult::kNo : MbResult::kYes;
  }
  // At the limit the oldest record makes room, while shown_ goes on counting and so can exceed the
  // number of records.
  if (records_.size() == kRecordLimit) records_.erase(records_.begin());
  records_.push_back({SjisToUtf8(sjisCaption), SjisToUtf8(sjisText), buttons, flags, answer});
  ++shown_;
  if (echo_) {
    std::fprintf(stderr, "messagebox: %s: %s\n", OneLine(records_.back().captionUtf8).c_str(),
                 OneLine(records_.back().textUtf8).c_str());
  }
  return answer;
}

bool MemoryWindow::Create(const std::string& sjisCaption, int width, int height) {
  if (create_fails_ || width <= 0 || height <= 0) return false;
  caption_utf8_ = SjisToUtf8(sjisCaption);
  width_ = width;
  height_ = height;
  image_.assign(static_cast<size_t>(width) * height, 0);
  exists_ = true;
  return true;
}

void MemoryWindow::PollMessages(std::vector<WindowMessage>& out) {
  // Runs before the queue is emptied, so messages the hook adds arrive in this same poll.
  if (poll_hook_) poll_hook_();
  while (!queue_.empty()) {
    out.push_back(queue_.front());
    queue_.pop_front();
  }
}

void MemoryWindow::WaitWhileMinimised(std::vector<WindowMessage>& out) {
  // The time set works once: it passes in a single step, a restore message follows, and later
  // calls return at once until it is set again.
  if (minimised_for_ == 0) return;
  clock_.Advance(minimised_for_);
  minimised_for_ = 0;
  out.push_back({WindowMessage::kSize, kSizeRestored, 0});
}

void MemoryWindow::Present(const uint32_t* pixels, int width, int height, int x, int y, int w,
                           int h) {
  if (!exists_ || !pixels) return;
  if (w <= 0 || h <= 0) {
    // Nothing changed: the frame is logged and the image stays.
    present_log_.push_back({0, 0, 0, 0});
    return;
  }
  present_log_.push_back({x, y, w, h});
  const int x0 = std::max({x, 0}), y0 = std::max({y, 0});
  // Cut to both buffers, as each has its own row length below. With x -4 and w 10, only columns 0
  // to 5 are copied.
  const int x1 = std::min({x + w, width, width_}), y1 = std::min({y + h, height, height_});
  for (int row = y0; row < y1; ++row) {
    for (int col = x0; col < x1; ++col) {
      image_[static_cast<size_t>(row) * width_ + col] =
          pixels[static_cast<size_t>(row) * width + col] & 0x00FFFFFFu;
    }
  }
}

bool MemoryWindow::SetFullScreen(bool on) {
  // Refused attempts count as well; leaving full screen always succeeds.
  if (on) ++full_screen_attempts_;
  if (on && !full_screen_possible_) return false;
  full_screen_ = on;
  return true;
}

bool MemoryWindow::SavePng(const std::string& hostPath) const {
  if (width_ <= 0 || height_ <= 0) return false;
  std::vector<uint8_t> rgb(static_cast<size_t>(width_) * height_ * 3);
  for (size_t i = 0; i < image_.size(); ++i) {
    // 0x00112233 gives the bytes 11, 22, 33 in hex. Rows are packed, hence the stride of width_ *
    // 3 below.
    rgb[i * 3] = static_cast<uint8_t>(image_[i] >> 16);
    rgb[i * 3 + 1] = static_cast<uint8_t>(image_[i] >> 8);
    rgb[i * 3 + 2] = static_cast<uint8_t>(image_[i]);
  }
  return stbi_write_png(hostPath.c_str(), width_, height_, 3, rgb.data(), width_ * 3) != 0;
}

namespace {
bool InRange(int v, int n) { return v >= 0 && v < n; }
}  // namespace

bool ScriptedInput::IsKeyDown(int scanCode) const {
  return InRange(scanCode, 256) && keys_[scanCode];
}

bool ScriptedInput::TakeKeyPress(int scanCode) {
  if (!InRange(scanCode, 256)) return false;
  // Reading takes the press: a second call gives false until the key goes down anew. KeyUp leaves
  // this flag alone, so a quick Tap is not lost.
  const bool pressed = key_pressed_[scanCode];
  key_pressed_[scanCode] = false;
  return pressed;
}

void ScriptedInput::WarpMouse(int x, int y) {
  warps_.push_back({x, y});
  MouseMove(x, y);
}

bool ScriptedInput::IsMouseDown(int button) const { return InRange(button, 3) && mouse_[button]; }

bool ScriptedInput::TakeMousePress(int button) {
  if (!InRange(button, 3)) return false;
  const bool pressed = mouse_pressed_[button];
  mouse_pressed_[button] = false;
  return pressed;
}

bool ScriptedInput::IsJoystickDown(int code) const { return InRange(code, 6) && joystick_[code]; }

void ScriptedInput::KeyDown(int scanCode) {
  if (!InRange(scanCode, 256)) return;
  // Only the change from up to down counts as a press, so repeated KeyDown calls on a held key add
  // none.
  if (!keys_[scanCode]) key_pressed_[scanCode] = true;
  keys_[scanCode] = true;
}

void ScriptedInput::KeyUp(int scanCode) {
  if (InRange(scanCode, 256)) keys_[scanCode] = false;
}

void ScriptedInput::Tap(int scanCode) {
  KeyDown(scanCode);
  KeyUp(scanCode);
}

void ScriptedInput::MouseDown(int button) {
  if (!InRange(button, 3)) return;
  if (!mouse_[button]) mouse_pressed_[button] = true;
  mouse_[button] = true;
}

void ScriptedInput::MouseUp(int button) {
  if (InRange(button, 3)) mouse_[button] = false;
}

void ScriptedInput::Joystick(int code, bool down) {
  if (InRange(code, 6)) joystick_[code] = down;
}

namespace {
struct GuardRegistry {
  std::mutex mutex;
  std::map<std::string, bool> raise;  // held keys, with a pending raise request
};
// One registry for the process, so guards in it compete for a key as separate program instances
// would.
GuardRegistry& Registry() {
  static GuardRegistry registry;
  return registry;
}
}  // namespace

bool InProcessInstanceGuard::Acquire(const std::string& key) {
  GuardRegistry& r = Registry();
  std::lock_guard<std::mutex> lock(r.mutex);
  auto it = r.raise.find(key);
  if (it != r.raise.end()) {
    // The refused guard leaves a note for the holder, which finds it in TakeRaiseRequest. Several
    // refusals before that merge into one request.
    it->second = true;
    return false;
  }
  r.raise.emplace(key, false);
  key_ = key;
  held_ = true;
  return true;
}

void InProcessInstanceGuard::Release() {
  if (!held_) return;
  GuardRegistry& r = Registry();
  std::lock_guard<std::mutex> lock(r.mutex);
  r.raise.erase(key_);
  held_ = false;
}

bool InProcessInstanceGuard::TakeRaiseRequest() {
  if (!held_) return false;
  GuardRegistry& r = Registry();
  std::lock_guard<std::mutex> lock(r.mutex);
  auto it = r.raise.find(key_);
  if (it == r.raise.end() || !it->second) return false;
  it->second = false;
  return true;
}

HeadlessPlatform::HeadlessPlatform(const HeadlessOptions& options) {
  auto c = std::make_unique<FakeClock>(options.startMs);
  c->SetLocalTime(options.localTime);
  // The window goes on using this clock; moving the unique_ptr below hands over ownership but
  // leaves the object at its address.
  auto w = std::make_unique<MemoryWindow>(*c);
  w->SetFullScreenPossible(options.fullScreenPossible);
  clock = std::move(c);
  window = std::move(w);
  messageBox = std::make_unique<RecordingMessageBox>();
  input = std::make_unique<ScriptedInput>();
  instanceGuard = std::make_unique<InProcessInstanceGuard>();
  audio = std::make_unique<NullAudioDevice>(fakeClock());
  menuBar = std::make_unique<RecordingMenuBar>();
  shell = std::make_unique<RecordingShell>();
  if (options.font == HeadlessOptions::Font::kFreeType) {
    fontRasterizer = MakeFreeTypeRasterizer();
  } else {
    fontRasterizer = std::make_unique<SyntheticFont>();
  }
}

std::unique_ptr<HeadlessPlatform> MakeHeadless(const HeadlessOptions& options) {
  return std::make_unique<HeadlessPlatform>(options);
}

}  // namespace hestrel::platform::headless
