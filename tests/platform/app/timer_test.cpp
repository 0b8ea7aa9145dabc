/*
 * Drives the frame and elapsed timers with a fake clock that moves only when a test advances it or
 * something sleeps on it, so the expected times are exact. At 60 FPS frame n is due n * 1000 / 60
 * ms after the schedule's start, rounded down.
 */
#include "platform/app/timer.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/headless/headless.h"

namespace hestrel::platform {
namespace {

using headless::HeadlessPlatform;
using headless::MakeHeadless;

struct ClockRig {
  std::unique_ptr<HeadlessPlatform> owned = MakeHeadless();
  // Bound before owned is moved from, so the member order matters. The move leaves the platform
  // object where it is, and the reference holds while scope keeps it alive.
  headless::FakeClock& clock = owned->fakeClock();
  ScopedPlatform scope{std::move(owned)};
};

TEST(FrameTimer, SixtyFramesPerSecondSleepsToTheScheduleWithoutDrift) {
  ClockRig r;
  CFrameTimer t;
  t.SetFPS(60);
  std::vector<uint64_t> times;
  for (int i = 0; i < 6; ++i) {
    t.WaitFrame();
    times.push_back(r.clock.NowMs());
  }
  // Rounding each due time from the start avoids drift: six sleeps of a fixed 16 ms would end at
  // 96, not 100.
  EXPECT_EQ(times, (std::vector<uint64_t>{16, 33, 50, 66, 83, 100}));
  for (int i = 0; i < 54; ++i) t.WaitFrame();
  EXPECT_EQ(r.clock.NowMs(), 1000u);  // 60 frames, one second exactly
  EXPECT_FALSE(t.IsSkip());
}

TEST(FrameTimer, WorkInsideTheFrameShortensTheSleep) {
  ClockRig r;
  CFrameTimer t;
  t.SetFPS(60);
  r.clock.Advance(10);
  // Empties the record so that it holds WaitFrame's sleep alone: 16 - 10 = 6.
  r.clock.ClearSleeps();
  t.WaitFrame();
  EXPECT_EQ(r.clock.Sleeps(), (std::vector<uint64_t>{6}));
}

TEST(FrameTimer, ModeratelyLateFramesCatchUpWithoutSleeping) {
  ClockRig r;
  CFrameTimer t;
  t.SetFPS(60);
  r.clock.Advance(100);  // frames 1..6 are due by 100 ms
  r.clock.ClearSleeps();
  for (int i = 0; i < 5; ++i) t.WaitFrame();
  EXPECT_TRUE(r.clock.Sleeps().empty());
  EXPECT_EQ(r.clock.NowMs(), 100u);
  t.WaitFrame();  // frame 6 is due at exactly 100 ms
  EXPECT_TRUE(r.clock.Sleeps().empty());
  t.WaitFrame();  // frame 7 at 116
  EXPECT_EQ(r.clock.NowMs(), 116u);
}

TEST(FrameTimer, SkipFlagAtThreeFramesLate) {
  ClockRig r;
  CFrameTimer t;
  t.SetFPS(60);
  r.clock.Advance(16 + 49);  // frame 1 due at 16: 49 ms late, under three periods (50)
  t.WaitFrame();
  EXPECT_FALSE(t.IsSkip());
  r.clock.Advance(17 + 1);  // frame 2 due at 33, now 83: 50 ms late
  t.WaitFrame();
  EXPECT_TRUE(t.IsSkip());
}

TEST(FrameTimer, MoreThan249msLateRestartsTheSchedule) {
  ClockRig r;
  CFrameTimer t;
  t.SetFPS(60);
  r.clock.Advance(16 + 250);  // frame 1 is 250 ms late
  t.WaitFrame();
  EXPECT_EQ(r.clock.NowMs(), 266u);
  t.WaitFrame();  // the new schedule starts at 266
  EXPECT_EQ(r.clock.NowMs(), 282u);
}

TEST(FrameTimer, Exactly249msLateIsStillCaughtUp) {
  ClockRig r2;
  CFrameTimer t2;
  t2.SetFPS(60);
  r2.clock.Advance(16 + 249);
  t2.WaitFrame();
  t2.WaitFrame();
  // Frame 2 was due at 33, so it passes without a sleep; a schedule restarted at 265 would have
  // slept to 281.
  EXPECT_EQ(r2.clock.NowMs(), 265u);
}

TEST(ElapsedTimer, CountsFromItsReset) {
  ClockRig r;
  r.clock.Advance(1234);
  ElapsedTimer e;
  // The 1234 ms before construction do not count.
  EXPECT_EQ(e.Get(), 0u);
  r.clock.SleepMs(40);
  EXPECT_EQ(e.Get(), 40u);
  e.Reset();
  r.clock.Advance(5);
  EXPECT_EQ(e.Get(), 5u);
  EXPECT_EQ(r.clock.TickCount(), 1234u + 45u);
}

}  // namespace
}  // namespace hestrel::platform
