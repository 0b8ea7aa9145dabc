/*
 * Checks CDIBPlane32's blits, effects and state in two ways: against small tables of hand-worked
 * results, and against a slow model that applies the plain rules pixel by pixel. Draw sends a Blit
 * description to the real surface, while ReferenceDraw walks the destination and leaves the colour
 * maths to Reference. The bulk tests cross the blits in kBlits with the placements in kPlacements
 * and start both sides from equal pictures, so a difference can come only from the drawing. The
 * arithmetic table also holds Reference itself to the expected values, which is what gives the
 * bulk comparisons their meaning.
 */
#include "platform/graphics/surface.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <limits>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace hestrel::platform {
namespace {

constexpr int32_t kMin = std::numeric_limits<int32_t>::min();
constexpr int32_t kMax = std::numeric_limits<int32_t>::max();

// Uses EXPECT rather than ASSERT because ASSERT returns without a value and so cannot be used in a
// function that returns one. If SetPixels fails, the failure is recorded and the plane is returned
// anyway.
CDIBPlane32 Make(int w, int h, std::vector<Pixel> pixels, bool alpha = false) {
  CDIBPlane32 plane;
  EXPECT_EQ(plane.SetPixels(w, h, std::move(pixels), alpha), 0);
  return plane;
}

// Reads the pixels as one unbroken run of Width times Height, with no gap between rows. A surface
// without pixels gives an empty vector, so it can be compared like any other.
std::vector<Pixel> PixelsOf(const CDIBPlane32& plane) {
  const Pixel* p = plane.GetPixels();
  return p ? std::vector<Pixel>(p, p + static_cast<size_t>(plane.Width()) * plane.Height())
           : std::vector<Pixel>{};
}

// Random pixels, alpha included. With a key, about one pixel in four has the
// key's colour under a random alpha byte.
CDIBPlane32 Noise(int w, int h, uint32_t seed, std::optional<uint32_t> key = {}) {
  // The engine's sequence is fixed by the seed, so two calls with the same arguments give the same
  // picture. The comparisons depend on this when they build a drawn surface and its expected twin
  // separately.
  std::mt19937 rng(seed);
  std::vector<Pixel> pixels(static_cast<size_t>(w) * h);
  for (Pixel& p : pixels) {
    p = rng();
    if (key && p % 4 == 0) p = (p & 0xFF000000u) | *key;
  }
  CDIBPlane32 plane = Make(w, h, std::move(pixels), true);
  // The key arrives in pixel order, with red in the high colour byte, but SetColorKeyRGB takes red
  // in the low byte, so it is converted first. GetColorKey then gives back the value that was
  // mixed into the noise.
  if (key) plane.SetColorKeyRGB(PixelToColorRef(*key));
  return plane;
}

// ---------------------------------------------------------------- the blit kinds

enum class Op { kBlt, kBlend, kAdd, kSub, kBlendAlpha, kAlpha };

// The rates matter only to the two blend operations. They hold one byte per channel in pixel
// order, so 0x30C0FF weighs red by 0x30, green by 0xC0 and blue by 0xFF.
struct Blit {
  const char* name;
  Op op;
  bool keyed;
  uint32_t srcRate = 0, dstRate = 0;
};

// Every blit, the rate blends with one level (fades, and levels adding up to
// more than 255) and with a rate per channel.
const Blit kBlits[] = {
    {"Blt", Op::kBlt, false},
    {"BltKeyed", Op::kBlt, true},
    {"BlendBlt level", Op::kBlend, false, LevelRate(128), LevelRate(127)},
    {"BlendBlt fade", Op::kBlend, false, LevelRate(37), LevelRate(218)},
    {"BlendBlt levels past 255", Op::kBlend, false, LevelRate(200), LevelRate(100)},
    {"BlendBlt rgb", Op::kBlend, false, 0x30C0FF, 0xD04000},
    {"BlendBltKeyed", Op::kBlend, true, 0xFF80C0, 0xA0A0A0},
    {"AddBlt", Op::kAdd, false},
    {"AddBltKeyed", Op::kAdd, true},
    {"SubBlt", Op::kSub, false},
    {"SubBltKeyed", Op::kSub, true},
    {"BlendBltAlpha level", Op::kBlendAlpha, false, LevelRate(200), LevelRate(90)},
    {"BlendBltAlpha rgb", Op::kBlendAlpha, false, 0xFF4010, 0x20A0FF},
    {"BltAlpha", Op::kAlpha, false},
};

// Has no default case, so a new Op needs its own branch both here and in Reference. The keyed flag
// has no effect on the two alpha operations, which have a single form.
void Draw(const Blit& b, CDIBPlane32& d, const CDIBPlane32& s, int x, int y, BltOpt o = {}) {
  switch (b.op) {
    case Op::kBlt: return b.keyed ? d.BltKeyed(s, x, y, o) : d.Blt(s, x, y, o);
    case Op::kBlend:
      return b.keyed ? d.BlendBltKeyed(s, x, y, b.srcRate, b.dstRate, o)
                     : d.BlendBlt(s, x, y, b.srcRate, b.dstRate, o);
    case Op::kAdd: return b.keyed ? d.AddBltKeyed(s, x, y, o) : d.AddBlt(s, x, y, o);
    case Op::kSub: return b.keyed ? d.SubBltKeyed(s, x, y, o) : d.SubBlt(s, x, y, o);
    case Op::kBlendAlpha: return d.BlendBltAlpha(s, x, y, b.srcRate, b.dstRate, o);
    case Op::kAlpha: return d.BltAlpha(s, x, y, o);
  }
}

// The pixel arithmetic written plainly, with ordinary division.
Pixel Reference(const Blit& b, Pixel s, Pixel d, uint32_t key) {
  // The key test ignores the alpha byte, so 0x7F112233 matches the key 0x112233. A skipped pixel
  // keeps the whole destination value, alpha included.
  if (b.keyed && (s & 0xFFFFFF) == key) return d;
  if (b.op == Op::kBlt) return s;
  const int a = static_cast<int>(s >> 24);
  // Apart from the plain copy, which has already returned with the source alpha, the operations
  // keep the destination's alpha byte. The loop below therefore stops before shift 24.
  Pixel out = d & 0xFF000000u;
  for (int shift = 0; shift < 24; shift += 8) {
    const int sc = (s >> shift) & 0xFF, dc = (d >> shift) & 0xFF;
    const int rs = (b.srcRate >> shift) & 0xFF, rd = (b.dstRate >> shift) & 0xFF;
    int c = 0;
    switch (b.op) {
      case Op::kBlt: break;
      // Both products are added before the one division, and 127 makes it round to the nearest
      // value. Source 200 at rate 128 over 100 at rate 127 gives (25600 + 12700 + 127) / 255 =
      // 150. Rounding each product separately could differ by one. The clamp is needed because the
      // two rates may add up to more than 255.
      case Op::kBlend: c = std::min(255, (sc * rs + dc * rd + 127) / 255); break;
      case Op::kAdd: c = std::min(255, dc + sc); break;
      case Op::kSub: c = std::max(0, dc - sc); break;
      case Op::kBlendAlpha: {
        // Alpha moves the rates from "leave the destination" to the plain blend: at a = 0, f is 0
        // and g is 255; at a = 255, f is rs and g is rd. These two divisions truncate, unlike the
        // blend that follows, and the drawn result must match that exactly.
        const int f = a * rs / 255, g = 255 - a * (255 - rd) / 255;
        c = std::min(255, (sc * f + dc * g + 127) / 255);
        break;
      }
      // The weights a and 255 - a always add up to 255, so the result cannot pass 255 and needs no
      // clamp.
      case Op::kAlpha: c = (sc * a + dc * (255 - a) + 127) / 255; break;
    }
    out |= static_cast<Pixel>(c) << shift;
  }
  return out;
}

// The geometry written plainly: every destination pixel is tried on its own.
void ReferenceDraw(const Blit& b, CDIBPlane32& d, const CDIBPlane32& s, int x, int y,
                   BltOpt o = {}) {
  const Rect sr = o.src ? *o.src : Rect{0, 0, s.Width(), s.Height()};
  // The differences need 64 bits: a rect from kMin to kMax is 2^32 - 1 wide. The products formed
  // later reach about 2^62 for the extreme placement, which still fits.
  const int64_t sw = int64_t{sr.right} - sr.left, sh = int64_t{sr.bottom} - sr.top;
  const int64_t w = o.dstSize ? o.dstSize->w : sw, h = o.dstSize ? o.dstSize->h : sh;
  // Empty or reversed rects and sizes of zero or less draw nothing. Returning here also keeps w
  // and h from being zero divisors below.
  if (sw <= 0 || sh <= 0 || w <= 0 || h <= 0) return;
  // Works on a copy of the destination and stores it only at the end, so reads from the source are
  // not affected by pixels already drawn, even if both are the same surface.
  std::vector<Pixel> out = PixelsOf(d);
  for (int64_t dy = 0; dy < d.Height(); ++dy) {
    for (int64_t dx = 0; dx < d.Width(); ++dx) {
      // Rejecting pixels left of or above the draw keeps dx - x and dy - y from being negative, so
      // the integer division below rounds down.
      if (dx < x || dx >= x + w || dy < y || dy >= y + h) continue;
      // The clip only decides which pixels are written; its right and bottom edges are exclusive.
      // It takes no part in the mapping below, so clipping must not shift what the remaining
      // pixels show.
      if (o.clip && (dx < o.clip->left || dx >= o.clip->right || dy < o.clip->top ||
                     dy >= o.clip->bottom)) {
        continue;
      }
      // Maps through the full, uncut rects. Stretching 3 columns to 5 gives 0, 3/5, 6/5, 9/5 and
      // 12/5, which is source columns 0, 0, 1, 1, 2.
      const int64_t sx = sr.left + (dx - x) * sw / w, sy = sr.top + (dy - y) * sh / h;
      // Samples that fall outside the source leave the destination pixel alone; they are not moved
      // to the nearest edge.
      if (sx < 0 || sy < 0 || sx >= s.Width() || sy >= s.Height()) continue;
      Pixel& p = out[dy * d.Width() + dx];
      p = Reference(b, s.GetPixel(static_cast<int>(sx), static_cast<int>(sy)), p,
                    s.GetColorKey());
    }
  }
  d.SetPixels(d.Width(), d.Height(), std::move(out), d.HasAlpha());
}

// ---------------------------------------------------------------- arithmetic

TEST(SurfaceBlitArithmetic, Table) {
  struct Case {
    const char* what;
    Blit blit;
    Pixel s, d, expected;
  };
  // The names stay empty because the trace message comes from Case::what.
  const Blit kCopy{"", Op::kBlt, false}, kKeyed{"", Op::kBlt, true};
  const auto blend = [](uint32_t rs, uint32_t rd, bool keyed = false) {
    return Blit{"", Op::kBlend, keyed, rs, rd};
  };
  const auto alphaBlend = [](uint32_t rs, uint32_t rd) {
    return Blit{"", Op::kBlendAlpha, false, rs, rd};
  };
  const Blit kAdd{"", Op::kAdd, false}, kSub{"", Op::kSub, false}, kAlpha{"", Op::kAlpha, false};
  // The source key is 0x112233; the destination's key is something else.
  const Case cases[] = {
      {"copy takes the source alpha", kCopy, 0x80112233, 0x44556677, 0x80112233},
      {"keyed: the key under another alpha byte is skipped", kKeyed, 0x7F112233, 0x44556677,
       0x44556677},
      {"keyed: a colour one off the key is copied", kKeyed, 0x7F112234, 0x44556677, 0x7F112234},
      {"blend 255 is the source colour", blend(LevelRate(255), 0), 0x80C86400, 0x3364C8FF,
       0x33C86400},
      {"blend 0 leaves the destination", blend(0, LevelRate(255)), 0x80C86400, 0x3364C8FF,
       0x3364C8FF},
      {"blend 128 is half strength in every channel", blend(LevelRate(128), 0), 0x00FFFFFF,
       0x11000000, 0x11808080},
      {"blend 128 with its complement", blend(LevelRate(128), Complement(LevelRate(128))),
       0x80C86400, 0x3364C8FF, 0x3396967F},
      {"blend saturates", blend(LevelRate(255), LevelRate(255)), 0x00C0C010, 0x22808010,
       0x22FFFF20},
      {"blend rates are per channel in pixel order", blend(0xFF0000, 0x00FFFF), 0x00102030,
       0x00405060, 0x00105060},
      {"keyed blend skips the key", blend(LevelRate(255), 0, true), 0x00112233, 0x00405060,
       0x00405060},
      {"keyed blend draws other colours", blend(LevelRate(255), 0, true), 0x00112234,
       0x00405060, 0x00112234},
      {"add saturates and keeps the destination alpha", kAdd, 0x7F204080, 0x80F01010,
       0x80FF5090},
      {"keyed add skips the key", Blit{"", Op::kAdd, true}, 0xFF112233, 0x80F01010,
       0x80F01010},
      {"sub stops at 0 and keeps the destination alpha", kSub, 0x7F204008, 0x80F01010,
       0x80D00008},
      {"keyed sub skips the key", Blit{"", Op::kSub, true}, 0xFF112233, 0x80F01010,
       0x80F01010},
      {"alpha 0 leaves the destination", kAlpha, 0x00FFFFFF, 0x40123456, 0x40123456},
      {"alpha 255 is the source colour", kAlpha, 0xFFC86400, 0x40123456, 0x40C86400},
      {"alpha 128", kAlpha, 0x80C86400, 0x4064C8FF, 0x4096967F},
      {"alpha 0 with full rates leaves the destination", alphaBlend(LevelRate(255), 0),
       0x00FFFFFF, 0x40123456, 0x40123456},
      {"alpha 0 never darkens", alphaBlend(LevelRate(255), 0), 0x00000000, 0x40FFFFFF,
       0x40FFFFFF},
      {"alpha 255 is the plain blend", alphaBlend(LevelRate(128), LevelRate(127)), 0xFFC86400,
       0x3364C8FF, 0x3396967F},
      {"alpha 128 at full rates", alphaBlend(LevelRate(255), 0), 0x80C86400, 0x3364C8FF,
       0x3396967F},
      // f = 128 * 200 / 255 = 100, g = 255 - 128 * 155 / 255 = 178.
      {"alpha 128 scales both rates", alphaBlend(LevelRate(200), LevelRate(100)), 0x80FFFF00,
       0x0000FFFF, 0x0064FFB2},
      // Red: f 128, g 127. Green: f 0, g 127. Blue: f 0, g 255.
      {"alpha 128 with rates per channel", alphaBlend(0xFF0000, 0x0000FF), 0x80FFFFFF,
       0x00808080, 0x00C04080},
      {"alpha blend saturates", alphaBlend(LevelRate(255), LevelRate(255)), 0xFFC0C0C0,
       0x00808080, 0x00FFFFFF},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CDIBPlane32 s = Make(1, 1, {c.s}), d = Make(1, 1, {c.d});
    // 0x332211 in Windows order is the pixel colour 0x112233. Without this call the key would be
    // the colour of the top-left pixel, which is the only pixel here, and the keyed cases could
    // never draw.
    s.SetColorKeyRGB(0x332211);
    // Gives the destination its own colour as key, which differs from 0x112233 in the keyed cases,
    // so only the source's key can explain a skipped pixel.
    d.SetColorKeyPos(0, 0);
    Draw(c.blit, d, s, 0, 0);
    EXPECT_EQ(d.GetPixel(0, 0), c.expected) << std::hex << d.GetPixel(0, 0);
    EXPECT_EQ(Reference(c.blit, c.s, c.d, 0x112233), c.expected) << "the reference itself";
  }
}

// Source red runs along x and destination red along y, so the red channel
// meets every pair of values; the fast division must agree with the plain one.
TEST(SurfaceBlitArithmetic, EveryChannelPairMatchesPlainDivision) {
  std::mt19937 rng(7);
  std::vector<Pixel> src(256 * 256), dst(256 * 256);
  for (uint32_t y = 0; y < 256; ++y) {
    for (uint32_t x = 0; x < 256; ++x) {
      // The mask clears the red byte before x is put there. Green, blue and alpha stay random, so
      // the alpha blits meet the red pairs under varying alpha.
      src[y * 256 + x] = (rng() & 0xFF00FFFFu) | (x << 16);
      dst[y * 256 + x] = (rng() & 0xFF00FFFFu) | (y << 16);
    }
  }
  for (const Blit& b : kBlits) {
    SCOPED_TRACE(b.name);
    // No key is set, so the keyed blits use the colour of pixel (0, 0), taken when the pixels were
    // set. Draw and ReferenceDraw read it from the same source.
    const CDIBPlane32 s = Make(256, 256, src, true);
    CDIBPlane32 d = Make(256, 256, dst), want = Make(256, 256, dst);
    Draw(b, d, s, 0, 0);
    ReferenceDraw(b, want, s, 0, 0);
    EXPECT_TRUE(PixelsOf(d) == PixelsOf(want));
  }
}

// ---------------------------------------------------------------- geometry

// Pictures as text: one character per pixel, rows split by '/'.
CDIBPlane32 FromText(std::string_view text) {
  // A character's code becomes the whole pixel, so 'a' is 0x00000061. A plain copy moves it
  // unchanged, and ToText can turn it back into a letter.
  std::vector<Pixel> pixels;
  int w = 0, h = 0, col = 0;
  for (char c : text) {
    if (c == '/') {
      // The height grows only at a '/', so the last row needs one too. The width is that of the
      // latest finished row, so all rows must have the same length.
      w = col, col = 0, ++h;
    } else {
      pixels.push_back(static_cast<unsigned char>(c)), ++col;
    }
  }
  return Make(w, h, std::move(pixels));
}

std::string ToText(const CDIBPlane32& plane) {
  std::string s;
  for (int y = 0; y < plane.Height(); ++y) {
    for (int x = 0; x < plane.Width(); ++x) {
      const Pixel p = plane.GetPixel(x, y);
      // Values outside printable ASCII show as '?', so a pixel with stray high bits fails the
      // comparison instead of passing for its low byte.
      s += p >= 0x20 && p < 0x7F ? static_cast<char>(p) : '?';
    }
    s += '/';
  }
  return s;
}

struct Placement {
  const char* what;
  int x, y;
  std::optional<Rect> src{};
  std::optional<Size> size{};
  std::optional<Rect> clip{};
  // The result points into this Placement's own optionals, so the Placement must outlive the draw.
  // An absent option becomes null, which ReferenceDraw reads as the whole source, the unscaled
  // size or no clip.
  BltOpt Opt() const {
    return {src ? &*src : nullptr, size ? &*size : nullptr, clip ? &*clip : nullptr};
  }
};

TEST(SurfaceBlitGeometry, Table) {
  struct Case {
    Placement at;
    const char* expected;
  };
  const char* kNothing = "...../...../...../...../";
  // Expected pictures follow from mapping first and cutting afterwards. For "stretch down from
  // past the edge", 4 source columns from -1 go to 2: column 0 reads -1 and stays '.', column 1
  // reads -1 + 4/2 = 1, which is 'b'. Cutting the source rect before scaling would change the step
  // and pick other letters.
  const Case cases[] = {
      {{"plain", 1, 1}, "...../.abc./.def./...../"},
      {{"cut by the destination's top-left", -1, -1}, "ef.../...../...../...../"},
      {{"cut by the destination's bottom-right", 3, 3}, "...../...../...../...ab/"},
      {{"source rect past both side edges", 0, 0, Rect{-1, 0, 4, 2}},
       ".abc./.def./...../...../"},
      {{"negative source rect", 0, 0, Rect{-2, -1, 1, 1}}, "...../..a../...../...../"},
      {{"stretch up", 0, 0, {}, Size{5, 4}}, "aabbc/aabbc/ddeef/ddeef/"},
      {{"stretch down", 0, 0, {}, Size{2, 1}}, "ab.../...../...../...../"},
      {{"stretch down from past the edge", 0, 0, Rect{-1, 0, 3, 2}, Size{2, 2}},
       ".b.../.e.../...../...../"},
      {{"clip", 0, 0, {}, {}, Rect{1, 0, 2, 2}}, ".b.../.e.../...../...../"},
      {{"clip on the left keeps pixels in place", 1, 1, {}, {}, Rect{2, 0, 5, 4}},
       "...../..bc./..ef./...../"},
      {{"clip of a stretched draw", 0, 0, {}, Size{5, 4}, Rect{1, 1, 3, 3}},
       "...../.ab../.de../...../"},
      {{"clip larger than the destination", 1, 1, {}, {}, Rect{-9, -9, 99, 99}},
       "...../.abc./.def./...../"},
      {{"empty clip", 0, 0, {}, {}, Rect{2, 2, 2, 3}}, kNothing},
      {{"clip beside the draw", 0, 0, {}, {}, Rect{3, 0, 5, 4}}, kNothing},
      {{"empty source rect", 0, 0, Rect{1, 0, 1, 2}}, kNothing},
      {{"reversed source rect", 0, 0, Rect{2, 0, 1, 2}}, kNothing},
      {{"zero size", 0, 0, {}, Size{0, 2}}, kNothing},
      {{"negative size", 0, 0, {}, Size{-3, 2}}, kNothing},
      {{"right of the destination", 5, 0}, kNothing},
      {{"above the destination", 0, -2}, kNothing},
      {{"source rect wholly outside the source", 0, 0, Rect{3, 0, 6, 2}}, kNothing},
  };
  const CDIBPlane32 s = FromText("abc/def/");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.at.what);
    CDIBPlane32 d = FromText("...../...../...../...../");
    d.Blt(s, c.at.x, c.at.y, c.at.Opt());
    EXPECT_EQ(ToText(d), c.expected);
  }
}

