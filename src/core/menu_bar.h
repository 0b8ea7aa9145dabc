// The window's menu: a menu definition (a definition file, or one of the two
// built-in ones) read into a list of items, and the menu bar built from it
// when the window exists. Each item has a number; its command id is the
// number + 50000, which the window-message hook hands to the engine.
//
// A definition's keys:
//  - "$MNS": the items in order; a string without a leading "." is a
//    top-level menu, ".text" an item of the top-level menu before it and "."
//    alone a separator; items before the first top-level menu are ignored;
//  - "#MNF": the number of each item in the same order (top-level menus and
//    separators counted); items without a number get 0;
//  - "$MND": a description, kept and not shown.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace hestrel {

class HMenuBar {
 public:
  // The command id of an item is its number plus this.
  static constexpr int kCommandBase = 50000;
  // The number of the skip-read-text item.
  static constexpr int32_t kSkipItem = 33;

  struct Item {
    std::string text;  // Shift-JIS, with "&" marks
    int32_t number = 0;
  };

  // Loads the built-in reduced menu.
  HMenuBar();

  // An empty name loads the built-in reduced menu, ":Normal" the built-in
  // full menu, any other name that definition file (one that cannot be read
  // gives no items).
  void Load(const std::string& name);
  // Builds the bar on the platform's menu bar, around its placeholder, and
  // removes the placeholder. Nothing without a menu bar.
  void Build() const;

  const std::vector<Item>& Items() const { return items_; }
  const std::string& Description() const { return description_; }
  // True when an item has the number 33.
  bool HasSkipItem() const { return skip_item_; }

 private:
  std::vector<Item> items_;
  std::string description_;
  bool skip_item_ = false;
};

// The command ids of the window menu's items (item number + 50000). The
// settings dialogs' items (31, 32, 41, 42, 53) do nothing yet.
namespace menu_command {
inline constexpr int kLoad = 50011;
inline constexpr int kSave = 50012;
inline constexpr int kQuit = 50013;
inline constexpr int kQuickLoad = 50014;
inline constexpr int kQuickSave = 50015;
inline constexpr int kScreenToggle = 50021;
inline constexpr int kWindow = 50022;
inline constexpr int kFullScreen = 50023;
inline constexpr int kHideWindows = 50024;
inline constexpr int kTextSpeed = 50031;
inline constexpr int kFont = 50032;
inline constexpr int kSkipRead = 50033;
inline constexpr int kFastForward = 50034;
inline constexpr int kRewind = 50035;
inline constexpr int kMessageSkip = 50036;
inline constexpr int kVolume = 50041;
inline constexpr int kCdDrive = 50042;
inline constexpr int kHelp = 50051;
inline constexpr int kHomePage = 50052;
inline constexpr int kAbout = 50053;
inline constexpr int kSystemVersion = 50054;
}  // namespace menu_command

// Whether the game's home-page address (Shift-JIS) may be handed to the
// desktop: an http:// or https:// address (the scheme in any case) without
// control characters or blanks. Anything else (a program, a local file, an
// option) is refused.
bool IsOpenableHomePage(const std::string& sjisAddress);

}  // namespace hestrel
