// One frame of the layer manager over a 640 x 480 screen, with no window
// (presenting costs nothing): a scene of five overlapping cells (an opaque
// picture, a keyed sprite, a per-pixel alpha picture, an additive one and a
// faded one) with the whole screen marked and with two tiles marked; eight
// full-screen layers with nothing marked; and one tile marked under eight
// full-screen layers. Compare each with BM_Memcpy640x480 of the same run.
#include <benchmark/benchmark.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

#include "core/game_system.h"
#include "layers/dirty_rects.h"
#include "layers/layer_manager.h"
#include "platform/graphics/surface.h"

namespace {

using namespace hestrel;

constexpr int kW = 640, kH = 480;

// The engine-wide pieces a frame reaches, and a loader that makes the
// scene's pictures in memory.
class Stage {
 public:
  Stage() {
    g_system = &system_;
    screen_.CreateAndClear(kW, kH);
    g_screen_surface = &screen_;
    dirty_.Init(kW, kH);
    g_dirty_rects = &dirty_;
    platform::CDIBPlane32::SetLoader([](platform::CDIBPlane32& s, const std::string& name) {
      std::mt19937 rng(static_cast<uint32_t>(name.size()));
      std::vector<platform::Pixel> pixels(320 * 240);
      for (size_t i = 0; i < pixels.size(); ++i) {
        // The sprite keeps a quarter of its pixels in the key colour (its
        // top-left pixel); the alpha picture has every alpha level.
        const platform::Pixel p = rng();
        pixels[i] = name == "sprite.bmp" && i % 4 == 0 ? 0x00FF0080 : name == "alpha.yga" ? p : p & 0xFFFFFF;
      }
      pixels[0] = name == "sprite.bmp" ? 0x00FF0080 : pixels[0];
      return s.SetPixels(320, 240, std::move(pixels), name == "alpha.yga");
    });
    layers_ = std::make_unique<HLayerManager>();
  }
  ~Stage() {
    layers_.reset();
    platform::CDIBPlane32::SetLoader({});
    g_dirty_rects = nullptr;
    g_screen_surface = nullptr;
    g_system = nullptr;
  }

  // The five overlapping cells on layer 0.
  void FiveCells() {
    static const char* const kLines[] = {
        "#CGN=5",
        "$CGF=\"<640*480:203040>\",\":&FF0080:sprite.bmp\",\"alpha.yga\",\":+:glow.bmp\",\"fade.bmp\"",
        "#ALL=0,0,1,1,2,2,3,3,4,4"};
    HLayer& layer = *layers_->GetLayer(0);
    layer.LoadFromLines("han", kLines);
    HCellControl& c = layer.NextControl();
    c.SetCgFade(4, 128, 16);
    layer.CreateCells(5);
    const int positions[5][2] = {{0, 0}, {40, 40}, {200, 120}, {280, 200}, {120, 160}};
    for (int i = 0; i < 5; ++i) c.SetCell(i, i, positions[i][0], positions[i][1]);
    // Alpha on a plain picture holds the fade where it is: the cell blends
    // every frame at the fade's cost without marking itself.
    layer.SetCellAlpha(4, 128);
    Settle();
  }
  // Layers 0 to n - 1, each a full-screen opaque box.
  void FullScreenLayers(int n) {
    for (int i = 0; i < n; ++i) layers_->GetLayer(i)->LoadLayerFile("<640*480:" + std::to_string(100000 + i) + ">");
    Settle();
  }
  HLayerManager& layers() { return *layers_; }
  HDirtyRects& dirty() { return dirty_; }

 private:
  // Shows what was loaded and draws it once, so that nothing is left marked.
  void Settle() {
    layers_->StartTransition();
    layers_->Draw();
  }

  HGameSystem system_;
  platform::CDIBPlane32 screen_;
  HDirtyRects dirty_;
  std::unique_ptr<HLayerManager> layers_;
};

void Report(benchmark::State& state) {
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kW * kH * sizeof(platform::Pixel));
}

void BM_LayerFrameFiveCellsWholeScreen(benchmark::State& state) {
  Stage stage;
  stage.FiveCells();
  for (auto _ : state) {
    stage.dirty().Mark(0, 0, kW, kH);
    stage.layers().Draw();
    benchmark::ClobberMemory();
  }
  Report(state);
}
BENCHMARK(BM_LayerFrameFiveCellsWholeScreen);

void BM_LayerFrameFiveCellsTwoTiles(benchmark::State& state) {
  Stage stage;
  stage.FiveCells();
  for (auto _ : state) {
    stage.dirty().Mark(250, 170, 1, 1);  // under all five cells
    stage.dirty().Mark(45, 45, 1, 1);
    stage.layers().Draw();
    benchmark::ClobberMemory();
  }
  Report(state);
}
BENCHMARK(BM_LayerFrameFiveCellsTwoTiles);

void BM_LayerFrameEightLayersNothingMarked(benchmark::State& state) {
  Stage stage;
  stage.FullScreenLayers(8);
  for (auto _ : state) {
    stage.layers().Draw();
    benchmark::ClobberMemory();
  }
  Report(state);
}
BENCHMARK(BM_LayerFrameEightLayersNothingMarked);

void BM_LayerFrameOneTileUnderEightLayers(benchmark::State& state) {
  Stage stage;
  stage.FullScreenLayers(8);
  for (auto _ : state) {
    stage.dirty().Mark(300, 200, 1, 1);
    stage.layers().Draw();
    benchmark::ClobberMemory();
  }
  Report(state);
}
BENCHMARK(BM_LayerFrameOneTileUnderEightLayers);

}  // namespace
