// The menu bar as a tree of entries, kept by the backends: the SDL bar draws
// it and the headless bar records it. Both report a chosen command to the
// application as a kCommand window message with the command id.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/facilities.h"

namespace hestrel::platform {

struct MenuEntry {
  enum Kind { kCommand, kSeparator, kPopup };
  Kind kind = kCommand;
  int id = 0;          // commands only
  int handle = -1;     // pop-ups only: the handle InsertPopup gave
  std::string text;    // Shift-JIS, with its "&" marks
  bool checked = false;
  bool enabled = true;
  std::vector<MenuEntry> items;  // a pop-up's items
  bool placeholder = false;      // the command a new bar starts with
};

// IMenuBar on a tree in memory. IsWanted is false here; a backend that
// shows the bar over a full-screen picture overrides it.
class MenuModel : public IMenuBar {
 public:
  MenuModel();

  int InsertPopup(int position, const std::string& sjisText) override;
  void AppendItem(int popup, int id, const std::string& sjisText) override;
  void AppendSeparator(int popup) override;
  void InsertBarCommand(int position, int id, const std::string& sjisText) override;
  void RemoveItem(int id) override;
  void RemovePlaceholder() override;
  void Check(int id, bool on) override;
  void Enable(int id, bool on) override;
  void Redraw() override { ++revision_; }
  bool IsWanted() const override { return false; }

  // The top-level entries, in order.
  const std::vector<MenuEntry>& Bar() const { return bar_; }
  // The first command with the id, in the bar or in a pop-up; null when none.
  const MenuEntry* Find(int id) const;
  // True when the id names a command the player can choose (present and not
  // greyed).
  bool CanChoose(int id) const;
  // Grows with every change, so a drawer knows when to lay the bar out again.
  uint64_t Revision() const { return revision_; }

  // The text as shown: the "&" marks removed ("&&" gives "&"), and the byte
  // index of the mnemonic character in the shown text (-1 when none).
  static std::string ShownText(const std::string& sjisText, int* mnemonicIndex = nullptr);

 private:
  MenuEntry* FindPopup(int handle);

  std::vector<MenuEntry> bar_;
  int next_handle_ = 0;
  uint64_t revision_ = 0;
};

}  // namespace hestrel::platform
