// The menu bar's layout and navigation, as plain data and logic with no
// backend in them: where each entry and pop-up item is drawn, and where the
// player's keys and mouse lead in an open menu. The SDL bar feeds them its
// events and draws what they say.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/app/menu_model.h"

namespace hestrel::platform {

// The check-mark column before a pop-up item's text, in pixels.
constexpr float kMenuItemTextX = 24;

struct MenuBox {
  float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  bool Empty() const { return x1 <= x0 || y1 <= y0; }
  bool Contains(float x, float y) const { return x >= x0 && x < x1 && y >= y0 && y < y1; }
};

// An entry's text as drawn.
struct MenuLabel {
  std::string text;  // UTF-8, the "&" marks removed
  float x = 0, y = 0;  // where the text starts
  // The mnemonic's underline, measured from the left of the text; equal
  // ends when there is none.
  float underlineX0 = 0, underlineX1 = 0;
  // The mnemonic as a lower-case ASCII letter or digit; 0 when it has none
  // that a key types.
  char key = 0;
};

// Where everything of the bar is drawn, in the window's drawing pixels with
// the strip at the top.
struct MenuLayout {
  struct Item {
    MenuBox box;
    MenuLabel label;
  };
  struct Top {
    MenuBox box;  // empty for an entry without text, which is not drawn
    MenuLabel label;
    MenuBox popup;            // a pop-up's frame, below the strip
    std::vector<Item> items;  // one per pop-up item, separators included
  };
  std::vector<Top> tops;  // one per top-level entry of the bar
  float stripHeight = 0;

  // The drawn top-level entry under the point; -1 when none.
  int TopAt(float x, float y) const;
  // The item of top's pop-up under the point; -1 when none.
  int ItemAt(int top, float x, float y) const;
};

// Measures UTF-8 text in the overlay font.
using MenuTextWidth = std::function<float(const std::string& utf8)>;

MenuLayout LayOutMenu(const std::vector<MenuEntry>& bar, const MenuTextWidth& width,
                      float lineHeight, float stripHeight, float displayWidth);

// What the player does in an open menu and where it leads: which top-level
// entry is highlighted, whether its pop-up is down, which item is
// highlighted, and when the menu ends with or without a command.
class MenuTracker {
 public:
  enum class Key { kLeft, kRight, kUp, kDown, kEnter, kEscape, kMenuKey };
  struct Result {
    bool done = false;  // the menu closes
    int command = -1;   // the command chosen, when done with one
  };

  // bar and layout must outlive the tracker and stay unchanged.
  MenuTracker(const std::vector<MenuEntry>& bar, const MenuLayout& layout);

  // Alt or F10: the first entry highlighted, nothing dropped down.
  void StartAtBar();
  // Alt with a letter: the entry with that mnemonic, its pop-up down with
  // its first item highlighted, or its command chosen when it is a plain
  // command. Done without a command when no entry has the mnemonic.
  Result StartWithMnemonic(char key);

  Result OnKey(Key key);
  // A typed letter or digit, lower case.
  Result OnChar(char key);
  Result OnMouseMove(float x, float y);
  Result OnMouseDown(float x, float y);
  Result OnMouseUp(float x, float y);

  int Top() const { return top_; }
  // The pop-up that is down; -1 when none is.
  int OpenPopup() const;
  int Item() const { return item_; }

 private:
  bool IsPopup(int top) const;
  int StepTop(int from, int step) const;
  int StepItem(int from, int step) const;
  void Highlight(int top, bool keyboard);
  Result Choose(const MenuEntry& entry) const;
  Result ChooseItem(int item) const;

  const std::vector<MenuEntry>& bar_;
  const MenuLayout& layout_;
  int top_ = -1;
  bool dropped_ = false;  // pop-ups drop down as the highlight moves
  int item_ = -1;
};

}  // namespace hestrel::platform
