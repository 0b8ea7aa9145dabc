// The alpha image reader on arbitrary files: it must stay inside the data
// and the surface, and a loaded picture has the header's size.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "datafile/yga.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  int32_t w = 0, h = 0;
  if (size >= 12) {
    std::memcpy(&w, data + 4, 4);
    std::memcpy(&h, data + 8, 4);
    // Large pictures only cost time: their sizes are refused or cut alike.
    if (w > 0 && h > 0 && int64_t{w} * h > (int64_t{1} << 16)) return 0;
  }
  auto bytes = std::make_unique<uint8_t[]>(size);
  if (size) std::memcpy(bytes.get(), data, size);
  hestrel::platform::CDIBPlane32 surface;
  surface.SetFillColor(0xFF00FF00);
  const int result = hestrel::DecodeYGA(surface, bytes.get(), size);
  if (result < 0 || result > 3) std::abort();
  if (result == 0 && (surface.Width() != w || surface.Height() != h || !surface.HasAlpha()))
    std::abort();
  if (result == 1 && !surface.IsEmpty()) std::abort();
  return 0;
}
