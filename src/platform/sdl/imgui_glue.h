// Dear ImGui inside the game window: SDL events into ImGui's input, the font
// atlas as an SDL texture, and draw lists rendered through the window's
// renderer. ImGui works in game pixels: the renderer's logical size maps them
// to the window in full screen as it does the game picture, and SDL already
// delivers mouse events in those pixels.
#pragma once

#include <SDL.h>

#include <memory>
#include <string>

struct ImFont;
struct ImGuiContext;

namespace hestrel::platform::sdl {

// The size of the overlay's font in pixels, and so its line height.
constexpr float kOverlayFontSize = 18.0f;

// A Japanese face for ImGui: IPA Gothic, else fontconfig's best match for
// Japanese. Empty when there is none; *faceIndex is the face in the file.
std::string FindJapaneseFontFile(int* faceIndex);

class ImGuiGlue {
 public:
  // Null when the font texture cannot be made on this renderer.
  static std::unique_ptr<ImGuiGlue> Create(SDL_Renderer* renderer, int width, int height);
  ~ImGuiGlue();
  ImGuiGlue(const ImGuiGlue&) = delete;
  ImGuiGlue& operator=(const ImGuiGlue&) = delete;

  // Forgets keys and buttons fed before (ImGui sees no events between two
  // modal loops) and takes the pointer where it is now.
  void ResetInput(SDL_Window* window);
  void ProcessEvent(const SDL_Event& event);
  // Makes this context current and starts an ImGui frame.
  void NewFrame();
  // Ends the frame and draws it into the renderer's back buffer.
  void Render();
  // True between NewFrame and Render.
  bool InFrame() const { return in_frame_; }
  // The drawing area in the renderer's logical pixels.
  void SetDisplaySize(int width, int height);
  // The font of the atlas: the Japanese face, or ImGui's own.
  const ImFont* Font() const { return font_; }
  // The width of a line of UTF-8 text in the font.
  float TextWidth(const std::string& utf8) const;
  // True when the atlas has the character's own glyph.
  bool HasGlyph(char32_t c) const;

  // The font file in the atlas; empty when ImGui's own font stands in.
  const std::string& FontFile() const { return font_file_; }

 private:
  ImGuiGlue() = default;
  void SyncInput();

  static constexpr int kKeys = SDL_NUM_SCANCODES;
  static constexpr int kButtons = 5;
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* font_texture_ = nullptr;
  ImGuiContext* context_ = nullptr;
  const ImFont* font_ = nullptr;
  bool in_frame_ = false;
  std::string font_file_;
  Uint64 last_counter_ = 0;
  // Held state and presses since the last frame: a press and its release
  // between two frames still reach ImGui as a press.
  bool keys_[kKeys] = {};
  bool key_pressed_[kKeys] = {};
  bool buttons_[kButtons] = {};
  bool button_pressed_[kButtons] = {};
};

}  // namespace hestrel::platform::sdl
