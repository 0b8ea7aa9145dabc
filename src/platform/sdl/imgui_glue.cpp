/*
 * Feeds SDL events into an ImGui context of its own and draws ImGui's output through an SDL
 * renderer, with a font atlas that grows as new characters are asked for. A frame runs through
 * ProcessEvent calls, NewFrame, the widgets, EndFrame and DrawFrame. Events gather in arrays of
 * held and newly pressed keys and buttons, which SyncInput copies into ImGui at the start of a
 * frame. NeedText marks characters in wanted_, and atlas_stale_ tells that the atlas lags behind
 * them until it is built anew.
 */
#include "platform/sdl/imgui_glue.h"

#include <imgui.h>
#include <imgui_internal.h>  // ImTextCharFromUtf8

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "platform/sdl/present_tracker.h"
#include "platform/text/font_resolver.h"
#include "platform/text/freetype_font.h"

namespace hestrel::platform::sdl {
namespace {

bool Readable(const std::string& path) {
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return false;
  std::fclose(f);
  return true;
}

// The whole file in memory from ImGui's allocator, which the font atlas
// frees; its size, 0 when it cannot be read.
int ReadWhole(const std::string& path, void** out) {
  *out = nullptr;
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return 0;
  long size = -1;
  if (std::fseek(f, 0, SEEK_END) == 0) size = std::ftell(f);
  // Empty files and those of 1 GiB or more are refused, so the size fits the int returned; a
  // failed seek or ftell leaves -1 and ends here too.
  void* data = size > 0 && size < (1L << 30) ? ImGui::MemAlloc(static_cast<size_t>(size)) : nullptr;
  const bool ok = data && std::fseek(f, 0, SEEK_SET) == 0 &&
                  std::fread(data, 1, static_cast<size_t>(size), f) == static_cast<size_t>(size);
  std::fclose(f);
  if (!ok) {
    ImGui::MemFree(data);
    return 0;
  }
  *out = data;
  return static_cast<int>(size);
}

}  // namespace

std::string FindJapaneseFontFile(int* faceIndex) {
  *faceIndex = 0;
  // The game's default face, through the configuration the text object uses,
  // so that the program loads fontconfig's configuration once.
  FontMatch match;
  // A match without Japanese, or one whose file cannot be opened, counts as no font at all, and
  // BuildAtlas then takes ImGui's own.
  if (!FontResolver::Shared().Resolve(FamilyForFace(""), false, false, match) || !match.japanese ||
      !Readable(match.file)) {
    return {};
  }
  *faceIndex = match.index;
  return match.file;
}

std::unique_ptr<ImGuiGlue> ImGuiGlue::Create(SDL_Renderer* renderer, int width, int height) {
  std::unique_ptr<ImGuiGlue> glue(new ImGuiGlue());
  glue->renderer_ = renderer;
  glue->font_file_ = FindJapaneseFontFile(&glue->font_face_);
  // The highest code point is itself an index, hence the + 1. Printable ASCII, 0x20 to 0x7E, is
  // wanted from the start.
  glue->wanted_.assign(IM_UNICODE_CODEPOINT_MAX + 1, false);
  for (char32_t c = 0x20; c < 0x7F; ++c) glue->wanted_[c] = true;
  // The atlas comes before the context, which is handed it as a shared atlas and so does not
  // delete it.
  if (!glue->BuildAtlas()) return nullptr;
  ImGuiContext* previous = ImGui::GetCurrentContext();
  glue->context_ = ImGui::CreateContext(glue->atlas_);
  ImGui::SetCurrentContext(glue->context_);

  ImGuiIO& io = ImGui::GetIO();
  io.IniFilename = nullptr;  // nothing is written into the working folder
  io.LogFilename = nullptr;
  io.BackendPlatformName = "hestrel-sdl";
  io.BackendRendererName = "hestrel-sdl-renderer";
  // With 16-bit indices a draw list could address only 65,536 vertices; this flag lets ImGui start
  // commands at a VtxOffset, which DrawFrame applies.
  io.BackendFlags |= ImGuiBackendFlags_RendererHasVtxOffset;
  io.DisplaySize = ImVec2(static_cast<float>(width), static_cast<float>(height));
  // KeyMap names the KeysDown entry for each ImGui key. SyncInput fills KeysDown by scancode, so
  // the entries here must be scancodes as well.
  io.KeyMap[ImGuiKey_Tab] = SDL_SCANCODE_TAB;
  io.KeyMap[ImGuiKey_LeftArrow] = SDL_SCANCODE_LEFT;
  io.KeyMap[ImGuiKey_RightArrow] = SDL_SCANCODE_RIGHT;
  io.KeyMap[ImGuiKey_UpArrow] = SDL_SCANCODE_UP;
  io.KeyMap[ImGuiKey_DownArrow] = SDL_SCANCODE_DOWN;
  io.KeyMap[ImGuiKey_PageUp] = SDL_SCANCODE_PAGEUP;
  io.KeyMap[ImGuiKey_PageDown] = SDL_SCANCODE_PAGEDOWN;
  io.KeyMap[ImGuiKey_Home] = SDL_SCANCODE_HOME;
  io.KeyMap[ImGuiKey_End] = SDL_SCANCODE_END;
  io.KeyMap[ImGuiKey_Insert] = SDL_SCANCODE_INSERT;
  io.KeyMap[ImGuiKey_Delete] = SDL_SCANCODE_DELETE;
  io.KeyMap[ImGuiKey_Backspace] = SDL_SCANCODE_BACKSPACE;
  io.KeyMap[ImGuiKey_Space] = SDL_SCANCODE_SPACE;
  io.KeyMap[ImGuiKey_Enter] = SDL_SCANCODE_RETURN;
  io.KeyMap[ImGuiKey_Escape] = SDL_SCANCODE_ESCAPE;
  io.KeyMap[ImGuiKey_KeyPadEnter] = SDL_SCANCODE_KP_ENTER;
  io.KeyMap[ImGuiKey_A] = SDL_SCANCODE_A;
  io.KeyMap[ImGuiKey_C] = SDL_SCANCODE_C;
  io.KeyMap[ImGuiKey_V] = SDL_SCANCODE_V;
  io.KeyMap[ImGuiKey_X] = SDL_SCANCODE_X;
  io.KeyMap[ImGuiKey_Y] = SDL_SCANCODE_Y;
  io.KeyMap[ImGuiKey_Z] = SDL_SCANCODE_Z;

  // The context that was current before, perhaps none, is put back, so the methods below select
  // context_ themselves.
  ImGui::SetCurrentContext(previous);
  glue->last_counter_ = SDL_GetPerformanceCounter();
  return glue;
}

// Finishes the new atlas and its texture before touching the old ones, so a failure leaves atlas_,
// font_ and font_texture_ as they were. Once context_ is set it must be the current context,
// because the swap goes through ImGui::GetIO.
bool ImGuiGlue::BuildAtlas() {
  auto* atlas = IM_NEW(ImFontAtlas)();
  ImFont* font = nullptr;
  ImVector<ImWchar> ranges;  // read while the atlas is built, below
  void* data = nullptr;
  const int size = font_file_.empty() ? 0 : ReadWhole(font_file_, &data);
  if (size > 0) {
    ImFontGlyphRangesBuilder builder;
    for (size_t c = 0; c < wanted_.size(); ++c) {
      if (wanted_[c]) builder.AddChar(static_cast<ImWchar>(c));
    }
    // Neighbouring code points merge into first and last pairs ended by a zero: with ASCII alone
    // the result is 0x20, 0x7E, 0.
    builder.BuildRanges(&ranges);
    ImFontConfig config;
    config.FontNo = font_face_;
    // Glyphs drawn at their own size on whole pixels: crisp, and a smaller
    // atlas.
    config.OversampleH = 1;
    config.OversampleV = 1;
    config.PixelSnapH = true;
    // The atlas owns the data and frees it below, once the glyphs are made.
    font = atlas->AddFontFromMemoryTTF(data, size, kOverlayFontSize, &config, ranges.Data);
  } else if (!font_file_.empty()) {
    std::fprintf(stderr, "hestrel: cannot read the overlay font %s\n", font_file_.c_str());
    font_file_.clear();  // ImGui's own font from here on
  }
  if (!font) font = atlas->AddFontDefault();

  unsigned char* pixels = nullptr;
  int texWidth = 0, texHeight = 0;
  // The glyphs are rasterised in this call, so ranges must still be alive. The pixels belong to
  // the atlas and last until ClearTexData.
  atlas->GetTexDataAsRGBA32(&pixels, &texWidth, &texHeight);
  SDL_Texture* texture = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGBA32,
                                           SDL_TEXTUREACCESS_STATIC, texWidth, texHeight);
  // The pitch is four bytes a pixel: a texture 512 wide has rows of 2048 bytes.
  if (!texture || SDL_UpdateTexture(texture, nullptr, pixels, texWidth * 4) != 0) {
    std::fprintf(stderr, "hestrel: no font texture for the overlay: %s\n", SDL_GetError());
    if (texture) SDL_DestroyTexture(texture);
    IM_DELETE(atlas);
    return false;  // the atlas in use, if any, stays
  }
  // Glyph coverage is in the alpha channel; without blending, letters would be drawn as solid
  // boxes.
  SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
  atlas->SetTexID(texture);
  // The glyphs stay; the pixels are in the texture, and the font file is
  // read again when the atlas is made anew.
  atlas->ClearTexData();
  atlas->ClearInputData();

