/*
 * Draws the menu bar and its pop-ups over the game and turns mouse and keyboard input into command
 * messages. HandleEvent looks at events while no menu is open and returns true for those the bar
 * keeps. To open a menu it makes a MenuTracker on its stack and calls RunMenu, which runs its own
 * event loop through FeedMenu until the tracker reports the end. tracker_ points at that tracker
 * during the loop, and the drawing and visibility methods read it to know that a menu is open. Hit
 * tests and drawing share the layout cached by Layout.
 */
#include "platform/sdl/sdl_menu.h"

#include <imgui.h>

#include <algorithm>
#include <cmath>

#include "platform/sdl/imgui_glue.h"
#include "platform/sdl/quit_signal.h"
#include "platform/sdl/sdl_input.h"
#include "platform/sdl/sdl_window.h"
#include "platform/text/sjis.h"

namespace hestrel::platform::sdl {
namespace {

static_assert(kMenuStripHeight >= kOverlayFontSize + 4, "the strip holds a line of the font");

// How long the menu's loop waits for an event before it draws again.
constexpr int kFrameWaitMs = 16;

// Colours, 0xAABBGGRR as ImGui packs them.
constexpr ImU32 kTextColour = IM_COL32(0, 0, 0, 255);
constexpr ImU32 kGreyColour = IM_COL32(128, 128, 128, 255);
constexpr ImU32 kHotColour = IM_COL32(204, 232, 255, 255);
constexpr ImU32 kHotBorderColour = IM_COL32(153, 209, 255, 255);
constexpr ImU32 kPopupColour = IM_COL32(242, 242, 242, 255);
constexpr ImU32 kPopupBorderColour = IM_COL32(150, 150, 150, 255);
constexpr ImU32 kItemHotColour = IM_COL32(145, 201, 247, 255);
constexpr ImU32 kSeparatorColour = IM_COL32(200, 200, 200, 255);
// An SDL colour, unlike the others, because FillStrip draws through the SDL renderer and not
// through ImGui.
constexpr SDL_Color kStripColour{240, 240, 240, 255};

// The lower-case letter or digit a key types; 0 for other keys.
char KeyChar(SDL_Keycode sym) {
  // SDL's key codes for letters and digits are their ASCII values, so the cast is the whole
  // conversion.
  if ((sym >= SDLK_a && sym <= SDLK_z) || (sym >= SDLK_0 && sym <= SDLK_9)) {
    return static_cast<char>(sym);
  }
  return 0;
}

// Puts the texts of the entries and of their pop-ups' items into the font.
void NeedTexts(ImGuiGlue& glue, const std::vector<MenuEntry>& entries) {
  for (const MenuEntry& e : entries) {
    glue.NeedText(SjisToUtf8(MenuModel::ShownText(e.text)));
    NeedTexts(glue, e.items);
  }
}

// Ends the menu loop. A command of -1 means that nothing was chosen, and RunMenu then sends no
// message.
MenuTracker::Result Done(int command = -1) { return {true, command}; }

}  // namespace

SdlMenuBar::SdlMenuBar(SdlWindow& window, SdlInput& input) : window_(window), input_(input) {}

// Shows the change at once instead of waiting for the next frame of the game.
void SdlMenuBar::Redraw() {
  MenuModel::Redraw();
  if (window_.Exists() && !window_.IsMinimised()) window_.ShowIfChanged();
}

// True just for the full-screen overlay. An open menu keeps it wanted even after the pointer has
// left the strip.
bool SdlMenuBar::IsWanted() const {
  return window_.Exists() && window_.IsFullScreen() && (overlay_shown_ || tracker_);
}

bool SdlMenuBar::StripShown() const {
  return window_.Exists() && (!window_.IsFullScreen() || overlay_shown_ || tracker_);
}

// Separators and entries without text don't count. A bar made of nothing else still has its strip,
// but no layout to hit or draw.
bool SdlMenuBar::HasDrawnEntries() const {
  return std::any_of(Bar().begin(), Bar().end(), [](const MenuEntry& e) {
    return e.kind != MenuEntry::kSeparator && !e.text.empty();
  });
}

// Gives null until the font exists, so callers must check. The layout is made again when the
// entries, the window width or the font atlas changed, as each of these can move the boxes;
// otherwise the cached one is returned. The pointer is to layout_ itself, so a later call can
// change what it shows.
const MenuLayout* SdlMenuBar::Layout() {
  ImGuiGlue* glue = window_.Glue();
  if (!glue || !glue->Font()) return nullptr;
  if (!layout_made_ || layout_revision_ != Revision() || layout_width_ != window_.Width() ||
      layout_atlas_ != glue->AtlasGeneration()) {
    // A new width or atlas needs fresh measuring but brings no new texts, so the font is asked for
    // glyphs only when the entries changed.
    if (!layout_made_ || layout_revision_ != Revision()) NeedTexts(*glue, Bar());
    auto width = [glue](const std::string& utf8) { return glue->TextWidth(utf8); };
    layout_ = LayOutMenu(Bar(), width, glue->Font()->FontSize, kMenuStripHeight,
                         static_cast<float>(window_.Width()));
    layout_made_ = true;
    layout_revision_ = Revision();
    layout_width_ = window_.Width();
    layout_atlas_ = glue->AtlasGeneration();
  }
  return &layout_;
}

// False passes the event on to the game. While a menu is open this does nothing, because RunMenu's
// loop feeds the tracker itself.
bool SdlMenuBar::HandleEvent(const SDL_Event& e, std::vector<WindowMessage>& out) {
  if (!window_.Exists() || tracker_) return false;
  auto layout = [this]() -> const MenuLayout* { return HasDrawnEntries() ? Layout() : nullptr; };
  switch (e.type) {
    case SDL_MOUSEMOTION: {
      // Event coordinates here count from the top of the strip, while SdlInput subtracts the
      // strip's height to get game rows.
      pointer_y_ = e.motion.y;
      if (window_.IsFullScreen()) {
        // The overlay comes at the top edge and goes when the pointer leaves it.
        if (e.motion.y <= 0) overlay_shown_ = true;
        // Between the two limits the overlay stays as it was, so moving down the strip towards an
        // entry doesn't hide it.
        if (e.motion.y >= kMenuStripHeight) overlay_shown_ = false;
      }
      const MenuLayout* laid = StripShown() ? layout() : nullptr;
      const float x = static_cast<float>(e.motion.x), y = static_cast<float>(e.motion.y);
      hover_ = laid ? laid->TopAt(x, y) : -1;
      return false;  // the game follows the pointer all the same
    }
    case SDL_MOUSEBUTTONDOWN: {
      alt_armed_ = false;
      if (!StripShown() || e.button.y >= kMenuStripHeight) return false;
      // A click on the strip is the bar's, whatever it hits.
      if (e.button.button != SDL_BUTTON_LEFT && e.button.button != SDL_BUTTON_RIGHT) return true;
      const MenuLayout* laid = layout();
      if (!laid) return true;
      MenuTracker tracker(Bar(), *laid);
      const MenuTracker::Result r =
          tracker.OnMouseDown(static_cast<float>(e.button.x), static_cast<float>(e.button.y));
      // An entry can give its command straight away, without a pop-up. If the click opened one
      // instead, the menu loop runs; if it hit nothing, the click is still kept from the game.
      if (r.command >= 0) {
        out.push_back({WindowMessage::kCommand, static_cast<uint32_t>(r.command), 0});
      } else if (tracker.OpenPopup() >= 0) {
        RunMenu(tracker, out);
      }
      return true;
    }
    case SDL_KEYDOWN: {
      const SDL_Scancode s = e.key.keysym.scancode;
      if (s == SDL_SCANCODE_LALT || s == SDL_SCANCODE_RALT) {
        // Alt is armed here and acted on at its release. Another key, a click or the loss of focus
        // disarms it, so letting go of Alt after Alt+F doesn't open the bar as well.
        if (!e.key.repeat) alt_armed_ = true;
        return false;
      }
      if (e.key.repeat) return false;
      alt_armed_ = false;
      const bool f10 = s == SDL_SCANCODE_F10;
      const char c = KeyChar(e.key.keysym.sym);
      // Passes on everything but F10 and Alt with a letter or digit.
      if (!f10 && !((e.key.keysym.mod & KMOD_ALT) && c)) return false;
      const MenuLayout* laid = layout();
      if (!laid) return false;
      MenuTracker tracker(Bar(), *laid);
      if (f10) {
        tracker.StartAtBar();
        RunMenu(tracker, out);
        return true;
      }
      const MenuTracker::Result r = tracker.StartWithMnemonic(c);
      // Alt with a letter no entry has is the game's key.
      if (tracker.Top() < 0) return false;
      if (r.command >= 0) {
        out.push_back({WindowMessage::kCommand, static_cast<uint32_t>(r.command), 0});
      } else if (tracker.OpenPopup() >= 0) {
        RunMenu(tracker, out);
      }
      return true;
    }
    case SDL_KEYUP: {
      const SDL_Scancode s = e.key.keysym.scancode;
      if ((s != SDL_SCANCODE_LALT && s != SDL_SCANCODE_RALT) || !alt_armed_) return false;
      // Alt pressed and released on its own puts the bar in the keyboard's hands.
      alt_armed_ = false;
      const MenuLayout* laid = layout();
      if (!laid) return false;
      input_.HandleEvent(e);  // the game sees the release as well
      MenuTracker tracker(Bar(), *laid);
      tracker.StartAtBar();
      RunMenu(tracker, out);
      return true;
    }
    case SDL_WINDOWEVENT:
      if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) alt_armed_ = false;
      if (e.window.event == SDL_WINDOWEVENT_LEAVE) hover_ = -1;
      return false;
    default:
      return false;
  }
}

