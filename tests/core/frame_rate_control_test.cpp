#include "core/frame_rate_control.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/headless/headless.h"

namespace hestrel {
namespace {

using platform::ScopedPlatform;
using platform::headless::HeadlessPlatform;
using platform::headless::MakeHeadless;

// The controller as the frame loop sets it up: constructed with period 50,
// initialised, then switched to 16 ms, 60 fps and cap 199 and reset.
struct Rig {
  std::unique_ptr<HeadlessPlatform> owned = MakeHeadless();
  HeadlessPlatform& hp = *owned;
  ScopedPlatform scope{std::move(owned)};
  HFrameRateControl frc;

  Rig() {
    frc.Init();
    frc.SetPeriod(16);
    frc.SetFPS(60);
    frc.SetSpeedCap(199);
    frc.Reset();
  }
  void Frame(uint32_t ms) {
    hp.fakeClock().Advance(ms);
    frc.Sample();
  }
};

TEST(FrameRateControl, ConstructorPeriodAndResetState) {
  HFrameRateControl fresh;
  EXPECT_EQ(fresh.GetPeriod(), 50u);

  Rig r;
  EXPECT_EQ(r.frc.GetAverage(), 16u);
  EXPECT_EQ(r.frc.GetSum(), 16 * 32);
  EXPECT_EQ(r.frc.GetSpeedFactor(), 100u);
  EXPECT_EQ(r.frc.GetRingIndex(), 0);
  for (uint32_t slot : r.frc.GetRing()) EXPECT_EQ(slot, 16u);
}

TEST(FrameRateControl, LongFrameMovesTheTimesButNotTheAverage) {
  Rig r;
  r.Frame(16);
  const auto ring = r.frc.GetRing();
  const int index = r.frc.GetRingIndex();
  const uint32_t average = r.frc.GetAverage();

  r.Frame(250);
  EXPECT_EQ(r.frc.GetLastFrameDuration(), 250u);
  EXPECT_EQ(r.frc.GetCurrentTime(), 266u);
  EXPECT_EQ(r.frc.GetCurrentFrame(), 266u / 16);
  EXPECT_EQ(r.frc.GetPreviousFrame(), 1u);
  EXPECT_EQ(r.frc.GetRing(), ring);
  EXPECT_EQ(r.frc.GetRingIndex(), index);
  EXPECT_EQ(r.frc.GetAverage(), average);
  EXPECT_EQ(r.frc.GetSpeedFactor(), 100u);

  // 200 is already left out; 199 is taken.
  r.Frame(200);
  EXPECT_EQ(r.frc.GetRingIndex(), index);
  r.Frame(199);
  EXPECT_EQ(r.frc.GetRingIndex(), index + 1);
}

TEST(FrameRateControl, RunOf33msFramesFollowsTheRunningMean) {
  Rig r;
  // Averages after each 33 ms frame. The 32nd sample (ring index 31) takes
  // away the ring's first slot (33) instead of the average, so it leaves the
  // sum unchanged.
  const std::vector<uint32_t> expected = {16, 17, 17, 18, 18, 19, 19, 19, 20, 20, 21,
                                          21, 21, 22, 22, 22, 23, 23, 23, 24, 24, 24,
                                          25, 25, 25, 25, 26, 26, 26, 26, 26, 26, 27};
  for (size_t i = 0; i < expected.size(); ++i) {
    r.Frame(33);
    EXPECT_EQ(r.frc.GetAverage(), expected[i]) << "after frame " << i + 1;
  }
  EXPECT_EQ(r.frc.GetRingIndex(), 1);
  EXPECT_EQ(r.frc.GetSpeedFactor(), 27u * 100 / 16);

  for (int i = 0; i < 300; ++i) r.Frame(33);
  EXPECT_EQ(r.frc.GetAverage(), 33u);
  EXPECT_EQ(r.frc.GetSpeedFactor(), 199u);  // 33 * 100 / 16 = 206, held at the cap
}

TEST(FrameRateControl, SpikeThenZeroFramesDoesNotWrapTheSum) {
  Rig r;
  // Each round puts a 199 ms frame into the ring's first slot, then 31 frames
  // of 0 ms; at the last slot that 199 is taken away from a sum that has
  // decayed below it.
  for (int round = 0; round < 4; ++round) {
    r.Frame(199);
    for (int i = 0; i < 31; ++i) {
      r.Frame(0);
      ASSERT_GE(r.frc.GetSum(), 0);
      ASSERT_LT(r.frc.GetAverage(), 200u) << "round " << round << " frame " << i;
    }
  }
  EXPECT_LT(r.frc.GetSpeedFactor(), 199u);
}

TEST(FrameRateControl, FirstSampleAfterIdleCarriesTheIdleTime) {
  Rig r;
  r.Frame(16);
  r.hp.fakeClock().Advance(1000);  // frames without samples
  r.frc.Sample();
  EXPECT_EQ(r.frc.GetLastFrameDuration(), 1000u);
}

TEST(FrameRateControl, InitRunsTheFrameTimerAtThePeriodsRate) {
  ScopedPlatform scope(MakeHeadless());
  auto& clock = static_cast<HeadlessPlatform&>(scope.get()).fakeClock();
  HFrameRateControl frc;
  frc.Init();  // period 50: 20 frames per second
  frc.WaitFrame();
  EXPECT_EQ(clock.NowMs(), 50u);
  frc.SetPeriod(16);
  frc.SetFPS(60);
  frc.WaitFrame();
  EXPECT_EQ(clock.NowMs(), 66u);
}

}  // namespace
}  // namespace hestrel
