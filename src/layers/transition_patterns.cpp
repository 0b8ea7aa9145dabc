// The geometric transition patterns (row waves, disks, squares, interlaced
// and ragged wipes, blinds, stripes, ordered reveals, the cross-fade, the
// staggered strips and the edge wipes), the piece copies they all draw with,
// and the effect table of every pattern, flash and shake.
//
// Within a pattern: W and H are the new picture's size, L the level (1..255;
// the contract deals with the others), / truncates toward zero and >> is an
// arithmetic shift. C[] is the kit's cosine table, truncated values.
#include "layers/transition_patterns.h"

#include <array>
#include <cmath>
#include <utility>

#include "layers/pattern_pieces.h"
#include "layers/screen_effects.h"
#include "platform/base/cosine.h"

namespace hestrel {
namespace patterns {

// ---------------------------------------------------------------- piece copies

void PieceCopy::CopyRowMasked(int64_t j, uint64_t mask, int period, int64_t phase) const {
  if (j < 0 || j >= h_ || j + y_ < winT_ || j + y_ >= winB_) return;
  const int64_t lo = std::max<int64_t>(0, winL_ - x_), hi = std::min(w_, winR_ - x_);
  if (lo >= hi) return;
  const uint64_t all = period >= 64 ? ~uint64_t{0} : (uint64_t{1} << period) - 1;
  mask &= all;
  if (mask == 0) return;
  if (mask == all) {
    Copy(lo, j, hi, j + 1);
    return;
  }
  // The runs of one period, counted from a closed column z so that none of
  // them wraps round the end of the period.
  const int z = __builtin_ctzll(~mask);
  struct Run {
    int a, b;
  };
  std::array<Run, 32> runs;
  int count = 0;
  for (int u = 0; u < period;) {
    if (!((mask >> ((u + z) % period)) & 1)) {
      ++u;
      continue;
    }
    const int a = u;
    while (u < period && ((mask >> ((u + z) % period)) & 1)) ++u;
    runs[count++] = {a, u};
  }
  // The first period starts at the column x <= lo with (x + phase - z) mod
  // period = 0.
  int64_t start = (lo + phase - z) % period;
  if (start < 0) start += period;
  Pixel* drow = dst_ + (j + y_) * dstPitch_ + x_;
  const Pixel* srow = src_ + j * srcPitch_;
  for (int64_t base = lo - start; base < hi; base += period) {
    for (int i = 0; i < count; ++i) {
      const int64_t a = std::max(lo, base + runs[i].a), b = std::min(hi, base + runs[i].b);
      if (a < b) CopyPixels(drow + a, srow + a, static_cast<size_t>(b - a));
    }
  }
}

void PieceCopy::StretchColumn(int64_t c, int64_t left, int64_t right) const {
  left = std::max(left, winL_);
  right = std::min(right, winR_);
  if (c < 0 || c >= w_ || left >= right) return;
  const int64_t top = std::max<int64_t>(0, winT_ - y_), bottom = std::min(h_, winB_ - y_);
  for (int64_t j = top; j < bottom; ++j) {
    Pixel* d = dst_ + (j + y_) * dstPitch_;
    std::fill(d + left, d + right, src_[j * srcPitch_ + c]);
  }
}

void PieceCopy::StretchRow(int64_t j, int64_t top, int64_t bottom) const {
  top = std::max(top, winT_);
  bottom = std::min(bottom, winB_);
  const int64_t l = std::max<int64_t>(0, winL_ - x_), r = std::min(w_, winR_ - x_);
  if (j < 0 || j >= h_ || top >= bottom || l >= r) return;
  const Pixel* s = src_ + j * srcPitch_ + l;
  for (int64_t row = top; row < bottom; ++row)
    CopyPixels(dst_ + row * dstPitch_ + x_ + l, s, static_cast<size_t>(r - l));
}

namespace {

// ---------------------------------------------------------------- row waves

// Every row of the picture, displaced sideways by wave(j).
template <class Wave>
void WaveRows(const PieceCopy& c, const Wave& wave) {
  for (int64_t j = 0; j < c.H(); ++j) c.CopyShifted(0, j, c.W(), j + 1, wave(j), 0);
}

void RowWave(const PieceCopy& c, int32_t L) {  // 1
  const int32_t* C = Cos();
  WaveRows(c, [&](int64_t j) { return (int64_t{C[j & 511]} * (255 - L) * 2) >> 16; });
}

void RowWaveOpposite(const PieceCopy& c, int32_t L) {  // 2
  const int32_t* C = Cos();
  WaveRows(c, [&](int64_t j) { return (int64_t{C[(j + 256) & 511]} * (255 - L) * 2) >> 16; });
}

void RowWave64(const PieceCopy& c, int32_t L) {  // 3
  const int32_t* C = Cos();
  WaveRows(c, [&](int64_t j) { return (int64_t{C[(j & 63) * 8]} * (255 - L)) >> 16; });
}

void RowWave64Opposite(const PieceCopy& c, int32_t L) {  // 4
  const int32_t* C = Cos();
  WaveRows(c, [&](int64_t j) { return (int64_t{C[(8 * j - 256) & 511]} * (255 - L)) >> 16; });
}

// ---------------------------------------------------------------- disks

// trunc(2 * sqrt(v)), the chords and diameters of the disks.
int64_t TwiceSqrt(int64_t v) { return static_cast<int64_t>(2 * std::sqrt(static_cast<double>(v))); }

// 5 and 6: a disk growing from the middle of the top edge, or from one row
// below the middle of the bottom edge; each row takes the chord of its
// distance j from the centre row.
void DiskFromEdgeRows(const PieceCopy& c, int32_t L, bool fromBottom) {
  const int64_t W = c.W(), H = c.H();
  // W * W / 4 divides in integers like the rest; the root is the only
  // floating-point step.
  const int64_t D = TwiceSqrt(H * H + W * W / 4);
  const int64_t v = L * D;
  if (v < 512) return;
  const int64_t R = v >> 9, q = (v >> 8) * (v >> 8) / 4;
  // Rows 0 .. R - 1 of 5 below H; rows H - 1 .. H - R + 1 of 6 down to 0.
  for (int64_t j = fromBottom ? 1 : 0; j < R && (fromBottom ? j <= H : j < H); ++j) {
    const int64_t chord = TwiceSqrt(q - j * j);
    const int64_t left = std::max<int64_t>(0, (W >> 1) - (chord >> 1));
    const int64_t row = fromBottom ? H - j : j;
    c.Copy(left, row, std::min(W, left + chord), row + 1);
  }
}

void DiskFromTop(const PieceCopy& c, int32_t L) { DiskFromEdgeRows(c, L, false); }    // 5
void DiskFromBottom(const PieceCopy& c, int32_t L) { DiskFromEdgeRows(c, L, true); }  // 6

// 7 to 9: a disk of diameter v centred on row H >> 1: the rows
// (H >> 1) - R .. (H >> 1) + R - 1, each with span(d) for its distance d from
// the centre row. A row above the picture is drawn as row 0, with a shorter
// span than row 0's own, which is always drawn too; so those rows start at 0.
template <class Span>
void DiskRows(const PieceCopy& c, int64_t v, const Span& span) {
  const int64_t H = c.H(), R = v >> 1, q = v * v / 4, mid = H >> 1;
  if (R == 0) return;
  const int64_t first = std::max<int64_t>(0, mid - R), end = std::min(H, mid + R);
  for (int64_t i = first; i < end; ++i) {
    const int64_t d = i - mid;
    const auto [left, right] = span(q - d * d);
    c.Copy(left, i, right, i + 1);
  }
}

int64_t SideDiskDiameter(const PieceCopy& c, int32_t L) {
  const int64_t W = c.W(), H = c.H();
  return (L * TwiceSqrt(W * W + H * H / 4)) >> 8;
}

void DiskFromLeft(const PieceCopy& c, int32_t L) {  // 7
  const int64_t W = c.W();
  DiskRows(c, SideDiskDiameter(c, L), [&](int64_t rr) {
    return std::pair<int64_t, int64_t>{0, std::min(W, TruncSqrt(rr))};
  });
}

void DiskFromRight(const PieceCopy& c, int32_t L) {  // 8
  const int64_t W = c.W();
  DiskRows(c, SideDiskDiameter(c, L), [&](int64_t rr) {
    return std::pair<int64_t, int64_t>{std::max<int64_t>(0, W - TruncSqrt(rr)), W};
  });
}

void DiskFromCentre(const PieceCopy& c, int32_t L) {  // 9
  const int64_t W = c.W(), H = c.H();
  DiskRows(c, (L * (W + H)) >> 8, [&](int64_t rr) {
    const int64_t length = TwiceSqrt(rr);
    const int64_t left = std::max<int64_t>(0, (W >> 1) - (length >> 1));
    return std::pair<int64_t, int64_t>{left, std::min(W, left + length)};
  });
}

// ---------------------------------------------------------------- squares

int64_t SquareSide(const PieceCopy& c, int32_t L) {
  return (L * int64_t{std::max(c.W(), c.H())}) >> 8;
}

// The S x S square with its corner at (left, top), cut to the picture.
void Square(const PieceCopy& c, int64_t left, int64_t top, int64_t S) {
  c.Copy(left, top, left + S, top + S);
}

void SquareFromCentre(const PieceCopy& c, int32_t L) {  // 17
  const int64_t S = SquareSide(c, L);
  Square(c, std::max<int64_t>(0, (c.W() >> 1) - (S >> 1)),
         std::max<int64_t>(0, (c.H() >> 1) - (S >> 1)), S);
}

void SquareFromTopLeft(const PieceCopy& c, int32_t L) {  // 18
  Square(c, 0, 0, SquareSide(c, L));
}

void SquareFromTopRight(const PieceCopy& c, int32_t L) {  // 19
  const int64_t S = SquareSide(c, L);
  Square(c, std::max<int64_t>(0, c.W() - S), 0, S);
}

void SquareFromBottomLeft(const PieceCopy& c, int32_t L) {  // 20
  const int64_t S = SquareSide(c, L);
  Square(c, 0, std::max<int64_t>(0, c.H() - S), S);
}

void SquareFromBottomRight(const PieceCopy& c, int32_t L) {  // 21
  const int64_t S = SquareSide(c, L);
  Square(c, std::max<int64_t>(0, c.W() - S), std::max<int64_t>(0, c.H() - S), S);
}

// ---------------------------------------------------------------- interlaced wipes

// Row j opened e pixels from its left end, or from its right end, where the
// opening starts one pixel further left.
void RowFromLeft(const PieceCopy& c, int64_t j, int64_t e) {
  c.Copy(0, j, std::min<int64_t>(c.W(), e), j + 1);
}
void RowFromRight(const PieceCopy& c, int64_t j, int64_t e) {
  c.Copy(std::max<int64_t>(0, c.W() - e - 1), j, c.W(), j + 1);
}

// Whether row j lies in the e rows opened from the top, or in those opened
// from the bottom (which start one row higher).
bool OpenFromTop(const PieceCopy& c, int64_t j, int64_t e) {
  return j < std::min<int64_t>(c.H(), e);
}
bool OpenFromBottom(const PieceCopy& c, int64_t j, int64_t e) {
  return j >= std::max<int64_t>(0, c.H() - e - 1);
}

void InterlacedRows(const PieceCopy& c, int32_t L) {  // 22
  const int64_t E = (int64_t{L} * c.W()) >> 8;
  for (int64_t j = 0; j < c.H(); ++j) (j & 1) ? RowFromRight(c, j, E) : RowFromLeft(c, j, E);
}

void InterlacedColumns(const PieceCopy& c, int32_t L) {  // 23
  const int64_t E = (int64_t{L} * c.H()) >> 8;
  for (int64_t j = 0; j < c.H(); ++j) {
    const uint64_t mask = (OpenFromTop(c, j, E) ? 1u : 0u) | (OpenFromBottom(c, j, E) ? 2u : 0u);
    c.CopyRowMasked(j, mask, 2, 0);
  }
}

void TwoPassInterlacedRows(const PieceCopy& c, int32_t L) {  // 24
  const int64_t W = c.W();
  const int64_t E1 = (int64_t{L} * W) >> 7;
  const int64_t E2 = L > 128 ? (W * (L - 128)) >> 7 : -1;  // -1: the second pass has not begun
  for (int64_t j = 0; j < c.H(); ++j) {
    switch (j & 3) {
      case 0:
        RowFromLeft(c, j, E1);
        break;
      case 2:
        RowFromRight(c, j, E1);
        break;
      case 1:
        if (E2 >= 0) RowFromLeft(c, j, E2);
        break;
      case 3:
        if (E2 >= 0) RowFromRight(c, j, E2);
        break;
    }
  }
}

void TwoPassInterlacedColumns(const PieceCopy& c, int32_t L) {  // 25
  const int64_t H = c.H();
  const int64_t E1 = (int64_t{L} * H) >> 7;
  const bool second = L > 128;
  const int64_t E2 = second ? (H * (L - 128)) >> 7 : 0;
  for (int64_t j = 0; j < H; ++j) {
    uint64_t mask = (OpenFromTop(c, j, E1) ? 1u : 0u) | (OpenFromBottom(c, j, E1) ? 4u : 0u);
    if (second) mask |= (OpenFromTop(c, j, E2) ? 2u : 0u) | (OpenFromBottom(c, j, E2) ? 8u : 0u);
    c.CopyRowMasked(j, mask, 4, 0);
  }
}

// ---------------------------------------------------------------- ragged wipes

// The six rows past the front, displaced sideways in this order.
std::array<int64_t, 6> RaggedShifts(int64_t W) {
  return {-W / 9, W / 9, -(2 * W) / 9, (2 * W) / 9, -W / 3, W / 3};
}

void RaggedWipeFromTop(const PieceCopy& c, int32_t L) {  // 27
  const int64_t W = c.W(), H = c.H(), E = (int64_t{L} * H) >> 8;
  c.Copy(0, 0, W, std::min(H, E));
  const auto shifts = RaggedShifts(W);
  for (int64_t k = 0; k < 6; ++k) c.CopyShifted(0, E + k, W, E + k + 1, shifts[k], 0);
}

void RaggedWipeFromBottom(const PieceCopy& c, int32_t L) {  // 28
  const int64_t W = c.W(), H = c.H(), E = (int64_t{L} * H) >> 8;
  c.Copy(0, std::max<int64_t>(0, H - E), W, H);
  const auto shifts = RaggedShifts(W);
  for (int64_t k = 0; k < 6; ++k) {
    const int64_t j = H - E - 1 - k;
    c.CopyShifted(0, j, W, j + 1, shifts[k], 0);
  }
}

// ---------------------------------------------------------------- cells, blinds, stripes

// The lowest n bits.
uint64_t LowBits(int64_t n) { return n >= 64 ? ~uint64_t{0} : (uint64_t{1} << n) - 1; }

// 29 to 31: in every cell x cell square a square of side `side` from its
// top-left corner.
template <int kCell, int kShift>
void GrowingSquares(const PieceCopy& c, int32_t L) {
  const int64_t side = L >> kShift;
  if (side == 0) return;
  for (int64_t j = 0; j < c.H(); ++j)
    if ((j & (kCell - 1)) < side) c.CopyRowMasked(j, LowBits(side), kCell, 0);
}

// The same columns of every row.
void ColumnsEveryRow(const PieceCopy& c, uint64_t mask, int period) {
  for (int64_t j = 0; j < c.H(); ++j) c.CopyRowMasked(j, mask, period, 0);
}

void Blinds8FromLeft(const PieceCopy& c, int32_t L) {  // 32: (L >> 5) >= (x & 7)
  ColumnsEveryRow(c, LowBits((L >> 5) + 1), 8);
}

void Blinds8FromRight(const PieceCopy& c, int32_t L) {  // 33: (L >> 5) >= 7 - (x & 7)
  ColumnsEveryRow(c, 0xFF & ~LowBits(7 - (L >> 5)), 8);
}

void Blinds16FromLeft(const PieceCopy& c, int32_t L) {  // 34: (L >> 4) >= (x & 15)
  ColumnsEveryRow(c, LowBits((L >> 4) + 1), 16);
}

void HorizontalBlinds16FromBottom(const PieceCopy& c, int32_t L) {  // 35
  // Row y is open when (L >> 4) >= 15 - (y & 15): the last (L >> 4) + 1 rows
  // of every band of 16.
  const int64_t first = 15 - (L >> 4);
  for (int64_t band = 0; band < c.H(); band += 16) c.Copy(0, band + first, c.W(), band + 16);
}

// 36, 37: pieces `width` wide every period columns, starting at
// -(y mod shiftPeriod) in row y.
template <int kPeriod, int kShift>
void SlantedStripes(const PieceCopy& c, int32_t L) {
  const int64_t width = L >> kShift;
  if (width == 0) return;
  for (int64_t j = 0; j < c.H(); ++j)
    c.CopyRowMasked(j, LowBits(width), kPeriod, j % (kPeriod - 1));
}

// 38 to 45: cells of side s, each opened when (L >> 4) reaches its entry of
// the order table, by (row & 3, column & 3) of the cell.
using OrderTable = std::array<int, 16>;
// A spiral inward from the top-left corner.
constexpr OrderTable kOrderA = {0, 1, 2, 3, 11, 12, 13, 4, 10, 15, 14, 5, 9, 8, 7, 6};
// A spiral outward from the centre.
constexpr OrderTable kOrderB = {6, 7, 8, 9, 5, 0, 1, 10, 4, 3, 2, 11, 15, 14, 13, 12};

template <int kSide, const OrderTable& kOrder>
void OrderedReveal(const PieceCopy& c, int32_t L) {
  const int e = L >> 4;
  for (int64_t j = 0; j < c.H(); ++j) {
    const int cy = static_cast<int>((j / kSide) & 3);
    uint64_t mask = 0;
    for (int cx = 0; cx < 4; ++cx)
      if (e >= kOrder[cy * 4 + cx]) mask |= LowBits(kSide) << (cx * kSide);
    c.CopyRowMasked(j, mask, 4 * kSide, 0);
  }
}

// ---------------------------------------------------------------- cross-fade

void CrossFade(const PieceCopy& c, int32_t L) {  // 46
  const uint32_t rate = platform::LevelRate(L);
  c.Dst().BlendBlt(c.Src(), c.X(), c.Y(), rate, platform::Complement(rate),
                   platform::BltOpt{nullptr, nullptr, c.Clip()});
}

// ---------------------------------------------------------------- staggered strips

// The open spans along one axis of the given extent: strip i of s opens from
// its leading edge min(s, p - i) pixels; a right (bottom) end beyond the
// extent becomes extent - 1 and a left (top) end below 0 becomes 0, so the
// last pixel opens before 256 only where s divides the extent. Neighbouring
// open strips are given as one span. A width of 0 or less opens nothing.
template <class Fn>
void StaggeredSpans(int64_t extent, int64_t s, int32_t L, bool fromStart, const Fn& fn) {
  if (s <= 0) return;
  const int64_t n = (extent + s + 1) / s, p = L * (s + n) / 256;
  int64_t a = 0, b = 0;  // the span gathered so far, empty when a == b
  for (int64_t i = 0; i < n && i < p; ++i) {
    const int64_t r = std::min(s, p - i);
    int64_t lo = fromStart ? i * s : extent - i * s - r;
    int64_t hi = fromStart ? i * s + r : extent - i * s;
    if (hi > extent) hi = extent - 1;
    if (lo < 0) lo = 0;
    if (lo >= hi) continue;
    if (a < b && (lo == b || hi == a)) {
      a = std::min(a, lo);
      b = std::max(b, hi);
      continue;
    }
    if (a < b) fn(a, b);
    a = lo;
    b = hi;
  }
  if (a < b) fn(a, b);
}

}  // namespace
}  // namespace patterns

using patterns::PieceCopy;
using patterns::RunPattern;

int StaggeredStripsColumns(platform::CDIBPlane32& dst, const platform::CDIBPlane32& src, int32_t x,
                           int32_t y, int32_t level, int32_t, int32_t, const platform::Rect* clip,
                           int fromLeft, int s) {
  return RunPattern(dst, src, x, y, level, clip, [&](const PieceCopy& c, int32_t L) {
    patterns::StaggeredSpans(c.W(), s, L, fromLeft == 1,
                             [&](int64_t a, int64_t b) { c.Copy(a, 0, b, c.H()); });
  });
}

int StaggeredStripsRows(platform::CDIBPlane32& dst, const platform::CDIBPlane32& src, int32_t x,
                        int32_t y, int32_t level, int32_t, int32_t, const platform::Rect* clip,
                        int fromTop, int s) {
  return RunPattern(dst, src, x, y, level, clip, [&](const PieceCopy& c, int32_t L) {
    patterns::StaggeredSpans(c.H(), s, L, fromTop == 1,
                             [&](int64_t a, int64_t b) { c.Copy(0, a, c.W(), b); });
  });
}

int EdgeWipeColumns(platform::CDIBPlane32& dst, const platform::CDIBPlane32& src, int32_t x,
                    int32_t y, int32_t level, int32_t, int32_t, const platform::Rect* clip,
                    int fromRight) {
  return RunPattern(dst, src, x, y, level, clip, [&](const PieceCopy& c, int32_t L) {
    const int64_t W = c.W(), H = c.H(), E = L * W / 256;
    if (fromRight == 1) {
      if (E > 0) c.Copy(W - E, 0, W, H);
      // From the screen's left edge, not from x, to x + W - E.
      c.StretchColumn(std::max<int64_t>(0, W - E - 1), 0, c.X() + W - E);
    } else {
      if (E > 0) c.Copy(0, 0, E, H);
      c.StretchColumn(std::min(E, W - 1), c.X() + E, c.DstW());
    }
  });
}

int EdgeWipeRows(platform::CDIBPlane32& dst, const platform::CDIBPlane32& src, int32_t x, int32_t y,
                 int32_t level, int32_t, int32_t, const platform::Rect* clip, int fromBottom) {
  return RunPattern(dst, src, x, y, level, clip, [&](const PieceCopy& c, int32_t L) {
    const int64_t W = c.W(), H = c.H(), E = L * H / 256;
    if (fromBottom == 1) {
      if (E > 0) c.Copy(0, H - E, W, H);
      c.StretchRow(std::max<int64_t>(0, H - E - 1), 0, c.Y() + H - E);
    } else {
      if (E > 0) c.Copy(0, 0, W, E);
      c.StretchRow(std::min(E, H - 1), c.Y() + E, c.DstH());
    }
  });
}

namespace {

using platform::CDIBPlane32;
using platform::Rect;

template <int kFromStart, int kWidth>
int Strips(CDIBPlane32& d, const CDIBPlane32& s, int32_t x, int32_t y, int32_t l, int32_t k,
           int32_t b, const Rect* clip) {
  return StaggeredStripsColumns(d, s, x, y, l, k, b, clip, kFromStart, kWidth);
}

template <int kFromStart, int kHeight>
int RowStrips(CDIBPlane32& d, const CDIBPlane32& s, int32_t x, int32_t y, int32_t l, int32_t k,
              int32_t b, const Rect* clip) {
  return StaggeredStripsRows(d, s, x, y, l, k, b, clip, kFromStart, kHeight);
}

template <int kFromFar>
int EdgeColumns(CDIBPlane32& d, const CDIBPlane32& s, int32_t x, int32_t y, int32_t l, int32_t k,
                int32_t b, const Rect* clip) {
  return EdgeWipeColumns(d, s, x, y, l, k, b, clip, kFromFar);
}

template <int kFromFar>
int EdgeRows(CDIBPlane32& d, const CDIBPlane32& s, int32_t x, int32_t y, int32_t l, int32_t k,
             int32_t b, const Rect* clip) {
  return EdgeWipeRows(d, s, x, y, l, k, b, clip, kFromFar);
}

// A flash or shake under the pattern contract, for the entries 101..106 a
// scene transition may name.
template <ScreenEffect* Effect>
int AsPattern(CDIBPlane32& d, const CDIBPlane32& s, int32_t, int32_t, int32_t level, int32_t,
              int32_t, const Rect*) {
  return Effect(d, s, level);
}

using namespace patterns;

// Index = effect number.
constexpr std::array<TransitionPattern*, 72> kTransitions = {
    nullptr,
    Pattern<RowWave>,                       // 1
    Pattern<RowWaveOpposite>,               // 2
    Pattern<RowWave64>,                     // 3
    Pattern<RowWave64Opposite>,             // 4
    Pattern<DiskFromTop>,                   // 5
    Pattern<DiskFromBottom>,                // 6
    Pattern<DiskFromLeft>,                  // 7
    Pattern<DiskFromRight>,                 // 8
    Pattern<DiskFromCentre>,                // 9
    Pattern<RowsShaken>,                    // 10
    Pattern<BlocksSettling>,                // 11
    Pattern<RandomDissolve>,                // 12
    Pattern<DissolveFromTop>,               // 13
    Pattern<DissolveFromBottom>,            // 14
    Pattern<DissolveFromLeft>,              // 15
    Pattern<DissolveFromRight>,             // 16
    Pattern<SquareFromCentre>,              // 17
    Pattern<SquareFromTopLeft>,             // 18
    Pattern<SquareFromTopRight>,            // 19
    Pattern<SquareFromBottomLeft>,          // 20
    Pattern<SquareFromBottomRight>,         // 21
    Pattern<InterlacedRows>,                // 22
    Pattern<InterlacedColumns>,             // 23
    Pattern<TwoPassInterlacedRows>,         // 24
    Pattern<TwoPassInterlacedColumns>,      // 25
    Pattern<DissolveInCircle>,              // 26
    Pattern<RaggedWipeFromTop>,             // 27
    Pattern<RaggedWipeFromBottom>,          // 28
    Pattern<GrowingSquares<4, 6>>,          // 29
    Pattern<GrowingSquares<8, 5>>,          // 30
    Pattern<GrowingSquares<16, 4>>,         // 31
    Pattern<Blinds8FromLeft>,               // 32
    Pattern<Blinds8FromRight>,              // 33
    Pattern<Blinds16FromLeft>,              // 34
    Pattern<HorizontalBlinds16FromBottom>,  // 35
    Pattern<SlantedStripes<8, 5>>,          // 36
    Pattern<SlantedStripes<16, 4>>,         // 37
    Pattern<OrderedReveal<1, kOrderA>>,     // 38
    Pattern<OrderedReveal<1, kOrderB>>,     // 39
    Pattern<OrderedReveal<2, kOrderA>>,     // 40
    Pattern<OrderedReveal<2, kOrderB>>,     // 41
    Pattern<OrderedReveal<4, kOrderA>>,     // 42
    Pattern<OrderedReveal<4, kOrderB>>,     // 43
    Pattern<OrderedReveal<8, kOrderA>>,     // 44
    Pattern<OrderedReveal<8, kOrderB>>,     // 45
    Pattern<CrossFade>,                     // 46
    Pattern<ConvergeFromBelowRight>,        // 47
    Pattern<RadialScatter>,                 // 48
    Pattern<RadialScatterFine>,             // 49
    Pattern<RadialScatterSwinging>,         // 50
    Pattern<RadialConverge>,                // 51
    Pattern<CosineZoom>,                    // 52
    Pattern<TurnIntoPlace2>,                // 53
    Pattern<TurnIntoPlace4>,                // 54
    Pattern<TurnIntoPlace8>,                // 55
    Pattern<TilesDropping8>,                // 56
    Pattern<TilesDropping16>,               // 57
    Pattern<BlocksJittering>,               // 58
    Pattern<BlocksRising>,                  // 59
    Strips<1, 16>,                          // 60
    Strips<0, 16>,                          // 61
    Strips<1, 8>,                           // 62
    Strips<0, 8>,                           // 63
    RowStrips<1, 16>,                       // 64
    RowStrips<0, 16>,                       // 65
    RowStrips<1, 8>,                        // 66
    RowStrips<0, 8>,                        // 67
    EdgeColumns<1>,                         // 68
    EdgeColumns<0>,                         // 69
    EdgeRows<1>,                            // 70
    EdgeRows<0>,                            // 71
};

// Entries 101..106.
constexpr std::array<TransitionPattern*, 6> kScreenEffects = {
    AsPattern<FlashPattern1>, AsPattern<FlashPattern2>, AsPattern<FlashPattern3>,
    AsPattern<FlashPattern4>, AsPattern<ShakeVertical>, AsPattern<ShakeHorizontal>,
};

}  // namespace

TransitionPattern* TransitionPatternFor(int effect) {
  if (effect >= 1 && effect <= 71) return kTransitions[effect];
  if (effect >= 101 && effect <= 106) return kScreenEffects[effect - 101];
  return nullptr;
}

}  // namespace hestrel