// Placements on a 120 x 90 destination from a 70 x 50 source.
const Placement kPlacements[] = {
    {"plain", 13, 7},
    {"partly outside", -17, -9},
    {"source rect before the source's top-left", 5, 3, Rect{-6, -4, 40, 30}},
    {"source rect past the source's bottom-right", 60, 40, Rect{50, 40, 90, 70}},
    {"stretched up", -3, 4, Rect{5, 3, 45, 33}, Size{97, 71}},
    {"stretched down", 30, 20, {}, Size{23, 17}},
    {"stretched across both source edges", 7, -11, Rect{-10, -5, 80, 60}, Size{61, 120}},
    {"stretched in width only", -20, 10, {}, Size{141, 50}},
    {"huge destination", -1000000000, -5, {}, Size{2000000000, 100}},
    {"extreme rects", -(1 << 30), -(1 << 30), Rect{kMin, kMin, kMax, kMax}, Size{kMax, kMax}},
    {"clipped", 10, 10, {}, Size{90, 70}, Rect{25, 12, 83, 77}},
};

TEST(SurfaceBlitGeometry, EveryBlitSamplesWhereThePlainRuleSays) {
  for (const Blit& b : kBlits) {
    for (const Placement& at : kPlacements) {
      SCOPED_TRACE(testing::Message() << b.name << ", " << at.what);
      // The source carries a key that about a quarter of its pixels match, so the keyed blits have
      // both pixels to skip and pixels to draw.
      const CDIBPlane32 s = Noise(70, 50, 1, 0x123456);
      CDIBPlane32 d = Noise(120, 90, 2), want = Noise(120, 90, 2);
      Draw(b, d, s, at.x, at.y, at.Opt());
      ReferenceDraw(b, want, s, at.x, at.y, at.Opt());
      EXPECT_TRUE(PixelsOf(d) == PixelsOf(want));
    }
  }
}

