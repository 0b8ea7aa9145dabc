// Pictures the drawing benchmarks draw with.
#pragma once

#include <cstdint>
#include <random>
#include <vector>

#include "platform/graphics/surface.h"

namespace hestrel::bench {

// Random pixels with random alpha, so no blit sees a uniform picture.
inline platform::CDIBPlane32 NoisePicture(int w, int h, uint32_t seed) {
  std::mt19937 rng(seed);
  std::vector<platform::Pixel> pixels(static_cast<size_t>(w) * h);
  for (platform::Pixel& p : pixels) p = rng();
  platform::CDIBPlane32 plane;
  plane.SetPixels(w, h, std::move(pixels), true);
  return plane;
}

}  // namespace hestrel::bench
