// The message window's frames with the installed fonts, over a 640 x 480
// picture layer, with no window (presenting costs nothing): a frame that
// adds one letter (the tiles it marks drawn), and a frame at letter speed 0
// that shows a whole line of 20 glyphs. Frames that add no letter (line
// ends, clears, a new display) run outside the timing. Compare the first
// with BM_Memcpy640x480 of the same run. Without the IPA fonts each
// benchmark is skipped with a message.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "bench_files.h"
#include "bench_fonts.h"
#include "core/game_system.h"
#include "layers/dirty_rects.h"
#include "layers/layer_manager.h"
#include "platform/graphics/surface.h"
#include "platform/text/sjis.h"
#include "script/variables.h"
#include "text/htx_file.h"
#include "text/msg_history.h"
#include "text/text_draw.h"

namespace {

using namespace hestrel;

constexpr int kW = 640, kH = 480;

using bench::FreeTypeHeadless;
using bench::HaveIpaGothic;

// A picture layer and a message window over the whole screen, whose text is
// fifteen lines of 20 glyphs and a clear, shown again whenever it ends.
class Stage {
 public:
  explicit Stage(int32_t speedIndex) : platform_(FreeTypeHeadless()) {
    g_system = &system_;
    system_.frame_rate.SetPeriod(16);
    system_.letter_speed_index = speedIndex;
    screen_.CreateAndClear(kW, kH);
    g_screen_surface = &screen_;
    dirty_.Init(kW, kH);
    g_dirty_rects = &dirty_;
    g_text_draw = &draw_;
    g_msg_history = &history_;
    layers_ = std::make_unique<HLayerManager>();
    g_layers = layers_.get();
    const std::string window = bench::WriteTempFile("w.htx", "#TFC=1\r\n#TXA=20,20,600,440\r\n");
    layers_->GetLayer(0)->LoadLayerFile("<640*480:203040>");
    layers_->GetLayer(1)->LoadLayerFile(window);
    layers_->StartTransition();
    layers_->Draw();
    const std::string line = platform::Utf8ToSjis("むかしむかしあるところにおじいさんとおば") + "<BR>";
    for (int i = 0; i < 15; ++i) text_ += line;
    text_ += "<CLR>";
  }
  ~Stage() {
    layers_.reset();
    g_layers = nullptr;
    g_text_draw = nullptr;
    g_msg_history = nullptr;
    g_dirty_rects = nullptr;
    g_screen_surface = nullptr;
    g_system = nullptr;
  }

  // Runs the frames until the next one shows a letter.
  void ToNextLetter() {
    HHtxFile& w = *layers_->FindLayer(1)->ShownMessageWindow();
    while (!w.IsDisplaying() || w.Text().PeekToken().kind != HTextToken::kGlyph) {
      if (!w.IsDisplaying()) {
        w.SetText(text_, variables_, false);
        w.StartDisplay();
      }
      layers_->Draw();
    }
  }
  HLayerManager& layers() { return *layers_; }

 private:
  platform::ScopedPlatform platform_;
  HGameSystem system_;
  platform::CDIBPlane32 screen_;
  HDirtyRects dirty_;
  HTextDraw draw_;
  HMsgHistory history_;
  HVar variables_;
  std::unique_ptr<HLayerManager> layers_;
  std::string text_;
};

void Run(benchmark::State& state, int32_t speedIndex) {
  if (!HaveIpaGothic(state)) return;
  Stage stage(speedIndex);
  for (auto _ : state) {
    state.PauseTiming();
    stage.ToNextLetter();
    state.ResumeTiming();
    stage.layers().Draw();
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kW * kH * sizeof(platform::Pixel));
}

// Letter speed 16 at a 16 ms frame: one letter a frame.
void BM_MessageWindowLetter(benchmark::State& state) { Run(state, 2); }
BENCHMARK(BM_MessageWindowLetter);

// Letter speed 0: the whole line in one frame.
void BM_MessageWindowLine(benchmark::State& state) { Run(state, 0); }
BENCHMARK(BM_MessageWindowLine);

}  // namespace
