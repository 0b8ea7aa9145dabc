/*
 * The menu bar is held here as a tree of entries, and recursive helpers walk that tree to find,
 * change or remove entries at any depth. Callers name a pop-up by the handle it got on insertion
 * and a command by its id, so no pointer into the tree has to be kept while its vectors grow and
 * shrink. The mutators raise the revision count only when something really changed, except that an
 * explicit redraw request always raises it. Texts stay in Shift-JIS with their marks until
 * ShownText strips them.
 */
#include "platform/app/menu_model.h"

#include <algorithm>
#include <iterator>

#include "platform/text/sjis.h"

namespace hestrel::platform {

namespace {

// Calls f on every command with the id, in the bar and in the pop-ups at any
// depth; returns how many there were.
template <typename Entries, typename F>
int ForEachCommand(Entries& entries, int id, F&& f) {
  int count = 0;
  for (auto& e : entries) {
    if (e.kind == MenuEntry::kCommand && e.id == id) {
      f(e);
      ++count;
    } else if (e.kind == MenuEntry::kPopup) {
      // A pop-up is never matched itself, even if its id field equals the one sought; only the
      // commands below it count.
      count += ForEachCommand(e.items, id, f);
    }
  }
  return count;
}

// The command with the id and whether every pop-up above it is enabled too.
const MenuEntry* FindIn(const std::vector<MenuEntry>& entries, int id, bool* reachable) {
  for (const MenuEntry& e : entries) {
    // The first match in depth-first order wins, so with duplicate ids an earlier pop-up's command
    // hides a later one on the bar.
    if (e.kind == MenuEntry::kCommand && e.id == id) return &e;
    if (e.kind == MenuEntry::kPopup) {
      if (const MenuEntry* found = FindIn(e.items, id, reachable)) {
        // This runs as the recursion unwinds, once for each pop-up above the match, so one greyed
        // ancestor at any level clears the flag. The flag is only ever cleared, so the caller must
        // set it to true first.
        if (reachable && !e.enabled) *reachable = false;
        return found;
      }
    }
  }
  return nullptr;
}

bool RemoveFrom(std::vector<MenuEntry>& entries, int id) {
  bool removed = false;
  for (auto it = entries.begin(); it != entries.end();) {
    if (it->kind == MenuEntry::kCommand && it->id == id) {
      // The iterator that erase returns already stands on the next entry, so stepping again here
      // would skip one of two adjacent duplicates.
      it = entries.erase(it);
      removed = true;
      continue;
    }
    // A pop-up that loses its last item stays in the tree, empty.
    if (it->kind == MenuEntry::kPopup && RemoveFrom(it->items, id)) removed = true;
    ++it;
  }
  return removed;
}

MenuEntry* FindPopupIn(std::vector<MenuEntry>& entries, int handle) {
  for (MenuEntry& e : entries) {
    if (e.kind != MenuEntry::kPopup) continue;
    if (e.handle == handle) return &e;
    if (MenuEntry* inner = FindPopupIn(e.items, handle)) return inner;
  }
  return nullptr;
}

// The iterator of the top-level position, the end when past it.
std::vector<MenuEntry>::iterator BarPosition(std::vector<MenuEntry>& bar, int position) {
  // Out-of-range positions are clamped: with three entries, -1 inserts at the front and 10 appends
  // at the end.
  if (position < 0) position = 0;
  return bar.begin() + std::min<std::ptrdiff_t>(position, std::ssize(bar));
}

}  // namespace

// A new bar is not empty: it holds one placeholder command, which counts as a position for
// insertions until it is removed.
MenuModel::MenuModel() {
  MenuEntry placeholder;
  placeholder.id = kPlaceholderId;
  placeholder.placeholder = true;
  bar_.push_back(placeholder);
}

int MenuModel::InsertPopup(int position, const std::string& sjisText) {
  MenuEntry popup;
  popup.kind = MenuEntry::kPopup;
  // Handles count up from 0 and are not reused, so an old handle cannot come to mean a different
  // pop-up.
  popup.handle = next_handle_++;
  popup.text = sjisText;
  bar_.insert(BarPosition(bar_, position), std::move(popup));
  ++revision_;
  return next_handle_ - 1;
}

void MenuModel::AppendItem(int popup, int id, const std::string& sjisText) {
  MenuEntry* p = FindPopup(popup);
  // An unknown handle drops the item silently and leaves the revision as it was.
  if (!p) return;
  MenuEntry item;
  item.id = id;
  item.text = sjisText;
  p->items.push_back(std::move(item));
  ++revision_;
}

void MenuModel::AppendSeparator(int popup) {
  MenuEntry* p = FindPopup(popup);
  if (!p) return;
  MenuEntry separator;
  separator.kind = MenuEntry::kSeparator;
  p->items.push_back(std::move(separator));
  ++revision_;
}

void MenuModel::InsertBarCommand(int position, int id, const std::string& sjisText) {
  MenuEntry command;
  command.id = id;
  command.text = sjisText;
  bar_.insert(BarPosition(bar_, position), std::move(command));
  ++revision_;
}

void MenuModel::RemoveItem(int id) {
  if (RemoveFrom(bar_, id)) ++revision_;
}

void MenuModel::RemovePlaceholder() {
  // Only the bar itself holds it; pop-ups are inserted around it.
  const auto it = std::find_if(bar_.begin(), bar_.end(),
                               [](const MenuEntry& e) { return e.placeholder; });
  if (it == bar_.end()) return;
  bar_.erase(it);
  ++revision_;
}

void MenuModel::Check(int id, bool on) {
  bool changed = false;
  ForEachCommand(bar_, id, [&](MenuEntry& e) {
    // The old value must be compared before it is overwritten. Checking an item that is already
    // checked leaves the revision alone, so no new layout is triggered.
    changed |= e.checked != on;
    e.checked = on;
  });
  if (changed) ++revision_;
}

void MenuModel::Enable(int id, bool on) {
  bool changed = false;
  ForEachCommand(bar_, id, [&](MenuEntry& e) {
    changed |= e.enabled != on;
    e.enabled = on;
  });
  if (changed) ++revision_;
}

const MenuEntry* MenuModel::Find(int id) const { return FindIn(bar_, id, nullptr); }

// Only the first command with the id is judged. An enabled command inside a greyed pop-up gives
// false, as does an id that is not present.
bool MenuModel::CanChoose(int id) const {
  bool reachable = true;
  const MenuEntry* e = FindIn(bar_, id, &reachable);
  return e && e->enabled && reachable;
}

// Text is copied one whole Shift-JIS character at a time, so the index falls on a character's
// first byte. "Save && E&xit" becomes "Save & Exit" with index 8, the x, counted in the shown text
// and not in the source.
std::string MenuModel::ShownText(const std::string& sjisText, int* mnemonicIndex) {
  std::string shown;
  shown.reserve(sjisText.size());
  int mnemonic = -1;
  for (size_t i = 0; i < sjisText.size();) {
    const size_t n = CharLength(sjisText, i);
    if (n == 1 && sjisText[i] == '&') {
      // "&&" is one "&"; "&X" marks X; a lone "&" at the end shows nothing.
      if (i + 1 < sjisText.size() && sjisText[i + 1] == '&') {
        shown.push_back('&');
        i += 2;
        continue;
      }
      // Only the first mark sets the mnemonic; later single marks are still removed from the text.
      if (i + 1 < sjisText.size() && mnemonic < 0) mnemonic = static_cast<int>(shown.size());
      ++i;
      continue;
    }
    shown.append(sjisText, i, n);
    i += n;
  }
  if (mnemonicIndex) *mnemonicIndex = mnemonic;
  return shown;
}

MenuEntry* MenuModel::FindPopup(int handle) { return FindPopupIn(bar_, handle); }

}  // namespace hestrel::platform
