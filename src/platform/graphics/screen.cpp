/*
 * Keeps the drawing surface and the window in step. A requested mode goes first to the window, if
 * one exists, and then gets a new surface of its size; the engine draws on that surface and
 * Present hands its pixels to the window. SetDisplay tries one mode with a fallback, while Begin,
 * Test and End take a series of offers and keep the first that works. A surface pointer must be
 * fetched again after a change, since the old object is destroyed.
 */
#include "platform/graphics/screen.h"

#include "platform/platform.h"

namespace hestrel::platform {

CDIBDraw::CDIBDraw() : secondary_(std::make_unique<CDIBPlane32>()) {}

CDIBDraw::~CDIBDraw() = default;

bool CDIBDraw::TryMode(int width, int height, bool fullScreen) {
  if (width <= 0 || height <= 0) return false;
  IWindow* window = Current().window.get();
  if (window && window->Exists()) {
    if (!window->SetFullScreen(fullScreen)) {
      full_screen_ = window->IsFullScreen();
      return false;
    }
    full_screen_ = window->IsFullScreen();
  } else {
    full_screen_ = fullScreen;
  }
  // A new drawing surface for the new mode, as a display change gives one.
  auto surface = std::make_unique<CDIBPlane32>();
  // Built aside, so a size that cannot be made leaves the old surface, width and height in place.
  if (surface->CreateAndClear(width, height) != 0) return false;
  secondary_ = std::move(surface);
  width_ = width;
  height_ = height;
  return true;
}

int CDIBDraw::SetDisplay(bool fullScreen, int width, int height, int /*bpp*/) {
  if (!TryMode(width, height, fullScreen)) {
    // Full screen refused: a window of the size still gives a usable screen.
    if (!fullScreen || !TryMode(width, height, false)) return 1;
  }
  return 0;
}

void CDIBDraw::GetDisplayMode(bool& fullScreen, int& width, int& height, int& bpp) const {
  fullScreen = IsFullScreen();
  width = width_;
  height = height_;
  bpp = 32;
}

void CDIBDraw::BeginChangeDisplay() {
  changing_ = true;
  change_ok_ = false;
  ++change_count_;
}

void CDIBDraw::TestDisplayMode(int width, int height, bool fullScreen, int /*bpp*/) {
  // With 800x600 accepted first, a later 640x480 is ignored; so is a call with no change begun.
  if (!changing_ || change_ok_) return;
  change_ok_ = TryMode(width, height, fullScreen);
}

int CDIBDraw::EndChangeDisplay() {
  changing_ = false;
  return change_ok_ ? 0 : 1;
}

bool CDIBDraw::IsMenuBarWanted() const {
  if (menu_bar_wanted_) return true;
  const IMenuBar* bar = HasCurrent() ? Current().menuBar.get() : nullptr;
  return bar && bar->IsWanted();
}

bool CDIBDraw::IsFullScreen() const {
  IWindow* window = HasCurrent() ? Current().window.get() : nullptr;
  // Remembered, so the mode can still be told after the window has gone.
  if (window && window->Exists()) full_screen_ = window->IsFullScreen();
  return full_screen_;
}

void CDIBDraw::Present(const Rect* r) {
  IWindow* window = Current().window.get();
  if (!window || !secondary_ || secondary_->IsEmpty()) return;
  int w = 0, h = 0;
  secondary_->GetSize(w, h);
  if (!r) {
    window->Present(secondary_->GetPixels(), w, h, 0, 0, w, h);
  } else if (r->right <= r->left || r->bottom <= r->top) {
    window->Present(secondary_->GetPixels(), w, h, 0, 0, 0, 0);
  } else {
    // Exclusive edges become a size: {10, 20, 50, 40} goes out as x 10, y 20, 40 wide and 20 high.
    window->Present(secondary_->GetPixels(), w, h, r->left, r->top, r->right - r->left,
                    r->bottom - r->top);
  }
}

}  // namespace hestrel::platform