  // The context must point at the new atlas before the old one is deleted. During Create there is
  // no context yet.
  if (context_) ImGui::GetIO().Fonts = atlas;
  if (atlas_) IM_DELETE(atlas_);
  if (font_texture_) SDL_DestroyTexture(font_texture_);
  atlas_ = atlas;
  font_ = font;
  font_texture_ = texture;
  ++atlas_generation_;
  return true;
}

void ImGuiGlue::RenewAtlas() {
  // When the new atlas cannot be made the old one stays, and the characters
  // it lacks show as ImGui's stand-in.
  BuildAtlas();
  atlas_stale_ = false;
}

void ImGuiGlue::NeedText(const std::string& utf8) {
  if (font_file_.empty()) return;  // ImGui's own font has what it has
  const char* p = utf8.c_str();
  const char* end = p + utf8.size();
  while (p < end) {
    unsigned int c = 0;
    const int n = ImTextCharFromUtf8(&c, p, end);
    // Without this stop a result of 0 would leave p in place and the loop would not end.
    if (n <= 0) break;
    p += n;
    if (c < wanted_.size() && !wanted_[c]) {
      wanted_[c] = true;
      atlas_stale_ = true;
    }
  }
  // Inside a frame, commands already recorded refer to the old texture, so the rebuild waits for
  // NewFrame.
  if (atlas_stale_ && !in_frame_) {
    ImGuiContext* previous = ImGui::GetCurrentContext();
    ImGui::SetCurrentContext(context_);
    RenewAtlas();
    ImGui::SetCurrentContext(previous);
  }
}

