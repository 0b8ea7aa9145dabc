// The game window on SDL: one window, one renderer and one streaming texture
// of the game size that holds the last presented picture. The window draws
// and presents only when something it shows changed (the picture, the menu
// bar's strip, a pop-up or a box over it, the window itself); an unchanged
// frame draws nothing. Without a graphics device the renderer is SDL's own
// software one rather than OpenGL on a software rasteriser. With a menu bar
// the window keeps a strip for the bar above the picture; the drawing pixels
// (the renderer's logical size) are the game size plus that strip, the
// picture sits below it at 1:1, and the input facility takes the strip off
// mouse positions. Full screen has no strip: the logical size is the game
// size, so the picture is scaled to fit with its aspect kept and the bar
// comes over it when it is called up.
#pragma once

#include <SDL.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/facilities.h"
#include "platform/sdl/present_tracker.h"

namespace hestrel::platform::sdl {

class ImGuiGlue;
class SdlInput;
class SdlMenuBar;

class SdlWindow : public IWindow {
 public:
  explicit SdlWindow(SdlInput& input);
  ~SdlWindow() override;
  SdlWindow(const SdlWindow&) = delete;
  SdlWindow& operator=(const SdlWindow&) = delete;

  bool Create(const std::string& sjisCaption, int width, int height) override;
  void Destroy() override;
  bool Exists() const override { return window_ != nullptr; }
  void PollMessages(std::vector<WindowMessage>& out) override;
  void WaitWhileMinimised(std::vector<WindowMessage>& out) override;
  bool IsMinimised() const override;
  void Present(const uint32_t* pixels, int width, int height, int x, int y, int w,
               int h) override;
  bool SetFullScreen(bool on) override;
  bool IsFullScreen() const override { return full_screen_; }
  void Raise() override;

  // The bar that gets a strip in the windows made from now on, and the
  // first look at every event the window polls; null for none.
  void SetMenuBar(SdlMenuBar* bar) { menu_ = bar; }
  // Where the game picture starts in the drawing pixels: below the strip in
  // a window, at the top in full screen.
  int GameTop() const { return full_screen_ ? 0 : strip_; }

  SDL_Window* Handle() const { return window_; }
  SDL_Renderer* Renderer() const { return renderer_; }
  int Width() const { return width_; }
  int Height() const { return height_; }

  // One event: keyboard and mouse go to the input facility, window events
  // become messages appended to out.
  void HandleEvent(const SDL_Event& event, std::vector<WindowMessage>& out);
  // Messages that arrived while a modal loop owned the events; the next poll
  // hands them on.
  std::vector<WindowMessage>& Deferred() { return deferred_; }
  // Draws the last presented picture, the menu bar's strip and what overlay
  // adds to the ImGui frame it is called in (a pop-up, a box), and presents
  // them, when any of it, or the window, changed since the last present.
  void ShowIfChanged(const std::function<void()>& overlay = {});
  // The window changed (exposed, resized, switched mode): the next
  // ShowIfChanged draws.
  void Invalidate() { presents_.Invalidate(); }
  // The ImGui glue for this window, made on first use; null when it cannot be.
  ImGuiGlue* Glue();
  // Asked while waiting minimised; true ends the wait (another start wants
  // this copy in front).
  void SetWakeCheck(std::function<bool()> check) { wake_check_ = std::move(check); }

 private:
  // The logical size, the mouse offset and ImGui's display for the mode.
  void ApplyLayout();

  SdlInput& input_;
  SdlMenuBar* menu_ = nullptr;
  int strip_ = 0;  // the bar's strip in window mode; 0 without a bar
  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* texture_ = nullptr;
  std::unique_ptr<ImGuiGlue> glue_;
  bool glue_failed_ = false;
  int width_ = 0;
  int height_ = 0;
  bool full_screen_ = false;
  std::vector<WindowMessage> deferred_;
  std::function<bool()> wake_check_;
  PresentTracker presents_;
};

}  // namespace hestrel::platform::sdl
