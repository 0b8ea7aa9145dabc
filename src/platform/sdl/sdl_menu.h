// The window's menu bar on SDL, drawn with Dear ImGui. In a window the bar
// is a strip of its own above the game picture; in full screen it appears
// over the top of the picture while the pointer touches the top edge. A
// pop-up runs a modal loop of its own, as a message box does, and a chosen
// command reaches the game as a kCommand window message.
//
// The layout and the navigation rules are plain data and logic with no SDL
// or ImGui in them (platform/app/menu_layout.h); SdlMenuBar feeds them
// events and draws what they say.
#pragma once

#include <SDL.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/app/menu_layout.h"
#include "platform/app/menu_model.h"

namespace hestrel::platform::sdl {

class SdlInput;
class SdlWindow;

// The height of the bar strip in pixels: the overlay font's line and a
// margin above and below it.
constexpr int kMenuStripHeight = 22;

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
