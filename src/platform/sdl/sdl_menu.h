// The window's menu bar on SDL, drawn with Dear ImGui. In a window the bar
// is a strip of its own above the game picture; in full screen it appears
// over the top of the picture while the pointer touches the top edge. A
// pop-up runs a modal loop of its own, as a message box does, and a chosen
// command reaches the game as a kCommand window message.
//
// The layout and the navigation rules are plain data and logic with no SDL
// or ImGui in them (MenuLayout, MenuTracker); SdlMenuBar feeds them events
// and draws what they say.
#pragma once

#include <SDL.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/app/menu_model.h"

namespace hestrel::platform::sdl {

class SdlInput;
class SdlWindow;

// The height of the bar strip in pixels: the overlay font's line and a
// margin above and below it.
constexpr int kMenuStripHeight = 22;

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

// IMenuBar for the SDL window. The window draws the strip through FillStrip
// and DrawEntries and hands every event to HandleEvent first.
class SdlMenuBar : public MenuModel {
 public:
  SdlMenuBar(SdlWindow& window, SdlInput& input);

  void Redraw() override;
  bool IsWanted() const override;

  // Takes the events that belong to the bar: clicks on the strip, Alt and
  // F10, the pointer at the top edge in full screen. It may run the menu's
  // loop, which appends a chosen command and the window's other messages to
  // out. False when the event is the window's to handle.
  bool HandleEvent(const SDL_Event& event, std::vector<WindowMessage>& out);
  // True while the strip shows: always in a window, in full screen while
  // the player has called the bar up.
  bool StripShown() const;
  // Fills the strip's background into the renderer's back buffer when it
  // shows.
  void FillStrip();
  // Draws the entries of the strip, when it shows, into the ImGui frame
  // being built.
  void DrawEntries();
  // The window switched mode: the full-screen overlay starts hidden.
  void ResetOverlay() { overlay_shown_ = false; }
  // Where the bar draws its entries now, its texts put into the overlay's
  // font; null without the overlay's font.
  const MenuLayout* Layout();

 private:
  bool HasDrawnEntries() const;
  // The menu's own loop: runs until the menu closes, then appends the
  // command chosen, if any, after what the window reported meanwhile.
  void RunMenu(MenuTracker& tracker, std::vector<WindowMessage>& out);
  MenuTracker::Result FeedMenu(MenuTracker& tracker, const SDL_Event& event,
                               std::vector<WindowMessage>& out);
  void DrawPopup();

  SdlWindow& window_;
  SdlInput& input_;
  MenuLayout layout_;
  uint64_t layout_revision_ = 0;
  uint64_t layout_atlas_ = 0;  // the atlas the layout was measured with
  bool layout_made_ = false;
  int layout_width_ = 0;
  bool overlay_shown_ = false;
  bool alt_armed_ = false;  // Alt went down with no other key or click since
  int hover_ = -1;          // the top-level entry under the pointer
  // The pointer's last height in drawing pixels; below the strip until an
  // event says otherwise.
  int pointer_y_ = kMenuStripHeight;
  const MenuTracker* tracker_ = nullptr;  // while the menu's loop runs
};

}  // namespace hestrel::platform::sdl