// Handles one event for the open menu. An empty result keeps the loop going, and a finished one
// closes the menu, with or without a command. Messages the window makes meanwhile go to out, ahead
// of the menu's own command.
MenuTracker::Result SdlMenuBar::FeedMenu(MenuTracker& tracker, const SDL_Event& e,
                                         std::vector<WindowMessage>& out) {
  using Key = MenuTracker::Key;
  switch (e.type) {
    case SDL_QUIT:
      window_.HandleEvent(e, out);
      return Done();
    case SDL_WINDOWEVENT: {
      window_.HandleEvent(e, out);
      // Events of another window are passed on but don't close this menu.
      const bool ours = e.window.windowID == SDL_GetWindowID(window_.Handle());
      const Uint8 w = e.window.event;
      // The menu goes with the focus, as it does when the window closes or hides.
      if (ours && (w == SDL_WINDOWEVENT_CLOSE || w == SDL_WINDOWEVENT_FOCUS_LOST ||
                   w == SDL_WINDOWEVENT_MINIMIZED || w == SDL_WINDOWEVENT_HIDDEN)) {
        return Done();
      }
      return {};
    }
    case SDL_KEYDOWN: {
      // The input facility keeps track of what is held; what was pressed here
      // is forgotten when the menu closes.
      input_.HandleEvent(e);
      // The arrows come before the repeat test so that holding one keeps moving through the items.
      // The keys after it act once per press, so a held Enter can't choose again and again.
      switch (e.key.keysym.scancode) {
        case SDL_SCANCODE_LEFT: return tracker.OnKey(Key::kLeft);
        case SDL_SCANCODE_RIGHT: return tracker.OnKey(Key::kRight);
        case SDL_SCANCODE_UP: return tracker.OnKey(Key::kUp);
        case SDL_SCANCODE_DOWN: return tracker.OnKey(Key::kDown);
        default: break;
      }
      if (e.key.repeat) return {};
      switch (e.key.keysym.scancode) {
        case SDL_SCANCODE_RETURN:
        case SDL_SCANCODE_KP_ENTER: return tracker.OnKey(Key::kEnter);
        case SDL_SCANCODE_ESCAPE: return tracker.OnKey(Key::kEscape);
        case SDL_SCANCODE_LALT:
        case SDL_SCANCODE_RALT:
        case SDL_SCANCODE_F10: return tracker.OnKey(Key::kMenuKey);
        // Keys that type no letter or digit arrive at the tracker as 0.
        default: return tracker.OnChar(KeyChar(e.key.keysym.sym));
      }
    }
    case SDL_MOUSEMOTION:
      input_.HandleEvent(e);
      pointer_y_ = e.motion.y;
      return tracker.OnMouseMove(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y));
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      input_.HandleEvent(e);
      pointer_y_ = e.button.y;
      if (e.button.button != SDL_BUTTON_LEFT && e.button.button != SDL_BUTTON_RIGHT) return {};
      const float x = static_cast<float>(e.button.x), y = static_cast<float>(e.button.y);
      return e.type == SDL_MOUSEBUTTONDOWN ? tracker.OnMouseDown(x, y) : tracker.OnMouseUp(x, y);
    }
    default:
      window_.HandleEvent(e, out);
      return {};
  }
}

