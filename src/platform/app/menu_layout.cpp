/*
 * Lays out a menu bar with its pop-ups and tracks the highlight while the user moves through it.
 * LayOutMenu turns the entries into boxes and labels; MenuTracker uses the boxes for the mouse and
 * the label keys for typing, then looks up the entry of the same index in the bar. Its state is
 * the highlighted bar entry (top_), the highlighted item (item_) and whether pop-ups come down
 * (dropped_). An input returns a result that either keeps the menu going or ends it, with a
 * command id or -1.
 */
#include "platform/app/menu_layout.h"

#include <algorithm>
#include <cmath>

#include "platform/text/sjis.h"

namespace hestrel::platform {
namespace {

// Layout, in pixels.
constexpr float kTopPadX = 7;         // either side of a top-level text
constexpr float kPopupBorder = 2;     // frame to the items
constexpr float kItemPadY = 3;        // above and below an item's text
constexpr float kSeparatorHeight = 7;
constexpr float kItemPadRight = 24;
constexpr float kMinPopupWidth = 120;

char LowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool IsKeyChar(char c) { return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'); }

// The mnemonic is a byte offset into the shown Shift-JIS text, while widths are measured on UTF-8,
// so the text is cut first and converted after. With characters 8 pixels wide and the mnemonic at
// byte 2 of an ASCII text, the underline runs from 16 to 24, counted from the label's own start.
MenuLabel MakeLabel(const std::string& sjisText, const MenuTextWidth& width) {
  MenuLabel label;
  int mnemonic = -1;
  const std::string shown = MenuModel::ShownText(sjisText, &mnemonic);
  label.text = SjisToUtf8(shown);
  if (mnemonic >= 0 && static_cast<size_t>(mnemonic) < shown.size()) {
    const size_t at = static_cast<size_t>(mnemonic);
    const size_t n = CharLength(shown, at);
    label.underlineX0 = width(SjisToUtf8(shown.substr(0, at)));
    label.underlineX1 = label.underlineX0 + width(SjisToUtf8(shown.substr(at, n)));
    const char c = LowerAscii(shown[at]);
    // A two-byte character is underlined but gets no key, since OnChar compares single bytes.
    if (n == 1 && IsKeyChar(c)) label.key = c;
  }
  return label;
}

// The remainder of a negative number is negative in C++, so n is added before the second one:
// Wrap(-1, 5) gives 4. n must be above zero.
int Wrap(int i, int n) { return ((i % n) + n) % n; }

MenuTracker::Result Done(int command = -1) { return {true, command}; }

}  // namespace

int MenuLayout::TopAt(float x, float y) const {
  for (size_t i = 0; i < tops.size(); ++i) {
    // Separators and entries without text keep an empty box, so that indices here match those of
    // the bar; they cannot be hit.
    if (!tops[i].box.Empty() && tops[i].box.Contains(x, y)) return static_cast<int>(i);
  }
  return -1;
}

int MenuLayout::ItemAt(int top, float x, float y) const {
  if (top < 0 || static_cast<size_t>(top) >= tops.size()) return -1;
  const std::vector<Item>& items = tops[static_cast<size_t>(top)].items;
  for (size_t i = 0; i < items.size(); ++i) {
    if (items[i].box.Contains(x, y)) return static_cast<int>(i);
  }
  return -1;
}

// With a line height of 16 and a strip of 24, an item is 22 high: the first lies at y 26 to 48
// with its text at 29, a separator after it ends at 55, and the pop-up's frame closes at 57.
MenuLayout LayOutMenu(const std::vector<MenuEntry>& bar, const MenuTextWidth& width,
                      float lineHeight, float stripHeight, float displayWidth) {
  MenuLayout layout;
  layout.stripHeight = stripHeight;
  const float textTop = std::floor((stripHeight - lineHeight) / 2);
  const float itemHeight = lineHeight + 2 * kItemPadY;
  float x = 0;
  for (const MenuEntry& entry : bar) {
    MenuLayout::Top top;
    if (entry.kind != MenuEntry::kSeparator && !entry.text.empty()) {
      top.label = MakeLabel(entry.text, width);
      const float w = width(top.label.text) + 2 * kTopPadX;
      top.box = {x, 0, x + w, stripHeight};
      top.label.x = x + kTopPadX;
      top.label.y = textTop;
      x += w;
    }
    if (entry.kind == MenuEntry::kPopup) {
      // The widest label must be known before any item box can be set, hence two passes over the
      // items.
      float textWidth = 0;
      for (const MenuEntry& item : entry.items) {
        MenuLayout::Item laid;
        if (item.kind != MenuEntry::kSeparator) laid.label = MakeLabel(item.text, width);
        textWidth = std::max(textWidth, width(laid.label.text));
        top.items.push_back(std::move(laid));
      }
      const float popupWidth = std::max(kMinPopupWidth, kMenuItemTextX + textWidth + kItemPadRight);
      // Below its entry, moved left as far as it takes to stay on the display.
      float left = top.box.Empty() ? 0 : top.box.x0;
      // On a display 640 wide, a pop-up of 200 starting at 500 moves to 440; one wider than the
      // display starts at 0 and runs over the right edge.
      if (left + popupWidth > displayWidth) left = std::max(0.0f, displayWidth - popupWidth);
      float y = stripHeight + kPopupBorder;
      for (size_t i = 0; i < entry.items.size(); ++i) {
        const bool separator = entry.items[i].kind == MenuEntry::kSeparator;
        const float h = separator ? kSeparatorHeight : itemHeight;
        MenuLayout::Item& laid = top.items[i];
        laid.box = {left + kPopupBorder, y, left + popupWidth - kPopupBorder, y + h};
        laid.label.x = laid.box.x0 + kMenuItemTextX;
        laid.label.y = y + kItemPadY;
        y += h;
      }
      top.popup = {left, stripHeight, left + popupWidth, y + kPopupBorder};
    }
    layout.tops.push_back(std::move(top));
  }
  return layout;
}

// The layout must be made from this same bar, because one index serves both.
MenuTracker::MenuTracker(const std::vector<MenuEntry>& bar, const MenuLayout& layout)
    : bar_(bar), layout_(layout) {}

// A disabled or empty pop-up counts as none: its entry can be highlighted but nothing comes down.
bool MenuTracker::IsPopup(int top) const {
  if (top < 0 || static_cast<size_t>(top) >= bar_.size()) return false;
  const MenuEntry& e = bar_[static_cast<size_t>(top)];
  return e.kind == MenuEntry::kPopup && e.enabled && !e.items.empty();
}

// dropped_ stays set while the highlight crosses a plain entry, so the next pop-up entry reached
// comes down at once.
int MenuTracker::OpenPopup() const { return dropped_ && IsPopup(top_) ? top_ : -1; }

int MenuTracker::StepTop(int from, int step) const {
  const int n = static_cast<int>(layout_.tops.size());
  if (n == 0) return top_;
  // With no highlight the walk starts just outside the bar, so the first step lands on entry 0
  // going right or n - 1 going left. At most n steps are tried, which ends the walk even when
  // every box is empty.
  if (from < 0) from = step > 0 ? -1 : n;
  for (int k = 1; k <= n; ++k) {
    const int i = Wrap(from + step * k, n);
    if (!layout_.tops[static_cast<size_t>(i)].box.Empty()) return i;
  }
  return top_;
}

int MenuTracker::StepItem(int from, int step) const {
  if (!IsPopup(top_)) return -1;
  const std::vector<MenuEntry>& items = bar_[static_cast<size_t>(top_)].items;
  const int n = static_cast<int>(items.size());
  if (from < 0) from = step > 0 ? -1 : n;
  for (int k = 1; k <= n; ++k) {
    const int i = Wrap(from + step * k, n);
    // Only separators are passed over; a disabled item takes the highlight, and Choose refuses it
    // later.
    if (items[static_cast<size_t>(i)].kind != MenuEntry::kSeparator) return i;
  }
  return -1;
}

void MenuTracker::Highlight(int top, bool keyboard) {
  // StepItem reads top_, so it must be set before the first item is looked for.
  top_ = top;
  item_ = -1;
  // A pop-up reached with the keyboard comes down with its first item ready.
  if (keyboard && dropped_) item_ = StepItem(-1, 1);
}

MenuTracker::Result MenuTracker::Choose(const MenuEntry& entry) const {
  if (entry.kind == MenuEntry::kCommand && entry.enabled) return Done(entry.id);
  // Anything but an enabled command gives the empty result, which leaves the menu up.
  return {};
}

MenuTracker::Result MenuTracker::ChooseItem(int item) const {
  const int open = OpenPopup();
  if (open < 0 || item < 0) return {};
  return Choose(bar_[static_cast<size_t>(open)].items[static_cast<size_t>(item)]);
}

void MenuTracker::StartAtBar() {
  dropped_ = false;
  top_ = -1;
  Highlight(StepTop(-1, 1), true);
}

MenuTracker::Result MenuTracker::StartWithMnemonic(char key) {
  dropped_ = false;
  top_ = -1;
  item_ = -1;
  const Result r = OnChar(key);
  // With no match OnChar leaves top_ at -1, and the menu ends at once instead of staying up with
  // nothing highlighted.
  if (top_ < 0) return Done();
  return r;
}

MenuTracker::Result MenuTracker::OnKey(Key key) {
  switch (key) {
    case Key::kMenuKey:
      return Done();
    case Key::kEscape:
      // The first Escape takes the pop-up up, the second leaves the bar.
      if (OpenPopup() < 0) return Done();
      dropped_ = false;
      item_ = -1;
      return {};
    case Key::kLeft:
    case Key::kRight:
      Highlight(StepTop(top_, key == Key::kLeft ? -1 : 1), true);
      return {};
    case Key::kUp:
    case Key::kDown: {
      const int step = key == Key::kUp ? -1 : 1;
      if (OpenPopup() >= 0) {
        item_ = StepItem(item_, step);
      } else if (IsPopup(top_)) {
        dropped_ = true;
        // Down opens the pop-up on its first item that is no separator, Up on its last.
        item_ = StepItem(-1, step);
      }
      return {};
    }
    case Key::kEnter:
      if (OpenPopup() >= 0) return ChooseItem(item_);
      if (IsPopup(top_)) {
        dropped_ = true;
        item_ = StepItem(-1, 1);
        return {};
      }
      if (top_ >= 0) return Choose(bar_[static_cast<size_t>(top_)]);
      return {};
  }
  return {};
}

MenuTracker::Result MenuTracker::OnChar(char key) {
  key = LowerAscii(key);
  if (key == 0) return {};
  const int open = OpenPopup();
  if (open >= 0) {
    const std::vector<MenuLayout::Item>& items = layout_.tops[static_cast<size_t>(open)].items;
    const std::vector<MenuEntry>& entries = bar_[static_cast<size_t>(open)].items;
    std::vector<int> matches;
    for (size_t i = 0; i < items.size(); ++i) {
      if (entries[i].kind != MenuEntry::kSeparator && items[i].label.key == key) {
        matches.push_back(static_cast<int>(i));
      }
    }
    // While a pop-up is down it alone takes the letter; the bar is not searched.
    if (matches.empty()) return {};
    if (matches.size() == 1) {
      item_ = matches[0];
      return ChooseItem(item_);
    }
    // Items that share a letter take the highlight in turn; none is chosen.
    const auto next =
        std::find_if(matches.begin(), matches.end(), [&](int i) { return i > item_; });
    // With matches 1, 4 and 6 and the highlight on 4, the letter moves it to 6, and the next press
    // goes back to 1.
    item_ = next != matches.end() ? *next : matches[0];
    return {};
  }
  std::vector<int> matches;
  for (size_t i = 0; i < layout_.tops.size(); ++i) {
    if (!layout_.tops[i].box.Empty() && layout_.tops[i].label.key == key) {
      matches.push_back(static_cast<int>(i));
    }
  }
  if (matches.empty()) return {};
  const auto next = std::find_if(matches.begin(), matches.end(), [&](int i) { return i > top_; });
  // This comes before Highlight, which readies the first item only when pop-ups are down.
  dropped_ = true;
  Highlight(next != matches.end() ? *next : matches[0], true);
  if (IsPopup(top_)) return {};
  return Choose(bar_[static_cast<size_t>(top_)]);
}

MenuTracker::Result MenuTracker::OnMouseMove(float x, float y) {
  const int top = layout_.TopAt(x, y);
  if (top >= 0) {
    // Highlight clears item_, so a move within the same entry must not call it.
    if (top != top_) Highlight(top, false);
    return {};
  }
  const int open = OpenPopup();
  if (open < 0) return {};
  const int item = layout_.ItemAt(open, x, y);
  const bool separator =
      item >= 0 && bar_[static_cast<size_t>(open)].items[static_cast<size_t>(item)].kind ==
                       MenuEntry::kSeparator;
  // ItemAt gives -1 outside the items, so leaving them also clears the highlight.
  item_ = separator ? -1 : item;
  return {};
}

MenuTracker::Result MenuTracker::OnMouseDown(float x, float y) {
  const int top = layout_.TopAt(x, y);
  if (top >= 0) {
    // A click on the entry whose pop-up is down takes the menu away.
    if (top == OpenPopup()) return Done();
    dropped_ = true;
    Highlight(top, false);
    if (IsPopup(top)) return {};
    // A command on the bar itself is chosen on the press, with no wait for the release.
    return Choose(bar_[static_cast<size_t>(top)]);
  }
  const int open = OpenPopup();
  // In the pop-up an item is chosen when the button comes up.
  if (open >= 0 && layout_.tops[static_cast<size_t>(open)].popup.Contains(x, y)) return {};
  return Done();
}

MenuTracker::Result MenuTracker::OnMouseUp(float x, float y) {
  const int open = OpenPopup();
  if (open < 0) return {};
  const int item = layout_.ItemAt(open, x, y);
  // The release of the click that opened the pop-up falls on the bar, above the items, and so
  // leaves the pop-up down.
  if (item < 0) return {};
  const Result r = ChooseItem(item);
  if (bar_[static_cast<size_t>(open)].items[static_cast<size_t>(item)].kind !=
      MenuEntry::kSeparator) {
    item_ = item;
  }
  return r;
}

}  // namespace hestrel::platform
