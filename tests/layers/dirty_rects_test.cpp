#include "layers/dirty_rects.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace hestrel {
namespace {

using platform::Rect;

std::string Show(const Rect& r) {
  char text[64];
  std::snprintf(text, sizeof text, "{%d,%d,%d,%d}", r.left, r.top, r.right, r.bottom);
  return text;
}

// The rectangles of one enumeration, as text.
std::string Runs(HDirtyRects& d) {
  std::string out;
  Rect r{};
  while (d.NextRect(r)) out += Show(r);
  return out;
}

struct MarkCase {
  const char* name;
  int32_t width, height;
  std::vector<Rect> marks;  // x, y, w, h
  int32_t columns, rows;
  bool whole;
  const char* box;
  const char* runs;
};

void PrintTo(const MarkCase& c, std::ostream* os) { *os << c.name; }

class DirtyRectsMark : public ::testing::TestWithParam<MarkCase> {};

TEST_P(DirtyRectsMark, MarksTheTilesItTouches) {
  const MarkCase& c = GetParam();
  HDirtyRects d;
  d.Init(c.width, c.height);
  EXPECT_EQ(d.Columns(), c.columns);
  EXPECT_EQ(d.Rows(), c.rows);
  for (const Rect& m : c.marks) d.Mark(m.left, m.top, m.right, m.bottom);
  EXPECT_EQ(d.IsWholeScreen(), c.whole);
  EXPECT_EQ(Show(d.GetBoundingBox()), c.box);
  EXPECT_EQ(Runs(d), c.runs);
  // Enumerating again without a reset yields nothing; after one, the same.
  EXPECT_EQ(Runs(d), "");
  d.ResetEnumeration();
  EXPECT_EQ(Runs(d), c.runs);
  d.Clear();
  EXPECT_EQ(d.GetBoundingBox().right, 0);
  EXPECT_EQ(Runs(d), "");
}

INSTANTIATE_TEST_SUITE_P(
    Tracker, DirtyRectsMark,
    ::testing::Values(
        MarkCase{"Nothing", 640, 480, {}, 16, 12, false, "{640,480,0,0}", ""},
        MarkCase{"OddSizeRoundsUp", 650, 490, {}, 17, 13, false, "{680,520,0,0}", ""},
        // The end pixel 40 lies in the second tile.
        MarkCase{"EndPixelIsInclusive", 640, 480, {{0, 0, 40, 40}}, 16, 12, false, "{0,0,80,80}",
                 "{0,0,80,40}{0,40,80,80}"},
        MarkCase{"EndsBelowZero", 640, 480, {{-100, -100, 50, 50}}, 16, 12, false, "{640,480,0,0}", ""},
        MarkCase{"EndOfZeroStillMarks", 640, 480, {{-40, 0, 40, 1}}, 16, 12, false, "{0,0,40,40}",
                 "{0,0,40,40}"},
        MarkCase{"StartPastTheRightEdge", 640, 480, {{640, 0, 10, 10}}, 16, 12, false, "{640,480,0,0}", ""},
        MarkCase{"ZeroSizeMarksItsCorner", 640, 480, {{85, 45, 0, 0}}, 16, 12, false, "{80,40,120,80}",
                 "{80,40,120,80}"},
        // Columns 2-4 and 7 of row 0: two runs.
        MarkCase{"RunsOfOneRow", 640, 480, {{80, 0, 100, 0}, {280, 0, 10, 0}}, 16, 12, false,
                 "{80,0,320,40}", "{80,0,200,40}{280,0,320,40}"},
        // A run that reaches the row's end stops there; rows never merge.
        MarkCase{"RunToTheRowsEnd", 640, 480, {{600, 0, 100, 40}}, 16, 12, false, "{600,0,640,80}",
                 "{600,0,640,40}{600,40,640,80}"},
        // Its last column is 15 and its last row 11: the whole screen, box untouched.
        MarkCase{"ReachingEveryTileIsTheWholeScreen", 640, 480, {{0, 0, 600, 440}}, 16, 12, true,
                 "{0,0,640,480}", "{0,0,640,480}"},
        MarkCase{"WholeScreenIgnoresLaterMarks", 640, 480, {{-5, -5, 700, 700}, {80, 80, 1, 1}}, 16, 12,
                 true, "{0,0,640,480}", "{0,0,640,480}"},
        // The last tile of an odd size reaches past the screen.
        MarkCase{"BoxReachesPastAnOddScreen", 650, 490, {{645, 485, 1, 1}}, 17, 13, false,
                 "{640,480,680,520}", "{640,480,680,520}"},
        MarkCase{"NegativeSizeTouchesNothing", 640, 480, {{200, 200, -100, -100}}, 16, 12, false,
                 "{640,480,0,0}", ""}));

}  // namespace
}  // namespace hestrel
