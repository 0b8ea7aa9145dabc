// Whole-screen blits against a memcpy of the same bytes, and one frame of
// 40 x 40 tiles, as the screen is redrawn.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "bench_pictures.h"
#include "platform/graphics/surface.h"

namespace {

using hestrel::platform::BltOpt;
using hestrel::platform::CDIBPlane32;
using hestrel::platform::LevelRate;
using hestrel::platform::Pixel;
using hestrel::platform::Rect;
using hestrel::platform::Size;

constexpr int kW = 640, kH = 480;

// The seed alone decides the pixels, so each benchmark that goes through RunBlit starts from the
// same two pictures.
CDIBPlane32 Noise(uint32_t seed) { return hestrel::bench::NoisePicture(kW, kH, seed); }

void BM_Memcpy640x480(benchmark::State& state) {
  // Filling both vectors writes their memory before timing starts, so first-touch page faults stay
  // out of the loop.
  std::vector<Pixel> src(static_cast<size_t>(kW) * kH, 0x12345678), dst(src.size());
  for (auto _ : state) {
    std::memcpy(dst.data(), src.data(), src.size() * sizeof(Pixel));
    // Nothing reads dst afterwards; without these two calls the compiler could drop the copy.
    benchmark::DoNotOptimize(dst.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * src.size() * sizeof(Pixel));
}
BENCHMARK(BM_Memcpy640x480);

// Times one blit call per iteration on pictures built before the loop. dst is not restored between
// iterations, so a blit that reads its destination works on the result of the previous one.
template <class F>
void RunBlit(benchmark::State& state, F blit) {
  CDIBPlane32 src = Noise(1), dst = Noise(2);
  for (auto _ : state) {
    blit(dst, src);
    benchmark::DoNotOptimize(dst.GetPixels());
    benchmark::ClobberMemory();
  }
  // Counts one screen of destination pixels whatever the blit reads, which keeps the rates
  // comparable with BM_Memcpy640x480.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kW * kH * sizeof(Pixel));
}

void BM_Blt640x480(benchmark::State& state) {
  RunBlit(state, [](CDIBPlane32& d, const CDIBPlane32& s) { d.Blt(s, 0, 0); });
}
BENCHMARK(BM_Blt640x480);

void BM_BltKeyed640x480(benchmark::State& state) {
  RunBlit(state, [](CDIBPlane32& d, const CDIBPlane32& s) { d.BltKeyed(s, 0, 0); });
}
BENCHMARK(BM_BltKeyed640x480);

void BM_BlendBlt640x480(benchmark::State& state) {
  // The two levels add up to 255 here; BM_BlendBltAlpha640x480 passes 200 and 100, which add up to
  // 300.
  RunBlit(state, [](CDIBPlane32& d, const CDIBPlane32& s) {
    d.BlendBlt(s, 0, 0, LevelRate(100), LevelRate(155));
  });
}
BENCHMARK(BM_BlendBlt640x480);

void BM_AddBlt640x480(benchmark::State& state) {
  RunBlit(state, [](CDIBPlane32& d, const CDIBPlane32& s) { d.AddBlt(s, 0, 0); });
}
BENCHMARK(BM_AddBlt640x480);

void BM_BltAlpha640x480(benchmark::State& state) {
  RunBlit(state, [](CDIBPlane32& d, const CDIBPlane32& s) { d.BltAlpha(s, 0, 0); });
}
BENCHMARK(BM_BltAlpha640x480);

void BM_BlendBltAlpha640x480(benchmark::State& state) {
  RunBlit(state, [](CDIBPlane32& d, const CDIBPlane32& s) {
    d.BlendBltAlpha(s, 0, 0, LevelRate(200), LevelRate(100));
  });
}
BENCHMARK(BM_BlendBltAlpha640x480);

// The same screen stretched from a 320 x 240 source.
void BM_BltStretched640x480(benchmark::State& state) {
  RunBlit(state, [](CDIBPlane32& d, const CDIBPlane32& s) {
    // BltOpt holds pointers, so both locals must outlive the call.
    const Rect half{0, 0, kW / 2, kH / 2};
    const Size full{kW, kH};
    d.Blt(s, 0, 0, BltOpt{&half, &full, nullptr});
  });
}
BENCHMARK(BM_BltStretched640x480);

// A full frame drawn as 192 clipped 40 x 40 tiles.
void BM_BltAlphaTiles640x480(benchmark::State& state) {
  RunBlit(state, [](CDIBPlane32& d, const CDIBPlane32& s) {
    // 40 divides both sides, giving 12 rows of 16 tiles with no partial tile.
    for (int ty = 0; ty < kH; ty += 40) {
      for (int tx = 0; tx < kW; tx += 40) {
        const Rect clip{tx, ty, tx + 40, ty + 40};
        // The blit origin stays at 0, 0 and only the clip moves, so the tile at 40, 0 shows source
        // columns 40 to 79.
        d.BltAlpha(s, 0, 0, BltOpt{nullptr, nullptr, &clip});
      }
    }
  });
}
BENCHMARK(BM_BltAlphaTiles640x480);

}  // namespace