// Blocks until the menu closes, so the caller's frame loop stands still meanwhile. The caller owns
// the tracker, which must outlive the call; without ImGui glue nothing happens.
void SdlMenuBar::RunMenu(MenuTracker& tracker, std::vector<WindowMessage>& out) {
  ImGuiGlue* glue = window_.Glue();
  if (!glue) return;
  SDL_Window* handle = window_.Handle();
  // The cursor may be hidden during play but is needed to choose an item. Its former state is put
  // back after the loop.
  const int cursor = SDL_ShowCursor(SDL_QUERY);
  SDL_ShowCursor(SDL_ENABLE);
  glue->ResetInput(handle);
  tracker_ = &tracker;
  alt_armed_ = false;
  hover_ = -1;

  MenuTracker::Result result;
  while (!result.done) {
    SDL_Event e;
    // Waits for one event, then takes whatever else is queued before drawing, so a burst of mouse
    // motion costs one frame. The timeout lets the loop notice a quit signal even when no event
    // comes.
    bool have = SDL_WaitEventTimeout(&e, kFrameWaitMs) != 0;
    while (have) {
      result = FeedMenu(tracker, e, out);
      // What comes after the menu closes is the window's again.
      have = !result.done && SDL_PollEvent(&e) != 0;
    }
    // A signal ends the program: the menu steps aside.
    if (QuitSignalPending()) result.done = true;
    if (result.done) break;
    window_.ShowIfChanged([this] { DrawPopup(); });
  }

  // Cleared before the last ShowIfChanged, so that frame has no pop-up, and before returning, as
  // the tracker goes away with the caller's stack frame.
  tracker_ = nullptr;
  input_.ForgetPresses();
  SDL_ShowCursor(cursor);
  // The open menu held the overlay in place. Now the last pointer row decides, as no motion event
  // may follow to hide it.
  if (window_.IsFullScreen()) overlay_shown_ = pointer_y_ < kMenuStripHeight;
  if (result.command >= 0) {
    out.push_back({WindowMessage::kCommand, static_cast<uint32_t>(result.command), 0});
  }
  window_.ShowIfChanged();
}

