// One frame of every screen effect at 640 x 480, to be read beside
// BM_Memcpy640x480 (blit_bench.cpp) in the same run. A transition frame is
// the layer manager's copy of the old picture onto the screen and then the
// pattern at level 128; a flash or shake frame is the effect alone, as the
// manager runs it, at level 128 (step 16). Targets against the memcpy: the
// cross-fade (46) under 6 times, the strip wipe (60) under 3 times, every
// other pattern and every flash and shake under 40 times.
#include <benchmark/benchmark.h>

#include <cstdint>

#include "bench_pictures.h"
#include "layers/screen_effects.h"
#include "layers/transition_patterns.h"

namespace {

using hestrel::platform::CDIBPlane32;

constexpr int kW = 640, kH = 480;

CDIBPlane32 Noise(uint32_t seed) { return hestrel::bench::NoisePicture(kW, kH, seed); }

// range(0): the effect number.
void BM_TransitionFrame640x480(benchmark::State& state) {
  const int effect = static_cast<int>(state.range(0));
  hestrel::TransitionPattern* pattern = hestrel::TransitionPatternFor(effect);
  const CDIBPlane32 oldPicture = Noise(1), newPicture = Noise(2);
  CDIBPlane32 screen = Noise(3);
  for (auto _ : state) {
    screen.Blt(oldPicture, 0, 0);
    pattern(screen, newPicture, 0, 0, 128, 0, 255, nullptr);
    benchmark::DoNotOptimize(screen.GetPixels());
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_TransitionFrame640x480)->ArgName("effect")->DenseRange(1, 71);

// range(0): the table entry, 101..106.
void BM_ScreenEffectFrame640x480(benchmark::State& state) {
  hestrel::ScreenEffect* effect = hestrel::ScreenEffectFor(static_cast<int>(state.range(0)));
  const CDIBPlane32 frozen = Noise(1);
  CDIBPlane32 screen = Noise(3);
  for (auto _ : state) {
    effect(screen, frozen, 128);
    benchmark::DoNotOptimize(screen.GetPixels());
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_ScreenEffectFrame640x480)->ArgName("entry")->DenseRange(101, 106);

}  // namespace
