// Small Windows arithmetic and colour conventions the system's data relies on.
#pragma once

#include <cstdint>

namespace hestrel::platform {

// (a * b) / c computed in 64 bits and rounded half away from zero, as the
// Windows MulDiv does. Returns -1 when c is 0 or the result does not fit in
// an int32 (so -1 is also an ordinary result, e.g. MulDiv(-1, 1, 1)).
int32_t MulDiv(int32_t a, int32_t b, int32_t c);

using Pixel = uint32_t;     // 0xAARRGGBB
using ColorRef = uint32_t;  // 0x00BBGGRR (Windows order)

// Swaps red and blue; the alpha byte of the pixel is 0.
constexpr Pixel ColorRefToPixel(ColorRef c) {
  return ((c & 0xFFu) << 16) | (c & 0xFF00u) | ((c >> 16) & 0xFFu);
}

// Swaps red and blue and drops the alpha byte.
constexpr ColorRef PixelToColorRef(Pixel p) {
  return ((p & 0xFFu) << 16) | (p & 0xFF00u) | ((p >> 16) & 0xFFu);
}

}  // namespace hestrel::platform
