/*
 * Gives the menu model a bar holding one placeholder entry and leaves it unchanged: the editing
 * calls ignore their arguments, and the lookups find nothing.
 */
#include "platform/menu_model.h"

namespace hestrel::platform {

MenuModel::MenuModel() {
  MenuEntry placeholder;
  placeholder.id = kPlaceholderId;
  bar_.push_back(placeholder);
}

int MenuModel::InsertPopup(int, const std::string&) { return -1; }
void MenuModel::AppendItem(int, int, const std::string&) {}
void MenuModel::AppendSeparator(int) {}
void MenuModel::InsertBarCommand(int, int, const std::string&) {}
void MenuModel::RemoveItem(int) {}
void MenuModel::Check(int, bool) {}
void MenuModel::Enable(int, bool) {}
const MenuEntry* MenuModel::Find(int) const { return nullptr; }
bool MenuModel::CanChoose(int) const { return false; }
// Returns the text unchanged and sets *m to -1; m may be null.
std::string MenuModel::ShownText(const std::string& t, int* m) {
  if (m) *m = -1;
  return t;
}
MenuEntry* MenuModel::FindPopup(int) { return nullptr; }

}  // namespace hestrel::platform
