/*
 * Turns picture bytes into surface pixels, choosing the decoder by the name's extension. Both
 * loaders read through CDataFile and pass on its memory, which lives until they return, so the
 * pixels are copied or unpacked into the surface. The alpha decoder makes the surface first, fills
 * it, and sets the alpha flag and colour key last.
 */
#include "datafile/yga.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "datafile/archive.h"
#include "datafile/datafile.h"
#include "platform/fs/engine_name.h"

namespace hestrel {

// The file's pixel words are little-endian and go into the surface as they
// are.
static_assert(std::endian::native == std::endian::little);

namespace {

constexpr size_t kHeaderSize = 24;

uint32_t U32(const uint8_t* p) {
  return uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
}

}  // namespace

int DecodeYGA(platform::CDIBPlane32& surface, const uint8_t* data, size_t size) {
  if (size < kHeaderSize) return 1;
  const auto width = static_cast<int32_t>(U32(data + 4));
  const auto height = static_cast<int32_t>(U32(data + 8));
  const bool packed = U32(data + 12) != 0;
  const uint32_t length = U32(data + 16);
  // The surface refuses a side not above 0 and a size past the picture size
  // cap that every picture decoder shares.
  if (surface.CreateAndClear(width, height) != 0) {
    surface.Release();
    return 2;
  }
  // Pixels that the data does not reach keep this 0.
  surface.Clear(0);
  auto* pixels = reinterpret_cast<uint8_t*>(surface.GetPixels());
  // The smaller of the stated length and the surface's bytes, worked out in 64 bits so large sides
  // cannot wrap. A 2 x 2 image takes at most 16 bytes, even if length says 100.
  const size_t want = std::min<uint64_t>(length, uint64_t{static_cast<uint32_t>(width)} *
                                                     static_cast<uint32_t>(height) * 4);
  const uint8_t* src = data + kHeaderSize;
  const size_t available = size - kHeaderSize;
  if (!packed) {
    std::memcpy(pixels, src, std::min(want, available));
  } else if (LzssDecode(src, available, pixels, want) != 0) {
    surface.Clear(0);
    return 3;
  }
  surface.SetAlphaFlag(true);
  // Taken from pixel (0, 0), so the pixels must be in place first.
  surface.SetColorKeyPos(0, 0);
  return 0;
}

int LoadYGA(platform::CDIBPlane32& surface, const std::string& name) {
  CDataFile file;
  if (file.Read(name) != 0) return 1;
  return DecodeYGA(surface, file.GetMemory(), file.GetSize());
}

int LoadPictureFile(platform::CDIBPlane32& surface, const std::string& name) {
  CDataFile file;
  if (file.Read(name) != 0) return 1;
  const std::string extension = platform::EngineName(name).LowerExtension();
  if (extension == "yga") return DecodeYGA(surface, file.GetMemory(), file.GetSize());
  return surface.LoadFromMemory(file.GetMemory(), file.GetSize(), extension) == 0 ? 0 : 2;
}

}  // namespace hestrel
