// The transition patterns that use chance or move pieces: the random
// dissolves (10 to 16 and 26), which draw a new random selection every frame,
// and the converging patterns (47 to 59), whose blocks start displaced,
// scattered or turned and travel to their places as the level rises. Their
// random source and the table of scattered starts are kept here.
//
// The notation is that of the geometric patterns (transition_patterns.cpp);
// T is the random table, r the row index of a block (by / block height), and
// "R8" the next random value & 255. The number and order of the draws are
// part of each pattern: one per row, or one per block in grid order (rows of
// blocks from the top, each from the left), even where the block is not
// drawn. Products are taken in 64 bits, so that no size the game definition
// allows makes one overflow.
#include <array>
#include <cmath>

#include "layers/pattern_pieces.h"
#include "layers/transition_patterns.h"
#include "platform/base/cosine.h"
#include "platform/base/win32compat.h"

namespace hestrel {

namespace {

uint32_t g_randomState = PatternRandom::kInitialState;
bool g_tableBuilt = false;
std::array<uint8_t, 256> g_table{};

}  // namespace

int32_t PatternRandom::Next() {
  g_randomState = g_randomState * 214013u + 2531011u;
  return static_cast<int32_t>((g_randomState >> 16) & 32767);
}

uint32_t PatternRandom::State() { return g_randomState; }

void PatternRandom::SetState(uint32_t state) { g_randomState = state; }

void PatternRandom::ResetForTests() {
  g_randomState = kInitialState;
  g_tableBuilt = false;
}

const uint8_t* PatternRandomTable() {
  if (!g_tableBuilt) {
    platform::CosineTable256::Table();  // the converging patterns' other table
    PatternRandom::SetState(0);
    for (uint8_t& byte : g_table) byte = static_cast<uint8_t>(PatternRandom::Next() & 255);
    g_tableBuilt = true;
  }
  return g_table.data();
}

namespace patterns {

namespace {

int64_t R8() { return PatternRandom::Next() & 255; }

// Calls fn(bx, by, right, bottom, r) for every kA x kB block in grid order,
// the block cut at the picture's right and bottom edges.
template <int kA, int kB, class Fn>
void ForEachBlock(const PieceCopy& c, const Fn& fn) {
  const int64_t W = c.W(), H = c.H();
  for (int64_t by = 0, r = 0; by < H; by += kB, ++r) {
    const int64_t bottom = std::min(by + kB, H);
    for (int64_t bx = 0; bx < W; bx += kA) fn(bx, by, std::min(bx + kA, W), bottom, r);
  }
}

// Every 4 x 2 block whose draw R8 is at most threshold(bx, by), in place.
template <class Threshold>
void Dissolve4x2(const PieceCopy& c, const Threshold& threshold) {
  PieceRun run(c);
  ForEachBlock<4, 2>(c, [&](int64_t bx, int64_t by, int64_t right, int64_t bottom, int64_t) {
    if (threshold(bx, by) >= R8()) run.Add(bx, by, right, bottom);
  });
}

// The remaining travel of the converging blocks: W + H at the start, near 0
// at the end.
int64_t Travel(const PieceCopy& c, int32_t L) {
  const int64_t sum = int64_t{c.W()} + c.H();
  return sum - ((L * sum) >> 8);
}

// The blocks of a converging pattern, each displaced by offset(bx, by, r) as
// {dx, dy}; neighbours with the same displacement are copied together, and
// the order of the copies is the grid order, so later blocks lie on top.
template <int kA, int kB, class Offset>
void Converge(const PieceCopy& c, const Offset& offset) {
  PieceRun run(c);
  ForEachBlock<kA, kB>(c, [&](int64_t bx, int64_t by, int64_t right, int64_t bottom, int64_t r) {
    const auto [dx, dy] = offset(bx, by, r);
    run.Add(bx, by, right, bottom, dx, dy);
  });
}

struct Offset {
  int64_t dx, dy;
};

}  // namespace

// ---------------------------------------------------------------- random dissolves

void RowsShaken(const PieceCopy& c, int32_t L) {  // 10
  const int64_t f = 256 - L;
  for (int64_t j = 0; j < c.H(); ++j) {
    const int64_t dx = PatternRandom::Next() % f - (f >> 1);
    c.CopyShifted(0, j, c.W(), j + 1, dx, 0);
  }
}

void BlocksSettling(const PieceCopy& c, int32_t L) {  // 11
  const int64_t W = c.W(), H = c.H();
  const int64_t o = L <= 127 ? 10 : L <= 199 ? 6 : L <= 229 ? 4 : 2;
  PieceRun settled(c);
  ForEachBlock<4, 2>(c, [&](int64_t bx, int64_t by, int64_t right, int64_t bottom, int64_t) {
    if (L >= R8()) {
      settled.Add(bx, by, right, bottom);
      return;
    }
    // Both values are drawn, then set to 0 where the shifted block would
    // pass the right or bottom edge, so the draws stay the same whatever the
    // block's place.
    int64_t m = PatternRandom::Next() % o;
    int64_t n = PatternRandom::Next() % o;
    if (bx + 4 + m > W) m = 0;
    if (by + 2 + n > H) n = 0;
    // Blocks go to their own places, which never overlap, so this copy may
    // come before the settled run it interrupts.
    c.CopyTo(bx + m, by + n, right + m, bottom + n, bx, by);
  });
}

void RandomDissolve(const PieceCopy& c, int32_t L) {  // 12
  Dissolve4x2(c, [&](int64_t, int64_t) { return int64_t{L}; });
}

void DissolveFromTop(const PieceCopy& c, int32_t L) {  // 13
  const int64_t H = c.H();
  Dissolve4x2(c, [&](int64_t, int64_t by) { return ((H - by - 1) * 256) / H + 2 * L - 256; });
}

void DissolveFromBottom(const PieceCopy& c, int32_t L) {  // 14
  const int64_t H = c.H();
  Dissolve4x2(c, [&](int64_t, int64_t by) { return (by * 256) / H + 2 * L - 256; });
}

void DissolveFromLeft(const PieceCopy& c, int32_t L) {  // 15
  const int64_t W = c.W();
  Dissolve4x2(c, [&](int64_t bx, int64_t) { return ((W - bx - 1) * 256) / W + 2 * L - 256; });
}

void DissolveFromRight(const PieceCopy& c, int32_t L) {  // 16
  const int64_t W = c.W();
  Dissolve4x2(c, [&](int64_t bx, int64_t) { return (bx * 256) / W + 2 * L - 256; });
}

void DissolveInCircle(const PieceCopy& c, int32_t L) {  // 26
  const int64_t W = c.W(), H = c.H(), g = (L * (W + H)) >> 8;
  PieceRun run(c);
  ForEachBlock<2, 2>(c, [&](int64_t bx, int64_t by, int64_t right, int64_t bottom, int64_t) {
    // g - sqrt(u^2 + v^2) >= R8, taken as t >= 0 and t^2 >= u^2 + v^2 with
    // t = g - R8: the same test for integers, without a square root.
    const int64_t t = g - R8(), u = 2 * bx - W, v = 2 * by - H;
    if (t >= 0 && t * t >= u * u + v * v) run.Add(bx, by, right, bottom);
  });
}

// ---------------------------------------------------------------- converging blocks

void ConvergeFromBelowRight(const PieceCopy& c, int32_t L) {  // 47
  const uint8_t* T = PatternRandomTable();
  const int64_t d = Travel(c, L);
  Converge<4, 2>(c, [&](int64_t bx, int64_t by, int64_t) {
    return Offset{(d * T[(bx + by) & 255]) >> 8, (d * T[(bx + by + 1) & 255]) >> 8};
  });
}

namespace {

// 48 to 50: every block flies in from outside along the line from the
// centre; swing != 0 multiplies the displacements by two cosines of the
// level, so that the blocks swing on their way.
template <int kA, int kB>
void RadialScatterBlocks(const PieceCopy& c, int32_t L, bool swing) {
  const uint8_t* T = PatternRandomTable();
  const int32_t* C = Cos();
  const int64_t W = c.W(), H = c.H(), d = Travel(c, L);
  const int64_t swingX = C[(-2 * L) & 511], swingY = C[(-2 * L - 128) & 511];
  Converge<kA, kB>(c, [&](int64_t bx, int64_t by, int64_t r) {
    int64_t u = bx - W / 2, v = by - H / 2;
    const int64_t t = TruncSqrt(u * u + v * v);
    if (t > 0) {  // a direction of length 256
      u = u * 256 / t;
      v = v * 256 / t;
    }
    int64_t dx = (T[(bx + 26 * r) & 255] * u * d) >> 16;
    int64_t dy = (v * T[(1 + 38 * r + bx) & 255] * d) >> 16;
    if (swing) {
      dx = (dx * swingX) >> 16;
      dy = (dy * swingY) >> 16;
    }
    return Offset{dx, dy};
  });
}

// 53 to 55: the picture, in blocks, turning one full revolution about its
// centre back into place; each block is copied to its turned position.
template <int kBlock>
void TurnIntoPlace(const PieceCopy& c, int32_t L) {
  const int32_t* C = Cos();
  const int64_t W = c.W(), H = c.H();
  const int64_t k = (2 * (256 - L)) & 65535, cs = C[k & 511], sn = C[(k - 128) & 511];
  Converge<kBlock, kBlock>(c, [&](int64_t bx, int64_t by, int64_t) {
    const int64_t u = bx - W / 2, v = by - H / 2;
    const int64_t toX = W / 2 + ((u * cs) >> 16) - ((sn * v) >> 16);
    const int64_t toY = H / 2 + ((v * cs) >> 16) + ((u * sn) >> 16);
    return Offset{toX - bx, toY - by};
  });
}

// 56, 57: tiles sliding down into their cells, each at its own time: the
// tile's top n rows are drawn at the bottom of its cell.
template <int kTile, int kRowStep, int kColumnStep, int kShift>
void TilesDropping(const PieceCopy& c, int32_t L) {
  const uint8_t* T = PatternRandomTable();
  PieceRun run(c);
  ForEachBlock<kTile, kTile>(c,
                             [&](int64_t bx, int64_t by, int64_t right, int64_t bottom, int64_t r) {
                               const int64_t k = bx / kTile;
                               const int64_t u = L + T[(kRowStep * r + kColumnStep * k) & 255] / 2;
                               const int64_t n = std::min<int64_t>(kTile, (u >> kShift) - kTile);
                               if (n <= 0) return;
                               run.Add(bx, by, right, std::min(by + n, bottom), 0, kTile - n);
                             });
}

}  // namespace

void RadialScatter(const PieceCopy& c, int32_t L) {  // 48
  RadialScatterBlocks<4, 2>(c, L, false);
}

void RadialScatterFine(const PieceCopy& c, int32_t L) {  // 49
  RadialScatterBlocks<2, 2>(c, L, false);
}

void RadialScatterSwinging(const PieceCopy& c, int32_t L) {  // 50
  RadialScatterBlocks<4, 2>(c, L, true);
}

// 51 to 55 draw no table byte, but build the table on their first frame all
// the same, as every converging pattern does, which sets the random state.

void RadialConverge(const PieceCopy& c, int32_t L) {  // 51
  PatternRandomTable();
  const int32_t* C = Cos();
  const int64_t W = c.W(), H = c.H(), d = Travel(c, L);
  const int64_t k = 2 * (256 - L), cu = C[(k - 128) & 511], cv = C[k & 511];
  Converge<4, 2>(c, [&](int64_t bx, int64_t by, int64_t) {
    int64_t u = bx - W / 2, v = by - H / 2;
    const int64_t t = TruncSqrt(u * u + v * v);
    if (t > 0) {
      u = ((cu * u * 256) >> 16) / t;
      v = ((cv * v * 256) >> 16) / t;
    }
    return Offset{(u * d) >> 8, (v * d) >> 8};
  });
}

void CosineZoom(const PieceCopy& c, int32_t L) {  // 52
  PatternRandomTable();
  const int32_t* C = Cos();
  const int64_t W = c.W(), H = c.H();
  const int32_t d = static_cast<int32_t>(Travel(c, L));
  const int64_t k = (2 * (256 - L)) & 65535, cx = C[(k >> 2) & 511], cy = C[(k - 128) & 511];
  // |C| <= 2^16 and a side is at most 2^15, so each product fits 32 bits.
  Converge<4, 2>(c, [&](int64_t bx, int64_t by, int64_t) {
    using platform::MulDiv;
    return Offset{MulDiv(d, static_cast<int32_t>(cx * (bx - W / 2)), 16777216),
                  MulDiv(d, static_cast<int32_t>(cy * (by - H / 2)), 16777216)};
  });
}

void TurnIntoPlace2(const PieceCopy& c, int32_t L) {  // 53
  PatternRandomTable();
  TurnIntoPlace<2>(c, L);
}

void TurnIntoPlace4(const PieceCopy& c, int32_t L) {  // 54
  PatternRandomTable();
  TurnIntoPlace<4>(c, L);
}

void TurnIntoPlace8(const PieceCopy& c, int32_t L) {  // 55
  PatternRandomTable();
  TurnIntoPlace<8>(c, L);
}

void TilesDropping8(const PieceCopy& c, int32_t L) { TilesDropping<8, 104, 1, 4>(c, L); }    // 56
void TilesDropping16(const PieceCopy& c, int32_t L) { TilesDropping<16, 208, 2, 3>(c, L); }  // 57

void BlocksJittering(const PieceCopy& c, int32_t L) {  // 58
  const uint8_t* T = PatternRandomTable();
  const int64_t q = (L >> 1) + 1;
  Converge<4, 4>(c, [&](int64_t bx, int64_t, int64_t r) {
    const int64_t k = bx / 4;
    return Offset{(T[(13 * r + k) & 255] - 128) / q, (T[(19 * r + k) & 255] - 128) / q};
  });
}

void BlocksRising(const PieceCopy& c, int32_t L) {  // 59
  const uint8_t* T = PatternRandomTable();
  const int64_t f = 256 - L;
  Converge<4, 4>(c, [&](int64_t bx, int64_t, int64_t r) {
    const int64_t k = bx / 4;
    return Offset{(f * (T[(13 * r + k) & 255] - 128)) >> 11, (f * T[(19 * r + k) & 255]) >> 11};
  });
}

}  // namespace patterns
}  // namespace hestrel