// A region drawn in pieces through several clips equals one draw through the
// whole region: 40 x 40 tiles, and an uneven split into four.
TEST(SurfaceBlitGeometry, ClippedDrawsPartition) {
  // The parts must cover the whole exactly once. An overlap would blend some pixels twice, and a
  // gap would leave some undrawn, so the two results would differ for reasons unrelated to
  // clipping.
  struct Split {
    const char* what;
    Rect whole;
    std::vector<Rect> parts;
  };
  std::vector<Rect> tiles;
  for (int y = 0; y < 80; y += 40) {
    for (int x = 0; x < 120; x += 40) tiles.push_back({x, y, x + 40, y + 40});
  }
  const Split splits[] = {
      {"40 x 40 tiles", {0, 0, 120, 80}, tiles},
      {"uneven quarters",
       {7, 5, 101, 77},
       {{7, 5, 33, 40}, {33, 5, 101, 40}, {7, 40, 33, 77}, {33, 40, 101, 77}}},
  };
  for (const Blit& b : kBlits) {
    for (const Placement& at : kPlacements) {
      for (const Split& split : splits) {
        SCOPED_TRACE(testing::Message() << b.name << ", " << at.what << ", " << split.what);
        const CDIBPlane32 s = Noise(70, 50, 3, 0x654321);
        CDIBPlane32 once = Noise(120, 90, 4), pieces = Noise(120, 90, 4);
        Placement whole = at;
        // Replaces any clip the placement had. Position, source rect and size stay the same for
        // the whole and for each piece, so every piece must sample as the unclipped draw would.
        whole.clip = split.whole;
        Draw(b, once, s, at.x, at.y, whole.Opt());
        for (const Rect& part : split.parts) {
          Placement piece = at;
          piece.clip = part;
          Draw(b, pieces, s, at.x, at.y, piece.Opt());
        }
        EXPECT_TRUE(PixelsOf(once) == PixelsOf(pieces));
      }
    }
  }
}

