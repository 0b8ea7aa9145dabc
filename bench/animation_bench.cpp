// Cell animations on the fake clock: 256 cells of one control running the
// two-picture loop (@ADR, @CWT 100, @ADR, @CWT 100, @CJP) for 600 frames of
// 16, 17 and 17 ms, reported as animation lines per second (compare with
// BM_InterpreterArithmeticLoop's lines of the same run: an animation line
// may cost at most 1.5 times an interpreter line); and one update of a
// control whose 1,000 cells all wait, reported in screen bytes per second
// like BM_Memcpy640x480 (twice its rate is half its time).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "core/game_system.h"
#include "layers/cell_control.h"
#include "layers/dirty_rects.h"
#include "platform/headless/headless.h"
#include "platform/platform.h"
#include "script/script_file.h"

namespace {

using namespace hestrel;

constexpr int kW = 640, kH = 480;

// The engine pieces an update reaches, a headless platform for its clock,
// and a control with two picture slots whose definition file holds lines.
class Stage {
 public:
  explicit Stage(const std::vector<const char*>& lines) {
    saved_system_ = g_system;
    saved_dirty_ = g_dirty_rects;
    g_system = &system_;
    g_dirty_rects = &dirty_;
    dirty_.Init(kW, kH);
    system_.BuildCommandSignatureTable();
    system_.frame_rate.Init();
    script_.LoadFromLines(lines, "han");
    control_.SetDefinitionScript(&script_);
    control_.AddCgSlots(2, 0);
    control_.CreateCgBox(0, 32, 32, 0xFFFF0000u, false);
    control_.CreateCgBox(1, 32, 32, 0xFF00FF00u, false);
  }
  ~Stage() {
    g_system = saved_system_;
    g_dirty_rects = saved_dirty_;
  }

  // One frame of ms milliseconds: the clock moves and the frame is sampled.
  void Tick(uint32_t ms) {
    static_cast<platform::headless::HeadlessPlatform&>(platform_.get()).fakeClock().Advance(ms);
    system_.frame_rate.Sample();
  }
  HCellControl& control() { return control_; }
  HDirtyRects& dirty() { return dirty_; }

 private:
  platform::ScopedPlatform platform_{platform::headless::MakeHeadless()};
  HGameSystem system_;
  HDirtyRects dirty_;
  HScriptFile script_;
  HCellControl control_;
  HGameSystem* saved_system_ = nullptr;
  HDirtyRects* saved_dirty_ = nullptr;
};

void BM_AnimationTwoPictureLoop(benchmark::State& state) {
  constexpr int kCells = 256, kFrames = 600;
  Stage stage({":1", "@ADR 0,0,0", "@CWT 100", "@ADR 1,0,0", "@CWT 100", "@CJP \":1\""});
  HCellControl& c = stage.control();
  c.AddCells(kCells, 0);
  // 600 frames of 16, 17, 17 ms are 10,000 ms. A cell runs @ADR and @CWT in
  // its first frame, two lines at every later 100 ms and the @CJP at every
  // 200 ms.
  constexpr uint32_t kTotal = kFrames / 3 * 50;
  constexpr int64_t kLinesPerCell = 2 + 2 * (kTotal / 100) + kTotal / 200;
  for (auto _ : state) {
    for (int32_t i = 0; i < kCells; ++i) {
      c.SetAnimation(i, 1);
      c.PlayAnimation(i);
    }
    for (int frame = 0; frame < kFrames; ++frame) {
      stage.Tick(frame % 3 == 0 ? 16 : 17);
      c.Update(1);
      stage.dirty().Clear();
    }
    // The last frame reached 10,000 ms exactly: slot 0 again, its whole
    // wait ahead.
    if (c.CellSlot(kCells - 1) != 0 || c.AnimationState(kCells - 1)->wait_total != 100)
      state.SkipWithError("the loop did not run as timed");
  }
  state.counters["lines"] = benchmark::Counter(static_cast<double>(state.iterations()) * kCells * kLinesPerCell,
                                               benchmark::Counter::kIsRate);
}
BENCHMARK(BM_AnimationTwoPictureLoop)->Unit(benchmark::kMillisecond);

void BM_CellControlUpdateThousandWaitingCells(benchmark::State& state) {
  constexpr int kCells = 1000;
  // A wait of about 23 days at 16 ms a frame outlasts every run.
  Stage stage({":1", "@ADR 0,0,0", "@CWT 2000000000"});
  HCellControl& c = stage.control();
  c.AddCells(kCells, 0);
  for (int32_t i = 0; i < kCells; ++i) {
    c.SetAnimation(i, 1);
    c.PlayAnimation(i);
  }
  stage.Tick(16);
  c.Update(1);  // every cell shows its picture and waits
  stage.dirty().Clear();
  for (auto _ : state) {
    c.Update(1);
    benchmark::ClobberMemory();
  }
  if (c.AnimationState(0)->line != 2 || stage.dirty().GetBoundingBox().right != 0)
    state.SkipWithError("a cell did not wait");
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kW * kH * 4);
}
BENCHMARK(BM_CellControlUpdateThousandWaitingCells);

}  // namespace
