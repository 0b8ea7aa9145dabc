// Dear ImGui inside the game window: SDL events into ImGui's input, the font
// atlas as an SDL texture, and draw lists rendered through the window's
// renderer. ImGui works in game pixels: the renderer's logical size maps them
// to the window in full screen as it does the game picture, and SDL already
// delivers mouse events in those pixels.
//
// The atlas holds only the glyphs asked for (ASCII, then the menu's and the
// boxes' texts as they come): a Japanese face's thousands of kanji would take
// some 20 MB that a game's few menu texts never use.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct ImFont;
struct ImFontAtlas;
struct ImGuiContext;

namespace hestrel::platform::sdl {

// The size of the overlay's font in pixels, and so its line height.
constexpr float kOverlayFontSize = 18.0f;

// A Japanese face for ImGui: the face "ＭＳ ゴシック" resolves to (IPA Gothic
// where no MS face is installed). Empty when no Japanese face is installed;
// *faceIndex is the face in the file.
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
  // Ends the frame; the fingerprint of what it draws, equal for frames that
  // look the same.
  uint64_t EndFrame();
  // Draws the frame ended last into the renderer's back buffer.
  void DrawFrame();
  // Puts the characters of the UTF-8 text into the atlas. Outside a frame
  // the atlas is made again at once when it lacks one; inside a frame at
  // the start of the next.
  void NeedText(const std::string& utf8);
  // Counts the times the atlas was made: what was measured with an older one
  // is measured again.
  uint64_t AtlasGeneration() const { return atlas_generation_; }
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
  // Makes an atlas of the wanted glyphs and its texture and puts them in
  // place of the old; false, with the old kept, when the texture cannot be
  // made.
  bool BuildAtlas();
  // BuildAtlas for the characters asked for since; they count as put in
  // even when it fails, so that it is not tried again every frame.
  void RenewAtlas();

  static constexpr int kKeys = SDL_NUM_SCANCODES;
  static constexpr int kButtons = 5;
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* font_texture_ = nullptr;
  ImFontAtlas* atlas_ = nullptr;  // the context's, owned here
  ImGuiContext* context_ = nullptr;
  const ImFont* font_ = nullptr;
  bool in_frame_ = false;
  std::string font_file_;
  int font_face_ = 0;
  std::vector<bool> wanted_;   // by code point: the characters asked for
  bool atlas_stale_ = false;   // wanted_ has characters the atlas lacks
  uint64_t atlas_generation_ = 0;
  Uint64 last_counter_ = 0;
  // Held state and presses since the last frame: a press and its release
  // between two frames still reach ImGui as a press.
  bool keys_[kKeys] = {};
  bool key_pressed_[kKeys] = {};
  bool buttons_[kButtons] = {};
  bool button_pressed_[kButtons] = {};
};

}  // namespace hestrel::platform::sdl