TEST(SurfaceBlitGeometry, DrawingOntoItselfReadsThePictureAsItWas) {
  for (const Blit& b : kBlits) {
    SCOPED_TRACE(b.name);
    CDIBPlane32 d = Noise(30, 20, 5, 0x0000FF);
    // The expected result is drawn from this copy, taken before anything changes. With a shift of
    // (3, 2), pixel (3, 2) is written from (0, 0) and is also the source for (6, 4), so a simple
    // forward pass over one buffer would read an already drawn value.
    const CDIBPlane32 copy = d;
    CDIBPlane32 want = d;
    Draw(b, d, d, 3, 2);
    Draw(b, want, copy, 3, 2);
    EXPECT_TRUE(PixelsOf(d) == PixelsOf(want));
  }
}

// ---------------------------------------------------------------- effects

TEST(SurfaceEffects, Table) {
  struct Case {
    const char* what;
    std::function<void(CDIBPlane32&)> apply;
    std::vector<Pixel> expected;
  };
  // A 3 x 1 surface; the rects reach past its edges and are cut to it.
  const std::vector<Pixel> start = {0x80F01008, 0x00102030, 0xFF000000};
  // The effect colours are in pixel order, unlike those given to SetColorKeyRGB. Adding 0x204010
  // to 0x80F01008 gives red F0 + 20, held at FF, green 10 + 40 = 50 and blue 08 + 10 = 18, so
  // 0x80FF5018.
  const Case cases[] = {
      {"add saturates, keeps alpha",
       [](CDIBPlane32& p) { p.AddColor(0x204010, {-5, -5, 2, 9}); },
       {0x80FF5018, 0x00306040, 0xFF000000}},
      {"subtract stops at 0, keeps alpha",
       [](CDIBPlane32& p) { p.SubColor(0x204010, {1, 0, 9, 1}); },
       {0x80F01008, 0x00000020, 0xFF000000}},
      {"negative keeps alpha", [](CDIBPlane32& p) { p.Negative({0, 0, 3, 1}); },
       {0x800FEFF7, 0x00EFDFCF, 0xFFFFFFFF}},
      {"colour byte above the colour is ignored",
       [](CDIBPlane32& p) { p.AddColor(0xFF000001, {0, 0, 1, 1}); },
       {0x80F01009, 0x00102030, 0xFF000000}},
      {"empty rect", [](CDIBPlane32& p) { p.Negative({2, 0, 2, 1}); }, start},
      {"rect outside", [](CDIBPlane32& p) { p.AddColor(0x010101, {3, 0, 5, 1}); }, start},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CDIBPlane32 p = Make(3, 1, start);
    c.apply(p);
    EXPECT_EQ(PixelsOf(p), c.expected);
  }
}

