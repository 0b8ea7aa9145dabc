// What the transition patterns share inside the layers: the piece copies they
// draw with, the common contract around a pattern's body, and the bodies of
// the random and converging patterns, which the effect table names.
//
// A pattern draws thousands of small pieces a frame (down to one pixel), so
// the pieces are copied row by row straight between the two pictures, cut to
// both surfaces and the clip once per piece, rather than through one blit
// each. Every position is worked out in 64 bits: pieces may lie far outside
// the picture, and nothing is read or written outside either surface.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "layers/transition_patterns.h"
#include "platform/base/cosine.h"
#include "platform/graphics/surface.h"

namespace hestrel::patterns {

using platform::CDIBPlane32;
using platform::Pixel;
using platform::Rect;

// The cosine table, C[i] = cos(i * pi / 256) * 65536 truncated, i in 0..511.
inline const int32_t* Cos() { return platform::CosineTable256::Table(); }

// trunc(sqrt(v)) of a non-negative v; exact, as a double's square root of an
// integer below 2^53 never rounds up to the next integer.
inline int64_t TruncSqrt(int64_t v) {
  return static_cast<int64_t>(std::sqrt(static_cast<double>(v)));
}

// n pixels from s to d, which never overlap. Short runs, of which a pattern
// copies thousands a frame, are moved in two fixed-size pieces that overlap
// in the middle rather than by a call of variable length.
inline void CopyPixels(Pixel* d, const Pixel* s, size_t n) {
  if (n >= 17) {
    std::memcpy(d, s, n * sizeof(Pixel));
  } else if (n >= 8) {
    std::memcpy(d, s, 8 * sizeof(Pixel));
    std::memcpy(d + n - 8, s + n - 8, 8 * sizeof(Pixel));
  } else if (n >= 4) {
    std::memcpy(d, s, 4 * sizeof(Pixel));
    std::memcpy(d + n - 4, s + n - 4, 4 * sizeof(Pixel));
  } else if (n >= 2) {
    std::memcpy(d, s, 2 * sizeof(Pixel));
    std::memcpy(d + n - 2, s + n - 2, 2 * sizeof(Pixel));
  } else if (n == 1) {
    *d = *s;
  }
}

// The pieces of one frame: source rectangles of the new picture copied onto
// the screen with the picture's corner at (x, y).
class PieceCopy {
 public:
  PieceCopy(CDIBPlane32& dst, const CDIBPlane32& src, int32_t x, int32_t y, const Rect* clip)
      : dstPlane_(dst),
        srcPlane_(src),
        dst_(dst.GetPixels()),
        src_(src.GetPixels()),
        dstPitch_(dst.Width()),
        srcPitch_(src.Width()),
        w_(src.Width()),
        h_(src.Height()),
        x_(x),
        y_(y),
        winL_(0),
        winT_(0),
        winR_(dst.Width()),
        winB_(dst.Height()),
        clip_(clip) {
    if (clip) {
      winL_ = std::max<int64_t>(winL_, clip->left);
      winT_ = std::max<int64_t>(winT_, clip->top);
      winR_ = std::min<int64_t>(winR_, clip->right);
      winB_ = std::min<int64_t>(winB_, clip->bottom);
    }
  }

  // The picture's size.
  int32_t W() const { return static_cast<int32_t>(w_); }
  int32_t H() const { return static_cast<int32_t>(h_); }
  CDIBPlane32& Dst() const { return dstPlane_; }
  const CDIBPlane32& Src() const { return srcPlane_; }
  int32_t X() const { return static_cast<int32_t>(x_); }
  int32_t Y() const { return static_cast<int32_t>(y_); }
  const Rect* Clip() const { return clip_; }
  // The width and height of the screen.
  int64_t DstW() const { return dstPitch_; }
  int64_t DstH() const { return dstPlane_.Height(); }

  // True when no pixel can be drawn: a surface is empty or the clip is.
  bool Nothing() const { return !dst_ || !src_ || winL_ >= winR_ || winT_ >= winB_; }

  // Copies the source rectangle [l, r) x [t, b) so that its corner (l, t)
  // lands at (x + toX, y + toY); the parts outside the picture, the screen or
  // the clip are left out.
  void CopyTo(int64_t l, int64_t t, int64_t r, int64_t b, int64_t toX, int64_t toY) const {
    const int64_t ox = x_ + toX - l, oy = y_ + toY - t;  // screen = source + (ox, oy)
    l = std::max({l, int64_t{0}, winL_ - ox});
    r = std::min({r, w_, winR_ - ox});
    t = std::max({t, int64_t{0}, winT_ - oy});
    b = std::min({b, h_, winB_ - oy});
    if (l >= r || t >= b) return;
    const size_t n = static_cast<size_t>(r - l);
    Pixel* d = dst_ + (t + oy) * dstPitch_ + (l + ox);
    const Pixel* s = src_ + t * srcPitch_ + l;
    for (int64_t j = t; j < b; ++j, d += dstPitch_, s += srcPitch_) CopyPixels(d, s, n);
  }
  // The source rectangle to its own place.
  void Copy(int64_t l, int64_t t, int64_t r, int64_t b) const { CopyTo(l, t, r, b, l, t); }
  // The source rectangle displaced by (dx, dy).
  void CopyShifted(int64_t l, int64_t t, int64_t r, int64_t b, int64_t dx, int64_t dy) const {
    CopyTo(l, t, r, b, l + dx, t + dy);
  }

