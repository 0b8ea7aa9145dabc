// Message boxes on SDL. While the game window exists the box is drawn inside
// it with ImGui over the last game picture, so Japanese text and full screen
// work; before that SDL's own box is used, and without a display the box is
// printed to stderr and answered with its default.
#pragma once

#include "platform/app/msgbox.h"

namespace hestrel::platform::sdl {

class SdlInput;
class SdlWindow;

class SdlMessageBox : public IMessageBox {
 public:
  SdlMessageBox(SdlWindow& window, SdlInput& input) : window_(window), input_(input) {}

  MbResult Show(const std::string& sjisText, const std::string& sjisCaption, MbButtons buttons,
                MbFlags flags) override;

 private:
  MbResult ShowInWindow(const std::string& text, const std::string& caption, MbButtons buttons,
                        MbFlags flags);

  SdlWindow& window_;
  SdlInput& input_;
  int shown_ = 0;  // gives every box its own ImGui window
};

}  // namespace hestrel::platform::sdl