ImGuiGlue::~ImGuiGlue() {
  // The context goes before the atlas it uses. The renderer must still exist here, since SDL frees
  // a renderer's textures along with it.
  if (context_) {
    ImGuiContext* previous = ImGui::GetCurrentContext();
    ImGui::SetCurrentContext(context_);
    ImGui::DestroyContext(context_);
    // Restoring context_ itself would leave ImGui pointing at the context just destroyed.
    ImGui::SetCurrentContext(previous == context_ ? nullptr : previous);
  }
  if (atlas_) IM_DELETE(atlas_);
  if (font_texture_) SDL_DestroyTexture(font_texture_);
}

void ImGuiGlue::ResetInput(SDL_Window* window) {
  ImGui::SetCurrentContext(context_);
  std::memset(keys_, 0, sizeof keys_);
  std::memset(key_pressed_, 0, sizeof key_pressed_);
  std::memset(buttons_, 0, sizeof buttons_);
  std::memset(button_pressed_, 0, sizeof button_pressed_);
  ImGuiIO& io = ImGui::GetIO();
  // This position is ImGui's mark for having no mouse, kept unless the pointer is over the window.
  io.MousePos = ImVec2(-FLT_MAX, -FLT_MAX);
  if (window && SDL_GetMouseFocus() == window) {
    int x = 0, y = 0;
    SDL_GetMouseState(&x, &y);
    float lx = 0, ly = 0;
    // SDL_GetMouseState reports window coordinates, unlike the events. With a logical size of
    // 640x480 in a 1280x960 window, (200, 100) becomes (100, 50).
    SDL_RenderWindowToLogical(renderer_, x, y, &lx, &ly);
    io.MousePos = ImVec2(lx, ly);
  }
  SyncInput();
}