  // Copies the columns of source row j, in place, whose bit ((column + phase)
  // mod period) is set in mask; period is 1..64. The open runs of one period
  // are found once, and each is copied whole in every period.
  void CopyRowMasked(int64_t j, uint64_t mask, int period, int64_t phase) const;

  // Fills the screen columns [left, right) of the rows y + j (j = 0..H - 1)
  // with the pixel of source column c in row j: one column stretched across.
  void StretchColumn(int64_t c, int64_t left, int64_t right) const;
  // Copies source row j into the screen rows [top, bottom), at x: one row
  // stretched down.
  void StretchRow(int64_t j, int64_t top, int64_t bottom) const;

 private:
  CDIBPlane32& dstPlane_;
  const CDIBPlane32& srcPlane_;
  Pixel* dst_;
  const Pixel* src_;
  int64_t dstPitch_, srcPitch_;
  int64_t w_, h_;  // the source
  int64_t x_, y_;
  int64_t winL_, winT_, winR_, winB_;  // the screen cut to the clip
  const Rect* clip_;
};

// Pieces that continue one another along a row of blocks, joined into one
// copy: a piece is added to the one before when it starts where that one
// ends, covers the same rows and has the same displacement.
class PieceRun {
 public:
  explicit PieceRun(const PieceCopy& c) : c_(c) {}
  ~PieceRun() { Flush(); }
  PieceRun(const PieceRun&) = delete;
  PieceRun& operator=(const PieceRun&) = delete;

  void Add(int64_t l, int64_t t, int64_t r, int64_t b, int64_t dx = 0, int64_t dy = 0) {
    if (open_ && l == r_ && t == t_ && b == b_ && dx == dx_ && dy == dy_) {
      r_ = r;
      return;
    }
    Flush();
    open_ = true;
    l_ = l, t_ = t, r_ = r, b_ = b, dx_ = dx, dy_ = dy;
  }
  void Flush() {
    if (open_) c_.CopyShifted(l_, t_, r_, b_, dx_, dy_);
    open_ = false;
  }

 private:
  const PieceCopy& c_;
  bool open_ = false;
  int64_t l_ = 0, t_ = 0, r_ = 0, b_ = 0, dx_ = 0, dy_ = 0;
};

// The common contract around a body that draws the pieces of a level
// between 1 and 255: nothing at 0 or less, one whole copy at 256 or more.
// A picture drawn onto itself is read from a copy, so no piece reads what
// another has written.
template <class Body>
int RunPattern(CDIBPlane32& dst, const CDIBPlane32& src, int32_t x, int32_t y, int32_t level,
               const Rect* clip, const Body& body) {
  if (level <= 0) return 0;
  if (&dst == &src) {
    const CDIBPlane32 copy = src;
    return RunPattern(dst, copy, x, y, level, clip, body);
  }
  const PieceCopy c(dst, src, x, y, clip);
  if (c.Nothing()) return 0;
  if (level >= 256) {
    c.Copy(0, 0, c.W(), c.H());
  } else {
    body(c, level);
  }
  return 0;
}

using PatternBody = void(const PieceCopy& c, int32_t level);

// A body under the pattern contract.
template <PatternBody* Body>
int Pattern(CDIBPlane32& dst, const CDIBPlane32& src, int32_t x, int32_t y, int32_t level,
            int32_t /*bltKind*/, int32_t /*blend*/, const Rect* clip) {
  return RunPattern(dst, src, x, y, level, clip, Body);
}

// The random and converging patterns (random_patterns.cpp), by effect number.
PatternBody RowsShaken;              // 10
PatternBody BlocksSettling;          // 11
PatternBody RandomDissolve;          // 12
PatternBody DissolveFromTop;         // 13
PatternBody DissolveFromBottom;      // 14
PatternBody DissolveFromLeft;        // 15
PatternBody DissolveFromRight;       // 16
PatternBody DissolveInCircle;        // 26
PatternBody ConvergeFromBelowRight;  // 47
PatternBody RadialScatter;           // 48
PatternBody RadialScatterFine;       // 49
PatternBody RadialScatterSwinging;   // 50
PatternBody RadialConverge;          // 51
PatternBody CosineZoom;              // 52
PatternBody TurnIntoPlace2;          // 53
PatternBody TurnIntoPlace4;          // 54
PatternBody TurnIntoPlace8;          // 55
PatternBody TilesDropping8;          // 56
PatternBody TilesDropping16;         // 57
PatternBody BlocksJittering;         // 58
PatternBody BlocksRising;            // 59

}  // namespace hestrel::patterns
