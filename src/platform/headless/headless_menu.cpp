/*
 * Counts redraws on top of the base class's own, and logs every target Open receives.
 */
#include "platform/headless/headless_menu.h"

namespace hestrel::platform::headless {

void RecordingMenuBar::Redraw() {
  MenuModel::Redraw();
  ++redraws_;
}

bool RecordingShell::Open(const std::string& hostTarget) {
  targets_.push_back(hostTarget);
  return result_;
}

}  // namespace hestrel::platform::headless
