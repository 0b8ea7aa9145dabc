// The headless run of a whole game: the headless backend with a scripted
// input file, screenshots and answers for message boxes, for tests, CI and
// game authors.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/headless/headless.h"

namespace hestrel {

struct HeadlessRunOptions {
  int64_t frames = -1;  // stop after this many frames; -1 runs until the game ends
  std::string inputFile;
  int64_t shotEvery = 0;
  std::string shotDir;
  struct Shot {
    int64_t frame;
    std::string file;
  };
  std::vector<Shot> shotAt;
  std::vector<platform::MbResult> answers;
  // The installed fonts, as the window's run draws; --font synthetic picks
  // the box font of the tests.
  platform::headless::HeadlessOptions::Font font = platform::headless::HeadlessOptions::Font::kFreeType;
};

// One scripted event at the start of a frame.
struct ScriptedEvent {
  enum Kind { kKeyDown, kKeyUp, kKeyTap, kMouseMove, kMouseDown, kMouseUp, kCommand, kMenu,
              kClose, kMaximise, kMinimise };
  int64_t frame = 0;
  Kind kind = kClose;
  int a = 0, b = 0;
};

// Reads an input file: one event a line, "FRAME WHAT ...":
//   FRAME key down|up|tap NAME       (Escape, Enter, Space, Up, Z, X, ...)
//   FRAME mouse move X Y
//   FRAME mouse down|up left|right|middle
//   FRAME command ID                 (a command message with that id, as it is)
//   FRAME menu ID                    (a click on the menu item with that command
//                                     id: sent as a command only when the item is
//                                     in the menu and not greyed, else one line
//                                     on stderr and nothing is sent)
//   FRAME close                      (the close box)
//   FRAME maximise
//   FRAME minimise MS
// Blank lines and lines starting with "#" are skipped. false with a message
// naming the line on the first wrong line.
bool ParseInputScript(const std::string& text, std::vector<ScriptedEvent>& out, std::string* error);

// Installs the headless platform and drives it frame by frame: events are
// applied at the start of their frame, screenshots are taken of what the
// window shows after a frame, and the run is ended after the frame limit.
class HeadlessRunner {
 public:
  explicit HeadlessRunner(HeadlessRunOptions options, std::vector<ScriptedEvent> events);
  ~HeadlessRunner();
  platform::headless::HeadlessPlatform& platform() { return *platform_; }
  int64_t FramesStarted() const { return frame_; }
  // Screenshots that could not be written.
  int ShotFailures() const { return shot_failures_; }

 private:
  void OnFrameStart();
  // A click on the menu item with the command id.
  void ClickMenu(int id);
  void Shoot(int64_t frame);

  HeadlessRunOptions options_;
  std::vector<ScriptedEvent> events_;
  size_t next_event_ = 0;
  int64_t frame_ = 0;
  int shot_failures_ = 0;
  platform::headless::HeadlessPlatform* platform_ = nullptr;
  std::unique_ptr<platform::Platform> previous_;
};

}  // namespace hestrel
