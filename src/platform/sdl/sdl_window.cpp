#include "platform/sdl/sdl_window.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "platform/sdl/imgui_glue.h"
#include "platform/sdl/quit_signal.h"
#include "platform/sdl/sdl_input.h"
#include "platform/sdl/sdl_menu.h"
#include "platform/text/sjis.h"

namespace hestrel::platform::sdl {
namespace {

// How long one wait for events lasts while minimised, so that signals and
// raise requests are seen.
constexpr int kMinimisedWaitMs = 100;

// True when the machine has a graphics device that OpenGL could draw with:
// a kernel graphics node, or NVIDIA's own device.
bool HasGraphicsDevice() {
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator("/dev/dri", ec)) {
    const std::string name = entry.path().filename().string();
    if (name.rfind("card", 0) == 0 || name.rfind("renderD", 0) == 0) return true;
  }
  return std::filesystem::exists("/dev/nvidiactl", ec);
}

// The accelerated renderer where there is a graphics device. Without one,
// OpenGL rasterises in software: it loads a shader compiler and a thread a
// core (some 75 MB) and draws a frame for several times what SDL's own
// software renderer takes. A renderer named in SDL_RENDER_DRIVER wins either way.
SDL_Renderer* MakeRenderer(SDL_Window* window) {
  if (HasGraphicsDevice()) {
    if (SDL_Renderer* renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED)) {
      return renderer;
    }
  }
  // SDL's software renderer draws into the window's surface, which would
  // otherwise be an OpenGL texture itself.
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  return SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
}

}  // namespace

SdlWindow::SdlWindow(SdlInput& input) : input_(input) {}

SdlWindow::~SdlWindow() { Destroy(); }

bool SdlWindow::Create(const std::string& sjisCaption, int width, int height) {
  Destroy();
  if (width <= 0 || height <= 0) return false;
  if (!SDL_WasInit(SDL_INIT_VIDEO)) {
    std::fprintf(stderr, "hestrel: no display for the window\n");
    return false;
  }
  const std::string caption = SjisToUtf8(sjisCaption);
  // A window with a menu keeps its bar's strip even while the bar is empty.
  strip_ = menu_ ? kMenuStripHeight : 0;
  window_ = SDL_CreateWindow(caption.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                             width, height + strip_, SDL_WINDOW_HIDDEN);
  if (!window_) {
    std::fprintf(stderr, "hestrel: cannot open the window: %s\n", SDL_GetError());
    return false;
  }
  // No vsync: the frame timer paces the game.
  renderer_ = MakeRenderer(window_);
  if (renderer_) {
    // Nearest-neighbour scaling in full screen; read when the texture is made.
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "0");
    texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888,
                                 SDL_TEXTUREACCESS_STREAMING, width, height);
  }
  if (!texture_) {
    std::fprintf(stderr, "hestrel: cannot draw into the window: %s\n", SDL_GetError());
    Destroy();
    return false;
  }
  SDL_SetTextureBlendMode(texture_, SDL_BLENDMODE_NONE);  // alpha is not shown
  width_ = width;
  height_ = height;
  full_screen_ = false;
  const std::vector<uint32_t> black(static_cast<size_t>(width) * height, 0xFF000000u);
  SDL_UpdateTexture(texture_, nullptr, black.data(), width * 4);
  input_.SetWindow(window_, renderer_);
  ApplyLayout();
  SDL_ShowWindow(window_);
  Invalidate();
  ShowIfChanged();
  return true;
}

void SdlWindow::Destroy() {
  glue_.reset();
  glue_failed_ = false;
  if (window_) input_.SetWindow(nullptr, nullptr);
  if (texture_) SDL_DestroyTexture(texture_);
  if (renderer_) SDL_DestroyRenderer(renderer_);
  if (window_) SDL_DestroyWindow(window_);
  texture_ = nullptr;
  renderer_ = nullptr;
  window_ = nullptr;
  deferred_.clear();
}

void SdlWindow::PollMessages(std::vector<WindowMessage>& out) {
  if (TakeQuitSignal()) out.push_back({WindowMessage::kQuit, 0, 0});
  out.insert(out.end(), deferred_.begin(), deferred_.end());
  deferred_.clear();
  SDL_Event e;
  while (SDL_PollEvent(&e)) {
    if (menu_ && menu_->HandleEvent(e, out)) continue;
    HandleEvent(e, out);
  }
}

void SdlWindow::ApplyLayout() {
  if (!renderer_) return;
  const int top = GameTop();
  SDL_RenderSetLogicalSize(renderer_, width_, height_ + top);
  input_.SetGameTop(top);
  if (glue_) glue_->SetDisplaySize(width_, height_ + top);
}

