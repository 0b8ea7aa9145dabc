/*
 * Checks four integer helpers: rounded 32-bit multiply-divide, colour byte order, the Mersenne
 * Twister generator and a 512-step fixed-point cosine. Table rows hold written-out results, so a
 * change in rounding, wrapping or sequence fails at the row that SCOPED_TRACE names. The tests
 * share only the two int32 limits and no state, so they can run in any order.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <vector>

#include "platform/base/cosine.h"
#include "platform/base/random.h"
#include "platform/base/win32compat.h"

namespace hestrel::platform {
namespace {

constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
constexpr int32_t kMin = std::numeric_limits<int32_t>::min();

// A result of -1 is not proof of failure: -2 * 1 / 3 rounds to -1 too, so callers cannot tell the
// two apart by the value alone. Rounding works on the magnitude: 10 * 3 / 4 is 7.5 and gives 8,
// and with one negative operand -8.
TEST(MulDiv, RoundsHalfAwayFromZeroAndReportsFailureAsMinusOne) {
  struct Case {
    int32_t a, b, c, result;
  };
  const Case cases[] = {
      {6, 7, 3, 14},
      {0, 5, 3, 0},
      {1, 1, 3, 0},    // 0.33
      {2, 1, 3, 1},    // 0.67
      {-2, 1, 3, -1},  // -0.67
      {5, 1, 4, 1},    // 1.25
      {7, 1, 4, 2},    // 1.75
      // Exactly .5 goes away from zero whatever the signs.
      {1, 1, 2, 1},
      {-1, 1, 2, -1},
      {10, 3, 4, 8},
      {-10, 3, 4, -8},
      {10, -3, 4, -8},
      {10, 3, -4, -8},
      {-10, -3, 4, 8},
      {-10, -3, -4, -8},
      {kMax, 1, 2, 1073741824},        // 1073741823.5
      {-kMax, 1, 2, -1073741824},      // -1073741823.5
      // The product is kept in 64 bits.
      {kMax, kMax, kMax, kMax},
      {65536, 65536, 65536, 65536},
      {kMin, kMin, kMin, kMin},
      {kMin, 1, 1, kMin},
      // Division by zero and results outside int32.
      {5, 5, 0, -1},
      {0, 0, 0, -1},
      {100000, 100000, 1, -1},
      {kMax, 2, 1, -1},
      {kMin, -1, 1, -1},  // 2^31
      {kMin, 1, -1, -1},
      {kMax, kMax, -1, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "MulDiv(" << c.a << ", " << c.b << ", " << c.c << ")");
    EXPECT_EQ(MulDiv(c.a, c.b, c.c), c.result);
  }
}

TEST(Colour, ColorRefAndPixelSwapRedAndBlue) {
  // Being static_asserts, these also require both conversions to stay usable in constant
  // expressions.
  static_assert(ColorRefToPixel(0x00332211) == 0x00112233);
  static_assert(PixelToColorRef(0xFF112233) == 0x00332211);
  struct Case {
    ColorRef ref;
    Pixel pixel;
  };
  const Case cases[] = {
      {0x000000FF, 0x00FF0000},  // red
      {0x0000FF00, 0x0000FF00},  // green
      {0x00FF0000, 0x000000FF},  // blue
      {0x00FFFFFF, 0x00FFFFFF},
      {0x00000000, 0x00000000},
      {0x00563412, 0x00123456},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << c.ref);
    EXPECT_EQ(ColorRefToPixel(c.ref), c.pixel);
    EXPECT_EQ(PixelToColorRef(c.pixel), c.ref);
    EXPECT_EQ(PixelToColorRef(c.pixel | 0xFF000000u), c.ref);  // alpha dropped
  }
  EXPECT_EQ(ColorRefToPixel(0x02563412), 0x00123456u);  // the flag byte is no alpha
}

TEST(Random, Mt19937MatchesTheReferenceSequenceAndRepeatsAfterReseeding) {
  CMT19937 mt;
  IRandomSource& source = mt;
  EXPECT_EQ(source.Next(), 3499211612u);
  // One output is already taken, so starting at 2 makes 9998 calls and leaves the 10000th for the
  // next check.
  for (int i = 2; i < 10000; ++i) source.Next();
  EXPECT_EQ(source.Next(), 4123659995u);  // the 10000th output for seed 5489

  auto draw = [&source](int n) {
    std::vector<uint32_t> v;
    for (int i = 0; i < n; ++i) v.push_back(source.Next());
    return v;
  };
  source.Seed(5489);
  const std::vector<uint32_t> first = draw(8);
  EXPECT_EQ(first[0], 3499211612u);
  // Eight outputs were drawn since the last seeding; Seed must discard that position as well as
  // set the new value.
  source.Seed(5489);
  EXPECT_EQ(draw(8), first);

  source.Seed(12345);
  const std::vector<uint32_t> other = draw(8);
  EXPECT_NE(other, first);
  source.Seed(12345);
  EXPECT_EQ(draw(8), other);
  EXPECT_EQ(CMT19937(12345).Next(), other[0]);
}

// A full turn is 512 steps and 1.0 is 65536. Index 64 is 45 degrees: 65536 * 0.70711 is 46340.95,
// cut to 46340. Indices wrap modulo 512 for negatives too, so -513 and kMax both land on 511, and
// kMin on 0.
TEST(Cosine, SpotValuesAndWrapping) {
  struct Case {
    int index;
    int32_t value;
  };
  const Case cases[] = {
      {0, 65536},   {1, 65531},    {64, 46340},  {128, 0},      // cos(pi/2) truncates to 0
      {192, -46340}, {256, -65536}, {320, -46340}, {384, 0},
      {448, 46340}, {511, 65531},  {512, 65536}, {576, 46340},
      {-1, 65531},  {-128, 0},     {-256, -65536}, {-512, 65536},
      {-513, 65531}, {kMax, 65531}, {kMin, 65536},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.index);
    EXPECT_EQ(CosineTable256::Get(c.index), c.value);
  }
}

TEST(Cosine, TableIsSymmetric) {
  const int32_t* t = CosineTable256::Table();
  ASSERT_EQ(t, CosineTable256::Table());
  for (int i = 0; i < CosineTable256::kSize; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(t[i], CosineTable256::Get(i));
    // The modulo matters at i = 0, where 512 would be one past the end of the table.
    EXPECT_EQ(t[i], t[(512 - i) % 512]);  // cos(-x) = cos(x)
    // Exact negation holds because values are cut toward zero; rounding down would leave the
    // halves one apart.
    EXPECT_EQ(t[(i + 256) % 512], -t[i]);  // cos(x + pi) = -cos(x)
    if (i > 0 && i <= 256) {
      EXPECT_LT(t[i], t[i - 1]);  // falls over the half turn
    }
  }
}

}  // namespace
}  // namespace hestrel::platform
