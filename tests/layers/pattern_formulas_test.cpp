// Every transition pattern written plainly from its formula, pixel by pixel
// or block by block, and compared with the pattern at levels across the
// range on screens no strip or block width divides. The patterns themselves
// merge runs, walk periodic masks and skip rows they can prove redundant;
// these statements do none of that.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <vector>

#include "layers/pattern_rig.h"
#include "layers/transition_patterns.h"
#include "platform/base/cosine.h"
#include "platform/base/win32compat.h"

namespace hestrel {
namespace {

using namespace pattern_rig;
using platform::CDIBPlane32;

// The index is masked to 9 bits, so it wraps both ways: -128 becomes 384. There are 512 steps to a
// turn, so subtracting 128 turns the cosine into the sine and adding 256 reverses its sign.
int64_t C(int64_t i) { return platform::CosineTable256::Get(static_cast<int>(i & 511)); }
// Rounds toward zero, and needs an argument that is not negative; the callers below keep to that.
int64_t TruncSqrt(double v) { return static_cast<int64_t>(std::sqrt(v)); }

// One frame: the picture's size, the level, the random state before it and
// the R8 the random patterns draw from there, one per block in grid order.
struct Frame {
  // Everything is signed 64-bit, so products such as L * (W + H) have room and differences such as
  // L - 128 may go negative.
  int64_t W, H, L;
  uint32_t state;
  std::vector<int64_t> draws4x2, draws2x2;

