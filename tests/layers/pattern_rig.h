// What the tests of the transition patterns share: pictures whose every
// pixel tells where it came from, the expected screen a pattern should leave,
// and the patterns' generator replayed from its formula.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "layers/transition_patterns.h"

namespace hestrel::pattern_rig {

using platform::CDIBPlane32;
using platform::Pixel;
using platform::Rect;

// Every pixel different: the new picture's pixels carry the top bit and their
// index, the old picture's do not, so a screen pixel tells where it came from.
constexpr Pixel kNewBit = 0x80000000u;

inline CDIBPlane32 Picture(int w, int h, Pixel base) {
  std::vector<Pixel> pixels(static_cast<size_t>(w) * h);
  for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = base | static_cast<Pixel>(i);
  CDIBPlane32 plane;
  EXPECT_EQ(plane.SetPixels(w, h, std::move(pixels), false), 0);
  return plane;
}
inline CDIBPlane32 NewPicture(int w, int h) { return Picture(w, h, kNewBit); }
inline CDIBPlane32 OldPicture(int w, int h) { return Picture(w, h, 0x40000000u); }

inline std::vector<Pixel> PixelsOf(const CDIBPlane32& p) {
  return {p.GetPixels(), p.GetPixels() + static_cast<size_t>(p.Width()) * p.Height()};
}

inline int Draw(int effect, CDIBPlane32& screen, const CDIBPlane32& picture, int level, int x = 0,
                int y = 0, const Rect* clip = nullptr) {
  TransitionPattern* pattern = TransitionPatternFor(effect);
  EXPECT_NE(pattern, nullptr) << effect;
  return pattern ? pattern(screen, picture, x, y, level, 0, 255, clip) : -1;
}

// The generator of the random patterns, from its formula.
struct Lcg {
  uint32_t state;
  int Next() {
    state = state * 214013u + 2531011u;
    return static_cast<int>((state >> 16) & 32767);
  }
};

// The screen a pattern should leave: for each screen pixel the index of the
// new picture's pixel it shows, or -1 where the old picture stays.
struct Expected {
  int w, h;  // the screen
  const CDIBPlane32* picture;
  std::vector<int64_t> from;

  // The picture's rectangle [l, r) x [t, b) drawn with its corner at
  // (toX, toY), cut to both.
  void Block(int l, int t, int r, int b, int toX, int toY) {
    for (int sy = std::max(t, 0); sy < std::min(b, picture->Height()); ++sy) {
      for (int sx = std::max(l, 0); sx < std::min(r, picture->Width()); ++sx) {
        const int x = toX + sx - l, y = toY + sy - t;
        if (x >= 0 && x < w && y >= 0 && y < h)
          from[static_cast<size_t>(y) * w + x] = int64_t{sy} * picture->Width() + sx;
      }
    }
  }
  void InPlace(int l, int t, int r, int b) { Block(l, t, r, b, l, t); }
  // Picture pixel (sx, sy) at screen (x, y).
  void Put(int x, int y, int sx, int sy) { Block(sx, sy, sx + 1, sy + 1, x, y); }
};

// Where a screen differs from the expected one, and how often.
inline std::string Compare(const CDIBPlane32& screen, const CDIBPlane32& old, const Expected& e) {
  size_t wrong = 0;
  std::string first;
  for (int y = 0; y < e.h; ++y) {
    for (int x = 0; x < e.w; ++x) {
      const int64_t from = e.from[static_cast<size_t>(y) * e.w + x];
      const Pixel want = from < 0 ? old.GetPixel(x, y) : kNewBit | static_cast<Pixel>(from);
      if (screen.GetPixel(x, y) == want) continue;
      if (wrong++ == 0) first = "first at " + std::to_string(x) + "," + std::to_string(y);
    }
  }
  return wrong ? std::to_string(wrong) + " pixels wrong, " + first : "";
}

}  // namespace hestrel::pattern_rig