namespace {

// The underline's ends are offsets from label.x: with x 10 and offsets 8 and 15 the line runs from
// 18 to 25. Equal offsets mean no underline.
void AddLabel(ImDrawList* dl, const ImFont* font, const MenuLabel& label, ImU32 colour) {
  dl->AddText(font, font->FontSize, ImVec2(label.x, label.y), colour, label.text.c_str());
  if (label.underlineX1 > label.underlineX0) {
    // The ascent leads from the top of the text to its baseline, so the line falls just below the
    // letters: y 4 and ascent 12.6 give 4 + 13 + 1.5 = 18.5.
    const float y = label.y + std::round(font->Ascent) + 1.5f;
    dl->AddLine(ImVec2(label.x + label.underlineX0, y), ImVec2(label.x + label.underlineX1, y),
                colour, 1.0f);
  }
}

ImVec2 Min(const MenuBox& b) { return ImVec2(b.x0, b.y0); }
ImVec2 Max(const MenuBox& b) { return ImVec2(b.x1, b.y1); }

}  // namespace

void SdlMenuBar::FillStrip() {
  if (!StripShown()) return;
  SDL_Renderer* renderer = window_.Renderer();
  const SDL_Rect strip{0, 0, window_.Width(), kMenuStripHeight};
  SDL_SetRenderDrawColor(renderer, kStripColour.r, kStripColour.g, kStripColour.b, kStripColour.a);
  SDL_RenderFillRect(renderer, &strip);
}

