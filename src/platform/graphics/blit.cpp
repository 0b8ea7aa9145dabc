// The blits. Each draw resolves its geometry once (the destination area whose
// source pixels lie inside the source), then runs one row loop per
// destination row: a straight loop over contiguous pixels when the width is
// not stretched, or through a column table built once per draw when it is.
// The pixel operations are small inline functors so the row loops vectorise.
#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/graphics/surface.h"

namespace hestrel::platform {

namespace {

// ------------------------------------------------------------ geometry

// ceil(a / b) for a >= 0, b > 0.
int64_t CeilDiv(int64_t a, int64_t b) { return a / b + (a % b != 0); }

// One axis of a draw: destination pixel d samples source
// s0 + (d - origin) * slen / len.
struct Axis {
  int64_t origin, len;  // the unclipped destination span
  int64_t s0, slen;     // the source span
  int64_t lo, hi;       // the destination pixels drawn, [lo, hi)

  // Cuts [lo, hi) to the pixels whose source lies in [0, extent). The source
  // position never decreases along the axis, so what is left is one span.
  void CutToSource(int64_t extent) {
    int64_t kLo = 0, kHi = len;  // offsets k = d - origin
    if (s0 < 0) {
      // s0 + floor(k * slen / len) >= 0  <=>  k * slen >= -s0 * len.
      const int64_t need = -s0;
      if (need >= slen) {
        hi = lo;
        return;
      }
      kLo = CeilDiv(need * len, slen);
    }
    // s0 + floor(k * slen / len) < extent  <=>  k * slen < (extent - s0) * len.
    const int64_t room = extent - s0;
    if (room <= 0) {
      hi = lo;
      return;
    }
    if (room < slen) kHi = CeilDiv(room * len, slen);
    lo = std::max(lo, origin + kLo);
    hi = std::min(hi, origin + kHi);
  }

  int64_t SourceAt(int64_t d) const { return s0 + (d - origin) * slen / len; }
};

// Walks the source positions of an axis from destination pixel d on, one
// pixel at a time, without dividing.
class Stepper {
 public:
  Stepper(const Axis& a, int64_t d)
      : pos_(a.SourceAt(d)),
        rem_((d - a.origin) * a.slen % a.len),
        step_(a.slen / a.len),
        stepRem_(a.slen % a.len),
        len_(a.len) {}

  int64_t Next() {
    const int64_t at = pos_;
    pos_ += step_;
    rem_ += stepRem_;
    if (rem_ >= len_) {
      rem_ -= len_;
      ++pos_;
    }
    return at;
  }