void SdlWindow::WaitWhileMinimised(std::vector<WindowMessage>& out) {
  while (IsMinimised()) {
    if (TakeQuitSignal()) {
      out.push_back({WindowMessage::kQuit, 0, 0});
      return;
    }
    if (wake_check_ && wake_check_()) return;
    SDL_Event e;
    if (!SDL_WaitEventTimeout(&e, kMinimisedWaitMs)) continue;
    const size_t first = out.size();
    HandleEvent(e, out);
    while (SDL_PollEvent(&e)) HandleEvent(e, out);
    // A close asked for from the task bar is answered now, not after a restore.
    const bool closing = std::any_of(out.begin() + static_cast<std::ptrdiff_t>(first), out.end(),
                                     [](const WindowMessage& m) {
                                       return m.kind == WindowMessage::kClose;
                                     });
    if (closing) return;
  }
}

bool SdlWindow::IsMinimised() const {
  return window_ && (SDL_GetWindowFlags(window_) & SDL_WINDOW_MINIMIZED) != 0;
}

void SdlWindow::HandleEvent(const SDL_Event& e, std::vector<WindowMessage>& out) {
  if (e.type == SDL_QUIT) {
    out.push_back({WindowMessage::kClose, 0, 0});
    return;
  }
  if (e.type != SDL_WINDOWEVENT) {
    input_.HandleEvent(e);
    return;
  }
  if (!window_ || e.window.windowID != SDL_GetWindowID(window_)) return;
  switch (e.window.event) {
    case SDL_WINDOWEVENT_CLOSE:
      out.push_back({WindowMessage::kClose, 0, 0});
      break;
    case SDL_WINDOWEVENT_MAXIMIZED:
      // Some desktops report full screen as maximised too; that is no request.
      if (full_screen_) break;
      // The window keeps its size: the game takes maximise as its own request.
      SDL_RestoreWindow(window_);
      SDL_SetWindowSize(window_, width_, height_ + strip_);
      out.push_back({WindowMessage::kSize, kSizeMaximised, 0});
      break;
    case SDL_WINDOWEVENT_MINIMIZED:
      out.push_back({WindowMessage::kSize, kSizeMinimised, 0});
      break;
    case SDL_WINDOWEVENT_RESTORED:
      Invalidate();
      out.push_back({WindowMessage::kSize, kSizeRestored, 0});
      break;
    case SDL_WINDOWEVENT_EXPOSED:
    case SDL_WINDOWEVENT_SHOWN:
    case SDL_WINDOWEVENT_SIZE_CHANGED:
      // Drawn again at the next present.
      Invalidate();
      break;
    case SDL_WINDOWEVENT_FOCUS_LOST:
      input_.HandleEvent(e);
      break;
    default:
      break;
  }
}

void SdlWindow::Present(const uint32_t* pixels, int width, int height, int x, int y, int w,
                        int h) {
  if (!texture_) return;
  const int x0 = std::max(x, 0), y0 = std::max(y, 0);
  const int x1 = std::min({x + w, width, width_}), y1 = std::min({y + h, height, height_});
  if (pixels && w > 0 && h > 0 && x1 > x0 && y1 > y0) {
    const SDL_Rect rect{x0, y0, x1 - x0, y1 - y0};
    SDL_UpdateTexture(texture_, &rect, pixels + static_cast<size_t>(y0) * width + x0, width * 4);
    Invalidate();
  }
  ShowIfChanged();
}

void SdlWindow::ShowIfChanged(const std::function<void()>& overlay) {
  if (!renderer_) return;
  // The bar is laid out before the frame, so that the glyphs it needs are
  // in the atlas when the frame starts.
  if (menu_) menu_->Layout();
  ImGuiGlue* glue = menu_ || overlay ? Glue() : nullptr;
  Fingerprint look;
  look.Add(menu_ && menu_->StripShown());
  if (glue) {
    glue->NewFrame();
    if (menu_) menu_->DrawEntries();
    if (overlay) overlay();
    look.Add(glue->EndFrame());
  }
  if (!presents_.Take(look.Value())) return;
  // The back buffer is undefined after a present: all of it is drawn.
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
  SDL_RenderClear(renderer_);
  const SDL_Rect picture{0, GameTop(), width_, height_};
  SDL_RenderCopy(renderer_, texture_, nullptr, &picture);
  if (menu_) menu_->FillStrip();
  if (glue) glue->DrawFrame();
  SDL_RenderPresent(renderer_);
}

bool SdlWindow::SetFullScreen(bool on) {
  if (!window_) return full_screen_ == on;
  SDL_SetWindowFullscreen(window_, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
  full_screen_ = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN) != 0;
  ApplyLayout();
  if (menu_) menu_->ResetOverlay();
  Invalidate();
  ShowIfChanged();
  return full_screen_ == on;
}

void SdlWindow::Raise() {
  std::fputs("hestrel: raised by a second start\n", stderr);
  if (!window_) return;
  SDL_RestoreWindow(window_);
  SDL_RaiseWindow(window_);
}

ImGuiGlue* SdlWindow::Glue() {
  if (!glue_ && !glue_failed_ && renderer_) {
    glue_ = ImGuiGlue::Create(renderer_, width_, height_ + GameTop());
    glue_failed_ = !glue_;
  }
  return glue_.get();
}

}  // namespace hestrel::platform::sdl
