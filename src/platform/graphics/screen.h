// The screen: one 32-bit drawing surface of the game's size, presented to the
// window, and the switch between window and full screen.
#pragma once

#include <memory>

#include "platform/graphics/surface.h"

namespace hestrel::platform {

class CDIBDraw {
 public:
  CDIBDraw();
  ~CDIBDraw();

  // A display of w x h in window or full screen; bpp 0 means the default.
  // Makes the drawing surface. 0 on success.
  int SetDisplay(bool fullScreen, int width, int height, int bpp = 0);
  // The mode in force; bits per pixel are always reported as 32.
  void GetDisplayMode(bool& fullScreen, int& width, int& height, int& bpp) const;

  // A display change offers candidates between Begin and End; each is tried
  // at once unless an earlier one of the same change already worked.
  void BeginChangeDisplay();
  void TestDisplayMode(int width, int height, bool fullScreen, int bpp = 0);
  // Non-zero when no candidate worked; the display then stays as it was.
  int EndChangeDisplay();

  bool IsFullScreen() const;
  // True while the full-screen menu bar is wanted: the engine then skips
  // drawing and presents unchanged.
  // Also true while the current platform's bar says it is wanted.
  bool IsMenuBarWanted() const;
  void SetMenuBarWanted(bool wanted) { menu_bar_wanted_ = wanted; }

  // The drawing surface. It may be a new object after a mode change.
  CDIBPlane32* GetSecondary() { return secondary_.get(); }
  // Ends a frame: that part (or all) of the drawing surface changed and is
  // shown in the window. An empty rectangle says nothing changed; the window
  // is told of the frame all the same and keeps what it shows.
  void Present(const Rect* r = nullptr);

  // How many display changes have begun (for tests of the retry rules).
  int ChangeCount() const { return change_count_; }

 private:
  bool TryMode(int width, int height, bool fullScreen);

  std::unique_ptr<CDIBPlane32> secondary_;
  int width_ = 0;
  int height_ = 0;
  mutable bool full_screen_ = false;
  bool changing_ = false;
  bool change_ok_ = false;
  bool menu_bar_wanted_ = false;
  int change_count_ = 0;
};

}  // namespace hestrel::platform