TEST(SurfaceEffects, MosaicTakesEachBlocksTopLeftWithinTheRect) {
  struct Case {
    const char* what;
    int block;
    Rect rect;
    const char* expected;
  };
  const char* kStart = "abcde/fghij/klmno/pqrst/";
  // In the second case the rect starts at (1, 1), inside the block that covers columns and rows 0
  // to 1. Only 'g' of that block lies in the rect, so it keeps its own value instead of taking
  // 'a'. The next block starts at column 2 as usual, which turns "hi" into "hh".
  const Case cases[] = {
      {"whole surface", 2, {0, 0, 5, 4}, "aacce/aacce/kkmmo/kkmmo/"},
      {"grid from the surface's origin, not the rect's", 2, {1, 1, 5, 4},
       "abcde/fghhj/klmmo/plmmo/"},
      {"blocks larger than the surface", 8, {-3, -3, 9, 9}, "aaaaa/aaaaa/aaaaa/aaaaa/"},
      {"block 1 does nothing", 1, {0, 0, 5, 4}, kStart},
      {"block 0 does nothing", 0, {0, 0, 5, 4}, kStart},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CDIBPlane32 p = FromText(kStart);
    p.Mosaic(c.block, c.rect);
    EXPECT_EQ(ToText(p), c.expected);
  }
}

