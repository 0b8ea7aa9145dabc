// When the SDL window draws a frame: the rule on its own, without a display.
#include "platform/sdl/present_tracker.h"

#include <gtest/gtest.h>

namespace hestrel::platform::sdl {
namespace {

TEST(PresentTracker, DrawsOnlyWhenThePictureTheWindowOrTheOverlayChanged) {
  struct Step {
    const char* name;
    bool invalidate;   // the picture or the window changed before the frame
    uint64_t overlay;  // the frame's overlay fingerprint
    bool drawn;
  };
  const Step steps[] = {
      {"the first frame", false, 7, true},
      {"the same frame again", false, 7, false},
      {"and again", false, 7, false},
      {"the overlay changed (a hover)", false, 8, true},
      {"the overlay back as it was", false, 7, true},
      {"the picture changed", true, 7, true},
      {"the next frame unchanged", false, 7, false},
      {"the window and the overlay changed", true, 9, true},
      {"unchanged after both", false, 9, false},
  };
  PresentTracker tracker;
  for (const Step& step : steps) {
    if (step.invalidate) tracker.Invalidate();
    EXPECT_EQ(tracker.Take(step.overlay), step.drawn) << step.name;
  }
}

TEST(PresentTracker, FingerprintsTellContentsApart) {
  auto of = [](std::initializer_list<int> values) {
    Fingerprint f;
    for (int v : values) f.Add(v);
    return f.Value();
  };
  EXPECT_EQ(of({1, 2, 3}), of({1, 2, 3}));
  EXPECT_NE(of({1, 2, 3}), of({1, 3, 2})) << "order counts";
  EXPECT_NE(of({1, 2}), of({1, 2, 0})) << "length counts";
  EXPECT_NE(of({}), of({0}));
}

}  // namespace
}  // namespace hestrel::platform::sdl
