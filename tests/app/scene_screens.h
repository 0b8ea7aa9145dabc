// Screens of 640 x 480 that the end-to-end tests work out for themselves:
// pictures pasted at a place, optionally through a colour key, the screens
// the transition patterns leave at a level, from their formulas, and the
// comparison of a screenshot with such a screen. A pixel the test cannot
// know (an animated cell, a text drawn with fonts) is kAnyPixel, which the
// patterns carry along like any other and the comparison passes over.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "app/end_to_end_rig.h"
#include "layers/pattern_rig.h"

namespace hestrel::test_tools {

constexpr int kW = 640, kH = 480;
constexpr uint32_t kWhite = 0xFFFFFF;
constexpr uint32_t kAnyPixel = 0xFFFFFFFFu;
using Screen = std::vector<uint32_t>;

inline Screen Whole(uint32_t (*pixel)(int, int)) {
  Screen s(static_cast<size_t>(kW) * kH);
  for (int y = 0; y < kH; ++y) {
    for (int x = 0; x < kW; ++x) s[static_cast<size_t>(y) * kW + x] = pixel(x, y);
  }
  return s;
}

// The picture's rectangle [l, l + w) x [t, t + h) drawn onto the screen
// with its corner at (toX, toY), cut to both.
inline void CopyBlock(Screen& screen, const Screen& picture, int l, int t, int w, int h, int toX, int toY) {
  for (int sy = t; sy < t + h && sy < kH; ++sy) {
    for (int sx = l; sx < l + w && sx < kW; ++sx) {
      const int x = toX + sx - l, y = toY + sy - t;
      if (x >= 0 && x < kW && y >= 0 && y < kH) screen[static_cast<size_t>(y) * kW + x] = picture[static_cast<size_t>(sy) * kW + sx];
    }
  }
}

// A picture of any size (rows top-down, 0xRRGGBB).
struct Picture {
  int w = 0, h = 0;
  std::vector<uint32_t> pixels;
  uint32_t At(int x, int y) const { return pixels[static_cast<size_t>(y) * w + x]; }
};

// The picture's rectangle [l, l + w) x [t, t + h) drawn with its corner at
// (toX, toY); with a key, the pixels of the key colour leave the screen as
// it is.
inline void Paste(Screen& screen, const Picture& p, int l, int t, int w, int h, int toX, int toY,
                  const uint32_t* key = nullptr) {
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const uint32_t c = p.At(l + x, t + y);
      const int sx = toX + x, sy = toY + y;
      if ((key && c == *key) || sx < 0 || sx >= kW || sy < 0 || sy >= kH) continue;
      screen[static_cast<size_t>(sy) * kW + sx] = c;
    }
  }
}

// Every pixel of [x, x + w) x [y, y + h) becomes the value (kAnyPixel to
// pass over an area in the comparison).
inline void Fill(Screen& screen, int x, int y, int w, int h, uint32_t value) {
  for (int r = std::max(0, y); r < std::min(kH, y + h); ++r) {
    for (int c = std::max(0, x); c < std::min(kW, x + w); ++c) screen[static_cast<size_t>(r) * kW + c] = value;
  }
}

// The number of pixels of the shot that differ from want (kAnyPixel passes),
// and the first of them; "" when none does.
inline std::string Differences(const std::string& file, const Screen& want) {
  const std::vector<uint32_t> shot = PngPixels(file);
  if (shot.size() != want.size()) return "no screenshot of the screen's size";
  size_t wrong = 0, first = 0;
  for (size_t i = 0; i < want.size(); ++i) {
    if (want[i] == kAnyPixel || shot[i] == want[i]) continue;
    if (wrong++ == 0) first = i;
  }
  if (wrong == 0) return "";
  return std::to_string(wrong) + " pixels differ, the first at " + std::to_string(first % kW) + "," +
         std::to_string(first / kW) + " (" + std::to_string(shot[first]) + " for " + std::to_string(want[first]) +
         ")";
}

// ---- The screens of the effects, from their formulas ----

// Cross-fade (46): the new picture blended over the old at the level.
inline Screen CrossFade(const Screen& old, const Screen& next, int level) {
  Screen s(old.size());
  for (size_t i = 0; i < s.size(); ++i) s[i] = AlphaOver(next[i], old[i], static_cast<uint32_t>(level));
  return s;
}

// Staggered strips from the left, 16 wide (60): n = (W + 17) / 16 strips,
// progress p = L (16 + n) / 256, strip i opens min(16, p - i) columns from
// its left edge; a right end beyond W becomes W - 1.
inline Screen StripWipe(const Screen& old, const Screen& next, int level) {
  Screen s = old;
  const int n = (kW + 16 + 1) / 16, p = level * (16 + n) / 256;
  for (int i = 0; i < n && i < p; ++i) {
    const int left = i * 16;
    int right = left + std::min(16, p - i);
    if (right > kW) right = kW - 1;
    if (right > left) CopyBlock(s, next, left, 0, right - left, kH, left, 0);
  }
  return s;
}

// Converging from below right (47): every 4 x 2 block, top row first, drawn
// displaced by (d T[bx + by] >> 8, d T[bx + by + 1] >> 8) with the remaining
// travel d = W + H - (L (W + H) >> 8).
inline Screen Converging(const Screen& old, const Screen& next, int level, const std::array<int, 256>& table) {
  Screen s = old;
  const int d = kW + kH - ((level * (kW + kH)) >> 8);
  for (int by = 0; by < kH; by += 2) {
    for (int bx = 0; bx < kW; bx += 4) {
      const int dx = (d * table[static_cast<size_t>((bx + by) & 255)]) >> 8;
      const int dy = (d * table[static_cast<size_t>((bx + by + 1) & 255)]) >> 8;
      CopyBlock(s, next, bx, by, 4, 2, bx + dx, by + dy);
    }
  }
  return s;
}

// Random dissolve (12): every 4 x 2 block, top row first, in place when the
// level is at least the low byte of the next random value.
inline Screen Dissolve(const Screen& old, const Screen& next, int level, pattern_rig::Lcg& random) {
  Screen s = old;
  for (int by = 0; by < kH; by += 2) {
    for (int bx = 0; bx < kW; bx += 4) {
      if (level >= (random.Next() & 255)) CopyBlock(s, next, bx, by, 4, 2, bx, by);
    }
  }
  return s;
}

// The headless clock's frames: frame k (from 1) is taken at
// (k - 1) * 1000 / 60 ms, in integers, so the first frame lasts 0 ms and the
// later ones 16, 17, 17 ms in turn. A wait of the cell animations that
// starts in frame `since` counts that frame's length too, so it has run out
// in the first frame k at which MsAfter(since, k) reaches it.
inline int FrameTime(int k) { return k <= 1 ? 0 : (k - 1) * 1000 / 60; }
inline int MsAfter(int since, int k) { return FrameTime(k) - FrameTime(since - 1); }
inline int FrameAfter(int since, int ms) {
  int k = since;
  while (MsAfter(since, k) < ms) ++k;
  return k;
}

}  // namespace hestrel::test_tools