TEST(SurfaceEffects, MosaicInTilesEqualsOneCall) {
  const Rect regions[] = {{0, 0, 120, 80}, {3, 5, 117, 78}};
  // Each block size divides 40, so no block crosses a tile edge. With a size of 3, the block over
  // columns 39 to 41 would be split at 40, and its right part would take a different top-left
  // pixel than in a single call.
  for (int block : {2, 4, 5, 8, 10, 20, 40}) {
    for (const Rect& r : regions) {
      SCOPED_TRACE(testing::Message() << "block " << block << ", left " << r.left);
      CDIBPlane32 once = Noise(120, 80, 6), tiles = Noise(120, 80, 6);
      once.Mosaic(block, r);
      for (int y = 0; y < 80; y += 40) {
        for (int x = 0; x < 120; x += 40) {
          // Cuts each tile to the region, so the tiles together cover exactly what the single call
          // covered. For the second region the first tile becomes (3, 5) to (40, 40).
          tiles.Mosaic(block, {std::max(x, r.left), std::max(y, r.top),
                               std::min(x + 40, r.right), std::min(y + 40, r.bottom)});
        }
      }
      EXPECT_TRUE(PixelsOf(once) == PixelsOf(tiles));
    }
  }
}

// ---------------------------------------------------------------- the plane

