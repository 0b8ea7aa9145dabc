#include "platform/sdl/sdl_platform.h"

#include <SDL.h>

#include <cstdio>

#include "platform/sjis.h"
#include "platform/system_clock.h"

namespace hestrel::platform::sdl {
namespace {

// Boxes shown before a game window exists go through SDL's own message box;
// without a display they are printed to stderr and answered with the default.
class SdlMessageBox : public IMessageBox {
 public:
  MbResult Show(const std::string& sjisText, const std::string& sjisCaption, MbButtons buttons,
                MbFlags flags) override {
    const std::string text = SjisToUtf8(sjisText);
    const std::string caption = SjisToUtf8(sjisCaption);
    SDL_MessageBoxButtonData data[2];
    int count = 0;
    const Uint32 kEnter = SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT;
    const Uint32 kEscape = SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT;
    if (buttons == MbButtons::kOk) {
      data[count++] = {kEnter | kEscape, 0, "OK"};
    } else {
      const bool noDefault = flags.defaultButton == 1;
      data[count++] = {noDefault ? 0u : kEnter, 1, "Yes"};
      data[count++] = {noDefault ? (kEnter | kEscape) : kEscape, 2, "No"};
    }
    SDL_MessageBoxData box{};
    box.flags = SDL_MESSAGEBOX_INFORMATION;
    box.title = caption.c_str();
    box.message = text.c_str();
    box.numbuttons = count;
    box.buttons = data;
    int pressed = -1;
    if (SDL_ShowMessageBox(&box, &pressed) != 0 || pressed < 0) {
      std::fprintf(stderr, "messagebox: %s: %s\n", caption.c_str(), text.c_str());
      if (buttons == MbButtons::kOk) return MbResult::kOk;
      return flags.defaultButton == 1 ? MbResult::kNo : MbResult::kYes;
    }
    if (pressed == 0) return MbResult::kOk;
    return pressed == 1 ? MbResult::kYes : MbResult::kNo;
  }
};

}  // namespace

std::unique_ptr<Platform> MakeSdlPlatform() {
  auto p = std::make_unique<Platform>();
  p->clock = std::make_unique<SystemClock>();
  p->messageBox = std::make_unique<SdlMessageBox>();
  return p;
}

}  // namespace hestrel::platform::sdl