  // W, H and state must be set before Draws runs, since it reads them. Both lists start from the
  // same state, so they hold the same numbers and differ only in length and in how R8 indexes
  // them.
  Frame(int64_t w, int64_t h, int64_t level, uint32_t s) : W(w), H(h), L(level), state(s) {
    draws4x2 = Draws(4, 2);
    draws2x2 = Draws(2, 2);
  }
  // Works on its own generator, so state stays as it was for the pattern under test. Partial
  // blocks at the edges draw too: 37 x 23 in 4 x 2 blocks makes 10 * 12 = 120 draws.
  std::vector<int64_t> Draws(int a, int b) const {
    Lcg g{state};
    std::vector<int64_t> draws(size_t((W + a - 1) / a * ((H + b - 1) / b)));
    for (int64_t& d : draws) d = g.Next() & 255;
    return draws;
  }
  // The R8 of the a x b block holding (x, y).
  int64_t R8(int a, int b, int64_t x, int64_t y) const {
    // Blocks count along a row first. On a picture 37 wide, (9, 5) in 4 x 2 blocks is row 2 of ten
    // blocks, column 2, so draw 22.
    const int64_t index = (y / b) * ((W + a - 1) / a) + x / a;
    // Only a picks the list, so callers may ask for 4 x 2 or 2 x 2 blocks and nothing else.
    return (a == 4 ? draws4x2 : draws2x2)[size_t(index)];
  }
};

// ---------------------------------------------------------------- patterns drawn in place

using OpenFn = std::function<bool(const Frame&, int64_t x, int64_t y)>;

// The spans of disks 7 to 9 over rows i = (H >> 1) - R .. (H >> 1) + R - 1,
// a row above the picture drawn as row 0: whether (x, y) lies in one.
bool InDiskRows(const Frame& f, int64_t v, int64_t x, int64_t y,
                const std::function<bool(int64_t x, int64_t rr)>& inSpan) {
  // v is the diameter. q keeps the half pixel that R drops: v = 5 gives R = 2 but q = 6, not 4.
  // Since R * R never exceeds q, the value handed to inSpan is never negative.
  const int64_t R = v >> 1, q = v * v / 4, mid = f.H >> 1;
  if (R == 0) return false;
  for (int64_t i = mid - R; i < mid + R; ++i) {
    // Several rows can stand for row 0 when the disk reaches above the picture, so a miss goes on
    // to the next row instead of ending the search. Rows below the picture match no y.
    if ((i < 0 ? 0 : i) != y) continue;
    const int64_t d = i - mid;
    if (inSpan(x, q - d * d)) return true;
  }
  return false;
}

// Strip i of s opens min(s, p - i) from its leading edge, ends clamped.
bool InStrip(int64_t extent, int64_t s, int64_t L, bool fromStart, int64_t at) {
  // Each strip runs one pixel behind the one before it. With extent 37, s = 16 and level 128 there
  // are n = 3 strips and p = 128 * 19 / 256 = 9, so they open 9, 8 and 7 pixels.
  const int64_t n = (extent + s + 1) / s, p = L * (s + n) / 256;
  for (int64_t i = 0; i < n && i < p; ++i) {
    const int64_t r = std::min(s, p - i);
    // Counting from the start, a strip grows toward higher coordinates; otherwise strips are laid
    // from the far end and grow back toward 0.
    int64_t lo = fromStart ? i * s : extent - i * s - r,
            hi = fromStart ? i * s + r : extent - i * s;
    // A strip running past the end stops at extent - 1, which is exclusive: 32 to 39 on extent 37
    // becomes 32 to 36, leaving pixel 36 closed. A strip ending exactly at extent is not
    // shortened.
    if (hi > extent) hi = extent - 1;
    if (lo < 0) lo = 0;
    if (at >= lo && at < hi) return true;
  }
  return false;
}

// A disk centred on the middle of a horizontal edge, j rows away from it. D is the diameter that
// reaches the far corners. On 37 x 23 at level 128, D = 59, v = 7552 and q = 29 * 29 / 4 = 210, so
// row j = 0 has a chord of 28 and opens columns 4 to 31.
bool DiskFromEdge(const Frame& f, int64_t x, int64_t j) {
  const int64_t D = static_cast<int64_t>(2 * std::sqrt(double(f.H * f.H + f.W * f.W / 4)));
  const int64_t v = f.L * D;
  // v carries 8 fraction bits, so v >> 9 is the radius in whole pixels. Stopping at it keeps q - j
  // * j from going negative under the root below.
  if (v < 512 || j >= (v >> 9)) return false;
  const int64_t q = (v >> 8) * (v >> 8) / 4;
  const int64_t c = static_cast<int64_t>(2 * std::sqrt(double(q - j * j)));
  const int64_t left = std::max<int64_t>(0, (f.W >> 1) - (c >> 1));
  // The right end is measured from the clamped left, so a chord cut at column 0 keeps its full
  // length to the right.
  return x >= left && x < std::min(f.W, left + c);
}

// Thresholds for a 4 x 4 grid, each of 0 to 15 once. This one spirals inward from the top left
// corner, the next spirals outward from the middle.
constexpr int kOrderA[16] = {0, 1, 2, 3, 11, 12, 13, 4, 10, 15, 14, 5, 9, 8, 7, 6};
constexpr int kOrderB[16] = {6, 7, 8, 9, 5, 0, 1, 10, 4, 3, 2, 11, 15, 14, 13, 12};

// Each table entry covers s x s pixels, and the grid repeats every 4 * s. With s = 2, pixel (5, 3)
// reads entry 6, which is 13 in kOrderA, so it opens from level 208. The lambda keeps only the
// pointer, so the table must outlive it.
OpenFn Ordered(int64_t s, const int* table) {
  return [=](const Frame& f, int64_t x, int64_t y) {
    return (f.L >> 4) >= table[((y / s) & 3) * 4 + ((x / s) & 3)];
  };
}

// Bands L >> shift wide, one every period pixels, moving left by one pixel per row and starting
// over after period - 1 rows. With period 8 and shift 5, row 3 at level 128 opens columns 0, 5 to
// 8, 13 to 16 and so on.
OpenFn Slanted(int64_t period, int shift) {
  return [=](const Frame& f, int64_t x, int64_t y) {
    // The first start may be negative, so that the tail of a band cut by the left edge still
    // counts.
    for (int64_t start = -(y % (period - 1)); start < f.W; start += period)
      if (x >= start && x < start + (f.L >> shift)) return true;
    return false;
  };
}

// Opens a square at the top left of each cell. Its side stops one short of the cell even at level
// 255 (255 >> 5 = 7 of 8), so the last row and column of each cell stay old.
OpenFn Cells(int64_t cell, int shift) {
  return [=](const Frame& f, int64_t x, int64_t y) {
    const int64_t side = f.L >> shift;
    return x % cell < side && y % cell < side;
  };
}

// Based on the longer side, so the square outgrows the shorter one early. At level 255 on 333 x
// 251 it is 331, still two short of the width.
int64_t Side(const Frame& f) { return (f.L * std::max(f.W, f.H)) >> 8; }
// No cut at the right or bottom is needed, because the callers ask only about pixels inside the
// picture.
bool InSquare(int64_t x, int64_t y, int64_t left, int64_t top, int64_t S) {
  return x >= left && x < left + S && y >= top && y < top + S;
}

// Pairs the effect number given to Draw with a test that tells from the frame alone whether a
// pixel shows the new picture. No entry depends on another pixel or on the order of calls.
const std::vector<std::pair<int, OpenFn>>& InPlacePatterns() {
  static const std::vector<std::pair<int, OpenFn>> patterns = {
      {5, [](const Frame& f, int64_t x, int64_t y) { return DiskFromEdge(f, x, y); }},
      {6,
       [](const Frame& f, int64_t x, int64_t y) {
         // The bottom row is j = 1, not 0, so this disk is not an exact mirror of effect 5.
         const int64_t j = f.H - y;
         return j >= 1 && DiskFromEdge(f, x, j);
       }},
      {7,
       [](const Frame& f, int64_t x, int64_t y) {
         // The diameter of a disk centred on the middle of the left edge that would reach the far
         // corners.
         const int64_t v =
             (f.L * static_cast<int64_t>(2 * std::sqrt(double(f.W * f.W + f.H * f.H / 4)))) >> 8;
         return InDiskRows(f, v, x, y, [&](int64_t px, int64_t rr) {
           return px < std::min(f.W, TruncSqrt(double(rr)));
         });
       }},
      {8,
       [](const Frame& f, int64_t x, int64_t y) {
         const int64_t v =
             (f.L * static_cast<int64_t>(2 * std::sqrt(double(f.W * f.W + f.H * f.H / 4)))) >> 8;
         return InDiskRows(f, v, x, y, [&](int64_t px, int64_t rr) {
           return px >= std::max<int64_t>(0, f.W - TruncSqrt(double(rr)));
         });
       }},
      {9,
       [](const Frame& f, int64_t x, int64_t y) {
         // The diameter grows toward W + H, which is never shorter than the diagonal, so the
         // corners are reached before the last level.
         return InDiskRows(f, (f.L * (f.W + f.H)) >> 8, x, y, [&](int64_t px, int64_t rr) {
           // Doubled before rounding, so a chord can be odd: rr = 3 gives 3, where doubling the
           // rounded root would give 2.
           const int64_t length = static_cast<int64_t>(2 * std::sqrt(double(rr)));
           const int64_t left = std::max<int64_t>(0, (f.W >> 1) - (length >> 1));
           return px >= left && px < std::min(f.W, left + length);
         });
       }},
      {12, [](const Frame& f, int64_t x, int64_t y) { return f.L >= f.R8(4, 2, x, y); }},
      {13,
       [](const Frame& f, int64_t x, int64_t y) {
         // A gradient from top to bottom added to the random threshold, taken at the block's top
         // row so that a block opens as a whole. With H = 23 at level 64, the top blocks compare
         // 244 + 128 - 256 = 116 and the bottom ones -128, so the top opens first.
         return ((f.H - y / 2 * 2 - 1) * 256) / f.H + 2 * f.L - 256 >= f.R8(4, 2, x, y);
       }},
      {14, [](const Frame& f, int64_t x,
              int64_t y) { return (y / 2 * 2 * 256) / f.H + 2 * f.L - 256 >= f.R8(4, 2, x, y); }},
      {15,
       [](const Frame& f, int64_t x, int64_t y) {
         // The same gradient across the width, taken at the block's left column; the left side
         // opens first.
         return ((f.W - x / 4 * 4 - 1) * 256) / f.W + 2 * f.L - 256 >= f.R8(4, 2, x, y);
       }},
      {16, [](const Frame& f, int64_t x,
              int64_t y) { return (x / 4 * 4 * 256) / f.W + 2 * f.L - 256 >= f.R8(4, 2, x, y); }},
      {17,
       [](const Frame& f, int64_t x, int64_t y) {
         // On 37 x 23 at level 128, S = 18 and the square covers columns 9 to 26 and rows 2 to 19.
         // Once a corner is clamped to 0, the full S is measured from there.
         const int64_t S = Side(f);
         return InSquare(x, y, std::max<int64_t>(0, (f.W >> 1) - (S >> 1)),
                         std::max<int64_t>(0, (f.H >> 1) - (S >> 1)), S);
       }},
      {18, [](const Frame& f, int64_t x, int64_t y) { return InSquare(x, y, 0, 0, Side(f)); }},
      {19,
       [](const Frame& f, int64_t x, int64_t y) {
         return InSquare(x, y, std::max<int64_t>(0, f.W - Side(f)), 0, Side(f));
       }},
      {20,
       [](const Frame& f, int64_t x, int64_t y) {
         return InSquare(x, y, 0, std::max<int64_t>(0, f.H - Side(f)), Side(f));
       }},
      {21,
       [](const Frame& f, int64_t x, int64_t y) {
         return InSquare(x, y, std::max<int64_t>(0, f.W - Side(f)),
                         std::max<int64_t>(0, f.H - Side(f)), Side(f));
       }},
      {22,
       [](const Frame& f, int64_t x, int64_t y) {
         // Odd rows open one pixel more than even ones. With W = 37 at level 128, E = 18: even
         // rows open columns 0 to 17, odd rows 18 to 36.
         const int64_t E = (f.L * f.W) >> 8;
         return y % 2 == 0 ? x < std::min(f.W, E) : x >= std::max<int64_t>(0, f.W - E - 1);
       }},
      {23,
       [](const Frame& f, int64_t x, int64_t y) {
         const int64_t E = (f.L * f.H) >> 8;
         return x % 2 == 0 ? y < std::min(f.H, E) : y >= std::max<int64_t>(0, f.H - E - 1);
       }},
      {24,
       [](const Frame& f, int64_t x, int64_t y) {
         // Even rows open over the first half of the levels, odd rows over the second. With W = 37
         // at level 160, E1 = 46 covers the whole row and E2 = 9, so row 1 opens columns 0 to 8
         // and row 3 opens 27 to 36.
         const int64_t E1 = (f.L * f.W) >> 7, E2 = (f.W * (f.L - 128)) >> 7;
         switch (y % 4) {
           case 0:
             return x < std::min(f.W, E1);
           case 2:
             return x >= std::max<int64_t>(0, f.W - E1 - 1);
           case 1:
             return f.L > 128 && x < std::min(f.W, E2);
           default:
             // The level test matters at exactly 128: E2 is 0 there, and the extra pixel would
             // otherwise open the last column.
             return f.L > 128 && x >= std::max<int64_t>(0, f.W - E2 - 1);
         }
       }},
      {25,
       [](const Frame& f, int64_t x, int64_t y) {
         const int64_t E1 = (f.L * f.H) >> 7, E2 = (f.H * (f.L - 128)) >> 7;
         switch (x % 4) {
           case 0:
             return y < std::min(f.H, E1);
           case 2:
             return y >= std::max<int64_t>(0, f.H - E1 - 1);
           case 1:
             return f.L > 128 && y < std::min(f.H, E2);
           default:
             return f.L > 128 && y >= std::max<int64_t>(0, f.H - E2 - 1);
         }
       }},
      {26,
       [](const Frame& f, int64_t x, int64_t y) {
         // s is twice the distance from the centre, so the middle opens first. It stays a double,
         // and the comparison is made without rounding. On 37 x 23 at level 128, g = 30 and block
         // (18, 10) has s of about 3.2, so it opens for draws up to 26.
         const int64_t g = (f.L * (f.W + f.H)) >> 8, bx = x / 2 * 2, by = y / 2 * 2;
         const double s =
             std::sqrt(double((2 * bx - f.W) * (2 * bx - f.W) + (2 * by - f.H) * (2 * by - f.H)));
         return g - s >= f.R8(2, 2, x, y);
       }},
      {29, Cells(4, 6)},
      {30, Cells(8, 5)},
      {31, Cells(16, 4)},
      {32, [](const Frame& f, int64_t x, int64_t) { return (f.L >> 5) >= (x & 7); }},
      {33, [](const Frame& f, int64_t x, int64_t) { return (f.L >> 5) >= 7 - (x & 7); }},
      {34, [](const Frame& f, int64_t x, int64_t) { return (f.L >> 4) >= (x & 15); }},
      {35, [](const Frame& f, int64_t, int64_t y) { return (f.L >> 4) >= 15 - (y & 15); }},
      {36, Slanted(8, 5)},
      {37, Slanted(16, 4)},
      {38, Ordered(1, kOrderA)},
      {39, Ordered(1, kOrderB)},
      {40, Ordered(2, kOrderA)},
      {41, Ordered(2, kOrderB)},
      {42, Ordered(4, kOrderA)},
      {43, Ordered(4, kOrderB)},
      {44, Ordered(8, kOrderA)},
      {45, Ordered(8, kOrderB)},
      {60, [](const Frame& f, int64_t x, int64_t) { return InStrip(f.W, 16, f.L, true, x); }},
      {61, [](const Frame& f, int64_t x, int64_t) { return InStrip(f.W, 16, f.L, false, x); }},
      {62, [](const Frame& f, int64_t x, int64_t) { return InStrip(f.W, 8, f.L, true, x); }},
      {63, [](const Frame& f, int64_t x, int64_t) { return InStrip(f.W, 8, f.L, false, x); }},
      {64, [](const Frame& f, int64_t, int64_t y) { return InStrip(f.H, 16, f.L, true, y); }},
      {65, [](const Frame& f, int64_t, int64_t y) { return InStrip(f.H, 16, f.L, false, y); }},
      {66, [](const Frame& f, int64_t, int64_t y) { return InStrip(f.H, 8, f.L, true, y); }},
      {67, [](const Frame& f, int64_t, int64_t y) { return InStrip(f.H, 8, f.L, false, y); }},
  };
  return patterns;
}

// ---------------------------------------------------------------- patterns that move pieces

using PaintFn = std::function<void(const Frame&, Expected&)>;

// Every a x b block in grid order, cut at the edges, drawn where place(bx,
// by, r) puts its corner.
void Blocks(
    const Frame& f, Expected& e, int a, int b,
    const std::function<std::pair<int64_t, int64_t>(int64_t bx, int64_t by, int64_t r)>& place) {
  // Rows and columns go in the order of the pattern's own grid, and r is the row's block number,
  // not its pixel row.
  for (int64_t by = 0; by < f.H; by += b) {
    for (int64_t bx = 0; bx < f.W; bx += a) {
      const auto [toX, toY] = place(bx, by, by / b);
      // The last block may reach past the picture, such as columns 36 to 40 on a width of 37; the
      // cut is left to Block.
      e.Block(int(bx), int(by), int(bx + a), int(by + b), int(toX), int(toY));
    }
  }
}

// Calls shift once per row, from the top down. Effect 10 relies on this, because its shift takes a
// random number at each call.
void Wave(const Frame& f, Expected& e, const std::function<int64_t(int64_t j)>& shift) {
  for (int64_t j = 0; j < f.H; ++j) e.Block(0, int(j), int(f.W), int(j + 1), int(shift(j)), int(j));
}

// The distance the pieces still have to go. On 37 x 23 it is 30 at level 128 and 1 at level 255,
// so a piece can still be slightly off at the last level.
int64_t Travel(const Frame& f) { return f.W + f.H - ((f.L * (f.W + f.H)) >> 8); }

// 48 to 50.
void Radial(const Frame& f, Expected& e, int b, bool swing) {
  // Pieces fly along the line from the centre through their own corner, each scaled by bytes of
  // the random table. The block width is b but the height is 2 in each case.
  const uint8_t* T = PatternRandomTable();
  const int64_t d = Travel(f);
  Blocks(f, e, b == 2 ? 2 : 4, 2, [&](int64_t bx, int64_t by, int64_t r) {
    int64_t u = bx - f.W / 2, v = by - f.H / 2;
    const int64_t t = TruncSqrt(double(u * u + v * v));
    // Makes (u, v) a direction of length 256. A block exactly on the centre has t = 0 and stays at
    // (0, 0). Division rounds toward zero while the shifts below round down, so swapping one for
    // the other moves negative offsets by a pixel.
    if (t > 0) u = u * 256 / t, v = v * 256 / t;
    // The table is indexed by the pixel column bx, not the block number, with a different row step
    // for each axis.
    int64_t dx = (T[(bx + 26 * r) & 255] * u * d) >> 16,
            dy = (v * T[(1 + 38 * r + bx) & 255] * d) >> 16;
    // Scales dx by a cosine and dy by a quarter turn's difference. At level 128 the index -256 is
    // half a turn, so dx points the other way and dy is about zero.
    if (swing) dx = (dx * C(-2 * f.L)) >> 16, dy = (dy * C(-2 * f.L - 128)) >> 16;
    return std::pair{bx + dx, by + dy};
  });
}

void Turn(const Frame& f, Expected& e, int block) {
  // The angle still to turn, in 512ths of a turn: 256, half a turn, at level 128 and 2 at level
  // 255. c and s are its cosine and sine.
  const int64_t k = (2 * (256 - f.L)) & 65535, c = C(k), s = C(k - 128);
  Blocks(f, e, block, block, [&](int64_t bx, int64_t by, int64_t) {
    // Only the block's corner is rotated about the centre; the block itself stays upright. Each
    // product is shifted on its own, since shifting the combined sum could differ by one.
    const int64_t u = bx - f.W / 2, v = by - f.H / 2;
    return std::pair{f.W / 2 + ((u * c) >> 16) - ((s * v) >> 16),
                     f.H / 2 + ((v * c) >> 16) + ((u * s) >> 16)};
  });
}

// Each tile slides up into its own square from the bottom, its start delayed by a table byte.
void Tiles(const Frame& f, Expected& e, int tile, int rowStep, int columnStep, int shift) {
  const uint8_t* T = PatternRandomTable();
  for (int64_t by = 0; by < f.H; by += tile) {
    for (int64_t bx = 0; bx < f.W; bx += tile) {
      const int64_t r = by / tile, k = bx / tile;
      const int64_t u = f.L + T[(rowStep * r + columnStep * k) & 255] / 2;
      // With tile 8, shift 4, level 200 and a table byte of 40, u = 220 and n = 13 - 8 = 5, so the
      // tile's top five rows land on its rows 3 to 7. At level 255 a table byte of 0 or 1 still
      // leaves n = 7.
      const int64_t n = std::min<int64_t>(tile, (u >> shift) - tile);
      if (n > 0)
        e.Block(int(bx), int(by), int(bx + tile), int(std::min(by + n, by + tile)), int(bx),
                int(by + tile - n));
    }
  }
}

const std::vector<std::pair<int, PaintFn>>& MovingPatterns() {
  static const std::vector<std::pair<int, PaintFn>> patterns = {
      {1,
       [](const Frame& f, Expected& e) {
         // The factor 255 - L reaches 0 at level 255, so each row ends in its place. One wave
         // spans 512 rows.
         Wave(f, e, [&](int64_t j) { return (C(j) * (255 - f.L) * 2) >> 16; });
       }},
      {2,
       [](const Frame& f, Expected& e) {
         // Half a turn further on, so the rows swing the opposite way.
         Wave(f, e, [&](int64_t j) { return (C(j + 256) * (255 - f.L) * 2) >> 16; });
       }},
      {3,
       [](const Frame& f, Expected& e) {
         // Eight steps per row make a wave of 64 rows, with half the swing of effects 1 and 2.
         Wave(f, e, [&](int64_t j) { return (C((j & 63) * 8) * (255 - f.L)) >> 16; });
       }},
      {4,
       [](const Frame& f, Expected& e) {
         Wave(f, e, [&](int64_t j) { return (C(8 * j - 256) * (255 - f.L)) >> 16; });
       }},
      {10,
       [](const Frame& f, Expected& e) {
         // Starts from the state Check gives the pattern's generator, so both take the same number
         // for the same row.
         Lcg g{f.state};
         const int64_t w = 256 - f.L;
         // Centres the draw on 0: at level 155, w = 101 and the shifts run from -50 to 50. At
         // level 255, w is 1 and the shift is 0.
         Wave(f, e, [&](int64_t) { return g.Next() % w - (w >> 1); });
       }},
      {27,
       [](const Frame& f, Expected& e) {
         const int64_t E = (f.L * f.H) >> 8;
         e.InPlace(0, 0, int(f.W), int(std::min(f.H, E)));
         // The six rows at the moving edge are thrown left and right by growing amounts: -4, 4,
         // -8, 8, -12 and 12 on a width of 37. Division rounds toward zero, which keeps the pairs
         // symmetric.
         const int64_t shifts[6] = {-f.W / 9,      f.W / 9,  -(2 * f.W) / 9,
                                    (2 * f.W) / 9, -f.W / 3, f.W / 3};
         for (int k = 0; k < 6; ++k)
           e.Block(0, int(E + k), int(f.W), int(E + k + 1), int(shifts[k]), int(E + k));
       }},
      {28,
       [](const Frame& f, Expected& e) {
         const int64_t E = (f.L * f.H) >> 8;
         e.InPlace(0, int(std::max<int64_t>(0, f.H - E)), int(f.W), int(f.H));
         const int64_t shifts[6] = {-f.W / 9,      f.W / 9,  -(2 * f.W) / 9,
                                    (2 * f.W) / 9, -f.W / 3, f.W / 3};
         for (int k = 0; k < 6; ++k) {
           // Counts upward from the edge and may go below row 0 near the end, where Block has to
           // drop the row.
           const int64_t j = f.H - E - 1 - k;
           e.Block(0, int(j), int(f.W), int(j + 1), int(shifts[k]), int(j));
         }
       }},
      {47,
       [](const Frame& f, Expected& e) {
         const uint8_t* T = PatternRandomTable();
         const int64_t d = Travel(f);
         // Both offsets are zero or more, so pieces come in from the right and below. The vertical
         // one uses the next table byte.
         Blocks(f, e, 4, 2, [&](int64_t bx, int64_t by, int64_t) {
           return std::pair{bx + ((d * T[(bx + by) & 255]) >> 8),
                            by + ((d * T[(bx + by + 1) & 255]) >> 8)};
         });
       }},
      {48, [](const Frame& f, Expected& e) { Radial(f, e, 4, false); }},
      {49, [](const Frame& f, Expected& e) { Radial(f, e, 2, false); }},
      {50, [](const Frame& f, Expected& e) { Radial(f, e, 4, true); }},
      {51,
       [](const Frame& f, Expected& e) {
         const int64_t d = Travel(f), k = 2 * (256 - f.L);
         Blocks(f, e, 4, 2, [&](int64_t bx, int64_t by, int64_t) {
           int64_t u = bx - f.W / 2, v = by - f.H / 2;
           const int64_t t = TruncSqrt(double(u * u + v * v));
           // The cosine is applied and shifted before the division by t; the other order would
           // round differently. t = 0 leaves both at 0.
           if (t > 0) u = ((C(k - 128) * u * 256) >> 16) / t, v = ((C(k) * v * 256) >> 16) / t;
           return std::pair{bx + ((u * d) >> 8), by + ((v * d) >> 8)};
         });
       }},
      {52,
       [](const Frame& f, Expected& e) {
         const int32_t d = int32_t(Travel(f));
         const int64_t k = (2 * (256 - f.L)) & 65535;
         // MulDiv rounds to the nearest, unlike the shifts in the other patterns, and takes 32-bit
         // values, hence the casts. With k at most 510, k >> 2 stays below a quarter turn and the
         // horizontal factor never changes sign.
         Blocks(f, e, 4, 2, [&](int64_t bx, int64_t by, int64_t) {
           return std::pair{
               bx + platform::MulDiv(d, int32_t(C(k >> 2) * (bx - f.W / 2)), 16777216),
               by + platform::MulDiv(d, int32_t(C(k - 128) * (by - f.H / 2)), 16777216)};
         });
       }},
      {53, [](const Frame& f, Expected& e) { Turn(f, e, 2); }},
      {54, [](const Frame& f, Expected& e) { Turn(f, e, 4); }},
      {55, [](const Frame& f, Expected& e) { Turn(f, e, 8); }},
      {56, [](const Frame& f, Expected& e) { Tiles(f, e, 8, 104, 1, 4); }},
      {57, [](const Frame& f, Expected& e) { Tiles(f, e, 16, 208, 2, 3); }},
      {58,
       [](const Frame& f, Expected& e) {
         const uint8_t* T = PatternRandomTable();
         // The divisor grows as the level rises: at level 64, q = 33 and offsets lie within -3 to
         // 3. At level 255, q = 128 and only a table byte of 0 still moves a block, by -1.
         const int64_t q = (f.L >> 1) + 1;
         Blocks(f, e, 4, 4, [&](int64_t bx, int64_t by, int64_t r) {
           const int64_t k = bx / 4;
           return std::pair{bx + (T[(13 * r + k) & 255] - 128) / q,
                            by + (T[(19 * r + k) & 255] - 128) / q};
         });
       }},
      {59,
       [](const Frame& f, Expected& e) {
         const uint8_t* T = PatternRandomTable();
         const int64_t w = 256 - f.L;
         // Sideways offsets go both ways, vertical ones only down: at level 128 they span -8 to 7
         // and 0 to 15. The shift rounds down, so at level 255 bytes below 128 still give -1
         // across.
         Blocks(f, e, 4, 4, [&](int64_t bx, int64_t by, int64_t r) {
           const int64_t k = bx / 4;
           return std::pair{bx + ((w * (T[(13 * r + k) & 255] - 128)) >> 11),
                            by + ((w * T[(19 * r + k) & 255]) >> 11)};
         });
       }},
      {68,
       [](const Frame& f, Expected& e) {
         // The new picture is uncovered from the right and the rest is filled by repeating the
         // next column. With W = 37 at level 128, E = 18: columns 19 to 36 are in place and 0 to
         // 18 all show column 18.
         const int64_t E = f.L * f.W / 256;
         e.InPlace(int(f.W - E), 0, int(f.W), int(f.H));
         for (int64_t y = 0; y < f.H; ++y)
           for (int64_t x = 0; x < f.W - E; ++x)
             e.Put(int(x), int(y), int(std::max<int64_t>(0, f.W - E - 1)), int(y));
       }},
      {69,
       [](const Frame& f, Expected& e) {
         // The mirror case: columns 0 to 17 are in place and 18 to 36 repeat column 18.
         const int64_t E = f.L * f.W / 256;
         e.InPlace(0, 0, int(E), int(f.H));
         for (int64_t y = 0; y < f.H; ++y)
           for (int64_t x = E; x < f.W; ++x)
             e.Put(int(x), int(y), int(std::min(E, f.W - 1)), int(y));
       }},
      {70,
       [](const Frame& f, Expected& e) {
         const int64_t E = f.L * f.H / 256;
         e.InPlace(0, int(f.H - E), int(f.W), int(f.H));
         for (int64_t y = 0; y < f.H - E; ++y)
           for (int64_t x = 0; x < f.W; ++x)
             e.Put(int(x), int(y), int(x), int(std::max<int64_t>(0, f.H - E - 1)));
       }},
      {71,
       [](const Frame& f, Expected& e) {
         // With H = 23 at level 128, E = 11: rows 0 to 10 are in place and 11 to 22 repeat row 11.
         const int64_t E = f.L * f.H / 256;
         e.InPlace(0, 0, int(f.W), int(E));
         for (int64_t y = E; y < f.H; ++y)
           for (int64_t x = 0; x < f.W; ++x)
             e.Put(int(x), int(y), int(x), int(std::min(E, f.H - 1)));
       }},
  };
  return patterns;
}

// ---------------------------------------------------------------- the comparison

class PatternFormulas : public ::testing::Test {
 protected:
  // Fetches the table right after the reset, so its first use cannot fall between seeding the
  // generator and drawing in Check.
  void SetUp() override {
    PatternRandom::ResetForTests();
    PatternRandomTable();
  }