TEST(SurfacePlane, CreateAndClearFillsWithTheFillColour) {
  CDIBPlane32 p;
  EXPECT_TRUE(p.IsEmpty());
  EXPECT_EQ(p.GetFillColor(), 0u);
  EXPECT_EQ(p.GetPixels(), nullptr);
  ASSERT_EQ(p.CreateAndClear(3, 2), 0);
  EXPECT_EQ(PixelsOf(p), std::vector<Pixel>(6, 0));
  // Setting the fill colour is followed by a new CreateAndClear, which must replace both the old
  // size and the old contents.
  p.SetFillColor(0x80123456);
  ASSERT_EQ(p.CreateAndClear(2, 4), 0);
  int w = 0, h = 0;
  p.GetSize(w, h);
  EXPECT_EQ(w, 2);
  EXPECT_EQ(h, 4);
  EXPECT_EQ(PixelsOf(p), std::vector<Pixel>(8, 0x80123456));
  p.Release();
  EXPECT_TRUE(p.IsEmpty());
  EXPECT_EQ(p.Width(), 0);
  EXPECT_EQ(p.Height(), 0);
}

TEST(SurfacePlane, RefusedSizesLeaveTheSurfaceAsItWas) {
  struct Case {
    int w, h;
  };
  // Each entry fails for a different reason. kMin by kMin has a positive product, so each side's
  // sign must be checked. 2^20 by 2^20 is 2^40 pixels, whose low 32 bits are zero. 2^14 by 2^13 is
  // 2^27 pixels, or 512 MiB at four bytes each. 32769 by 1 holds few pixels but is refused for its
  // long side.
  const Case cases[] = {{0, 5}, {5, 0}, {-1, 5}, {5, -1}, {kMin, kMin}, {kMax, kMax},
                        {1 << 20, 1 << 20}, {1 << 14, 1 << 13}, {32769, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.w << " x " << c.h);
    CDIBPlane32 p = Make(2, 1, {1, 2});
    EXPECT_NE(p.CreateAndClear(c.w, c.h), 0);
    EXPECT_NE(p.SetPixels(c.w, c.h, {}, false), 0);
    EXPECT_EQ(p.Width(), 2);
    EXPECT_EQ(PixelsOf(p), (std::vector<Pixel>{1, 2}));
  }
  CDIBPlane32 p = Make(2, 1, {1, 2});
  EXPECT_NE(p.SetPixels(2, 2, {1, 2, 3}, false), 0) << "fewer pixels than the size";
  EXPECT_EQ(PixelsOf(p), (std::vector<Pixel>{1, 2}));
}

TEST(SurfacePlane, ClearWritesRawColoursAndTheFillColour) {
  CDIBPlane32 p;
  p.SetFillColor(0x11223344);
  ASSERT_EQ(p.CreateAndClear(3, 2), 0);
  p.Clear(0x00ABCDEF, nullptr);
  EXPECT_EQ(PixelsOf(p), std::vector<Pixel>(6, 0x00ABCDEF)) << "alpha written as given";
  // Cut to the 3 x 2 surface, this rect covers only pixel (2, 0), which is the third value in the
  // expected list.
  const Rect r{2, -1, 9, 1};
  // kFillColor is not written as a colour: it selects the stored fill colour, here 0x11223344.
  p.Clear(kFillColor, &r);
  EXPECT_EQ(PixelsOf(p), (std::vector<Pixel>{0x00ABCDEF, 0x00ABCDEF, 0x11223344, 0x00ABCDEF,
                                             0x00ABCDEF, 0x00ABCDEF}));
  p.Clear();
  EXPECT_EQ(PixelsOf(p), std::vector<Pixel>(6, 0x11223344));
  // Every pixel now holds 0x11223344, so a 0 can only be the answer for a position outside. 3 and
  // 2 are the first column and row past the edge.
  EXPECT_EQ(p.GetPixel(-1, 0), 0u);
  EXPECT_EQ(p.GetPixel(3, 0), 0u);
  EXPECT_EQ(p.GetPixel(0, 2), 0u);
}

