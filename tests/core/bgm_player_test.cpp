// The music channel on the headless mixer: pending and current pieces of the
// three kinds, fades, the two script waits and the save record.
#include "core/bgm_player.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "core/game_system.h"
#include "core/player_rig.h"
#include "core/texts.h"
#include "platform/app/errlog.h"
#include "platform/audio/audio_rig.h"

namespace hestrel {
namespace {

using platform::audio_test::AudioRig;
using platform::audio_test::Bytes;
using platform::audio_test::DcWav;
using platform::audio_test::OggVorbis;
using platform::audio_test::OneNoteSmf;

// The DC fixtures sit at half scale; a full-volume piece shows 0.5.
constexpr float kLevel = 0.5f;

// A headless platform with a game folder holding a.wav (1000 ms), b.ogg
// (400 ms), m.mid and n.mid (1000 ms each) and the ripped CD track 5
// (1000 ms), and an engine object whose busy count the waits hold.
class BgmPlayerTest : public player_test::PlayerTest {
 protected:
  void SetUp() override {
    PlayerTest::SetUp();
    rig_->Write("a.wav", DcWav(44100, 1000));
    rig_->Write("b.ogg", OggVorbis(44100, 1, std::vector<int16_t>(17640, 8000)));
    rig_->Write("m.mid", OneNoteSmf(960));
    rig_->Write("n.mid", OneNoteSmf(960));
    rig_->Write("CDDA/Track05.wav", DcWav(44100, 1000));
    platform::ErrorLog::Clear();
  }
  // One 16 ms frame followed by the music's update.
  void Frame(HBgmPlayer& m) {
    rig_->Run(16);
    m.Update();
  }

};

// The channel's record, built by hand.
constexpr auto& Record = player_test::ChannelRecordBytes;

TEST_F(BgmPlayerTest, OpeningTheNextPieceLeavesThePlayingOneUntilPlay) {
  HBgmPlayer m;
  m.Open("a.wav");
  EXPECT_FALSE(m.IsPlaying());  // opening only prepares
  EXPECT_EQ(m.CurrentKind(), HBgmPlayer::kNone);
  m.Play(true);
  EXPECT_TRUE(m.IsPlaying());
  EXPECT_EQ(m.CurrentKind(), HBgmPlayer::kStreamed);
  rig_->Run(300);

  m.Open("b.ogg");
  EXPECT_TRUE(m.IsPlaying());  // a.wav plays on
  EXPECT_EQ(m.CurrentName(), "a.wav");
  EXPECT_EQ(m.CurrentSound().GetCurrentPos(), 300);
  EXPECT_EQ(m.PendingName(), "b.ogg");
  EXPECT_EQ(m.PendingKind(), HBgmPlayer::kStreamed);
  CPausableSound* a = &m.CurrentSound();

  m.Play(false);
  EXPECT_FALSE(a->IsPlay());  // the old piece is stopped
  EXPECT_EQ(m.CurrentName(), "b.ogg");
  EXPECT_EQ(m.PendingName(), "");
  EXPECT_EQ(m.PendingKind(), HBgmPlayer::kNone);
  EXPECT_NEAR(m.CurrentSound().GetLength(), 400, 1);
  EXPECT_TRUE(m.IsPlaying());
  // A one-shot streamed piece ends within 100 ms of its end.
  rig_->Run(288);  // 112 ms left
  EXPECT_TRUE(m.IsPlaying());
  rig_->Run(32);
  EXPECT_FALSE(m.IsPlaying());
}

TEST_F(BgmPlayerTest, TheNameSaysWhatIsOpened) {
  struct Case {
    const char* name;
    int kind;  // the pending kind after opening it on a fresh player
  };
  const Case cases[] = {
      {"a.wav", HBgmPlayer::kStreamed},  {"A.WAV", HBgmPlayer::kStreamed},
      {"b.ogg", HBgmPlayer::kStreamed},  {"missing.mp3", HBgmPlayer::kStreamed},
      {"m.mid", HBgmPlayer::kMidi},      {"M.MID", HBgmPlayer::kMidi},
      {":05", HBgmPlayer::kCdTrack},     {"notes.txt", HBgmPlayer::kNone},
      {"noextension", HBgmPlayer::kNone},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HBgmPlayer m;
    m.Open(c.name);
    EXPECT_EQ(m.PendingKind(), c.kind);
    EXPECT_EQ(m.PendingName(), c.name);
  }
}

TEST_F(BgmPlayerTest, AnUnknownExtensionOpensNothingAndPlayStartsTheCurrentPieceAgain) {
  HBgmPlayer m;
  m.Open("a.wav");
  m.Play(false);
  rig_->Run(500);
  m.Open("notes.txt");
  EXPECT_EQ(m.PendingKind(), HBgmPlayer::kNone);
  EXPECT_EQ(m.PendingName(), "notes.txt");
  m.Play(false);
  EXPECT_EQ(m.CurrentName(), "a.wav");
  EXPECT_EQ(m.CurrentSound().GetCurrentPos(), 0);  // from its start
  EXPECT_TRUE(m.IsPlaying());

  // A missing file plays nothing, rather than the previous piece.
  m.Open("missing.wav");
  m.Play(false);
  EXPECT_EQ(m.CurrentName(), "missing.wav");
  EXPECT_FALSE(m.IsPlaying());
  EXPECT_EQ(PeakOver(200), 0.0f);
}

TEST_F(BgmPlayerTest, CdTrackNumbers) {
  struct Case {
    const char* name;
    int track;
    bool logged;
  };
  const Case cases[] = {
      {":5", 5, false},      {":05", 5, false},     {":123", 123, false},
      {":a", 49, false},  // no check that the characters are digits
      {":", 0, true},        {":1234", 0, true},    {":12345", 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    platform::ErrorLog::Clear();
    EXPECT_EQ(HBgmPlayer::TrackNumber(c.name), c.track);
    EXPECT_EQ(platform::ErrorLog::Last(), c.logged ? kTrackNumberError : "");
  }
}

TEST_F(BgmPlayerTest, ACdTrackPlaysFromItsRippedFileAndTheCdClosesForOtherMusic) {
  HBgmPlayer m;
  m.Open(":05");
  EXPECT_TRUE(m.Cd().IsOpen());
  EXPECT_EQ(m.CdTrack(), 5);
  m.Play(true);
  EXPECT_EQ(m.CurrentKind(), HBgmPlayer::kCdTrack);
  EXPECT_TRUE(m.IsPlaying());
  EXPECT_NEAR(PeakOver(1500), kLevel, 0.01f);  // looped over its end
  EXPECT_TRUE(m.IsPlaying());

  m.Open(":1234");  // logs the error and asks for track 0: nothing plays
  EXPECT_EQ(platform::ErrorLog::Last(), kTrackNumberError);
  EXPECT_EQ(m.CdTrack(), 0);
  m.Play(false);
  EXPECT_FALSE(m.IsPlaying());

  m.Open("a.wav");
  m.Play(false);
  EXPECT_FALSE(m.Cd().IsOpen());
  EXPECT_TRUE(m.IsPlaying());
}

TEST_F(BgmPlayerTest, WithoutACddaFolderACdTrackPlaysNothing) {
  std::filesystem::remove_all(std::filesystem::path(rig_->root) / "CDDA");
  HBgmPlayer m;
  m.Open(":05");
  EXPECT_FALSE(m.Cd().IsOpen());
  m.Play(false);
  EXPECT_EQ(m.CurrentKind(), HBgmPlayer::kCdTrack);
  EXPECT_FALSE(m.IsPlaying());
}

TEST_F(BgmPlayerTest, OpeningAMidiPieceStopsTheMidiPieceThatPlays) {
  HBgmPlayer m;
  m.Open("m.mid");
  m.Play(false);
  EXPECT_TRUE(m.IsPlaying());
  m.Open("a.wav");  // another kind: the MIDI piece plays on
  EXPECT_TRUE(m.IsPlaying());
  m.Open("n.mid");  // the one device: stopped
  EXPECT_FALSE(m.IsPlaying());
  m.Play(false);
  EXPECT_EQ(m.CurrentName(), "n.mid");
  EXPECT_TRUE(m.IsPlaying());
  rig_->Run(1100);
  EXPECT_FALSE(m.IsPlaying());  // a one-shot piece ends
}

TEST_F(BgmPlayerTest, AFadeStopsThePieceAtTheUpdateAfterItEnds) {
  struct Case {
    const char* name;
    bool audible;  // checks the level after playing it again
  };
  const Case cases[] = {{"a.wav", true}, {"m.mid", false}, {":05", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HBgmPlayer m;
    m.Open(c.name);
    m.Play(true);
    m.FadeOut(-1);  // the fade-out time, 2000 ms
    EXPECT_TRUE(m.IsFading());
    int frames = 0;
    while (m.IsPlaying() && frames < 300) {
      Frame(m);
      ++frames;
    }
    // The fader is done at the pump that reaches 2000 ms (frame 125); the
    // update after that pump stops the piece.
    EXPECT_EQ(frames, 125);
    EXPECT_FALSE(m.IsFading());
    m.Play(false);
    EXPECT_TRUE(m.IsPlaying());
    if (c.audible) {
      EXPECT_NEAR(PeakOver(200), kLevel, 0.01f);
    }
    m.Stop();
  }
}

TEST_F(BgmPlayerTest, APlayDuringAFadeStartsAtFullVolume) {
  HBgmPlayer m;
  m.Open("a.wav");
  m.Play(true);
  m.FadeOut(400);
  rig_->Run(300);
  m.Play(true);
  EXPECT_FALSE(m.IsFading());
  EXPECT_EQ(m.CurrentSound().GetVolume(), 0);
  for (int i = 0; i < 40; ++i) Frame(m);
  EXPECT_TRUE(m.IsPlaying());
  EXPECT_NEAR(PeakOver(200), kLevel, 0.01f);
}

TEST_F(BgmPlayerTest, WaitsReleaseTheScriptAtTheRightUpdate) {
  enum Op { kUntil, kWhilePlaying };
  struct Case {
    const char* what;
    int32_t stopAfter;  // a.wav (1000 ms, one-shot) stopped after this; -1 never
    bool playing;       // it plays when the wait starts
    Op op;
    int32_t ms;
    int releasedAt;  // the 16 ms frame whose update releases the script
  };
  const Case cases[] = {
      {"until 500", -1, true, kUntil, 500, 32},  // 512 ms is the first time past 500
      {"until 0", -1, true, kUntil, 0, 1},
      {"until -1", -1, false, kUntil, -1, 1},
      {"until 500, nothing plays", -1, false, kUntil, 500, 32},
      {"while playing: by the clock", -1, true, kWhilePlaying, 200, 13},
      {"while playing, 0 ms", -1, true, kWhilePlaying, 0, 1},
      {"while playing, past the end: by the clock", -1, true, kWhilePlaying, 1500, 94},
      {"while playing, stopped earlier: still by the clock", 3, true, kWhilePlaying, 500, 32},
      {"while playing, nothing plays", -1, false, kWhilePlaying, 800, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    HBgmPlayer m;
    m.Open("a.wav");
    m.Play(false);
    if (!c.playing) m.Stop();  // the clock still runs from this Play
    if (c.op == kUntil) {
      m.WaitUntil(c.ms);
    } else {
      m.WaitWhilePlaying(c.ms);
    }
    ASSERT_EQ(Busy(), 1);
    int frame = 0;
    while (Busy() > 0 && frame < 200) {
      Frame(m);
      ++frame;
      if (frame == c.stopAfter) m.Stop();
    }
    EXPECT_EQ(frame, c.releasedAt);
    // Released once only: later updates leave another hold alone.
    game_->HoldScript();
    for (int i = 0; i < 80; ++i) Frame(m);
    EXPECT_EQ(Busy(), 1);
    game_->ReleaseScript();
  }
}

TEST_F(BgmPlayerTest, TheSaveRecordHoldsTheStateOfTheLastSavePoint) {
  HBgmPlayer m;
  platform::MemoryStream fresh;
  ASSERT_TRUE(m.WriteState(fresh));
  EXPECT_EQ(fresh.Bytes(), Record("", "", 2000, 0, 1));

  m.Open("a.wav");
  m.Play(true);
  m.Open("m.mid");
  m.RememberState();
  m.Stop();  // after the save point: not in the record
  platform::MemoryStream out;
  ASSERT_TRUE(m.WriteState(out));
  EXPECT_EQ(out.Bytes(), Record("a.wav", "m.mid", 2000, 1, 1));

  m.Play(false);  // a one-shot piece is not saved as playing
  m.RememberState();
  platform::MemoryStream oneShot;
  ASSERT_TRUE(m.WriteState(oneShot));
  EXPECT_EQ(oneShot.Bytes(), Record("m.mid", "", 2000, 0, 1));

  m.Play(true);
  m.FadeOut(500);  // nor is a fading one
  m.RememberState();
  platform::MemoryStream fading;
  ASSERT_TRUE(m.WriteState(fading));
  EXPECT_EQ(fading.Bytes(), Record("m.mid", "", 2000, 0, 1));
}

TEST_F(BgmPlayerTest, ReadStateReplaysALoopedPieceAndLeavesAOneShotOnePending) {
  {
    SCOPED_TRACE("looped");
    HBgmPlayer m;
    platform::MemoryStream in(Record("a.wav", "b.ogg", 600, 1, 1));
    ASSERT_TRUE(m.ReadState(in));
    EXPECT_TRUE(m.IsPlaying());
    EXPECT_TRUE(m.CurrentSound().GetLoopMode());
    EXPECT_EQ(m.CurrentName(), "a.wav");
    EXPECT_EQ(m.PendingName(), "b.ogg");
    EXPECT_EQ(m.FadeOutTime(), 600);
    rig_->Run(1500);
    EXPECT_TRUE(m.IsPlaying());
    // The restored fade-out time: done at the pump that reaches 600 ms.
    m.FadeOut(-1);
    int frames = 0;
    while (m.IsPlaying() && frames < 300) {
      Frame(m);
      ++frames;
    }
    EXPECT_EQ(frames, 38);
  }
  {
    SCOPED_TRACE("one-shot");
    HBgmPlayer m;
    platform::MemoryStream in(Record(":05", "", 2000, 0, 1));
    ASSERT_TRUE(m.ReadState(in));
    EXPECT_FALSE(m.IsPlaying());
    EXPECT_EQ(m.PendingName(), ":05");  // reopened, not played
    m.Play(false);
    EXPECT_TRUE(m.IsPlaying());
    EXPECT_EQ(m.CurrentKind(), HBgmPlayer::kCdTrack);
  }
  {
    SCOPED_TRACE("not playing, replaced by the saved pending piece");
    HBgmPlayer m;
    platform::MemoryStream in(Record("a.wav", "m.mid", 2000, 0, 1));
    ASSERT_TRUE(m.ReadState(in));
    EXPECT_FALSE(m.IsPlaying());
    EXPECT_EQ(m.PendingName(), "m.mid");
    m.Play(false);
    EXPECT_EQ(m.CurrentKind(), HBgmPlayer::kMidi);
  }
  {
    SCOPED_TRACE("disabled");
    HBgmPlayer m;
    platform::MemoryStream in(Record("a.wav", "", 2000, 1, 0));
    ASSERT_TRUE(m.ReadState(in));
    EXPECT_FALSE(m.IsEnabled());
    EXPECT_FALSE(m.IsPlaying());
    m.Play(true);
    EXPECT_FALSE(m.IsPlaying());
  }
}

TEST_F(BgmPlayerTest, ARoundTripThroughTheRecordPlaysTheLoopedPieceAgain) {
  HBgmPlayer m;
  m.Open("b.ogg");
  m.Play(true);
  m.RememberState();
  platform::MemoryStream out;
  ASSERT_TRUE(m.WriteState(out));

  HBgmPlayer loaded;
  platform::MemoryStream in(out.Bytes());
  ASSERT_TRUE(loaded.ReadState(in));
  EXPECT_EQ(loaded.CurrentName(), "b.ogg");
  EXPECT_TRUE(loaded.IsPlaying());
  EXPECT_TRUE(loaded.CurrentSound().GetLoopMode());
}

TEST_F(BgmPlayerTest, ReadStateLeavesNothingOfTheLiveSession) {
  HBgmPlayer m;
  m.Open("a.wav");
  m.Play(true);
  m.Open("b.ogg");
  m.WaitUntil(100000);
  ASSERT_EQ(Busy(), 1);

  // Saved with no piece at all but "playing" (a Play with nothing opened).
  platform::MemoryStream in(Record("", "", 2000, 1, 1));
  ASSERT_TRUE(m.ReadState(in));
  EXPECT_EQ(m.CurrentName(), "");
  EXPECT_EQ(m.PendingName(), "");
  EXPECT_EQ(m.CurrentKind(), HBgmPlayer::kNone);
  EXPECT_FALSE(m.IsPlaying());  // neither the live b.ogg nor a.wav
  m.Play(false);
  EXPECT_FALSE(m.IsPlaying());
  EXPECT_EQ(PeakOver(200), 0.0f);

  // The waits are dropped without releasing: the busy count comes back with
  // the engine's own record.
  EXPECT_EQ(Busy(), 1);
  for (int i = 0; i < 10; ++i) Frame(m);
  EXPECT_EQ(Busy(), 1);
}

TEST_F(BgmPlayerTest, ADamagedRecordLeavesThePlayerStoppedAndClean) {
  for (const auto& c : player_test::DamagedChannelRecords("b.ogg")) {
    SCOPED_TRACE(c.what);
    HBgmPlayer m;
    m.Open("a.wav");
    m.Play(true);
    m.Open("b.ogg");
    m.FadeOut(300);
    platform::MemoryStream in(c.bytes);
    EXPECT_FALSE(m.ReadState(in));
    EXPECT_FALSE(m.IsPlaying());
    EXPECT_FALSE(m.IsFading());
    EXPECT_EQ(m.CurrentName(), "");
    EXPECT_EQ(m.PendingName(), "");
    EXPECT_EQ(m.CurrentKind(), HBgmPlayer::kNone);
    EXPECT_EQ(m.PendingKind(), HBgmPlayer::kNone);
    EXPECT_TRUE(m.IsEnabled());
    EXPECT_EQ(m.FadeOutTime(), 2000);
    m.Play(true);  // nothing is left to play
    EXPECT_FALSE(m.IsPlaying());
    platform::MemoryStream out;
    ASSERT_TRUE(m.WriteState(out));
    EXPECT_EQ(out.Bytes(), Record("", "", 2000, 0, 1));
  }
}

TEST_F(BgmPlayerTest, TheEnginesReaderPluginIsRegisteredWithBothSounds) {
  game_->plugin_path = "reader.plugin";
  HBgmPlayer m;
  const std::vector<std::string> want = {"reader.plugin"};
  EXPECT_EQ(m.CurrentSound().GetReaderFactory()->Plugins(), want);
  EXPECT_EQ(m.PendingSound().GetReaderFactory()->Plugins(), want);
}

TEST(BgmPlayerWithoutEngine, WaitsAndPlayNeedNoEngineObject) {
  AudioRig r;
  r.Write("a.wav", DcWav(44100, 300));
  HGameSystem* saved = g_system;
  g_system = nullptr;
  {
    HBgmPlayer m;
    m.Open("a.wav");
    m.Play(false);
    m.WaitWhilePlaying(0);
    r.Run(400);
    m.Update();
    EXPECT_FALSE(m.IsPlaying());
  }
  g_system = saved;
}

}  // namespace
}  // namespace hestrel
