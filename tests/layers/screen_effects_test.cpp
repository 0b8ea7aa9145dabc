#include "layers/screen_effects.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "layers/pattern_rig.h"

namespace hestrel {
namespace {

using namespace pattern_rig;
using platform::CDIBPlane32;
using platform::Pixel;

constexpr int kW = 64, kH = 48;
constexpr Pixel kWhite = 0x00FFFFFFu;

// What one frame shows: "white" when every pixel is white, else "picture at
// dx,dy" when the frozen picture lies there and the strip it leaves keeps
// what the screen held before; anything else is described as wrong.
std::string Frame(const CDIBPlane32& screen, const std::vector<Pixel>& before,
                  const CDIBPlane32& picture) {
  const std::vector<Pixel> now = PixelsOf(screen);
  if (std::all_of(now.begin(), now.end(), [](Pixel p) { return p == kWhite; })) return "white";
  // The centre is covered by every offset; its pixel tells the offset.
  const Pixel centre = screen.GetPixel(kW / 2, kH / 2);
  if (!(centre & kNewBit)) return "no picture at the centre";
  const int index = static_cast<int>(centre & ~kNewBit);
  const int dx = kW / 2 - index % kW, dy = kH / 2 - index / kW;
  for (int y = 0; y < kH; ++y) {
    for (int x = 0; x < kW; ++x) {
      const int sx = x - dx, sy = y - dy;
      const bool covered = sx >= 0 && sx < kW && sy >= 0 && sy < kH;
      const Pixel want = covered ? picture.GetPixel(sx, sy) : before[size_t(y) * kW + x];
      if (screen.GetPixel(x, y) != want)
        return "wrong pixel at " + std::to_string(x) + "," + std::to_string(y);
    }
  }
  return "picture at " + std::to_string(dx) + "," + std::to_string(dy);
}

// The frames the layer manager shows with flash step s: the effect at levels
// s, 2s, ... up to 256, the last at 256.
std::vector<std::string> Frames(int entry, int step, CDIBPlane32& screen,
                                const CDIBPlane32& picture) {
  std::vector<std::string> frames;
  for (int level = 0; level < 256;) {
    level = std::min(256, level + step);
    const std::vector<Pixel> before = PixelsOf(screen);
    EXPECT_EQ(ScreenEffectFor(entry)(screen, picture, level), 0);
    frames.push_back(Frame(screen, before, picture));
  }
  return frames;
}

// n frames of one kind.
struct Run {
  int n;
  std::string frame;
};
std::vector<std::string> Runs(std::initializer_list<Run> runs) {
  std::vector<std::string> frames;
  for (const Run& r : runs) frames.insert(frames.end(), r.n, r.frame);
  return frames;
}
std::string At(int dx, int dy) {
  return "picture at " + std::to_string(dx) + "," + std::to_string(dy);
}
const std::string kPicture = At(0, 0), kWhiteFrame = "white";

// The offsets of a shake over steps 1..32 with flash step 8: +20 for steps
// 1-3, -20 for 4-7, +15, -15, +10, -10, +5, -5 for four steps each, 0 at 32.
std::vector<std::string> ShakeSteps1To32(bool vertical) {
  std::vector<std::string> frames;
  const auto at = [&](int d) { return vertical ? At(0, d) : At(d, 0); };
  frames.insert(frames.end(), 3, at(20));
  for (int d : {-20, 15, -15, 10, -10, 5, -5}) frames.insert(frames.end(), 4, at(d));
  frames.push_back(at(0));
  return frames;
}

TEST(ScreenEffects, FramesFollowTheMasksAndOffsets) {
  struct Case {
    int entry, step;
    std::vector<std::string> frames;
  };
  const Case cases[] = {
      {101, 8, Runs({{31, kWhiteFrame}, {1, kPicture}})},
      {102, 8, Runs({{13, kWhiteFrame}, {5, kPicture}, {13, kWhiteFrame}, {1, kPicture}})},
      {103, 8,
       Runs({{7, kWhiteFrame},
             {4, kPicture},
             {8, kWhiteFrame},
             {4, kPicture},
             {8, kWhiteFrame},
             {1, kPicture}})},
      {104, 8,
       Runs({{5, kWhiteFrame},
             {3, kPicture},
             {6, kWhiteFrame},
             {3, kPicture},
             {6, kWhiteFrame},
             {3, kPicture},
             {5, kWhiteFrame},
             {1, kPicture}})},
      {105, 8, ShakeSteps1To32(true)},
      {106, 8, ShakeSteps1To32(false)},
      {105,
       32,
       {At(0, -20), At(0, 15), At(0, -15), At(0, 10), At(0, -10), At(0, 5), At(0, -5), kPicture}},
      // The default step: step 31, then 32.
      {101, 255, {kWhiteFrame, kPicture}},
      {102, 255, {kWhiteFrame, kPicture}},
      {103, 255, {kWhiteFrame, kPicture}},
      {104, 255, {kWhiteFrame, kPicture}},
      {105, 255, {At(0, -5), kPicture}},
      {106, 255, {At(-5, 0), kPicture}},
      {105, 300, {kPicture}},
  };
  const CDIBPlane32 picture = NewPicture(kW, kH);
  for (const Case& c : cases) {
    CDIBPlane32 screen = OldPicture(kW, kH);
    screen.SetFillColor(0);
    EXPECT_EQ(Frames(c.entry, c.step, screen, picture), c.frames)
        << "entry " << c.entry << " step " << c.step;
    // A flash leaves white as the screen's fill colour; a shake leaves it.
    EXPECT_EQ(screen.GetFillColor(), c.entry <= 104 ? kWhite : 0u) << "entry " << c.entry;
  }
}

// Levels outside 0..256 given directly: 300 is step 32, -5 step 0.
TEST(ScreenEffects, LevelsOutsideTheRangeTakeTheEndSteps) {
  struct Case {
    int entry, level;
    std::string frame;
  };
  const Case cases[] = {
      {101, -5, kWhiteFrame}, {101, 300, kPicture}, {104, 7, kWhiteFrame},
      {105, -5, At(0, 20)},   {105, 300, kPicture}, {106, -5, At(20, 0)},
  };
  const CDIBPlane32 picture = NewPicture(kW, kH);
  for (const Case& c : cases) {
    CDIBPlane32 screen = OldPicture(kW, kH);
    const std::vector<Pixel> before = PixelsOf(screen);
    ScreenEffectFor(c.entry)(screen, picture, c.level);
    EXPECT_EQ(Frame(screen, before, picture), c.frame)
        << "entry " << c.entry << " level " << c.level;
  }
}

}  // namespace
}  // namespace hestrel