TEST(SurfacePlane, ColourKeys) {
  CDIBPlane32 p = Make(2, 1, {0x80654321, 0xFF0000FF}, true);
  EXPECT_EQ(p.GetColorKey(), 0x654321u) << "the top-left colour, alpha dropped";
  EXPECT_TRUE(p.HasAlpha());
  p.SetColorKeyRGB(0x0000FF);
  EXPECT_EQ(p.GetColorKey(), 0xFF0000u) << "red in Windows order is red";
  p.SetColorKeyRGB(0x123456);
  EXPECT_EQ(p.GetColorKey(), 0x563412u);
  p.SetColorKeyPos(1, 0);
  EXPECT_EQ(p.GetColorKey(), 0x0000FFu);
  // Overwrites the pixel the key was taken from, to show that the surface stores the colour and
  // not the position.
  p.Clear(0x00FFFFFF);
  EXPECT_EQ(p.GetColorKey(), 0x0000FFu) << "the colour taken at the time of the call";
  p.SetColorKeyPos(5, 5);
  EXPECT_EQ(p.GetColorKey(), 0u) << "outside";

  // A keyed blit skips the source's key, not the destination's.
  CDIBPlane32 s = Make(2, 1, {0xFF0000FF, 0xFF00FF00});
  s.SetColorKeyRGB(0x00FF00);  // green in either order
  CDIBPlane32 d = Make(2, 1, {0x00000001, 0x00000002});
  // This key equals the colour of the source's first pixel. A blit that used the destination's key
  // would skip that pixel and copy the green one, the reverse of what is expected.
  d.SetColorKeyRGB(0xFF0000);  // pixel 0x0000FF
  d.BltKeyed(s, 0, 0);
  EXPECT_EQ(PixelsOf(d), (std::vector<Pixel>{0xFF0000FF, 0x00000002}));
}

// A 24-bit bottom-up BMP; rows top-down, 0x00RRGGBB.
std::vector<uint8_t> Bmp24(const std::vector<std::vector<uint32_t>>& rows) {
  const int h = static_cast<int>(rows.size()), w = static_cast<int>(rows[0].size());
  // BMP rows are padded to a multiple of four bytes: 3 pixels take 9 bytes and are stored in 12.
  const int stride = (w * 3 + 3) / 4 * 4;
  std::vector<uint8_t> b;
  // Writes the low n bytes of v, lowest first, as BMP fields require. With n = 3, a 0x00RRGGBB
  // colour comes out as blue, green, red, which is the byte order of 24-bit pixels.
  const auto put = [&b](uint32_t v, int n) {
    for (int i = 0; i < n; ++i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
  };
  b.push_back('B'), b.push_back('M');
  // The pixel data starts at byte 54, after the 14-byte file header and the 40-byte info header.
  put(54 + stride * h, 4), put(0, 4), put(54, 4);
  put(40, 4), put(w, 4), put(h, 4), put(1, 2), put(24, 2);
  put(0, 4), put(stride * h, 4), put(2835, 4), put(2835, 4), put(0, 4), put(0, 4);
  // A positive height in the header means the bottom row is stored first, so the rows are written
  // from last to first.
  for (int y = h - 1; y >= 0; --y) {
    for (uint32_t p : rows[y]) put(p, 3);
    for (int i = w * 3; i < stride; ++i) b.push_back(0);
  }
  return b;
}

TEST(SurfacePlane, LoadFromMemoryTakesTheTopLeftColourAsKey) {
  const auto bmp = Bmp24({{0x0000FF, 0x00FF00, 0x123456}, {0xFF0000, 0xABCDEF, 0x000000}});
  CDIBPlane32 p;
  // The alpha flag and the key are set to values the picture does not imply, so the checks below
  // show that a successful load replaces both.
  p.SetAlphaFlag(true);
  p.SetColorKeyRGB(0x777777);
  ASSERT_EQ(p.LoadFromMemory(bmp.data(), bmp.size(), "bmp"), 0);
  EXPECT_EQ(p.Width(), 3);
  EXPECT_EQ(p.Height(), 2);
  EXPECT_EQ(PixelsOf(p), (std::vector<Pixel>{0x0000FF, 0x00FF00, 0x123456, 0xFF0000, 0xABCDEF,
                                             0x000000}));
  EXPECT_FALSE(p.HasAlpha());
  EXPECT_EQ(p.GetColorKey(), 0x0000FFu);

  const uint8_t junk[] = {'n', 'o', 't', ' ', 'a', ' ', 'p', 'i', 'c'};
  // A failed load must report an error and leave the earlier picture's width and key in place.
  EXPECT_NE(p.LoadFromMemory(junk, sizeof junk), 0);
  EXPECT_EQ(p.Width(), 3);
  EXPECT_EQ(p.GetColorKey(), 0x0000FFu);
}

}  // namespace
}  // namespace hestrel::platform
