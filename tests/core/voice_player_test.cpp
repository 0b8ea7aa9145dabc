// The voice channel on the headless mixer: switching voices, restarts, fades,
// the two script waits and the save record.
#include "core/voice_player.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "core/game_system.h"
#include "core/player_rig.h"
#include "platform/audio/audio_rig.h"

namespace hestrel {
namespace {

using platform::audio_test::AudioRig;
using platform::audio_test::Bytes;
using platform::audio_test::DcWav;

// The DC fixtures sit at half scale; a full-volume voice shows 0.5.
constexpr float kLevel = 0.5f;

// A headless platform with two voices in the game folder (a.wav 1000 ms,
// b.wav 400 ms) and an engine object whose busy count the waits hold.
class VoicePlayerTest : public player_test::PlayerTest {
 protected:
  void SetUp() override {
    PlayerTest::SetUp();
    rig_->Write("a.wav", DcWav(44100, 1000));
    rig_->Write("b.wav", DcWav(44100, 400));
  }
  // One 16 ms frame followed by the voice's update.
  void Frame(HVoicePlayer& v) {
    rig_->Run(16);
    v.Update();
  }

};

// The channel's record, built by hand.
constexpr auto& Record = player_test::ChannelRecordBytes;

TEST_F(VoicePlayerTest, PlaySwitchesToTheOpenedVoiceAndReleasesTheOldOne) {
  HVoicePlayer v;
  v.Open("a.wav");
  EXPECT_FALSE(v.IsPlaying());  // opening only prepares
  v.Play(false);
  EXPECT_TRUE(v.IsPlaying());
  EXPECT_EQ(v.CurrentName(), "a.wav");
  EXPECT_EQ(v.PendingName(), "");
  rig_->Run(100);

  v.Open("b.wav");
  EXPECT_TRUE(v.IsPlaying());  // a keeps playing
  EXPECT_EQ(v.CurrentName(), "a.wav");
  EXPECT_EQ(v.CurrentSound().GetLength(), 1000);
  EXPECT_EQ(v.PendingName(), "b.wav");
  platform::CSound* a = &v.CurrentSound();

  v.Play(false);
  EXPECT_EQ(v.CurrentName(), "b.wav");
  EXPECT_EQ(v.PendingName(), "");
  EXPECT_EQ(v.CurrentSound().GetLength(), 400);
  EXPECT_EQ(v.CurrentSound().GetCurrentPos(), 0);
  EXPECT_TRUE(v.IsPlaying());
  EXPECT_FALSE(a->IsLoaded());  // the old voice's buffer is freed
}

TEST_F(VoicePlayerTest, PlayAgainStartsTheVoiceFromItsBeginning) {
  HVoicePlayer v;
  v.Open("a.wav");
  v.Play(false);
  rig_->Run(600);
  EXPECT_EQ(v.CurrentSound().GetCurrentPos(), 600);
  v.Play(false);  // while it plays: again from 0, for its whole length
  EXPECT_EQ(v.CurrentSound().GetCurrentPos(), 0);
  rig_->Run(990);
  EXPECT_TRUE(v.IsPlaying());
  rig_->Run(20);
  EXPECT_FALSE(v.IsPlaying());
  v.Play(false);  // after its natural end: again from its beginning
  EXPECT_TRUE(v.IsPlaying());
  EXPECT_EQ(v.CurrentSound().GetCurrentPos(), 0);
  EXPECT_EQ(v.CurrentName(), "a.wav");
}

TEST_F(VoicePlayerTest, AVoiceThatFailsToLoadPlaysNothingRatherThanThePreviousOne) {
  HVoicePlayer v;
  v.Open("a.wav");
  v.Play(false);
  v.Open("missing.wav");
  v.Play(false);
  EXPECT_EQ(v.CurrentName(), "missing.wav");
  EXPECT_FALSE(v.IsPlaying());
  rig_->audio.SetCapture(true);
  const uint64_t t = rig_->clock.NowMs();
  rig_->Run(200);
  EXPECT_EQ(rig_->audio.Peak(t + 30, t + 200), 0.0f);
}

TEST_F(VoicePlayerTest, StopEndsTheVoiceAtOnceAndItIsNotSavedAsPlaying) {
  HVoicePlayer v;
  v.Open("a.wav");
  v.Play(true);
  rig_->Run(200);
  v.Stop();
  EXPECT_FALSE(v.IsPlaying());
  EXPECT_EQ(v.CurrentSound().GetCurrentPos(), 0);
  v.RememberState();
  platform::MemoryStream out;
  ASSERT_TRUE(v.WriteState(out));
  EXPECT_EQ(out.Bytes(), Record("a.wav", "", 2000, 0, 1));
}

TEST_F(VoicePlayerTest, FadeOutStopsAfterTheFadeAndTheNextPlayIsAtFullVolume) {
  HVoicePlayer v;
  v.Open("a.wav");
  v.Play(true);
  v.FadeOut(-1);  // the fade-out time, 2000 ms
  EXPECT_TRUE(v.IsFading());
  int frames = 0;
  while (v.IsPlaying() && frames < 300) {
    Frame(v);
    ++frames;
  }
  // The fader reports done at the pump that reaches 2000 ms (frame 125); the
  // update after that pump stops the voice.
  EXPECT_EQ(frames, 125);
  EXPECT_FALSE(v.IsFading());
  EXPECT_EQ(v.CurrentSound().GetVolume(), -10000);

  v.Play(false);
  EXPECT_EQ(v.CurrentSound().GetVolume(), 0);
  rig_->audio.SetCapture(true);
  const uint64_t t = rig_->clock.NowMs();
  rig_->Run(200);
  EXPECT_NEAR(rig_->audio.Peak(t + 50, t + 150), kLevel, 0.01f);

}

TEST_F(VoicePlayerTest, WaitsReleaseTheScriptAtTheRightUpdate) {
  enum Op { kUntil, kWhilePlaying };
  struct Case {
    const char* what;
    bool playing;  // a.wav (1000 ms) plays when the wait starts
    Op op;
    int32_t ms;
    int releasedAt;  // the 16 ms frame whose update releases the script
  };
  const Case cases[] = {
      {"until 500", true, kUntil, 500, 32},  // 512 ms is the first time past 500
      {"until 0", true, kUntil, 0, 1},
      {"until -1", false, kUntil, -1, 1},
      {"until 500, nothing plays", false, kUntil, 500, 32},
      {"while playing: until the voice ends", true, kWhilePlaying, 200, 63},
      {"while playing, 0 ms: until the voice ends", true, kWhilePlaying, 0, 63},
      {"while playing, nothing plays: by the clock", false, kWhilePlaying, 200, 13},
      {"while playing, nothing plays, 0 ms", false, kWhilePlaying, 0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    HVoicePlayer v;
    v.Open("a.wav");
    v.Play(false);
    if (!c.playing) v.Stop();  // the clock still runs from this Play
    if (c.op == kUntil) {
      v.WaitUntil(c.ms);
    } else {
      v.WaitWhilePlaying(c.ms);
    }
    ASSERT_EQ(Busy(), 1);
    int frame = 0;
    while (Busy() > 0 && frame < 200) {
      Frame(v);
      ++frame;
    }
    EXPECT_EQ(frame, c.releasedAt);
    // Released once only: later updates leave another hold alone.
    game_->HoldScript();
    for (int i = 0; i < 80; ++i) Frame(v);
    EXPECT_EQ(Busy(), 1);
    game_->ReleaseScript();
  }
}

TEST_F(VoicePlayerTest, TheSaveRecordHoldsTheStateOfTheLastSavePoint) {
  HVoicePlayer v;
  platform::MemoryStream fresh;
  ASSERT_TRUE(v.WriteState(fresh));
  EXPECT_EQ(fresh.Bytes(), Record("", "", 2000, 0, 1));

  v.Open("a.wav");
  v.Play(true);
  v.Open("b.wav");
  v.RememberState();
  v.Stop();  // after the save point: not in the record
  platform::MemoryStream out;
  ASSERT_TRUE(v.WriteState(out));
  EXPECT_EQ(out.Bytes(), Record("a.wav", "b.wav", 2000, 1, 1));

  v.Play(true);
  v.FadeOut(500);  // a fading voice is not saved as playing
  v.RememberState();
  platform::MemoryStream fading;
  ASSERT_TRUE(v.WriteState(fading));
  EXPECT_EQ(fading.Bytes(), Record("b.wav", "", 2000, 0, 1));
}

TEST_F(VoicePlayerTest, ReadStateReplaysALoopedVoiceAndReopensAOneShotOne) {
  {
    SCOPED_TRACE("looped");
    HVoicePlayer v;
    platform::MemoryStream in(Record("a.wav", "b.wav", 700, 1, 1));
    ASSERT_TRUE(v.ReadState(in));
    EXPECT_TRUE(v.IsPlaying());
    EXPECT_TRUE(v.CurrentSound().GetLoopMode());
    EXPECT_EQ(v.CurrentName(), "a.wav");
    EXPECT_EQ(v.PendingName(), "b.wav");
    EXPECT_EQ(v.FadeOutTime(), 700);
    rig_->Run(1500);
    EXPECT_TRUE(v.IsPlaying());
  }
  {
    SCOPED_TRACE("one-shot");
    HVoicePlayer v;
    platform::MemoryStream in(Record("a.wav", "", 2000, 0, 1));
    ASSERT_TRUE(v.ReadState(in));
    EXPECT_FALSE(v.IsPlaying());
    EXPECT_EQ(v.PendingName(), "a.wav");  // reopened, not played
    v.Play(false);
    EXPECT_TRUE(v.IsPlaying());
    EXPECT_EQ(v.CurrentName(), "a.wav");
  }
  {
    SCOPED_TRACE("disabled");
    HVoicePlayer v;
    platform::MemoryStream in(Record("a.wav", "", 2000, 1, 0));
    ASSERT_TRUE(v.ReadState(in));
    EXPECT_FALSE(v.IsEnabled());
    EXPECT_FALSE(v.IsPlaying());
    v.Play(true);
    EXPECT_FALSE(v.IsPlaying());
  }
}

TEST_F(VoicePlayerTest, ReadStateLeavesNothingOfTheLiveSession) {
  HVoicePlayer v;
  v.Open("a.wav");
  v.Play(true);
  v.Open("b.wav");
  v.WaitUntil(100000);
  ASSERT_EQ(Busy(), 1);

  // Saved with no voice at all but "playing" (a Play with nothing opened).
  platform::MemoryStream in(Record("", "", 2000, 1, 1));
  ASSERT_TRUE(v.ReadState(in));
  EXPECT_EQ(v.CurrentName(), "");
  EXPECT_EQ(v.PendingName(), "");
  EXPECT_FALSE(v.IsPlaying());  // neither the live b.wav nor a.wav
  v.Play(false);
  EXPECT_FALSE(v.IsPlaying());

  // The waits are dropped without releasing: the busy count comes back with
  // the engine's own record.
  EXPECT_EQ(Busy(), 1);
  for (int i = 0; i < 10; ++i) Frame(v);
  EXPECT_EQ(Busy(), 1);
}

TEST_F(VoicePlayerTest, ADamagedRecordLeavesThePlayerStoppedAndClean) {
  for (const auto& c : player_test::DamagedChannelRecords("b.wav")) {
    SCOPED_TRACE(c.what);
    HVoicePlayer v;
    v.Open("a.wav");
    v.Play(true);
    v.Open("b.wav");
    v.FadeOut(300);
    platform::MemoryStream in(c.bytes);
    EXPECT_FALSE(v.ReadState(in));
    EXPECT_FALSE(v.IsPlaying());
    EXPECT_FALSE(v.IsFading());
    EXPECT_EQ(v.CurrentName(), "");
    EXPECT_EQ(v.PendingName(), "");
    EXPECT_TRUE(v.IsEnabled());
    EXPECT_EQ(v.FadeOutTime(), 2000);
    v.Play(true);  // nothing is left to play
    EXPECT_FALSE(v.IsPlaying());
    platform::MemoryStream out;
    ASSERT_TRUE(v.WriteState(out));
    EXPECT_EQ(out.Bytes(), Record("", "", 2000, 0, 1));
  }
}

TEST_F(VoicePlayerTest, TheEnginesReaderPluginIsRegisteredWithBothSounds) {
  game_->plugin_path = "reader.plugin";
  HVoicePlayer v;
  v.Open("a.wav");
  const std::vector<std::string> want = {"reader.plugin"};
  EXPECT_EQ(v.CurrentSound().GetReaderFactory()->Plugins(), want);
  v.Play(false);  // the other sound is now the current one
  EXPECT_EQ(v.CurrentSound().GetReaderFactory()->Plugins(), want);
  EXPECT_TRUE(v.IsPlaying());
}

TEST(VoicePlayerWithoutEngine, WaitsAndPlayNeedNoEngineObject) {
  AudioRig r;
  r.Write("a.wav", DcWav(44100, 300));
  HGameSystem* saved = g_system;
  g_system = nullptr;
  {
    HVoicePlayer v;
    v.Open("a.wav");
    v.Play(false);
    v.WaitWhilePlaying(0);
    r.Run(400);
    v.Update();
    EXPECT_FALSE(v.IsPlaying());
  }
  g_system = saved;
}

}  // namespace
}  // namespace hestrel