void ImGuiGlue::ProcessEvent(const SDL_Event& e) {
  ImGui::SetCurrentContext(context_);
  ImGuiIO& io = ImGui::GetIO();
  switch (e.type) {
    case SDL_MOUSEMOTION:
      io.MousePos = ImVec2(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y));
      break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      io.MousePos = ImVec2(static_cast<float>(e.button.x), static_cast<float>(e.button.y));
      int b = -1;
      if (e.button.button == SDL_BUTTON_LEFT) b = 0;
      if (e.button.button == SDL_BUTTON_RIGHT) b = 1;
      if (e.button.button == SDL_BUTTON_MIDDLE) b = 2;
      // Other buttons still move the pointer but are not passed on as presses.
      if (b < 0) break;
      const bool down = e.type == SDL_MOUSEBUTTONDOWN;
      buttons_[b] = down;
      if (down) button_pressed_[b] = true;
      break;
    }
    case SDL_MOUSEWHEEL:
      // Added up because several wheel events can come before one frame; ImGui clears the sum when
      // the frame ends.
      io.MouseWheel += static_cast<float>(e.wheel.y);
      io.MouseWheelH += static_cast<float>(e.wheel.x);
      break;
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
      const int s = e.key.keysym.scancode;
      if (s < 0 || s >= kKeys) break;
      const bool down = e.type == SDL_KEYDOWN;
      // Key repeat sends further SDL_KEYDOWN events while a key is held. Counting them as presses
      // would report the key down for a frame after its release.
      if (down && !keys_[s]) key_pressed_[s] = true;
      keys_[s] = down;
      break;
    }
    case SDL_TEXTINPUT:
      io.AddInputCharactersUTF8(e.text.text);
      break;
    case SDL_WINDOWEVENT:
      if (e.window.event == SDL_WINDOWEVENT_LEAVE) io.MousePos = ImVec2(-FLT_MAX, -FLT_MAX);
      if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) io.AddFocusEvent(true);
      if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) io.AddFocusEvent(false);
      break;
    default:
      break;
  }
}

// Works on the current context, which the caller must have selected. After a quick tap keys_ is
// false and key_pressed_ true, so this frame reports the key down and the next one up.
void ImGuiGlue::SyncInput() {
  ImGuiIO& io = ImGui::GetIO();
  for (int i = 0; i < kKeys; ++i) {
    io.KeysDown[i] = keys_[i] || key_pressed_[i];
    key_pressed_[i] = false;
  }
  for (int i = 0; i < kButtons; ++i) {
    io.MouseDown[i] = buttons_[i] || button_pressed_[i];
    button_pressed_[i] = false;
  }
  io.KeyCtrl = keys_[SDL_SCANCODE_LCTRL] || keys_[SDL_SCANCODE_RCTRL];
  io.KeyShift = keys_[SDL_SCANCODE_LSHIFT] || keys_[SDL_SCANCODE_RSHIFT];
  io.KeyAlt = keys_[SDL_SCANCODE_LALT] || keys_[SDL_SCANCODE_RALT];
  io.KeySuper = keys_[SDL_SCANCODE_LGUI] || keys_[SDL_SCANCODE_RGUI];
}

void ImGuiGlue::NewFrame() {
  ImGui::SetCurrentContext(context_);
  // This must precede ImGui::NewFrame, which locks the atlas and takes its font for the frame.
  if (atlas_stale_) RenewAtlas();
  ImGuiIO& io = ImGui::GetIO();
  const Uint64 now = SDL_GetPerformanceCounter();
  const double seconds =
      static_cast<double>(now - last_counter_) / static_cast<double>(SDL_GetPerformanceFrequency());
  last_counter_ = now;
  // ImGui asserts that DeltaTime is above zero, so two frames within one counter tick count as 0.1
  // ms.
  io.DeltaTime = seconds > 0.0001 ? static_cast<float>(seconds) : 0.0001f;
  SyncInput();
  ImGui::NewFrame();
  in_frame_ = true;
}

float ImGuiGlue::TextWidth(const std::string& utf8) const {
  // FLT_MAX and a wrap width of 0 turn off the width limit and wrapping.
  return font_->CalcTextSizeA(font_->FontSize, FLT_MAX, 0.0f, utf8.c_str()).x;
}

bool ImGuiGlue::HasGlyph(char32_t c) const {
  // The range test comes before the cast: with a 16-bit ImWchar, 0x10041 would otherwise be looked
  // up as 0x41, the letter A.
  return c <= IM_UNICODE_CODEPOINT_MAX && font_->FindGlyphNoFallback(static_cast<ImWchar>(c));
}

