/*
 * Plays a whole game from a script: text lines become events sorted by frame, and a runner feeds
 * them to a headless platform that it installs for its own lifetime. The window's poll hook drives
 * the run by calling OnFrameStart. Each call first takes the screenshots due for the frame just
 * finished, then counts up, asks to quit once past the limit, and otherwise applies the events
 * that have come due. Screenshot failures are counted and do not stop the run.
 */
#include "app/headless_run.h"

#include <algorithm>
#include <cstdio>
#include <sstream>

#include "platform/app/errlog.h"
#include "platform/headless/headless_menu.h"
#include "platform/input/dik.h"
#include "platform/text/sjis.h"

namespace hestrel {
namespace {

int MouseButton(const std::string& name) {
  if (name == "left") return 0;
  if (name == "right") return 1;
  if (name == "middle") return 2;
  // Also the result for a missing name, since the parser then passes an empty string.
  return -1;
}

}  // namespace

// Events are appended to out, so those read before a wrong line stay in it when the result is
// false.
bool ParseInputScript(const std::string& text, std::vector<ScriptedEvent>& out, std::string* error) {
  std::istringstream lines(text);
  std::string line;
  int number = 0;
  auto fail = [&](const std::string& why) {
    if (error) *error = "line " + std::to_string(number) + ": " + why + ": " + line;
    return false;
  };
  while (std::getline(lines, line)) {
    ++number;
    // getline leaves the CR of a CR LF ending in place, and it would otherwise show up in the
    // error text.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::istringstream words(line);
    std::string first;
    if (!(words >> first) || first[0] == '#') continue;
    ScriptedEvent e;
    try {
      size_t used = 0;
      e.frame = std::stoll(first, &used);
      // stoll stops at the first character that is not a digit: "12x" gives 12 with used at 2,
      // which is not the length 3, so it is refused.
      if (used != first.size() || e.frame < 0) return fail("the frame is not a number");
    } catch (...) {
      return fail("the frame is not a number");
    }
    std::string what, arg1, arg2;
    // A missing word leaves its string empty, which matches no name below and so ends in an error.
    words >> what;
    if (what == "key") {
      words >> arg1 >> arg2;
      if (arg1 == "down") e.kind = ScriptedEvent::kKeyDown;
      else if (arg1 == "up") e.kind = ScriptedEvent::kKeyUp;
      else if (arg1 == "tap") e.kind = ScriptedEvent::kKeyTap;
      else return fail("key wants down, up or tap");
      e.a = platform::DikFromName(arg2);
      if (e.a <= 0) return fail("unknown key name");
    } else if (what == "mouse") {
      words >> arg1;
      if (arg1 == "move") {
        e.kind = ScriptedEvent::kMouseMove;
        if (!(words >> e.a >> e.b)) return fail("mouse move wants X Y");
      } else if (arg1 == "down" || arg1 == "up") {
        e.kind = arg1 == "down" ? ScriptedEvent::kMouseDown : ScriptedEvent::kMouseUp;
        words >> arg2;
        e.a = MouseButton(arg2);
        if (e.a < 0) return fail("mouse buttons are left, right and middle");
      } else {
        return fail("mouse wants move, down or up");
      }
    } else if (what == "command") {
      e.kind = ScriptedEvent::kCommand;
      if (!(words >> e.a)) return fail("command wants a number");
    } else if (what == "menu") {
      e.kind = ScriptedEvent::kMenu;
      if (!(words >> e.a)) return fail("menu wants a command id");
    } else if (what == "close") {
      e.kind = ScriptedEvent::kClose;
    } else if (what == "maximise" || what == "maximize") {
      e.kind = ScriptedEvent::kMaximise;
    } else if (what == "minimise" || what == "minimize") {
      e.kind = ScriptedEvent::kMinimise;
      // Negative times are refused because OnFrameStart casts the value to an unsigned 64-bit
      // number, where -1 would become enormous.
      if (!(words >> e.a) || e.a < 0) return fail("minimise wants milliseconds");
    } else {
      return fail("unknown event");
    }
    std::string extra;
    if (words >> extra) return fail("unexpected text at the end");
    out.push_back(e);
  }
  // OnFrameStart walks the list with one forward index, so frames must ascend. The stable sort
  // keeps events of the same frame in file order, so a key down written before its key up stays
  // before it.
  std::stable_sort(out.begin(), out.end(),
                   [](const ScriptedEvent& x, const ScriptedEvent& y) { return x.frame < y.frame; });
  return true;
}

HeadlessRunner::HeadlessRunner(HeadlessRunOptions options, std::vector<ScriptedEvent> events)
    : options_(std::move(options)), events_(std::move(events)) {
  platform::headless::HeadlessOptions headless;
  headless.font = options_.font;
  auto owned = platform::headless::MakeHeadless(headless);
  // The plain pointer is taken before ownership moves to Install at the end; it is valid while
  // that platform exists.
  platform_ = owned.get();
  auto& box = platform_->recordingMessageBox();
  box.SetEchoToStderr(true);
  for (platform::MbResult answer : options_.answers) box.QueueAnswer(answer);
  // The hook captures this, so the runner must stay at its address and outlive the run.
  platform_->memoryWindow().SetPollHook([this] { OnFrameStart(); });
  platform::ErrorLog::SetEcho([](const std::string& sjis) {
    std::fprintf(stderr, "log: %s\n", platform::SjisToUtf8(sjis).c_str());
  });
  previous_ = platform::Install(std::move(owned));
}

HeadlessRunner::~HeadlessRunner() {
  platform::ErrorLog::SetEcho(nullptr);
  platform::Install(std::move(previous_));
}

void HeadlessRunner::Shoot(int64_t frame) {
  auto& window = platform_->memoryWindow();
  for (const auto& shot : options_.shotAt) {
    // Several shots may name the same frame, and frame 0 is allowed here: it shows the window
    // before the first frame.
    if (shot.frame == frame && !window.SavePng(shot.file)) {
      std::fprintf(stderr, "hestrel: cannot write %s\n", shot.file.c_str());
      ++shot_failures_;
    }
  }
  // Zero divides by any interval, so without the frame > 0 test a picture would be taken before
  // the first frame. An interval of 30 gives frames 30, 60 and so on; 0 turns this off.
  if (options_.shotEvery > 0 && frame > 0 && frame % options_.shotEvery == 0) {
    char name[64];
    // Padding to six digits keeps the files in frame order when sorted by name: frame 30 becomes
    // "/frame-000030.png".
    std::snprintf(name, sizeof name, "/frame-%06lld.png", static_cast<long long>(frame));
    const std::string file = (options_.shotDir.empty() ? std::string(".") : options_.shotDir) + name;
    if (!window.SavePng(file)) {
      std::fprintf(stderr, "hestrel: cannot write %s\n", file.c_str());
      ++shot_failures_;
    }
  }
}

void HeadlessRunner::ClickMenu(int id) {
  const platform::headless::RecordingMenuBar* bar =
      platform::headless::RecordingMenuBarOf(*platform_);
  // A missing menu bar is treated like a greyed item: one line on stderr and no command.
  if (bar && bar->CanChoose(id)) {
    platform_->memoryWindow().PostCommand(id);
  } else {
    std::fprintf(stderr, "hestrel: menu item %d is not in the menu or is greyed\n", id);
  }
}

void HeadlessRunner::OnFrameStart() {
  // What the window shows now is the picture after the previous frame.
  Shoot(frame_);
  ++frame_;
  auto& window = platform_->memoryWindow();
  // With a limit of 10 the eleventh call still shoots frame 10, then counts to 11 and quits, so
  // the last frame's picture is not lost.
  if (options_.frames >= 0 && frame_ > options_.frames) {
    window.PostQuit();
    return;
  }
  auto& input = platform_->scriptedInput();
  // The first call has frame_ at 1, so events written for frame 0 are applied there too. The index
  // moves past each event as it is taken, so none is applied twice.
  while (next_event_ < events_.size() && events_[next_event_].frame <= frame_) {
    const ScriptedEvent& e = events_[next_event_++];
    switch (e.kind) {
      case ScriptedEvent::kKeyDown: input.KeyDown(e.a); break;
      case ScriptedEvent::kKeyUp: input.KeyUp(e.a); break;
      case ScriptedEvent::kKeyTap: input.Tap(e.a); break;
      case ScriptedEvent::kMouseMove: input.MouseMove(e.a, e.b); break;
      case ScriptedEvent::kMouseDown: input.MouseDown(e.a); break;
      case ScriptedEvent::kMouseUp: input.MouseUp(e.a); break;
      case ScriptedEvent::kCommand: window.PostCommand(e.a); break;
      case ScriptedEvent::kMenu: ClickMenu(e.a); break;
      case ScriptedEvent::kClose: window.PostClose(); break;
      case ScriptedEvent::kMaximise: window.PostMaximise(); break;
      case ScriptedEvent::kMinimise: window.MinimiseFor(static_cast<uint64_t>(e.a)); break;
    }
  }
}

}  // namespace hestrel
