// The text control on arbitrary bytes: blocks (split at line feeds) through
// SetText against a store with system scopes, every token handed out, the
// small glyphs drawn with the box font, a rewind and a return through the
// message history, and the format-only parse and the expansion of the same
// bytes. No input may crash them, loop for ever or read outside the text,
// and the tokens always end in a block end and an end token.
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "core/game_system.h"
#include "fuzz_support.h"
#include "platform/graphics/surface.h"
#include "platform/headless/synthetic_font.h"
#include "platform/platform.h"
#include "script/variables.h"
#include "text/msg_history.h"
#include "text/text_control.h"
#include "text/text_draw.h"

namespace {

using namespace hestrel;
using fuzz::Check;
using fuzz::SilentBox;

// References to the date and time variables read the clock.
class StillClock : public platform::IClock {
 public:
  uint64_t NowMs() override { return 0; }
  void SleepMs(uint32_t) override {}
  void SleepUntilMs(uint64_t) override {}
  platform::LocalTime LocalNow() override { return {2000, 1, 1, 0, 0, 0}; }
};

HVar* Store() {
  auto p = std::make_unique<platform::Platform>();
  p->messageBox = std::make_unique<SilentBox>();
  p->clock = std::make_unique<StillClock>();
  p->fontRasterizer = std::make_unique<platform::headless::SyntheticFont>();
  platform::Install(std::move(p));
  g_text_draw = new HTextDraw();
  g_msg_history = new HMsgHistory();
  auto* vars = new HVar();
  vars->DefineSystemVariables();
  vars->DefineGame("#sco", 3);
  vars->DefineGame("$nam", 2);
  vars->SetNumber({"#sco", 0}, 12345 * kFixedOne);
  vars->SetString({"$nam", 0}, "<B>x{#sco}");
  return vars;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static HVar* vars = Store();
  const std::string text(reinterpret_cast<const char*>(data), size);

  HTextControl control;
  // The first byte picks the width of the area, so narrow ones are tried too.
  control.SetTextArea(0, 0, size ? data[0] * 4 : 640, 480);
  size_t blocks = 0;
  for (size_t start = 0; start <= text.size() && blocks < 16; ++blocks) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    control.SetText(text.substr(start, end - start), vars, blocks % 2 == 1);
    start = end + 1;
  }
  control.MakeTokens(true);
  const auto& tokens = control.Tokens();
  Check(tokens.size() >= 2);
  Check(tokens.back().kind == HTextToken::kEnd);
  Check(tokens[tokens.size() - 2].kind == HTextToken::kBlockEnd);
  for (size_t i = 0; i <= tokens.size(); ++i) {
    control.Next(true);
    HTextToken token = control.CurrentToken();
    Check(token.kind >= HTextToken::kCommand && token.kind <= HTextToken::kEnd);
    // Only small glyphs are drawn: large sizes and shadow offsets make the
    // work surfaces large, which costs time and finds nothing new.
    const HCharFormat& f = token.char_format;
    if (token.kind == HTextToken::kGlyph && f.size <= 64 && std::abs(f.shadow_dx) <= 64 &&
        std::abs(f.shadow_dy) <= 64) {
      int32_t w = 0, h = 0;
      token.char_format.MeasureGlyph(w, h);
      Check(w >= 0 && h >= 0);
      platform::CDIBPlane32 picture;
      if (w > 0 && h > 0 && w < 400 && h < 400 && picture.CreateAndClear(w, h) == 0) {
        token.char_format.DrawGlyph(picture);
      }
    }
  }
  Check(control.CurrentToken().kind == HTextToken::kEnd);
  control.HistoryBack();
  control.HistoryToLatest();

  HCharFormat charFormat;
  HParagraphFormat paragraphFormat;
  control.ParseFormatOnly(text, charFormat, paragraphFormat);
  Check(control.IsEmpty());
  Check(HTextControl::ExpandText(text, vars).size() <= 19999);
  // Nothing is kept from one input to the next (a history that only grows
  // would also set off the leak check on every input).
  g_msg_history->Clear();
  return 0;
}
