/*
 * Carries out window-menu commands for the game system and keeps the menu bar's marks in step with
 * its state. RunMenuFunction turns an item number into a command id and passes it to a request or
 * to one of the handlers here. The platform's menu bar and shell are fetched anew on each use and
 * may be absent, in which case the menu calls do nothing and opening something counts as failed.
 */
#include <filesystem>
#include <system_error>

#include "core/game_system.h"
#include "core/texts.h"
#include "core/version.h"
#include "platform/app/errlog.h"
#include "platform/app/msgbox.h"
#include "platform/fs/host_paths.h"
#include "platform/platform.h"
#include "platform/text/sjis.h"

namespace hestrel {

namespace {

platform::IMenuBar* MenuBar() { return platform::Current().menuBar.get(); }

// Hands a host path or an address to the desktop; false when nothing started.
bool OpenOnDesktop(const std::string& hostTarget) {
  // A missing shell gives the same false as a failed open, so callers log both cases alike.
  platform::IShell* shell = platform::Current().shell.get();
  return shell && shell->Open(hostTarget);
}

}  // namespace

void HGameSystem::TogglePassedSkip() {
  skip_read_text = !skip_read_text;
  UpdateMenuChecks(false);
}

// The mark last sent is remembered so that unchanged calls cost nothing. It is remembered even
// without a bar, so a bar built later needs a forced call to show the present state.
void HGameSystem::UpdateMenuChecks(bool forced) {
  if (!forced && skip_read_text == shown_skip_mark) return;
  if (platform::IMenuBar* bar = MenuBar()) bar->Check(menu_command::kSkipRead, skip_read_text);
  shown_skip_mark = skip_read_text;
}

void HGameSystem::EnableHelpMenuItems(bool helpFound, bool homePageSet) {
  platform::IMenuBar* bar = MenuBar();
  if (!bar) return;
  bar->Enable(menu_command::kHelp, helpFound);
  // A set address is not enough: one that OpenHomepage would refuse leaves the item disabled.
  bar->Enable(menu_command::kHomePage, homePageSet && IsOpenableHomePage(home_page));
}

void HGameSystem::OpenHelp() {
  if (help_kind == kHelpNone || help_path.empty()) return;
  if (help_kind == kHelpHlp) {
    platform::ErrorLog::Out("help viewer not available");
    return;
  }
  const std::optional<std::string> host = platform::fs::ToHost(help_path);
  if (!host) {
    platform::ErrorLog::Out("help: the help file cannot be found: " + help_path);
    return;
  }
  // An absolute path never starts with "-", so the opener cannot take it for
  // an option.
  std::error_code ec;
  // The error_code form reports failure through ec instead of throwing.
  std::filesystem::path path = std::filesystem::absolute(*host, ec);
  if (ec) return;
  if (!OpenOnDesktop(path.lexically_normal().string())) {
    platform::ErrorLog::Out("help: the help file could not be opened: " + help_path);
  }
}

void HGameSystem::OpenHomepage() {
  // Checked again here, since RunMenuFunction gets here without asking whether the menu item is
  // enabled.
  if (!IsOpenableHomePage(home_page)) {
    platform::ErrorLog::Out("home page: the address was refused: " + home_page);
    return;
  }
  if (!OpenOnDesktop(platform::SjisToUtf8(home_page))) {
    platform::ErrorLog::Out("home page: the address could not be opened: " + home_page);
  }
}

bool HGameSystem::RunMenuFunction(int32_t number) {
  // Widened to 64 bits first, so a number near the int32 maximum cannot overflow in the addition.
  // Number 33 gives 50033, the skip-read command; a number without a case gives false.
  switch (int64_t{number} + HMenuBar::kCommandBase) {
    case menu_command::kLoad: RequestLoadMenu(); return true;
    case menu_command::kSave: RequestSaveMenu(); return true;
    case menu_command::kQuickLoad: RequestQuickLoad(); return true;
    case menu_command::kQuickSave: RequestQuickSave(); return true;
    case menu_command::kScreenToggle:
    case menu_command::kWindow:
    case menu_command::kFullScreen: ToggleScreenMode(); return true;
    case menu_command::kHideWindows: RequestHideWindows(); return true;
    case menu_command::kSkipRead: TogglePassedSkip(); return true;
    case menu_command::kFastForward: RequestFastForward(); return true;
    case menu_command::kHelp: OpenHelp(); return true;
    case menu_command::kHomePage: OpenHomepage(); return true;
    default: return false;
  }
}

void HGameSystem::ShowSystemVersion() {
  const std::string text = std::string(kRuntimeName) + " " + kRuntimeVersion;
  platform::Current().messageBox->Show(text, kVersionCaption, platform::MbButtons::kOk, {});
}

}  // namespace hestrel
