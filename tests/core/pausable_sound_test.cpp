// The music channel's streamed sound on the headless mixer: results, pause
// and resume, the stop that takes effect at once, the end test and seeking.
#include "core/pausable_sound.h"

#include <gtest/gtest.h>

#include "platform/audio/audio_rig.h"

namespace hestrel {
namespace {

using platform::audio_test::AudioRig;
using platform::audio_test::DcWav;

// The DC fixture sits at half scale; at full volume the mix shows 0.5.
constexpr float kLevel = 0.5f;

class PausableSoundTest : public ::testing::Test {
 protected:
  void SetUp() override { rig_.Write("a.wav", DcWav(44100, 1000)); }
  AudioRig rig_;
};

TEST_F(PausableSoundTest, ResultsOfOpenPlayPauseAndReplay) {
  CPausableSound s;
  EXPECT_EQ(s.Play(), 2);  // no name yet
  EXPECT_EQ(s.Open("missing.wav"), 1);
  EXPECT_EQ(s.FileName(), "missing.wav");  // kept although it failed
  EXPECT_EQ(s.Play(), 1);
  EXPECT_FALSE(s.IsPlay());

  EXPECT_EQ(s.Open("a.wav"), 0);
  EXPECT_EQ(s.GetLength(), 1000);
  EXPECT_EQ(s.Pause(), 99);   // not playing
  EXPECT_EQ(s.Replay(), 99);  // not paused
  EXPECT_EQ(s.Play(), 0);
  EXPECT_TRUE(s.IsPlay());
  rig_.Run(300);
  EXPECT_EQ(s.Pause(), 0);
  EXPECT_EQ(s.Pause(), 99);  // already paused
  EXPECT_TRUE(s.IsPaused());
  EXPECT_FALSE(s.IsPlay());
  rig_.Run(200);
  EXPECT_EQ(s.GetCurrentPos(), 300);  // held while paused
  EXPECT_EQ(s.Play(), 0);             // as Replay: on from 300
  EXPECT_FALSE(s.IsPaused());
  EXPECT_EQ(s.Replay(), 99);  // playing
  rig_.Run(200);
  EXPECT_EQ(s.GetCurrentPos(), 500);

  EXPECT_EQ(s.Close(), 0);
  EXPECT_EQ(s.FileName(), "");
  EXPECT_FALSE(s.IsPlay());
  EXPECT_EQ(s.Play(), 2);
}

TEST_F(PausableSoundTest, StopTakesEffectAtOnceAndKeepsTheVolume) {
  CPausableSound s;
  ASSERT_EQ(s.Open("a.wav"), 0);
  s.SetVolume(-600);
  ASSERT_EQ(s.Play(), 0);
  rig_.Run(200);
  rig_.audio.SetCapture(true);
  const uint64_t t = rig_.clock.NowMs();
  EXPECT_EQ(s.Stop(), 0);
  // No time passed on the clock: the state is already final.
  EXPECT_EQ(rig_.clock.NowMs(), t);
  EXPECT_FALSE(s.IsPlay());
  EXPECT_EQ(s.GetCurrentPos(), 0);
  EXPECT_EQ(s.GetVolume(), -600);
  rig_.Run(200);
  EXPECT_EQ(rig_.audio.Peak(t + 30, t + 200), 0.0f);  // the mixer's fade is over

  // A stop from the paused state ends the pause as well.
  ASSERT_EQ(s.Play(), 0);
  ASSERT_EQ(s.Pause(), 0);
  s.Stop();
  EXPECT_FALSE(s.IsPaused());
  EXPECT_EQ(s.Replay(), 99);
  EXPECT_EQ(s.GetCurrentPos(), 0);
}

TEST_F(PausableSoundTest, AOneShotPieceEndsWithin100MsOfItsEndAndPlaysAgainFromTheStart) {
  CPausableSound s;
  ASSERT_EQ(s.Open("a.wav"), 0);
  ASSERT_EQ(s.Play(), 0);
  rig_.Run(896);  // 104 ms left
  EXPECT_TRUE(s.IsPlay());
  rig_.Run(16);  // 88 ms left
  EXPECT_FALSE(s.IsPlay());
  EXPECT_EQ(s.GetCurrentPos(), 1000);  // left at its end
  EXPECT_EQ(s.Play(), 0);              // from the beginning
  EXPECT_EQ(s.GetCurrentPos(), 0);
  rig_.Run(1200);  // past the natural end without asking in between
  EXPECT_FALSE(s.IsPlay());
  EXPECT_EQ(s.GetCurrentPos(), 1000);

  // Looped: it plays on over its end.
  s.SetLoopMode(true);
  EXPECT_TRUE(s.GetLoopMode());
  ASSERT_EQ(s.Play(), 0);
  rig_.audio.SetCapture(true);
  const uint64_t t = rig_.clock.NowMs();
  rig_.Run(1500);
  EXPECT_TRUE(s.IsPlay());
  EXPECT_NEAR(rig_.audio.Peak(t + 1100, t + 1400), kLevel, 0.01f);
}

TEST_F(PausableSoundTest, SetCurrentPosClampsAndKeepsThePlayState) {
  struct Case {
    const char* what;
    enum { kStopped, kPlaying, kPaused } state;
    int32_t to;
    int32_t pos;  // the position asked for right after
    bool plays;
  };
  const Case cases[] = {
      {"stopped", Case::kStopped, 400, 400, false},
      {"stopped, past the end", Case::kStopped, 5000, 1000, false},
      {"stopped, negative", Case::kStopped, -5, 0, false},
      {"playing", Case::kPlaying, 700, 700, true},
      {"paused: only the paused position", Case::kPaused, 600, 600, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CPausableSound s;
    ASSERT_EQ(s.Open("a.wav"), 0);
    if (c.state != Case::kStopped) {
      ASSERT_EQ(s.Play(), 0);
      rig_.Run(100);
    }
    if (c.state == Case::kPaused) {
      ASSERT_EQ(s.Pause(), 0);
    }
    EXPECT_EQ(s.SetCurrentPos(c.to), 0);
    EXPECT_EQ(s.GetCurrentPos(), c.pos);
    EXPECT_EQ(s.IsPlay(), c.plays);
    EXPECT_EQ(s.IsPaused(), c.state == Case::kPaused);
    if (c.state == Case::kPaused) {
      ASSERT_EQ(s.Replay(), 0);
      rig_.Run(100);
      EXPECT_EQ(s.GetCurrentPos(), 700);
    }
  }
}

TEST_F(PausableSoundTest, TheReaderFactoryIsSharedWithTheInnerSound) {
  CPausableSound a, b;
  EXPECT_NE(a.GetReaderFactory(), b.GetReaderFactory());  // one each
  auto shared = std::make_shared<platform::CPCMReaderFactory>();
  shared->AddPlugin("reader.plugin");
  a.SetReaderFactory(shared);
  EXPECT_EQ(a.GetReaderFactory(), shared);
  EXPECT_EQ(a.Open("a.wav"), 0);  // the built-in decoders still apply
  EXPECT_EQ(a.Play(), 0);
}

}  // namespace
}  // namespace hestrel
