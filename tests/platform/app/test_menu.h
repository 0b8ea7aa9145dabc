// The menu the menu tests build: File: Load, Lock, -, Quit | View: Window
// (checked), Full (greyed) | Go (a command on the bar) | Help: About | the
// placeholder, which has no text.
#pragma once

#include <string>
#include <utility>

#include "platform/app/menu_layout.h"
#include "platform/app/menu_model.h"

namespace hestrel::platform::test_menu {

inline constexpr int kLoad = 11, kLock = 12, kQuit = 13, kWindow = 22, kFull = 23, kGo = 60,
                     kAbout = 51;

inline void BuildTestMenu(MenuModel& m) {
  const int file = m.InsertPopup(0, "File(&F)");
  m.AppendItem(file, kLoad, "&Load");
  m.AppendItem(file, kLock, "&Lock");
  m.AppendSeparator(file);
  m.AppendItem(file, kQuit, "&Quit");
  const int view = m.InsertPopup(1, "&View");
  m.AppendItem(view, kWindow, "&Window");
  m.AppendItem(view, kFull, "&Full");
  m.Check(kWindow, true);
  m.Enable(kFull, false);
  m.InsertBarCommand(2, kGo, "&Go");
  const int help = m.InsertPopup(3, "&Help");
  m.AppendItem(help, kAbout, "&About");
}

inline float EightPerByte(const std::string& s) { return 8.0f * static_cast<float>(s.size()); }

inline std::pair<float, float> Centre(const MenuBox& b) {
  return {(b.x0 + b.x1) / 2, (b.y0 + b.y1) / 2};
}

}  // namespace hestrel::platform::test_menu
