// The text engine with the installed fonts: the glyph cache, one glyph drawn
// at the three draw modes, and a page of 200 glyphs laid out and drawn, with
// the page's ratio to a memcpy of the screen. Without the IPA fonts each
// benchmark is skipped with a message.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "bench_fonts.h"
#include "core/game_system.h"
#include "platform/graphics/surface.h"
#include "platform/headless/headless.h"
#include "platform/text/font_resolver.h"
#include "platform/text/freetype_font.h"
#include "platform/text/sjis.h"
#include "text/msg_history.h"
#include "text/text_control.h"
#include "text/text_draw.h"

namespace {

using namespace hestrel;

using bench::HaveIpaGothic;

// The FreeType headless platform and the text services for one benchmark.
class Rig {
 public:
  Rig() : platform_(bench::FreeTypeHeadless()) {
    g_text_draw = &draw_;
    g_msg_history = &history_;
  }
  ~Rig() {
    g_text_draw = nullptr;
    g_msg_history = nullptr;
  }

 private:
  platform::ScopedPlatform platform_;
  HTextDraw draw_;
  HMsgHistory history_;
};

void BM_GlyphCacheHit(benchmark::State& state) {
  if (!HaveIpaGothic(state)) return;
  auto ft = platform::MakeFreeTypeRasterizer();
  platform::GlyphBitmap out;
  const platform::GlyphRequest request{"IPAGothic", U'漢', 56, 300, false, true};
  ft->Render(request, out);
  for (auto _ : state) {
    ft->Render(request, out);
    benchmark::DoNotOptimize(out.coverage.data());
  }
}
BENCHMARK(BM_GlyphCacheHit);

void BM_GlyphCacheMiss(benchmark::State& state) {
  if (!HaveIpaGothic(state)) return;
  auto ft = platform::MakeFreeTypeRasterizer();
  platform::GlyphBitmap out;
  platform::GlyphRequest request{"IPAGothic", U'一', 56, 300, false, true};
  ft->Render(request, out);
  uint32_t next = 0;
  for (auto _ : state) {
    // A new kanji every time (the cache starts afresh long before they repeat).
    request.codePoint = 0x4E00 + (++next % 20000);
    ft->Render(request, out);
    benchmark::DoNotOptimize(out.coverage.data());
  }
}
BENCHMARK(BM_GlyphCacheMiss);

HCharFormat Glyph(const std::string& sjis, int mode, bool decorated) {
  HCharFormat f;
  f.glyph = sjis;
  f.draw_mode = mode;
  if (decorated) {
    f.outline = f.shadow = 1;
    f.shadow_dx = f.shadow_dy = 2;
    f.edge_colour = 0x404040;
  }
  return f;
}

// Arguments: the draw mode, and 1 for an outline and a shadow.
void BM_DrawGlyph(benchmark::State& state) {
  if (!HaveIpaGothic(state)) return;
  Rig rig;
  HCharFormat f = Glyph(platform::Utf8ToSjis("漢"), static_cast<int>(state.range(0)), state.range(1) != 0);
  int32_t w = 0, h = 0;
  f.MeasureGlyph(w, h);
  platform::CDIBPlane32 picture;
  picture.CreateAndClear(w, h);
  f.DrawGlyph(picture);
  for (auto _ : state) {
    f.DrawGlyph(picture);
    benchmark::DoNotOptimize(picture.GetPixels());
  }
}
BENCHMARK(BM_DrawGlyph)->ArgsProduct({{0, 1, 2}, {0, 1}})->ArgNames({"mode", "edge"});

// Seconds per memcpy of a 640 x 480 screen of 32-bit pixels.
double MemcpySeconds() {
  std::vector<uint32_t> src(640 * 480, 0x12345678), dst(src.size());
  const int rounds = 200;
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < rounds; ++i) {
    std::memcpy(dst.data(), src.data(), src.size() * sizeof(uint32_t));
    benchmark::DoNotOptimize(dst.data());
    benchmark::ClobberMemory();
  }
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / rounds;
}

// 200 Japanese glyphs in four blocks with a few tags, laid out into tokens
// (argument 0) and also drawn, each glyph into its own cell picture at draw
// mode 1 (argument 1), with warm caches.
void BM_TextPage(benchmark::State& state) {
  if (!HaveIpaGothic(state)) return;
  Rig rig;
  const std::string line = platform::Utf8ToSjis("吾輩は猫である。名前はまだ無い。どこで生れたかとんと見当がつかぬ。何でも薄暗い");
  std::vector<std::string> blocks;
  for (int b = 0; b < 4; ++b) {
    std::string text = b == 1 ? "<B>" : b == 2 ? "<SIZE=24><O>" : b == 3 ? "<COL=\"FFDEAD\"><S>" : "";
    for (int i = 0; i < 50; ++i) {
      const size_t at = static_cast<size_t>(i % 36) * 2;
      text += line.substr(at, 2);
      if (i == 24) text += "<C>";
    }
    blocks.push_back(text);
  }
  const bool draw = state.range(0) != 0;
  std::vector<platform::CDIBPlane32> pictures(200);
  auto page = [&] {
    HTextControl control;
    control.SetTextArea(0, 0, 600, 400);
    for (const std::string& b : blocks) control.SetText(b, nullptr, false);
    control.MakeTokens(false);
    size_t k = 0;
    if (draw) {
      for (HTextToken token : control.Tokens()) {
        if (token.kind != HTextToken::kGlyph) continue;
        token.char_format.draw_mode = 1;
        int32_t w = 0, h = 0;
        token.char_format.MeasureGlyph(w, h);
        platform::CDIBPlane32& picture = pictures[k++ % pictures.size()];
        if (picture.Width() != w || picture.Height() != h) picture.CreateAndClear(w, h);
        token.char_format.DrawGlyph(picture);
      }
    }
    benchmark::DoNotOptimize(control.Tokens().data());
  };
  page();
  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state) page();
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  if (state.iterations() > 0) {
    // How many memcpys of the screen one page costs.
    state.counters["x_memcpy_640x480"] = seconds / static_cast<double>(state.iterations()) / MemcpySeconds();
  }
}
BENCHMARK(BM_TextPage)->Arg(0)->Arg(1)->ArgName("draw")->Unit(benchmark::kMicrosecond);

}  // namespace
