/*
 * Puts a question with one or two buttons to the player and blocks until it is answered. Both ways
 * of showing a box take their buttons and key choices from AnswersFor, so Enter and Escape mean
 * the same in each. Show converts the texts to UTF-8 and picks the way: the window's ImGui glue if
 * there is any, SDL's own box otherwise. The in-window box runs its own event loop, which passes
 * other events on to ImGui, the input facility and the window, whose messages collect in its
 * deferred list.
 */
#include "platform/sdl/sdl_msgbox.h"

#include <SDL.h>
#include <imgui.h>

#include <algorithm>
#include <cstdio>
#include <string>

#include "platform/sdl/imgui_glue.h"
#include "platform/sdl/quit_signal.h"
#include "platform/sdl/sdl_input.h"
#include "platform/sdl/sdl_window.h"
#include "platform/text/sjis.h"

namespace hestrel::platform::sdl {
namespace {

// How long the box's loop waits for an event before it draws again.
constexpr int kFrameWaitMs = 16;
constexpr float kButtonWidth = 88.0f;

// Only the first count entries of buttons are meaningful; an OK box fills the second slot just to
// complete the array.
struct Answers {
  MbResult buttons[2];
  int count;
  MbResult enter;   // the default button
  MbResult escape;  // No, or OK
};

// defaultButton counts from 0: 1 makes No the default and any other value Yes. Escape stays No
// either way, and an OK box ignores the flags.
Answers AnswersFor(MbButtons buttons, MbFlags flags) {
  if (buttons == MbButtons::kOk) return {{MbResult::kOk, MbResult::kOk}, 1, MbResult::kOk, MbResult::kOk};
  const MbResult enter = flags.defaultButton == 1 ? MbResult::kNo : MbResult::kYes;
  return {{MbResult::kYes, MbResult::kNo}, 2, enter, MbResult::kNo};
}

const char* Label(MbResult r) {
  switch (r) {
    case MbResult::kOk: return "OK";
    case MbResult::kYes: return "Yes";
    case MbResult::kNo: return "No";
  }
  return "";
}

MbResult ShowSystemBox(SDL_Window* parent, const std::string& text, const std::string& caption,
                       MbButtons buttons, MbFlags flags) {
  const Answers answers = AnswersFor(buttons, flags);
  SDL_MessageBoxButtonData data[2];
  const Uint32 kEnter = SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT;
  const Uint32 kEscape = SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT;
  // The button id is the index into answers.buttons, so the id SDL reports leads straight back to
  // the answer. One button can carry both key flags: OK does, and so does No when it is the
  // default.
  for (int i = 0; i < answers.count; ++i) {
    const MbResult r = answers.buttons[i];
    Uint32 keys = 0;
    if (r == answers.enter) keys |= kEnter;
    if (r == answers.escape) keys |= kEscape;
    data[i] = {keys, i, Label(r)};
  }
  SDL_MessageBoxData box{};
  box.flags = SDL_MESSAGEBOX_INFORMATION;
  box.window = parent;
  box.title = caption.c_str();
  box.message = text.c_str();
  box.numbuttons = answers.count;
  box.buttons = data;
  int pressed = -1;
  // pressed starts out of range, so a failed call or a box dismissed without a button takes the
  // default instead of indexing the array.
  if (SDL_ShowMessageBox(&box, &pressed) != 0 || pressed < 0 || pressed >= answers.count) {
    std::fprintf(stderr, "messagebox: %s: %s\n", caption.c_str(), text.c_str());
    return answers.enter;
  }
  return answers.buttons[pressed];
}

}  // namespace

MbResult SdlMessageBox::Show(const std::string& sjisText, const std::string& sjisCaption,
                             MbButtons buttons, MbFlags flags) {
  const std::string text = SjisToUtf8(sjisText);
  const std::string caption = SjisToUtf8(sjisCaption);
  // Glue() makes the glue on first use and gives null if that fails, so this test is what lets
  // ShowInWindow dereference it.
  if (window_.Exists() && window_.Glue()) return ShowInWindow(text, caption, buttons, flags);
  return ShowSystemBox(window_.Handle(), text, caption, buttons, flags);
}

MbResult SdlMessageBox::ShowInWindow(const std::string& text, const std::string& caption,
                                     MbButtons buttons, MbFlags flags) {
  const Answers answers = AnswersFor(buttons, flags);
  ImGuiGlue& glue = *window_.Glue();
  SDL_Window* handle = window_.Handle();
  // The loop below blocks the game, so the box must not wait in a minimised window where the
  // player cannot see it.
  if (SDL_GetWindowFlags(handle) & SDL_WINDOW_MINIMIZED) SDL_RestoreWindow(handle);
  const int cursor = SDL_ShowCursor(SDL_QUERY);
  SDL_ShowCursor(SDL_ENABLE);
  glue.ResetInput(handle);
  // Glyphs must be in the atlas before a frame starts. Neither text changes while the box is up,
  // so asking once is enough.
  glue.NeedText(caption);
  glue.NeedText(text);
  // "###" keeps the caption out of the window's identity.
  const std::string title = caption + "###hestrel-message-box-" + std::to_string(++shown_);
  // The picture's size without the strip, which is added when the box is placed: 640 by 480 under
  // a 22 pixel strip centres it at 320, 262.
  const ImVec2 display(static_cast<float>(window_.Width()), static_cast<float>(window_.Height()));

  bool answered = false;
  MbResult answer = answers.enter;
  // The first answer stands. If Escape has chosen No and a quit signal is then seen, the later
  // call changes nothing.
  auto choose = [&](MbResult r) {
    if (answered) return;
    answered = true;
    answer = r;
  };
  while (!answered) {
    SDL_Event e;
    // The timeout keeps the loop turning when no events come, so that a quit signal is still
    // noticed.
    bool have = SDL_WaitEventTimeout(&e, kFrameWaitMs) != 0;
    while (have && !answered) {
      const bool ours = e.type != SDL_WINDOWEVENT || e.window.windowID == SDL_GetWindowID(handle);
      if (e.type == SDL_QUIT ||
          (e.type == SDL_WINDOWEVENT && ours && e.window.event == SDL_WINDOWEVENT_CLOSE)) {
        // A close does not end the program while a box is up: the box takes its default.
        choose(answers.enter);
      } else if (e.type == SDL_KEYDOWN && !e.key.repeat &&
                 (e.key.keysym.scancode == SDL_SCANCODE_RETURN ||
                  e.key.keysym.scancode == SDL_SCANCODE_KP_ENTER)) {
        // The input facility tracks held keys, so it must see this press too. Repeats are excluded
        // above, so an Enter held since before the box opened does not answer it.
        input_.HandleEvent(e);
        choose(answers.enter);
      } else if (e.type == SDL_KEYDOWN && !e.key.repeat &&
                 e.key.keysym.scancode == SDL_SCANCODE_ESCAPE) {
        input_.HandleEvent(e);
        choose(answers.escape);
      } else {
        glue.ProcessEvent(e);
        // The input facility keeps track of what is held; the window keeps
        // its other messages for the game's next poll.
        window_.HandleEvent(e, window_.Deferred());
      }
      have = SDL_PollEvent(&e) != 0;
    }
    // A signal ends the program: the box steps aside with its default.
    if (QuitSignalPending()) choose(answers.enter);
    if (answered) break;

    // The box is drawn again only when it looks different: hovered, pressed.
    window_.ShowIfChanged([&] {
      // Centred on the game's picture, below the menu bar's strip.
      ImGui::SetNextWindowPos(
          ImVec2(display.x * 0.5f, static_cast<float>(window_.GameTop()) + display.y * 0.5f),
          ImGuiCond_Always, ImVec2(0.5f, 0.5f));
      const ImGuiWindowFlags windowFlags = ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoMove |
                                           ImGuiWindowFlags_NoCollapse |
                                           ImGuiWindowFlags_NoSavedSettings |
                                           ImGuiWindowFlags_AlwaysAutoResize;
      ImGui::Begin(title.c_str(), nullptr, windowFlags);
      const ImGuiStyle& style = ImGui::GetStyle();
      const float spacing = style.ItemSpacing.x;
      // Two buttons with a spacing of 8 take 2 * 88 + 8 = 184; a single button has no gap.
      const float buttonsWidth = answers.count * kButtonWidth + (answers.count - 1) * spacing;
      // Text may fill four fifths of the display less the padding, but the limit does not drop
      // below the button row. A 640 wide display with padding 8 gives 512 - 16 = 496.
      const float maxTextWidth = std::max(display.x * 0.8f - 2 * style.WindowPadding.x, buttonsWidth);
      const float textWidth = std::min(ImGui::CalcTextSize(text.c_str()).x, maxTextWidth);
      const float contentWidth = std::max(textWidth, buttonsWidth);
      const float left = ImGui::GetCursorPosX();
      ImGui::PushTextWrapPos(left + maxTextWidth);
      ImGui::TextUnformatted(text.c_str());
      ImGui::PopTextWrapPos();
      ImGui::Dummy(ImVec2(0, style.ItemSpacing.y));
      // Centres the row under the text: with text 300 wide and buttons 184, it starts 58 to the
      // right of the left edge.
      ImGui::SetCursorPosX(left + (contentWidth - buttonsWidth) * 0.5f);
      for (int i = 0; i < answers.count; ++i) {
        if (i > 0) ImGui::SameLine();
        const MbResult r = answers.buttons[i];
        // The button that Enter picks is framed.
        const bool isDefault = answers.count > 1 && r == answers.enter;
        if (isDefault) ImGui::PushStyleVar(ImGuiStyleVar_FrameBorderSize, 2.0f);
        // choose only records the answer, so the frame still reaches its PopStyleVar and End
        // before the loop stops.
        if (ImGui::Button(Label(r), ImVec2(kButtonWidth, 0))) choose(r);
        if (isDefault) ImGui::PopStyleVar();
      }
      ImGui::End();
    });
  }

  input_.ForgetPresses();
  SDL_ShowCursor(cursor);
  // With no overlay passed, the frame is built without the box, which takes it off the screen.
  window_.ShowIfChanged();
  return answer;
}

}  // namespace hestrel::platform::sdl
