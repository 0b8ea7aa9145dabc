// The drawing surface: a 32-bit picture in memory that is drawn onto and
// copied from, with the copy, key, blend, additive, subtractive and alpha
// blits the screen is composed with, and a few rectangle effects.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/win32compat.h"

namespace hestrel::platform {

struct Rect {
  int32_t left, top, right, bottom;  // right and bottom exclusive
};
struct Size {
  int32_t w, h;
};

// The colour argument of Clear that stands for the stored fill colour.
constexpr Pixel kFillColor = 0xFFFFFFFF;

// Blend rates: one byte per channel in pixel order (0x00RRGGBB); 255 is full
// strength. LevelRate gives the same level in all three channels.
constexpr uint32_t LevelRate(int v) { return static_cast<uint32_t>(v) * 0x010101u; }
constexpr uint32_t Complement(uint32_t r) { return 0xFFFFFFu - r; }

// Optional geometry of a blit. src: the part of the source to draw (default:
// all of it; it may reach past the source's edges, those pixels are skipped).
// dstSize: the size it is drawn at (default: the source rect's size; a
// different size stretches, nearest neighbour). clip: only this part of the
// destination is written (default: all of it).
struct BltOpt {
  const Rect* src = nullptr;
  const Size* dstSize = nullptr;
  const Rect* clip = nullptr;
};

// Pixels are 0xAARRGGBB, rows top-down, pitch = width.
//
// Blits draw the source s onto *this with the destination rect at (x, y).
// Every destination pixel samples the source through the unclipped
// destination rect, so a draw split by several clips equals one draw over
// their union. Keyed blits skip source pixels whose low 24 bits equal the
// source's colour key. A surface drawn onto itself is read from a copy taken
// before the draw.
class CDIBPlane32 {
 public:
  // Whether the pixels carry a meaningful alpha byte. The blits do not look
  // at it; it tells the owner which blit suits the picture.
  void SetAlphaFlag(bool on) { alpha_ = on; }
  bool HasAlpha() const { return alpha_; }

  // Makes a w x h surface filled with the fill colour. Returns 0, or -1 (and
  // the surface is unchanged) when w or h is 0 or less, the picture would be
  // larger than the picture size cap (PictureSizeAllowed), or its pixels do
  // not fit the memory left. Flag, key and fill colour are kept.
  int CreateAndClear(int w, int h);
  void Release();
  bool IsEmpty() const { return pixels_.empty(); }

  void GetSize(int& w, int& h) const {
    w = width_;
    h = height_;
  }
  int Width() const { return width_; }
  int Height() const { return height_; }

  // Decodes a picture (see DecodePicture). On success the alpha flag is
  // cleared and the colour key is the colour of the top-left pixel. Returns 0,
  // or -1 with the surface unchanged.
  int LoadFromMemory(const uint8_t* p, size_t n, std::string_view extension = {});
  // Loads a picture by its (Shift-JIS, Windows-shaped) name through the loader
  // the engine installs at start-up, which reads through its data files
  // (archives, scrambled files, the alpha format). 0 on success; without a
  // loader, -1.
  int Load(const std::string& name);
  static void SetLoader(std::function<int(CDIBPlane32&, const std::string&)> loader);
  // Takes w x h pixels (pixels.size() must be w * h) and the alpha flag; the
  // colour key becomes the colour of the top-left pixel. Returns 0, or -1
  // with the surface unchanged.
  int SetPixels(int w, int h, std::vector<Pixel> pixels, bool alpha);

  // The first row; null when empty.
  Pixel* GetPixels() { return pixels_.empty() ? nullptr : pixels_.data(); }
  const Pixel* GetPixels() const { return pixels_.empty() ? nullptr : pixels_.data(); }
  // 0 outside the surface.
  Pixel GetPixel(int x, int y) const;

  void SetFillColor(Pixel c) { fill_ = c; }
  Pixel GetFillColor() const { return fill_; }
  // Writes c as it is, alpha byte included (kFillColor: the fill colour) into
  // r cut to the surface, or into the whole surface when r is null.
  void Clear(Pixel c = kFillColor, const Rect* r = nullptr);

  // The key is given in Windows order (0x00BBGGRR) and kept in pixel order.
  void SetColorKeyRGB(ColorRef c) { key_ = ColorRefToPixel(c) & 0xFFFFFFu; }
  // The key becomes the colour at (x, y) as it is now (0 outside).
  void SetColorKeyPos(int x, int y) { key_ = GetPixel(x, y) & 0xFFFFFFu; }
  // Pixel order, low 24 bits.
  uint32_t GetColorKey() const { return key_; }

  // Copies the pixel, alpha byte included.
  void Blt(const CDIBPlane32& s, int x, int y, BltOpt o = {});
  void BltKeyed(const CDIBPlane32& s, int x, int y, BltOpt o = {});
  // Per channel min(255, (s * rs + d * rd + 127) / 255); destination alpha kept.
  void BlendBlt(const CDIBPlane32& s, int x, int y, uint32_t srcRate, uint32_t dstRate,
                BltOpt o = {});
  void BlendBltKeyed(const CDIBPlane32& s, int x, int y, uint32_t srcRate, uint32_t dstRate,
                     BltOpt o = {});
  // Per channel min(255, d + s); destination alpha kept.
  void AddBlt(const CDIBPlane32& s, int x, int y, BltOpt o = {});
  void AddBltKeyed(const CDIBPlane32& s, int x, int y, BltOpt o = {});
  // Per channel max(0, d - s); destination alpha kept.
  void SubBlt(const CDIBPlane32& s, int x, int y, BltOpt o = {});
  void SubBltKeyed(const CDIBPlane32& s, int x, int y, BltOpt o = {});
  // The blend with the rates scaled by the source alpha a: the source weight
  // is a * rs / 255 and the destination weight 255 - a * (255 - rd) / 255, so
  // a transparent pixel leaves the destination as it is and an opaque one
  // gives BlendBlt. Destination alpha kept.
  void BlendBltAlpha(const CDIBPlane32& s, int x, int y, uint32_t srcRate, uint32_t dstRate,
                     BltOpt o = {});
  // Per channel (s * a + d * (255 - a) + 127) / 255; destination alpha kept.
  void BltAlpha(const CDIBPlane32& s, int x, int y, BltOpt o = {});

  // Rectangle effects, cut to the surface; c is 0x00RRGGBB. The alpha byte is kept.
  void AddColor(Pixel c, const Rect& r);
  void SubColor(Pixel c, const Rect& r);
  // Blocks of block x block pixels on a grid from (0, 0); the part of a block
  // inside r takes the pixel at its own top-left. block <= 1 does nothing.
  void Mosaic(int block, const Rect& r);
  void Negative(const Rect& r);

 private:
  int width_ = 0;
  int height_ = 0;
  std::vector<Pixel> pixels_;
  Pixel fill_ = 0;
  uint32_t key_ = 0;
  bool alpha_ = false;
};

using CBlitPlane = CDIBPlane32;

}  // namespace hestrel::platform