 private:
  int64_t pos_, rem_, step_, stepRem_, len_;
};

struct Geometry {
  Axis x, y;
};

// False when the draw writes nothing.
bool Resolve(const CDIBPlane32& dst, const CDIBPlane32& src, int x, int y, const BltOpt& o,
             Geometry& g) {
  if (dst.IsEmpty() || src.IsEmpty()) return false;
  const Rect sr = o.src ? *o.src : Rect{0, 0, src.Width(), src.Height()};
  if (sr.left >= sr.right || sr.top >= sr.bottom) return false;
  const int64_t sw = int64_t{sr.right} - sr.left, sh = int64_t{sr.bottom} - sr.top;
  const int64_t w = o.dstSize ? o.dstSize->w : sw, h = o.dstSize ? o.dstSize->h : sh;
  if (w <= 0 || h <= 0) return false;

  g.x = {x, w, sr.left, sw, std::max<int64_t>(x, 0), std::min<int64_t>(x + w, dst.Width())};
  g.y = {y, h, sr.top, sh, std::max<int64_t>(y, 0), std::min<int64_t>(y + h, dst.Height())};
  if (o.clip) {
    g.x.lo = std::max<int64_t>(g.x.lo, o.clip->left);
    g.x.hi = std::min<int64_t>(g.x.hi, o.clip->right);
    g.y.lo = std::max<int64_t>(g.y.lo, o.clip->top);
    g.y.hi = std::min<int64_t>(g.y.hi, o.clip->bottom);
  }
  if (g.x.lo >= g.x.hi || g.y.lo >= g.y.hi) return false;
  g.x.CutToSource(src.Width());
  g.y.CutToSource(src.Height());
  return g.x.lo < g.x.hi && g.y.lo < g.y.hi;
}

// ------------------------------------------------------------ arithmetic

constexpr uint32_t kColour = 0x00FFFFFFu;
constexpr uint32_t kAlpha = 0xFF000000u;

// t / 255 for 0 <= t <= 65534, exactly.
inline uint32_t Div255(uint32_t t) { return (t + 1 + (t >> 8)) >> 8; }

// min(255, (s * rs + d * rd + 127) / 255) for one channel. The sum is capped
// at 255 * 255 first, which leaves the result unchanged and keeps Div255 in range.
inline uint32_t Mix(uint32_t s, uint32_t d, uint32_t rs, uint32_t rd) {
  return Div255(std::min<uint32_t>(s * rs + d * rd + 127, 255 * 255));
}

inline uint32_t R(uint32_t p) { return (p >> 16) & 0xFF; }
inline uint32_t G(uint32_t p) { return (p >> 8) & 0xFF; }
inline uint32_t B(uint32_t p) { return p & 0xFF; }
inline Pixel Join(uint32_t alpha, uint32_t r, uint32_t g, uint32_t b) {
  return (alpha & kAlpha) | (r << 16) | (g << 8) | b;
}

struct CopyOp {
  static constexpr bool kIsCopy = true;
  Pixel operator()(Pixel s, Pixel) const { return s; }
};

struct AddOp {
  static constexpr bool kIsCopy = false;
  Pixel operator()(Pixel s, Pixel d) const {
    return Join(d, std::min<uint32_t>(R(d) + R(s), 255), std::min<uint32_t>(G(d) + G(s), 255),
                std::min<uint32_t>(B(d) + B(s), 255));
  }
};

struct SubOp {
  static constexpr bool kIsCopy = false;
  Pixel operator()(Pixel s, Pixel d) const {
    const auto sub = [](uint32_t a, uint32_t b) { return a > b ? a - b : 0u; };
    return Join(d, sub(R(d), R(s)), sub(G(d), G(s)), sub(B(d), B(s)));
  }
};

struct Rates {
  uint32_t r, g, b;
  explicit Rates(uint32_t rate) : r(R(rate)), g(G(rate)), b(B(rate)) {}
};

struct BlendOp {
  static constexpr bool kIsCopy = false;
  Rates src, dst;
  Pixel operator()(Pixel s, Pixel d) const {
    return Join(d, Mix(R(s), R(d), src.r, dst.r), Mix(G(s), G(d), src.g, dst.g),
                Mix(B(s), B(d), src.b, dst.b));
  }
};

// The same when each rate is one level for all three channels and the two add
// up to at most 255, as in a fade: no sum passes 255 * 255 + 127, so the cap
// falls away and red and blue share one multiply in 16-bit lanes.
struct BlendLevelOp {
  static constexpr bool kIsCopy = false;
  uint32_t rs, rd;
  Pixel operator()(Pixel s, Pixel d) const {
    uint32_t rb = (s & 0xFF00FF) * rs + (d & 0xFF00FF) * rd + 0x7F007F;
    const uint32_t g = Div255(G(s) * rs + G(d) * rd + 127);
    rb = ((rb + 0x10001 + ((rb >> 8) & 0xFF00FF)) >> 8) & 0xFF00FF;
    return (d & kAlpha) | rb | (g << 8);
  }
};

struct BlendAlphaOp {
  static constexpr bool kIsCopy = false;
  Rates src, dstComplement;  // dstComplement holds 255 - rd per channel
  Pixel operator()(Pixel s, Pixel d) const {
    const uint32_t a = s >> 24;
    const auto channel = [a](uint32_t sc, uint32_t dc, uint32_t rs, uint32_t rdc) {
      const uint32_t f = Div255(a * rs);
      const uint32_t g = 255 - Div255(a * rdc);
      return Mix(sc, dc, f, g);
    };
    return Join(d, channel(R(s), R(d), src.r, dstComplement.r),
                channel(G(s), G(d), src.g, dstComplement.g),
                channel(B(s), B(d), src.b, dstComplement.b));
  }
};

// The same when each rate is one level for all three channels (fades), with
// the two weights worked out once per pixel.
struct BlendAlphaLevelOp {
  static constexpr bool kIsCopy = false;
  uint32_t rs, rdc;  // the source rate and 255 - the destination rate
  Pixel operator()(Pixel s, Pixel d) const {
    const uint32_t a = s >> 24;
    const uint32_t f = Div255(a * rs);
    const uint32_t g = 255 - Div255(a * rdc);
    return Join(d, Mix(R(s), R(d), f, g), Mix(G(s), G(d), f, g), Mix(B(s), B(d), f, g));
  }
};

struct AlphaOp {
  static constexpr bool kIsCopy = false;
  Pixel operator()(Pixel s, Pixel d) const {
    // Red and blue side by side in 16-bit lanes, green alone: each lane's sum
    // is at most 255 * 255 + 127 and stays in its lane.
    const uint32_t a = s >> 24, ia = 255 - a;
    uint32_t rb = (s & 0xFF00FF) * a + (d & 0xFF00FF) * ia + 0x7F007F;
    uint32_t g = G(s) * a + G(d) * ia + 127;
    rb = ((rb + 0x10001 + ((rb >> 8) & 0xFF00FF)) >> 8) & 0xFF00FF;
    g = Div255(g);
    return (d & kAlpha) | rb | (g << 8);
  }
};

// Skips source pixels whose colour is the key.
template <class Op>
struct Keyed {
  static constexpr bool kIsCopy = false;
  Op op;
  uint32_t key;
  Pixel operator()(Pixel s, Pixel d) const {
    const Pixel r = op(s, d);
    return (s & kColour) == key ? d : r;
  }
};

// ------------------------------------------------------------ row loops

// The rows of one draw, resolved.
struct Rows {
  Pixel* dst;              // the first drawn pixel of the first drawn row
  int64_t dstPitch;
  const Pixel* src;        // the source surface
  int64_t srcPitch;
  size_t n;                // pixels per row
  const int32_t* columns;  // the source column of each drawn column, when stretched
  int64_t firstColumn;     // the source column of the first drawn column otherwise
  Axis y;
};

template <class Op>
[[gnu::always_inline]] inline void RunRowsBody(const Rows& r, const Op& op) {
  Pixel* drow = r.dst;
  Stepper sy(r.y, r.y.lo);
  for (int64_t dy = r.y.lo; dy < r.y.hi; ++dy, drow += r.dstPitch) {
    Pixel* __restrict d = drow;
    const Pixel* __restrict srow = r.src + sy.Next() * r.srcPitch;
    if (r.columns) {
      const int32_t* __restrict map = r.columns;
      for (size_t i = 0; i < r.n; ++i) d[i] = op(srow[map[i]], d[i]);
    } else if constexpr (Op::kIsCopy) {
      std::memcpy(d, srow + r.firstColumn, r.n * sizeof(Pixel));
    } else {
      const Pixel* __restrict s = srow + r.firstColumn;
      for (size_t i = 0; i < r.n; ++i) d[i] = op(s[i], d[i]);
    }
  }
}

// The same loops built twice: for the baseline instruction set and, on x86
// processors that have it, for AVX2, chosen once per draw.
template <class Op>
void RunRows(const Rows& r, const Op& op) {
  RunRowsBody(r, op);
}

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
template <class Op>
[[gnu::target("avx2")]] void RunRowsAvx2(const Rows& r, const Op& op) {
  RunRowsBody(r, op);
}

bool HaveAvx2() {
  static const bool have = __builtin_cpu_supports("avx2");
  return have;
}

template <class Op>
void Dispatch(const Rows& r, const Op& op) {
  if (HaveAvx2()) {
    RunRowsAvx2(r, op);
  } else {
    RunRows(r, op);
  }
}
#else
template <class Op>
void Dispatch(const Rows& r, const Op& op) {
  RunRows(r, op);
}
#endif

template <class Op>
void Draw(CDIBPlane32& dst, const CDIBPlane32& srcPlane, int x, int y, const BltOpt& o,
          const Op& op) {
  // Drawing a surface onto itself reads from a copy, so no row is read after
  // it has been written.
  if (&dst == &srcPlane) {
    const CDIBPlane32 copy = srcPlane;
    Draw(dst, copy, x, y, o, op);
    return;
  }
  Geometry g;
  if (!Resolve(dst, srcPlane, x, y, o, g)) return;

  Rows rows{};
  rows.dstPitch = dst.Width();
  rows.dst = dst.GetPixels() + g.y.lo * rows.dstPitch + g.x.lo;
  rows.src = srcPlane.GetPixels();
  rows.srcPitch = srcPlane.Width();
  rows.n = static_cast<size_t>(g.x.hi - g.x.lo);
  rows.y = g.y;

  if (g.x.slen != g.x.len) {
    // Stretched: the source column of each drawn column, worked out once.
    thread_local std::vector<int32_t> columns;
    columns.resize(rows.n);
    Stepper sx(g.x, g.x.lo);
    for (int32_t& column : columns) column = static_cast<int32_t>(sx.Next());
    rows.columns = columns.data();
  } else {
    rows.firstColumn = g.x.SourceAt(g.x.lo);
  }
  Dispatch(rows, op);
}

}  // namespace

void CDIBPlane32::Blt(const CDIBPlane32& s, int x, int y, BltOpt o) {
  Draw(*this, s, x, y, o, CopyOp{});
}

void CDIBPlane32::BltKeyed(const CDIBPlane32& s, int x, int y, BltOpt o) {
  Draw(*this, s, x, y, o, Keyed<CopyOp>{{}, s.GetColorKey()});
}

void CDIBPlane32::BlendBlt(const CDIBPlane32& s, int x, int y, uint32_t srcRate,
                           uint32_t dstRate, BltOpt o) {
  const uint32_t sr = srcRate & kColour, dr = dstRate & kColour;
  if (sr == LevelRate(B(sr)) && dr == LevelRate(B(dr)) && B(sr) + B(dr) <= 255) {
    Draw(*this, s, x, y, o, BlendLevelOp{B(sr), B(dr)});
  } else {
    Draw(*this, s, x, y, o, BlendOp{Rates(srcRate), Rates(dstRate)});
  }
}

void CDIBPlane32::BlendBltKeyed(const CDIBPlane32& s, int x, int y, uint32_t srcRate,
                                uint32_t dstRate, BltOpt o) {
  Draw(*this, s, x, y, o,
       Keyed<BlendOp>{BlendOp{Rates(srcRate), Rates(dstRate)}, s.GetColorKey()});
}

void CDIBPlane32::AddBlt(const CDIBPlane32& s, int x, int y, BltOpt o) {
  Draw(*this, s, x, y, o, AddOp{});
}

void CDIBPlane32::AddBltKeyed(const CDIBPlane32& s, int x, int y, BltOpt o) {
  Draw(*this, s, x, y, o, Keyed<AddOp>{{}, s.GetColorKey()});
}

void CDIBPlane32::SubBlt(const CDIBPlane32& s, int x, int y, BltOpt o) {
  Draw(*this, s, x, y, o, SubOp{});
}

void CDIBPlane32::SubBltKeyed(const CDIBPlane32& s, int x, int y, BltOpt o) {
  Draw(*this, s, x, y, o, Keyed<SubOp>{{}, s.GetColorKey()});
}

void CDIBPlane32::BlendBltAlpha(const CDIBPlane32& s, int x, int y, uint32_t srcRate,
                                uint32_t dstRate, BltOpt o) {
  const uint32_t sr = srcRate & kColour, dr = dstRate & kColour;
  if (sr == LevelRate(B(sr)) && dr == LevelRate(B(dr))) {
    Draw(*this, s, x, y, o, BlendAlphaLevelOp{B(sr), 255 - B(dr)});
  } else {
    Draw(*this, s, x, y, o, BlendAlphaOp{Rates(sr), Rates(Complement(dr))});
  }
}

void CDIBPlane32::BltAlpha(const CDIBPlane32& s, int x, int y, BltOpt o) {
  Draw(*this, s, x, y, o, AlphaOp{});
}

}  // namespace hestrel::platform
