// Surface management and the rectangle effects. The blits are in blit.cpp.
#include "platform/graphics/surface.h"

#include <algorithm>
#include <new>
#include <utility>

#include "platform/graphics/picture.h"

namespace hestrel::platform {

namespace {

// r cut to a w x h surface; false when nothing is left.
bool CutToSurface(const Rect& r, int w, int h, Rect& out) {
  // An inverted or outside rectangle ends with left >= right or top >= bottom, so one test covers
  // both. On 100 x 50, {-5, 10, 20, 80} becomes {0, 10, 20, 50}.
  out.left = std::max(r.left, 0);
  out.top = std::max(r.top, 0);
  out.right = std::min(r.right, w);
  out.bottom = std::min(r.bottom, h);
  return out.left < out.right && out.top < out.bottom;
}

// Applies f to every pixel of r (already cut to the surface), row by row.
template <class F>
void ForEachPixel(Pixel* pixels, int pitch, const Rect& r, F f) {
  const int n = r.right - r.left;
  for (int y = r.top; y < r.bottom; ++y) {
    Pixel* row = pixels + static_cast<size_t>(y) * pitch + r.left;
    for (int i = 0; i < n; ++i) row[i] = f(row[i]);
  }
}

}  // namespace

int CDIBPlane32::CreateAndClear(int w, int h) {
  if (!PictureSizeAllowed(w, h)) return -1;
  try {
    // The new pixels are built aside: a bad_alloc here leaves the old ones, and width_ and height_
    // change only once the move is done. After success, pointers from an earlier GetPixels no
    // longer hold.
    std::vector<Pixel> pixels(static_cast<size_t>(w) * h, fill_);
    pixels_ = std::move(pixels);
  } catch (const std::bad_alloc&) {
    return -1;
  }
  width_ = w;
  height_ = h;
  return 0;
}

void CDIBPlane32::Release() {
  pixels_ = {};
  width_ = 0;
  height_ = 0;
}

int CDIBPlane32::LoadFromMemory(const uint8_t* p, size_t n, std::string_view extension) {
  DecodedPicture pic;
  if (!DecodePicture(p, n, extension, pic)) return -1;
  return SetPixels(pic.width, pic.height, std::move(pic.pixels), false);
}

int CDIBPlane32::SetPixels(int w, int h, std::vector<Pixel> pixels, bool alpha) {
  if (!PictureSizeAllowed(w, h) || pixels.size() != static_cast<size_t>(w) * h) return -1;
  pixels_ = std::move(pixels);
  width_ = w;
  height_ = h;
  alpha_ = alpha;
  // The alpha byte is dropped, so 0xFF102030 gives the key 0x102030.
  key_ = pixels_[0] & 0xFFFFFFu;
  return 0;
}

Pixel CDIBPlane32::GetPixel(int x, int y) const {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return 0;
  return pixels_[static_cast<size_t>(y) * width_ + x];
}

void CDIBPlane32::Clear(Pixel c, const Rect* r) {
  // kFillColor is also the value of opaque white, so passing 0xFFFFFFFF writes fill_; to write
  // that value itself, it must be the fill colour.
  const Pixel colour = c == kFillColor ? fill_ : c;
  Rect cut;
  if (!CutToSurface(r ? *r : Rect{0, 0, width_, height_}, width_, height_, cut)) return;
  ForEachPixel(pixels_.data(), width_, cut, [colour](Pixel) { return colour; });
}

void CDIBPlane32::AddColor(Pixel c, const Rect& r) {
  Rect cut;
  if (!CutToSurface(r, width_, height_, cut)) return;
  const uint32_t cr = (c >> 16) & 0xFF, cg = (c >> 8) & 0xFF, cb = c & 0xFF;
  ForEachPixel(pixels_.data(), width_, cut, [=](Pixel d) {
    // Channels are added apart so that none carries into its neighbour: 0xF0 + 0x20 is 272 and
    // stops at 255.
    const uint32_t r = std::min<uint32_t>(((d >> 16) & 0xFF) + cr, 255);
    const uint32_t g = std::min<uint32_t>(((d >> 8) & 0xFF) + cg, 255);
    const uint32_t b = std::min<uint32_t>((d & 0xFF) + cb, 255);
    return (d & 0xFF000000u) | (r << 16) | (g << 8) | b;
  });
}

void CDIBPlane32::SubColor(Pixel c, const Rect& r) {
  Rect cut;
  if (!CutToSurface(r, width_, height_, cut)) return;
  const uint32_t cr = (c >> 16) & 0xFF, cg = (c >> 8) & 0xFF, cb = c & 0xFF;
  ForEachPixel(pixels_.data(), width_, cut, [=](Pixel d) {
    const uint32_t dr = (d >> 16) & 0xFF, dg = (d >> 8) & 0xFF, db = d & 0xFF;
    // The values are unsigned, so the comparison comes before the subtraction: 16 - 32 would wrap
    // to a huge number instead of ending at 0.
    const uint32_t r = dr > cr ? dr - cr : 0;
    const uint32_t g = dg > cg ? dg - cg : 0;
    const uint32_t b = db > cb ? db - cb : 0;
    return (d & 0xFF000000u) | (r << 16) | (g << 8) | b;
  });
}

void CDIBPlane32::Negative(const Rect& r) {
  Rect cut;
  if (!CutToSurface(r, width_, height_, cut)) return;
  // Flipping the bits of a channel gives 255 minus its value (0x10 becomes 0xEF), so a second call
  // restores the picture.
  ForEachPixel(pixels_.data(), width_, cut, [](Pixel d) { return d ^ 0x00FFFFFFu; });
}

void CDIBPlane32::Mosaic(int block, const Rect& r) {
  Rect cut;
  if (block <= 1 || !CutToSurface(r, width_, height_, cut)) return;
  // The grid starts at (0, 0) of the surface, so a block lies in the same
  // place whatever rect it is drawn through; the cut rect is never negative.
  for (int by = cut.top; by < cut.bottom;) {
    // The end of the grid cell that holds by: with block 8 and by 5 it is (0 + 1) * 8 = 8, so the
    // first strip has 3 rows and the next starts on the grid. The sum is 64-bit because a huge
    // block could push it past int.
    const int blockBottom =
        static_cast<int>(std::min<int64_t>((int64_t{by} / block + 1) * block, cut.bottom));
    for (int bx = cut.left; bx < cut.right;) {
      const int blockRight =
          static_cast<int>(std::min<int64_t>((int64_t{bx} / block + 1) * block, cut.right));
      // Read before the fill; no other block writes this pixel, so the colour is still the
      // original one.
      const Pixel colour = pixels_[static_cast<size_t>(by) * width_ + bx];
      for (int y = by; y < blockBottom; ++y) {
        Pixel* row = pixels_.data() + static_cast<size_t>(y) * width_;
        std::fill(row + bx, row + blockRight, colour);
      }
      bx = blockRight;
    }
    by = blockBottom;
  }
}

namespace {
// One loader shared by all surfaces. As a local static it is built on first use, so SetLoader
// works even while other static objects are being initialised.
std::function<int(CDIBPlane32&, const std::string&)>& Loader() {
  static std::function<int(CDIBPlane32&, const std::string&)> loader;
  return loader;
}
}  // namespace

int CDIBPlane32::Load(const std::string& name) {
  auto& loader = Loader();
  return loader ? loader(*this, name) : -1;
}

void CDIBPlane32::SetLoader(std::function<int(CDIBPlane32&, const std::string&)> loader) {
  Loader() = std::move(loader);
}

}  // namespace hestrel::platform