// Uses ImGui's background list and DrawPopup the foreground one, so a pop-up covers the entries
// whatever the order of the calls.
void SdlMenuBar::DrawEntries() {
  if (!StripShown() || !HasDrawnEntries()) return;
  const MenuLayout* layout = Layout();
  if (!layout) return;
  ImDrawList* dl = ImGui::GetBackgroundDrawList();
  const ImFont* font = window_.Glue()->Font();
  // An open menu decides which entry is lit; hover_ was reset when it opened and counts again once
  // it has closed.
  const int hot = tracker_ ? tracker_->Top() : hover_;
  for (size_t i = 0; i < layout->tops.size(); ++i) {
    const MenuLayout::Top& top = layout->tops[i];
    // Boxless entries are skipped but keep their place, because i also indexes Bar().
    if (top.box.Empty()) continue;
    if (static_cast<int>(i) == hot) {
      dl->AddRectFilled(Min(top.box), Max(top.box), kHotColour);
      dl->AddRect(Min(top.box), Max(top.box), kHotBorderColour);
    }
    AddLabel(dl, font, top.label, Bar()[i].enabled ? kTextColour : kGreyColour);
  }
}

// Reads layout_ directly: a tracker is only ever made after Layout has succeeded. The pop-up's
// items and their boxes run in the same order and share the index i.
void SdlMenuBar::DrawPopup() {
  const int open = tracker_ ? tracker_->OpenPopup() : -1;
  if (open < 0) return;
  const MenuLayout::Top& top = layout_.tops[static_cast<size_t>(open)];
  const std::vector<MenuEntry>& entries = Bar()[static_cast<size_t>(open)].items;
  ImDrawList* dl = ImGui::GetForegroundDrawList();
  const ImFont* font = window_.Glue()->Font();
  // A faint shadow three pixels down and to the right. It goes first, so the pop-up's own fill
  // leaves just its right and bottom edges showing.
  dl->AddRectFilled(ImVec2(top.popup.x0 + 3, top.popup.y0 + 3),
                    ImVec2(top.popup.x1 + 3, top.popup.y1 + 3), IM_COL32(0, 0, 0, 60));
  dl->AddRectFilled(Min(top.popup), Max(top.popup), kPopupColour);
  dl->AddRect(Min(top.popup), Max(top.popup), kPopupBorderColour);
  for (size_t i = 0; i < entries.size(); ++i) {
    const MenuLayout::Item& item = top.items[i];
    const MenuBox& b = item.box;
    if (entries[i].kind == MenuEntry::kSeparator) {
      // Halfway down the item, brought to a half pixel: 40 and 47 give 43.5, then 43, then 43.5
      // again.
      const float y = std::floor((b.y0 + b.y1) / 2) + 0.5f;
      dl->AddLine(ImVec2(b.x0 + kMenuItemTextX - 4, y), ImVec2(b.x1 - 2, y), kSeparatorColour);
      continue;
    }
    // The highlight is drawn before the tick and the label, which would otherwise be hidden under
    // it.
    if (static_cast<int>(i) == tracker_->Item()) dl->AddRectFilled(Min(b), Max(b), kItemHotColour);
    const ImU32 colour = entries[i].enabled ? kTextColour : kGreyColour;
    if (entries[i].checked) {
      // The tick is centred in the space left of the text. With the middle at y 30 its points lie
      // at 30, 34 and 26: a short stroke down, then a long one up.
      const float cx = b.x0 + kMenuItemTextX / 2, cy = (b.y0 + b.y1) / 2;
      const ImVec2 tick[] = {ImVec2(cx - 5, cy), ImVec2(cx - 2, cy + 4), ImVec2(cx + 5, cy - 4)};
      dl->AddPolyline(tick, 3, colour, ImDrawFlags_None, 2.0f);
    }
    AddLabel(dl, font, item.label, colour);
  }
}

}  // namespace hestrel::platform::sdl
