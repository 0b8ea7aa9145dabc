#include "core/game_system.h"

namespace hestrel {

void HGameSystem::TogglePassedSkip() {
  skip_read_text = !skip_read_text;
  UpdateMenuChecks(false);
}

void HGameSystem::UpdateMenuChecks(bool) { shown_skip_mark = skip_read_text; }

void HGameSystem::EnableHelpMenuItems(bool, bool) {}

void HGameSystem::OpenHelp() {}

void HGameSystem::OpenHomepage() {}

void HGameSystem::ShowSystemVersion() {}

}  // namespace hestrel
