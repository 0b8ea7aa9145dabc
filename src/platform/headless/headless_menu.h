// The headless menu bar and shell: the bar keeps its tree in memory for tests
// and for the headless runner's menu clicks; the shell records what it was
// asked to open and opens nothing.
#pragma once

#include <string>
#include <vector>

#include "platform/app/menu_model.h"
#include "platform/platform.h"

namespace hestrel::platform::headless {

class RecordingMenuBar : public MenuModel {
 public:
  void Redraw() override;
  int Redraws() const { return redraws_; }

 private:
  int redraws_ = 0;
};

class RecordingShell : public IShell {
 public:
  bool Open(const std::string& hostTarget) override;
  // What Open answers from now on (true at first).
  void SetResult(bool opens) { result_ = opens; }
  // Every target, in call order.
  const std::vector<std::string>& Targets() const { return targets_; }

 private:
  std::vector<std::string> targets_;
  bool result_ = true;
};

// The bundle's recording parts; null when the bundle has other ones.
inline RecordingMenuBar* RecordingMenuBarOf(Platform& p) {
  return dynamic_cast<RecordingMenuBar*>(p.menuBar.get());
}
inline RecordingShell* RecordingShellOf(Platform& p) {
  return dynamic_cast<RecordingShell*>(p.shell.get());
}

}  // namespace hestrel::platform::headless