  // Runs effect at every level of kLevels on the sizes, against the screen
  // paint gives.
  template <class Paint>
  void Check(int effect, const Paint& paint) {
    for (const auto& [w, h] : {std::pair{37, 23}, std::pair{333, 251}}) {
      const CDIBPlane32 picture = NewPicture(w, h), old = OldPicture(w, h);
      // 128 and 129 stand on both sides of the point where effects 24 and 25 begin their second
      // half.
      for (int level : {1, 31, 64, 100, 128, 129, 160, 200, 224, 255}) {
        const Frame f{w, h, level, 0x2545F491u};
        // -1 marks a pixel that nothing has painted, which must still show the old picture. The
        // structure points at picture, which has to outlive it.
        Expected expected{w, h, &picture, std::vector<int64_t>(size_t(w) * h, -1)};
        paint(f, expected);
        // A fresh copy for each level, so that nothing drawn at one level hides a gap at the next.
        CDIBPlane32 screen = old;
        // Must come just before Draw: the pattern has to take its random numbers from the very
        // state the frame's own draws began with.
        PatternRandom::SetState(f.state);
        Draw(effect, screen, picture, level);
        EXPECT_EQ(Compare(screen, old, expected), "")
            << "effect " << effect << " level " << level << " on " << w << " x " << h;
      }
    }
  }
};

TEST_F(PatternFormulas, PatternsDrawnInPlaceOpenExactlyTheirPixels) {
  for (const auto& pattern : InPlacePatterns()) {
    // A plain reference, because lambdas could not capture structured bindings before C++20.
    const OpenFn& open = pattern.second;
    Check(pattern.first, [&](const Frame& f, Expected& e) {
      for (int64_t y = 0; y < f.H; ++y)
        for (int64_t x = 0; x < f.W; ++x)
          if (open(f, x, y)) e.Put(int(x), int(y), int(x), int(y));
    });
  }
}

TEST_F(PatternFormulas, PatternsThatMovePiecesPutEachWhereItsFormulaSays) {
  // These functions fill in the expected screen themselves, so they go to Check unwrapped.
  for (const auto& [effect, paint] : MovingPatterns()) Check(effect, paint);
}

// The cross-fade mixes every channel by the level; the alpha byte is the old one.
TEST_F(PatternFormulas, CrossFadeMixesEveryChannelByTheLevel) {
  CDIBPlane32 picture, screen;
  // The alpha bytes differ between the two pictures, so a copied or mixed alpha would show.
  picture.SetPixels(2, 1, {0x11FF8000u, 0x22406080u}, false);
  for (int level : {1, 100, 255}) {
    // Set again for each level, because Draw overwrites it.
    screen.SetPixels(2, 1, {0xAA000000u, 0xBB10F020u}, false);
    Draw(46, screen, picture, level);
    for (int x = 0; x < 2; ++x) {
      // d repeats the starting pixels, since the screen no longer holds them after Draw.
      const Pixel s = picture.GetPixel(x, 0), d = x == 0 ? 0xAA000000u : 0xBB10F020u;
      Pixel want = d & 0xFF000000u;
      for (int shift = 0; shift < 24; shift += 8) {
        const int sc = (s >> shift) & 0xFF, dc = (d >> shift) & 0xFF;
        // Adding 127 rounds to the nearest. At level 100, 0x80 over 0 gives (12800 + 127) / 255 =
        // 50; at level 255 the new value comes out exactly.
        want |= Pixel((sc * level + dc * (255 - level) + 127) / 255) << shift;
      }
      EXPECT_EQ(screen.GetPixel(x, 0), want) << "level " << level << " pixel " << x;
    }
  }
}

}  // namespace
}  // namespace hestrel