// Unlike the frame methods, this leaves the caller's context current.
void ImGuiGlue::SetDisplaySize(int width, int height) {
  ImGuiContext* previous = ImGui::GetCurrentContext();
  ImGui::SetCurrentContext(context_);
  ImGui::GetIO().DisplaySize = ImVec2(static_cast<float>(width), static_cast<float>(height));
  ImGui::SetCurrentContext(previous);
}

uint64_t ImGuiGlue::EndFrame() {
  ImGui::SetCurrentContext(context_);
  ImGui::Render();
  in_frame_ = false;
  Fingerprint look;
  const ImDrawData* data = ImGui::GetDrawData();
  if (!data) return look.Value();
  look.Add(data->DisplayPos.x);
  look.Add(data->DisplayPos.y);
  for (int n = 0; n < data->CmdListsCount; ++n) {
    const ImDrawList* list = data->CmdLists[n];
    // The raw bytes can be hashed because ImDrawVert, four floats and a 32-bit colour, has no
    // padding.
    look.Add(list->VtxBuffer.Data, static_cast<size_t>(list->VtxBuffer.Size) * sizeof(ImDrawVert));
    look.Add(list->IdxBuffer.Data, static_cast<size_t>(list->IdxBuffer.Size) * sizeof(ImDrawIdx));
    for (const ImDrawCmd& cmd : list->CmdBuffer) {
      look.Add(cmd.ClipRect.x);
      look.Add(cmd.ClipRect.y);
      look.Add(cmd.ClipRect.z);
      look.Add(cmd.ClipRect.w);
      look.Add(cmd.TextureId);
      look.Add(cmd.VtxOffset);
      look.Add(cmd.IdxOffset);
      look.Add(cmd.ElemCount);
    }
  }
  return look.Value();
}

void ImGuiGlue::DrawFrame() {
  ImGui::SetCurrentContext(context_);
  const ImDrawData* data = ImGui::GetDrawData();
  if (!data || !data->Valid) return;
  const ImVec2 origin = data->DisplayPos;
  for (int n = 0; n < data->CmdListsCount; ++n) {
    const ImDrawList* list = data->CmdLists[n];
    for (const ImDrawCmd& cmd : list->CmdBuffer) {
      if (cmd.UserCallback) {
        // ImDrawCallback_ResetRenderState is a marker value and not a function, so it must not be
        // called.
        if (cmd.UserCallback != ImDrawCallback_ResetRenderState) cmd.UserCallback(list, &cmd);
        continue;
      }
      // Rounds outwards so that partly covered pixels are kept: an extent from 10.4 to 20.2
      // becomes 10 to 21, 11 pixels wide.
      const float x1 = std::floor(cmd.ClipRect.x - origin.x);
      const float y1 = std::floor(cmd.ClipRect.y - origin.y);
      const float x2 = std::ceil(cmd.ClipRect.z - origin.x);
      const float y2 = std::ceil(cmd.ClipRect.w - origin.y);
      if (x2 <= x1 || y2 <= y1) continue;
      const SDL_Rect clip{static_cast<int>(x1), static_cast<int>(y1), static_cast<int>(x2 - x1),
                          static_cast<int>(y2 - y1)};
      SDL_RenderSetClipRect(renderer_, &clip);
      const ImDrawVert* v = list->VtxBuffer.Data + cmd.VtxOffset;
      // Indices count from VtxOffset, so only the vertices after it remain: 70,000 with an offset
      // of 65,000 leaves 5,000.
      const int vertices = list->VtxBuffer.Size - static_cast<int>(cmd.VtxOffset);
      // ImGui's packed colour is R, G, B, A in memory, as SDL_Color is.
      SDL_RenderGeometryRaw(renderer_, static_cast<SDL_Texture*>(cmd.GetTexID()), &v->pos.x,
                            sizeof(ImDrawVert), reinterpret_cast<const SDL_Color*>(&v->col),
                            sizeof(ImDrawVert), &v->uv.x, sizeof(ImDrawVert), vertices,
                            list->IdxBuffer.Data + cmd.IdxOffset, static_cast<int>(cmd.ElemCount),
                            sizeof(ImDrawIdx));
    }
  }
  // Turns clipping off again; otherwise the last command's rectangle would cut whatever is drawn
  // next.
  SDL_RenderSetClipRect(renderer_, nullptr);
}

}  // namespace hestrel::platform::sdl
