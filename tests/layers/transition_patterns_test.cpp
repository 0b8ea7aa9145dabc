#include "layers/transition_patterns.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "layers/pattern_rig.h"
#include "layers/screen_effects.h"

namespace hestrel {
namespace {

using namespace pattern_rig;
using platform::CDIBPlane32;
using platform::Pixel;
using platform::Rect;

// The random patterns start every test from the first state of a run.
class TransitionPatterns : public ::testing::Test {
 protected:
  void SetUp() override { PatternRandom::ResetForTests(); }
};

// ---------------------------------------------------------------- the table

TEST_F(TransitionPatterns, TableHoldsTheTransitionsAndTheScreenEffects) {
  for (int e = -1; e <= 110; ++e) {
    const bool known = (e >= 1 && e <= 71) || (e >= 101 && e <= 106);
    EXPECT_EQ(TransitionPatternFor(e) != nullptr, known) << e;
    EXPECT_EQ(ScreenEffectFor(e) != nullptr, e >= 101 && e <= 106) << e;
  }
}

// The flash entries run as transitions draw the flash or shake from the new
// picture at the level.
TEST_F(TransitionPatterns, ScreenEffectEntriesRunAsTransitionsUseTheNewPicture) {
  const CDIBPlane32 picture = NewPicture(8, 30);
  CDIBPlane32 screen = OldPicture(8, 30);
  Draw(101, screen, picture, 128);
  EXPECT_EQ(screen.GetPixel(3, 3), 0x00FFFFFFu);
  Draw(105, screen, picture, 40);  // step 5: the picture 20 pixels up
  EXPECT_EQ(screen.GetPixel(2, 0), picture.GetPixel(2, 20));
  Draw(101, screen, picture, 256);
  EXPECT_EQ(PixelsOf(screen), PixelsOf(picture));
}

// ---------------------------------------------------------------- the contract

// Level 0 or less leaves the old picture; 256 or more gives exactly the new
// one, on a screen no strip or block width divides.
TEST_F(TransitionPatterns, EveryTransitionKeepsTheContractAtTheEnds) {
  const CDIBPlane32 next = NewPicture(333, 251), old = OldPicture(333, 251);
  for (int e = 1; e <= 71; ++e) {
    for (int level : {0, -5}) {
      CDIBPlane32 screen = old;
      EXPECT_EQ(Draw(e, screen, next, level), 0);
      EXPECT_EQ(PixelsOf(screen), PixelsOf(old)) << "effect " << e << " level " << level;
    }
    for (int level : {256, 300}) {
      CDIBPlane32 screen = old;
      EXPECT_EQ(Draw(e, screen, next, level), 0);
      EXPECT_EQ(PixelsOf(screen), PixelsOf(next)) << "effect " << e << " level " << level;
    }
  }
}

// ---------------------------------------------------------------- every level, every size

std::vector<int> AllEffects() {
  std::vector<int> effects;
  for (int e = 1; e <= 71; ++e) effects.push_back(e);
  for (int e = 101; e <= 106; ++e) effects.push_back(e);
  return effects;
}

// The screen's pixels that changed all come from the new picture (the
// cross-fade blends them, a flash also fills white), and none outside keep.
std::string CheckScreen(int effect, const CDIBPlane32& screen, const std::vector<Pixel>& before,
                        const CDIBPlane32& picture, const Rect& keep) {
  const int w = screen.Width();
  const Pixel count = static_cast<Pixel>(picture.Width()) * picture.Height();
  const Pixel* p = screen.GetPixels();
  for (size_t i = 0; i < before.size(); ++i) {
    if (p[i] == before[i]) continue;
    const int x = static_cast<int>(i % w), y = static_cast<int>(i / w);
    if (x < keep.left || x >= keep.right || y < keep.top || y >= keep.bottom)
      return "drew outside the clip at " + std::to_string(x) + "," + std::to_string(y);
    if (effect == 46 || (effect >= 101 && p[i] == 0x00FFFFFFu)) continue;
    if (!(p[i] & kNewBit) || (p[i] & ~kNewBit) >= count)
      return "a pixel not of the picture at " + std::to_string(x) + "," + std::to_string(y);
  }
  return "";
}

// Every level between the ends on a small picture, on the screen itself and
// on a smaller screen with the picture half off it and a clip; the sanitizer
// build checks that nothing is read or written outside either surface.
TEST_F(TransitionPatterns, EveryEffectAtEveryLevelDrawsOnlyThePicture) {
  const CDIBPlane32 picture = NewPicture(37, 23);
  const Rect clip{2, 1, 25, 18};
  for (int e : AllEffects()) {
    for (int level = 1; level <= 255; ++level) {
      CDIBPlane32 screen = OldPicture(37, 23);
      const std::vector<Pixel> before = PixelsOf(screen);
      ASSERT_EQ(Draw(e, screen, picture, level), 0);
      ASSERT_EQ(CheckScreen(e, screen, before, picture, {0, 0, 37, 23}), "")
          << "effect " << e << " level " << level;
      if (e > 71) continue;  // flashes and shakes draw the whole screen
      CDIBPlane32 small = OldPicture(30, 20);
      const std::vector<Pixel> smallBefore = PixelsOf(small);
      ASSERT_EQ(Draw(e, small, picture, level, -5, 3, &clip), 0);
      ASSERT_EQ(CheckScreen(e, small, smallBefore, picture, clip), "")
          << "effect " << e << " level " << level << " clipped";
    }
  }
}

// The screen sizes at the edges: a full screen and a picture one or two
// pixels across the other way (effect 51's products pass 32 bits from a side
// of 256 on).
TEST_F(TransitionPatterns, EveryEffectDrawsOnlyThePictureAtExtremeSizes) {
  struct Case {
    int w, h;
  };
  for (const Case size : {Case{640, 480}, Case{8192, 2}, Case{2, 8192}}) {
    const CDIBPlane32 picture = NewPicture(size.w, size.h), old = OldPicture(size.w, size.h);
    const std::vector<Pixel> before = PixelsOf(old);
    for (int e : AllEffects()) {
      for (int level : {1, 64, 128, 192, 255}) {
        CDIBPlane32 screen = old;
        ASSERT_EQ(Draw(e, screen, picture, level), 0);
        ASSERT_EQ(CheckScreen(e, screen, before, picture, {0, 0, size.w, size.h}), "")
            << "effect " << e << " level " << level << " on " << size.w << " x " << size.h;
      }
    }
  }
}

// ---------------------------------------------------------------- worked examples

struct Example {
  const char* name;
  int effect, level, w, h;  // w x h: the picture
  std::function<void(Expected&)> paint;
  uint32_t state = PatternRandom::kInitialState;  // the random state before
  int screenW = 0, screenH = 0, x = 0, y = 0;     // screen size 0: the picture's
};

// The first state from which `count` draws of R8 satisfy want.
uint32_t FirstStateWhere(int count, const std::function<bool(const std::vector<int>&)>& want) {
  for (uint32_t seed = 1;; ++seed) {
    Lcg g{seed};
    std::vector<int> draws;
    for (int i = 0; i < count; ++i) draws.push_back(g.Next() & 255);
    if (want(draws)) return seed;
  }
}

TEST_F(TransitionPatterns, WorkedExamplesChangeExactlyTheirPixels) {
  const uint8_t* T = PatternRandomTable();
  // The 8 x 258 dissolve: R8 = 0 for the first block of the bottom row, not
  // for the second.
  const uint32_t bottomRowState =
      FirstStateWhere(258, [](const std::vector<int>& d) { return d[256] == 0 && d[257] != 0; });
  // The 4 x 4 circle at g = 5: blocks (0, 0), (2, 0), (0, 2), (2, 2) at
  // distances 5.66, 4, 4, 0; only (2, 0) is copied, with g - s = R8 = 1.
  const uint32_t circleState = FirstStateWhere(
      4, [](const std::vector<int>& d) { return d[1] == 1 && d[2] > 1 && d[3] > 5; });
  const Example examples[] = {
      {"18@128 covers [0, 320) x [0, 320)", 18, 128, 640, 480,
       [](Expected& e) { e.InPlace(0, 0, 320, 320); }},
      {"32@31 copies columns 0, 8, 16, ...", 32, 31, 64, 8,
       [](Expected& e) {
         for (int x = 0; x < 64; x += 8) e.InPlace(x, 0, x + 1, 8);
       }},
      {"32@224 copies every column", 32, 224, 64, 8, [](Expected& e) { e.InPlace(0, 0, 64, 8); }},
      {"38@16 copies the first two cells of each 4 x 4 block", 38, 16, 16, 8,
       [](Expected& e) {
         for (int y = 0; y < 8; y += 4)
           for (int x = 0; x < 16; x += 4) e.InPlace(x, y, x + 2, y + 1);
       }},
      {"60@128 opens strips of 16 (13 times), 15, ..., 1, then none", 60, 128, 640, 4,
       [](Expected& e) {
         for (int i = 0; i < 41; ++i) {
           const int open = i <= 12 ? 16 : i <= 27 ? 28 - i : 0;
           e.InPlace(16 * i, 0, 16 * i + open, 4);
         }
       }},
      {"60@255 reaches the last column where 16 divides the width", 60, 255, 640, 2,
       [](Expected& e) { e.InPlace(0, 0, 640, 2); }},
      {"60@255 leaves the last column for 256 where 16 does not divide it", 60, 255, 333, 2,
       [](Expected& e) { e.InPlace(0, 0, 332, 2); }},
      {"5 draws nothing while L x D < 512 (D = 59)", 5, 8, 37, 23, [](Expected&) {}},
      {"5 draws its first chord at L x D = 531", 5, 9, 37, 23,
       [](Expected& e) { e.InPlace(17, 0, 19, 1); }},
      {"24@128 opens rows 4k and 4k + 2 only", 24, 128, 37, 23,
       [](Expected& e) {
         for (int y = 0; y < 23; y += 2) e.InPlace(0, y, 37, y + 1);
       }},
      {"22 opens odd rows from W - E - 1", 22, 128, 8, 2,
       [](Expected& e) {
         e.InPlace(0, 0, 4, 1);
         e.InPlace(3, 1, 8, 2);
       }},
      {"12@255 copies every block", 12, 255, 64, 32, [](Expected& e) { e.InPlace(0, 0, 64, 32); }},
      {"12@255 copies every block from any state", 12, 255, 64, 32,
       [](Expected& e) { e.InPlace(0, 0, 64, 32); }, 0xDEADBEEF},
      {"13@128 copies the top row always, the bottom row where R8 = 0", 13, 128, 8, 258,
       [&](Expected& e) {
         e.InPlace(0, 0, 8, 2);      // threshold 255
         e.InPlace(0, 256, 4, 258);  // threshold 0: the block whose draw is 0
         Lcg g{bottomRowState};
         for (int by = 0; by < 256; by += 2) {
           for (int bx = 0; bx < 8; bx += 4) {
             const int draw = g.Next() & 255;
             if (by > 0 && (257 - by) * 256 / 258 >= draw) e.InPlace(bx, by, bx + 4, by + 2);
           }
         }
       },
       bottomRowState},
      {"26 copies a block whose g - s equals its R8", 26, 160, 4, 4,
       [](Expected& e) { e.InPlace(2, 0, 4, 2); }, circleState},
      {"47@255 puts every block at most 4 right of and below its place", 47, 255, 640, 480,
       [&](Expected& e) {
         for (int by = 0; by < 480; by += 2) {
           for (int bx = 0; bx < 640; bx += 4) {
             const int dx = (5 * T[(bx + by) & 255]) >> 8, dy = (5 * T[(bx + by + 1) & 255]) >> 8;
             ASSERT_LE(std::max(dx, dy), 4);
             e.Block(bx, by, bx + 4, by + 2, bx + dx, by + dy);
           }
         }
       }},
      {"53@128 lands block (bx, by) at (W - bx, H - by)", 53, 128, 640, 480,
       [](Expected& e) {
         for (int by = 0; by < 480; by += 2)
           for (int bx = 0; bx < 640; bx += 2) e.Block(bx, by, bx + 2, by + 2, 640 - bx, 480 - by);
       }},
      {"56 at u = 200 draws the tile's top 4 rows 4 rows down", 56, 200 - 38 / 2, 8, 8,
       [](Expected& e) { e.Block(0, 0, 8, 4, 0, 4); }},
      {"57 at u = 200 draws the tile's top 9 rows 7 rows down", 57, 200 - 38 / 2, 16, 16,
       [](Expected& e) { e.Block(0, 0, 16, 9, 0, 7); }},
      {"68 stretches column W - E - 1 from screen x 0 to x + W - E", 68, 128, 8, 2,
       [](Expected& e) {
         e.Block(4, 0, 8, 2, 6, 0);
         for (int x = 0; x < 6; ++x) e.Put(x, 0, 3, 0), e.Put(x, 1, 3, 1);
       },
       PatternRandom::kInitialState, 12, 2, 2, 0},
      {"69 stretches column E from x + E to the screen's right edge", 69, 128, 8, 2,
       [](Expected& e) {
         e.Block(0, 0, 4, 2, 2, 0);
         for (int x = 6; x < 12; ++x) e.Put(x, 0, 4, 0), e.Put(x, 1, 4, 1);
       },
       PatternRandom::kInitialState, 12, 2, 2, 0},
      {"70 stretches row H - E - 1 from screen row 0 to y + H - E", 70, 128, 2, 8,
       [](Expected& e) {
         e.Block(0, 4, 2, 8, 0, 6);
         for (int y = 0; y < 6; ++y) e.Put(0, y, 0, 3), e.Put(1, y, 1, 3);
       },
       PatternRandom::kInitialState, 2, 12, 0, 2},
      {"71 stretches row E from y + E to the screen's bottom edge", 71, 128, 2, 8,
       [](Expected& e) {
         e.Block(0, 0, 2, 4, 0, 2);
         for (int y = 6; y < 12; ++y) e.Put(0, y, 0, 4), e.Put(1, y, 1, 4);
       },
       PatternRandom::kInitialState, 2, 12, 0, 2},
  };
  for (const Example& ex : examples) {
    SCOPED_TRACE(ex.name);
    const CDIBPlane32 picture = NewPicture(ex.w, ex.h);
    const int sw = ex.screenW ? ex.screenW : ex.w, sh = ex.screenH ? ex.screenH : ex.h;
    const CDIBPlane32 old = OldPicture(sw, sh);
    Expected expected{sw, sh, &picture, std::vector<int64_t>(static_cast<size_t>(sw) * sh, -1)};
    ex.paint(expected);
    CDIBPlane32 screen = old;
    PatternRandom::SetState(ex.state);
    Draw(ex.effect, screen, picture, ex.level, ex.x, ex.y);
    EXPECT_EQ(Compare(screen, old, expected), "");
  }
}

// ---------------------------------------------------------------- the random source

TEST_F(TransitionPatterns, RandomTableIsTheSameInEveryRun) {
  PatternRandom::SetState(777);  // whatever was drawn before
  const uint8_t* T = PatternRandomTable();
  const std::vector<int> first(T, T + 8), last(T + 252, T + 256);
  EXPECT_EQ(first, (std::vector<int>{38, 39, 246, 133, 151, 21, 173, 29}));
  EXPECT_EQ(last, (std::vector<int>{56, 229, 156, 177}));
  // The build drew 256 values from state 0, and happens once.
  Lcg g{0};
  for (int i = 0; i < 256; ++i) g.Next();
  EXPECT_EQ(PatternRandom::State(), g.state);
  PatternRandom::Next();
  const uint32_t state = PatternRandom::State();
  EXPECT_EQ(PatternRandomTable(), T);
  EXPECT_EQ(PatternRandom::State(), state);
}

// The random patterns draw one value per row or per block, whether or not
// the piece is drawn; the first converging pattern builds the table, and the
// dissolves go on from the state it leaves.
TEST_F(TransitionPatterns, RandomPatternsDrawOncePerRowOrBlock) {
  struct Case {
    int effect, draws;  // on 37 x 23: 23 rows, 10 x 12 blocks of 4 x 2, 19 x 12 of 2 x 2
  };
  const CDIBPlane32 picture = NewPicture(37, 23);
  for (const Case c : {Case{10, 23}, Case{11, 120}, Case{12, 120}, Case{13, 120}, Case{14, 120},
                       Case{15, 120}, Case{16, 120}, Case{26, 228}}) {
    for (int level : {1, 200, 255}) {
      if (c.effect == 11 && level != 255) continue;  // unsettled blocks draw twice more
      PatternRandom::SetState(99);
      CDIBPlane32 screen = OldPicture(37, 23);
      Draw(c.effect, screen, picture, level);
      Lcg g{99};
      for (int i = 0; i < c.draws; ++i) g.Next();
      EXPECT_EQ(PatternRandom::State(), g.state) << "effect " << c.effect << " level " << level;
    }
  }

  PatternRandom::ResetForTests();
  CDIBPlane32 screen = OldPicture(37, 23);
  Draw(51, screen, picture, 128);  // uses no table byte, builds the table all the same
  Lcg g{0};
  for (int i = 0; i < 256; ++i) g.Next();
  EXPECT_EQ(PatternRandom::State(), g.state);
  Draw(12, screen, picture, 128);
  for (int i = 0; i < 120; ++i) g.Next();
  EXPECT_EQ(PatternRandom::State(), g.state);
}

// Effect 11 draws R8 for every block, and for an unsettled one two values,
// which are then set to 0 where the shifted block would pass the right or
// bottom edge: the draws stay the same whatever the block's place.
TEST_F(TransitionPatterns, SettlingBlocksDrawBothValuesThenDropThoseThatPassTheEdge) {
  // Blocks (0, 0) and (0, 2) are whole, (4, 0) and (4, 2) cut to 2 x 2.
  const CDIBPlane32 picture = NewPicture(6, 4), old = OldPicture(6, 4);
  struct Draws {
    int r8, m, n;
  };
  const auto drawsFrom = [](uint32_t state) {
    Lcg g{state};
    std::vector<Draws> blocks;
    for (int i = 0; i < 4; ++i) {
      Draws d{g.Next() & 255, 0, 0};
      if (d.r8 > 1) d.m = g.Next() % 10, d.n = g.Next() % 10;
      blocks.push_back(d);
    }
    return std::pair{blocks, g.state};
  };
  // A state with every block unsettled, whose first block keeps a shift of
  // 1 or 2 both ways, and whose other blocks drew shifts that pass an edge.
  uint32_t state = 1;
  for (;; ++state) {
    const std::vector<Draws> d = drawsFrom(state).first;
    const auto unsettled = [&](int i) { return d[i].r8 > 1; };
    if (unsettled(0) && unsettled(1) && unsettled(2) && unsettled(3) && d[0].m >= 1 &&
        d[0].m <= 2 && d[0].n >= 1 && d[0].n <= 2 && d[1].m > 0 && d[2].n > 0 && d[3].m > 0 &&
        d[3].n > 0)
      break;
  }
  const auto [d, after] = drawsFrom(state);
  CDIBPlane32 screen = old;
  PatternRandom::SetState(state);
  Draw(11, screen, picture, 1);
  EXPECT_EQ(PatternRandom::State(), after);

  Expected expected{6, 4, &picture, std::vector<int64_t>(24, -1)};
  expected.Block(d[0].m, d[0].n, d[0].m + 4, d[0].n + 2, 0, 0);  // shifted both ways
  const int n1 = 4 + d[1].n <= 4 ? d[1].n : 0;                   // 4 + 4 + m > 6: m dropped
  expected.Block(4, n1, 6, n1 + 2, 4, 0);
  const int m2 = 4 + d[2].m <= 6 ? d[2].m : 0;  // 2 + 2 + n > 4: n dropped
  expected.Block(m2, 2, m2 + 4, 4, 0, 2);
  expected.InPlace(4, 2, 6, 4);  // both dropped
  EXPECT_EQ(Compare(screen, old, expected), "");
}

}  // namespace
}  // namespace hestrel
