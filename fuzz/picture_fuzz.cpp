// The content-sniffing picture loader on arbitrary bytes: BMP (RLE8 and RLE4
// included), JPEG, GIF and PNG by their signatures, and TGA for data without
// one, since the extension given is "tga". A picture it gives is within the
// size cap, has width x height pixels with a clear alpha byte and is taken by
// a surface; a refusal carries a reason and leaves the picture empty. Run
// with a malloc limit, so that a small input that reserves a huge buffer is
// reported.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <utility>

#include "platform/graphics/picture.h"
#include "platform/graphics/surface.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace hestrel::platform;
  // A copy of its own, so that a read past the input is caught at its end.
  auto bytes = std::make_unique<uint8_t[]>(size);
  if (size) std::memcpy(bytes.get(), data, size);
  DecodedPicture pic;
  std::string error;
  if (!DecodePicture(bytes.get(), size, "tga", pic, &error)) {
    if (error.empty() || pic.width != 0 || pic.height != 0 || !pic.pixels.empty()) std::abort();
    return 0;
  }
  if (!PictureSizeAllowed(pic.width, pic.height)) std::abort();
  if (pic.pixels.size() != static_cast<size_t>(pic.width) * static_cast<size_t>(pic.height)) std::abort();
  for (uint32_t p : pic.pixels) {
    if (p >> 24) std::abort();
  }
  const int width = pic.width, height = pic.height;
  CDIBPlane32 surface;
  if (surface.SetPixels(width, height, std::move(pic.pixels), false) != 0) std::abort();
  if (surface.Width() != width || surface.Height() != height) std::abort();
  return 0;
}
