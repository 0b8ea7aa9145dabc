// The sound-effect table on the headless mixer: definition files, the
// multi-object and one-object play rules, groups, fades and the save record.
#include "core/sound_effects.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/game_system.h"
#include "core/player_rig.h"
#include "platform/audio/audio_rig.h"

namespace hestrel {
namespace {

using platform::audio_test::AudioRig;
using platform::audio_test::Bytes;
using platform::audio_test::DcWav;

// The DC fixtures sit at half scale; a full-volume sound shows 0.5.
constexpr float kLevel = 0.5f;

// A definition file image from its lines.
Bytes Hse(const std::vector<std::string>& lines) {
  Bytes b;
  for (const std::string& l : lines) {
    b.insert(b.end(), l.begin(), l.end());
    b.push_back('\r');
    b.push_back('\n');
  }
  return b;
}

// The record: enabled as int32, the set name as a string record, then the
// two integer lists (int32 count, the values), little-endian.
Bytes Record(int32_t enabled, const std::string& name, const std::vector<int32_t>& playing,
             const std::vector<int32_t>& fades, bool withLists = true) {
  Bytes b;
  auto put32 = [&b](int32_t v) {
    const uint32_t u = static_cast<uint32_t>(v);
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(u >> (8 * i)));
  };
  put32(enabled);
  put32(static_cast<int32_t>(name.size() + 1));
  b.insert(b.end(), name.begin(), name.end());
  b.push_back(0);
  if (!withLists) return b;
  for (const auto* list : {&playing, &fades}) {
    put32(static_cast<int32_t>(list->size()));
    for (int32_t v : *list) put32(v);
  }
  return b;
}

// A headless platform with effects in the folder se\ of the game folder
// (long.wav 1000 ms, short.wav 200 ms) and an engine object.
class SoundEffectsTest : public player_test::PlayerTest {
 protected:
  void SetUp() override {
    PlayerTest::SetUp();
    rig_->Write("se/long.wav", DcWav(44100, 1000));
    rig_->Write("se/short.wav", DcWav(44100, 200));
  }
  // Writes se\test.hse and loads it.
  void LoadTable(HSoundEffects& t, const std::vector<std::string>& lines) {
    rig_->Write("se/test.hse", Hse(lines));
    t.Load("se\\test.hse");
  }
  // One 16 ms frame followed by the table's update.
  void Frame(HSoundEffects& t) {
    rig_->Run(16);
    t.Update();
  }
  // Frames until entry n no longer plays after an update (at most limit).
  int FramesUntilSilent(HSoundEffects& t, int32_t n, int limit = 400) {
    int frames = 0;
    while (t.IsPlaying(n) && frames < limit) {
      Frame(t);
      ++frames;
    }
    return frames;
  }
  float PeakOver(uint64_t ms) { return PlayerTest::PeakOver(ms, 30); }

};

// ---- Reading definitions ----

TEST_F(SoundEffectsTest, ADefinitionFileFindsItsEffectsInItsOwnFolder) {
  HSoundEffects t;
  LoadTable(t, {
                   "$SEF=\"long.wav\",\"short.wav\"",
                   "$SEF=\"\",\"missing.wav\"",
                   "#SEE=1,9",  // 9 is outside the table
                   "#SES=1,2,-1,5",
                   "#SEM=0,3",
                   "#SET=0,750",
                   "#SEP=1",
                   "#SEG=0,3,1,3",
               });
  EXPECT_EQ(t.SetName(), "se\\test.hse");
  ASSERT_EQ(t.Count(), 4);
  EXPECT_EQ(t.Entry(0)->Name(), "se\\long.wav");
  EXPECT_EQ(t.Entry(1)->Name(), "se\\short.wav");
  EXPECT_EQ(t.Entry(2)->Name(), "");  // an empty value never sounds
  EXPECT_EQ(t.Entry(3)->Name(), "");  // cleared when its preload failed
  EXPECT_EQ(t.Entry(4), nullptr);

  EXPECT_FALSE(t.Entry(0)->IsOneObject());
  EXPECT_TRUE(t.Entry(1)->IsOneObject());
  EXPECT_EQ(t.Entry(1)->QueueLimit(), 2);
  EXPECT_EQ(t.Entry(0)->MinimumFrames(), 3);
  EXPECT_EQ(t.Entry(0)->FramesSinceStart(), 3);  // the first start is allowed at once
  EXPECT_EQ(t.Entry(1)->FramesSinceStart(), 1);
  EXPECT_EQ(t.Entry(0)->FadeOutTime(), 750);
  EXPECT_EQ(t.Entry(1)->FadeOutTime(), 2000);
  EXPECT_EQ(t.Entry(0)->Group(), 3);
  EXPECT_EQ(t.Entry(1)->Group(), 3);
  EXPECT_EQ(t.Entry(2)->Group(), -1);
  // Preloaded: entry 0; not: entry 1 (#SEP) and the silent ones.
  EXPECT_EQ(t.Entry(0)->InstanceCount(), 1u);
  EXPECT_TRUE(t.Entry(0)->Instance(0).IsLoaded());
  EXPECT_EQ(t.Entry(1)->InstanceCount(), 0u);
  EXPECT_EQ(t.Entry(3)->InstanceCount(), 0u);
  EXPECT_FALSE(t.Entry(0)->IsPlaying());  // loading does not play

  // Silent entries and numbers outside the table do nothing.
  for (int32_t n : {2, 3, -1, 4}) {
    t.Play(n);
    t.PlayLoop(n);
    EXPECT_FALSE(t.IsPlaying(n)) << n;
  }
  t.FadeOut(7, -1);
  t.Stop(-3);
  t.Play(1);  // loaded on its first play
  EXPECT_TRUE(t.IsPlaying(1));
}

TEST_F(SoundEffectsTest, AnIncompleteRecordEndsTheReadingWhereTheKeyRequires) {
  struct Case {
    const char* what;
    std::vector<std::string> keys;
    int32_t limit;     // entry 0's queue limit
    int32_t frames;    // entry 0's minimum frames
    int32_t fade;      // entry 0's fade-out time
    int32_t group;     // entry 0's group
    bool prepared;     // preloaded, frames since start = minimum frames
  };
  const std::vector<std::string> all = {"#SES=0,4", "#SEM=0,5", "#SET=0,600", "#SEG=0,7"};
  auto with = [&all](size_t i, const std::string& line) {
    std::vector<std::string> keys = all;
    keys[i] = line;
    return keys;
  };
  const Case cases[] = {
      {"whole records", all, 4, 5, 600, 7, true},
      {"odd #SES", with(0, "#SES=0,4,1"), 4, 1, 2000, -1, false},
      {"odd #SEM", with(1, "#SEM=0,5,1"), 4, 5, 2000, -1, false},
      {"odd #SET is only dropped", with(2, "#SET=0,600,1"), 4, 5, 600, 7, true},
      {"odd #SEG", with(3, "#SEG=0,7,1"), 4, 5, 600, 7, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::string> lines = {"$SEF=\"long.wav\",\"short.wav\""};
    lines.insert(lines.end(), c.keys.begin(), c.keys.end());
    HSoundEffects t;
    LoadTable(t, lines);
    ASSERT_EQ(t.Count(), 2);
    HSoundEffect& e = *t.Entry(0);
    EXPECT_EQ(e.QueueLimit(), c.limit);
    EXPECT_EQ(e.MinimumFrames(), c.frames);
    EXPECT_EQ(e.FadeOutTime(), c.fade);
    EXPECT_EQ(e.Group(), c.group);
    EXPECT_EQ(e.InstanceCount(), c.prepared ? 1u : 0u);
    EXPECT_EQ(t.Entry(1)->InstanceCount(), c.prepared ? 1u : 0u);
    EXPECT_EQ(e.FramesSinceStart(), c.prepared ? c.frames : 1);
  }
}

TEST_F(SoundEffectsTest, LoadChoosesByExtensionAndReadingStartsFromAnEmptyTable) {
  HSoundEffects t;
  LoadTable(t, {"$SEF=\"long.wav\""});
  ASSERT_EQ(t.Count(), 1);
  t.PlayLoop(0);

  t.Load("se\\Short.WAV");  // appended with the defaults, not loaded
  ASSERT_EQ(t.Count(), 2);
  EXPECT_EQ(t.Entry(1)->Name(), "se\\Short.WAV");
  EXPECT_EQ(t.Entry(1)->InstanceCount(), 0u);
  EXPECT_EQ(t.SetName(), "se\\test.hse");
  t.Load("se\\notes.txt");
  EXPECT_EQ(t.Count(), 2);
  t.Play(1);
  EXPECT_TRUE(t.IsPlaying(1));

  t.Load("se\\missing.hse");  // read as no definitions; the old entries go
  EXPECT_EQ(t.Count(), 0);
  EXPECT_EQ(t.SetName(), "se\\missing.hse");
  EXPECT_EQ(PeakOver(200), 0.0f);

  const char* const lines[] = {"$SEF=\"se\\short.wav\",\"long.wav\""};
  t.LoadFromLines(lines);
  EXPECT_EQ(t.SetName(), "dummy.hse");
  ASSERT_EQ(t.Count(), 2);
  EXPECT_EQ(t.Entry(0)->Name(), "se\\short.wav");  // used as it stands
  EXPECT_EQ(t.Entry(0)->InstanceCount(), 1u);
  EXPECT_EQ(t.Entry(1)->Name(), "");  // not in the game folder itself

  t.Clear();
  EXPECT_EQ(t.Count(), 0);
  EXPECT_EQ(t.SetName(), "");
}

// ---- Playing ----

TEST_F(SoundEffectsTest, AMultiObjectEffectStartsANewSoundAtMostEveryMinimumFrames) {
  HSoundEffects t;
  LoadTable(t, {"$SEF=\"short.wav\",\"short.wav\"", "#SEM=1,3"});
  HSoundEffect& once = *t.Entry(0);
  HSoundEffect& slow = *t.Entry(1);
  ASSERT_EQ(once.InstanceCount(), 1u);  // the preloaded one, which never plays

  t.Play(0);
  t.Play(0);  // the same frame: dropped
  EXPECT_EQ(once.InstanceCount(), 2u);
  EXPECT_FALSE(once.Instance(0).IsPlay());
  EXPECT_TRUE(once.Instance(1).IsPlay());
  Frame(t);
  t.Play(0);  // one frame later: allowed
  EXPECT_EQ(once.InstanceCount(), 3u);

  t.Play(1);
  EXPECT_EQ(slow.InstanceCount(), 2u);
  for (int frame = 1; frame <= 3; ++frame) {
    Frame(t);
    t.Play(1);
    EXPECT_EQ(slow.InstanceCount(), frame < 3 ? 2u : 3u) << frame;
  }

  // Finished sounds are released at the updates; the first one stays.
  rig_->Run(300);
  t.Update();
  EXPECT_FALSE(t.IsPlaying(0));
  EXPECT_EQ(once.InstanceCount(), 1u);
  EXPECT_EQ(slow.InstanceCount(), 1u);
  EXPECT_TRUE(once.Instance(0).IsLoaded());
}

TEST_F(SoundEffectsTest, AOneObjectEffectQueuesRequestsUpToItsLimit) {
  struct Case {
    const char* what;
    const char* limit;  // the #SES line
    int extraPlays;     // requests while it plays
    int plays;          // how often the 200 ms sound plays in all
  };
  const Case cases[] = {
      {"limit 0: nothing is queued", "", 3, 1},
      {"limit 2: two more plays", "#SES=0,2", 4, 3},
      {"no limit", "#SES=0,-1", 3, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    HSoundEffects t;
    LoadTable(t, {"$SEF=\"short.wav\"", "#SEE=0", c.limit});
    HSoundEffect& e = *t.Entry(0);
    t.Play(0);
    rig_->Run(48);
    for (int i = 0; i < c.extraPlays; ++i) t.Play(0);
    EXPECT_EQ(e.InstanceCount(), 1u);
    // Each queued play starts at the first update after the previous one
    // ended: 13 frames a play (the first one began 3 frames early).
    const int frames = FramesUntilSilent(t, 0);
    EXPECT_EQ(frames, 13 * c.plays - 3);
    EXPECT_EQ(e.Queued(), 0);
    EXPECT_EQ(e.InstanceCount(), 1u);
  }
}

TEST_F(SoundEffectsTest, AQueuedLoopHoldsOffRequestsOnlyUntilItStarts) {
  HSoundEffects t;
  LoadTable(t, {"$SEF=\"short.wav\",\"short.wav\"", "#SEE=0,1", "#SES=1,2"});
  {
    SCOPED_TRACE("limit 0: a looped request while playing queues nothing");
    t.Play(0);
    t.PlayLoop(0);
    EXPECT_EQ(t.Entry(0)->Queued(), 0);
    t.Stop(0);
    t.Play(0);  // not dropped
    EXPECT_TRUE(t.IsPlaying(0));
    t.Stop(0);
  }
  {
    SCOPED_TRACE("limit 2");
    HSoundEffect& e = *t.Entry(1);
    t.Play(1);
    t.PlayLoop(1);
    EXPECT_EQ(e.Queued(), 1);
    EXPECT_TRUE(e.IsQueuedLoop());
    t.Play(1);  // dropped behind the looped request
    EXPECT_EQ(e.Queued(), 1);
    rig_->Run(220);
    t.Update();  // the looped request starts
    EXPECT_TRUE(e.Instance(0).GetLoopMode());
    EXPECT_EQ(e.Queued(), 0);
    EXPECT_FALSE(e.IsQueuedLoop());
    rig_->Run(500);
    t.Update();
    EXPECT_TRUE(t.IsPlaying(1));
    t.Play(1);  // taken again
    EXPECT_EQ(e.Queued(), 1);
    // Stop keeps the queue: the waiting play starts at the next update.
    t.Stop(1);
    EXPECT_FALSE(t.IsPlaying(1));
    t.Update();
    EXPECT_TRUE(t.IsPlaying(1));
    EXPECT_FALSE(e.Instance(0).GetLoopMode());
    EXPECT_EQ(e.Queued(), 0);
  }
}

TEST_F(SoundEffectsTest, PlayStopsThePlayingMembersOfItsGroupItselfIncluded) {
  HSoundEffects t;
  LoadTable(t, {"$SEF=\"long.wav\",\"long.wav\",\"long.wav\",\"long.wav\"", "#SEE=2",
                "#SEG=0,3,1,3,2,3"});
  t.PlayLoop(0);
  t.PlayLoop(1);
  t.PlayLoop(2);
  t.PlayLoop(3);  // no group
  for (int32_t n = 0; n < 4; ++n) EXPECT_TRUE(t.IsPlaying(n)) << n;  // PlayLoop stops none
  rig_->Run(300);

  t.Play(2);  // a one-object member that plays: stopped, then started again
  EXPECT_FALSE(t.IsPlaying(0));
  EXPECT_FALSE(t.IsPlaying(1));
  EXPECT_TRUE(t.IsPlaying(2));
  EXPECT_EQ(t.Entry(2)->Queued(), 0);
  EXPECT_EQ(t.Entry(2)->Instance(0).GetCurrentPos(), 0);
  EXPECT_FALSE(t.Entry(2)->Instance(0).GetLoopMode());
  EXPECT_TRUE(t.IsPlaying(3));
  EXPECT_FALSE(t.Entry(0)->IsLoopedPlaying());
  EXPECT_TRUE(t.Entry(3)->IsLoopedPlaying());
}

// ---- Fades ----

TEST_F(SoundEffectsTest, FadeOutUsesTheEntrysTimeAndTheEntryComesBackAtFullVolume) {
  HSoundEffects t;
  LoadTable(t, {"$SEF=\"long.wav\",\"long.wav\",\"long.wav\"", "#SEE=2", "#SET=2,500"});
  HSoundEffect& e = *t.Entry(2);
  t.PlayLoop(2);
  t.FadeOut(2, -1);
  EXPECT_TRUE(e.IsFading());
  // The fader is done at the pump that reaches 500 ms (frame 32); that
  // frame's update stops the entry.
  EXPECT_EQ(FramesUntilSilent(t, 2), 32);
  EXPECT_FALSE(e.IsFading());
  EXPECT_FALSE(e.IsLoopedPlaying());
  EXPECT_EQ(e.FaderCount(), 0u);
  t.Play(2);
  EXPECT_EQ(e.Instance(0).GetVolume(), 0);
  EXPECT_NEAR(PeakOver(150), kLevel, 0.01f);
  t.Stop(2);

  // A multi-object entry fades every sound it holds, over 2000 ms.
  t.PlayLoop(0);
  Frame(t);
  t.PlayLoop(0);
  t.FadeOut(0, -1);
  EXPECT_EQ(t.Entry(0)->FaderCount(), 3u);
  EXPECT_EQ(FramesUntilSilent(t, 0), 125);
  EXPECT_EQ(t.Entry(0)->InstanceCount(), 1u);

  // With no sound at all the entry stops at the next update.
  HSoundEffect& bare = *t.Entry(1);
  bare.Stop();
  t.Load("se\\short.wav");
  t.FadeOut(3, 100);
  EXPECT_TRUE(t.Entry(3)->IsFading());
  t.Update();
  EXPECT_FALSE(t.Entry(3)->IsFading());
}

TEST_F(SoundEffectsTest, APlayDuringAFadeEndsItAndStartsAtFullVolume) {
  struct Case {
    const char* what;
    const char* kind;  // the #SEE line, or none
    bool looped;
  };
  const Case cases[] = {
      {"one object, once", "#SEE=0", false},
      {"one object, looped", "#SEE=0", true},
      {"a new object per start", "", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    HSoundEffects t;
    LoadTable(t, {"$SEF=\"long.wav\"", c.kind});
    HSoundEffect& e = *t.Entry(0);
    auto play = [&] { c.looped ? t.PlayLoop(0) : t.Play(0); };
    play();
    t.FadeOut(0, 1000);
    const uint64_t fadeStart = rig_->clock.NowMs();
    for (int i = 0; i < 6; ++i) Frame(t);  // about 100 ms into the fade
    play();
    EXPECT_FALSE(e.IsFading());
    EXPECT_EQ(e.FaderCount(), 0u);
    EXPECT_EQ(e.IsLoopedPlaying(), c.looped);
    EXPECT_TRUE(t.IsPlaying(0));
    for (size_t i = 0; i < e.InstanceCount(); ++i) EXPECT_EQ(e.Instance(i).GetVolume(), 0) << i;
    // At full volume now and past the time the cut fade would have ended.
    EXPECT_NEAR(PeakOver(150), kLevel, 0.01f);
    while (rig_->clock.NowMs() < fadeStart + 1000) Frame(t);
    EXPECT_TRUE(t.IsPlaying(0));
    EXPECT_NEAR(PlayerTest::PeakOver(60, 0), kLevel, 0.01f);
    // And the entry still sounds the next time it plays.
    t.Stop(0);
    t.Update();
    play();
    EXPECT_NEAR(PeakOver(100), kLevel, 0.01f);
    t.Stop(0);
  }
}

// ---- Save record ----

TEST_F(SoundEffectsTest, TheSaveRecordHoldsTheStateOfTheLastSavePoint) {
  HSoundEffects t;
  platform::MemoryStream fresh;
  ASSERT_TRUE(t.WriteState(fresh));
  EXPECT_EQ(fresh.Bytes(), Record(1, "", {}, {}));

  LoadTable(t, {"$SEF=\"long.wav\",\"short.wav\",\"long.wav\"", "#SET=1,300"});
  t.PlayLoop(0);
  t.Play(1);     // once: not saved as playing
  t.PlayLoop(2);
  t.FadeOut(2, 100);  // fading: not saved as playing
  t.RememberState();
  t.Stop(0);  // after the save point: not in the record
  platform::MemoryStream out;
  ASSERT_TRUE(t.WriteState(out));
  EXPECT_EQ(out.Bytes(), Record(1, "se\\test.hse", {1, 0, 0}, {2000, 300, 2000}));

  const char* const lines[] = {"$SEF=\"se\\long.wav\""};
  t.LoadFromLines(lines);
  t.PlayLoop(0);
  t.RememberState();
  platform::MemoryStream dummy;
  ASSERT_TRUE(t.WriteState(dummy));
  EXPECT_EQ(dummy.Bytes(), Record(1, "dummy.hse", {1}, {2000}));
  // Loading it looks for a file of that name, which is not there.
  platform::MemoryStream in(dummy.Bytes());
  ASSERT_TRUE(t.ReadState(in));
  EXPECT_EQ(t.SetName(), "dummy.hse");
  EXPECT_EQ(t.Count(), 0);
}

TEST_F(SoundEffectsTest, ReadStateRestartsLoopedEntriesAndTakesOnlyWhatAllListsHold) {
  rig_->Write("se/test.hse", Hse({"$SEF=\"long.wav\",\"long.wav\",\"long.wav\""}));
  struct Case {
    const char* what;
    int32_t enabled;
    std::vector<int32_t> playing, fades;
    std::vector<bool> wantPlaying;
    std::vector<int32_t> wantFades;
  };
  const Case cases[] = {
      {"one list per entry", 1, {1, 0, 5}, {100, 200, 300}, {true, false, true}, {100, 200, 300}},
      {"short playing list", 1, {0, 1}, {100, 200, 300}, {false, true, false}, {100, 200, 2000}},
      {"short fade list", 1, {1, 1, 1}, {100}, {true, false, false}, {100, 2000, 2000}},
      {"lists longer than the table", 1, {1, 1, 1, 1, 1}, {9, 9, 9, 9, 9},
       {true, true, true}, {9, 9, 9}},
      {"disabled", 0, {1, 0, 0}, {100, 200, 300}, {true, false, false}, {100, 200, 300}},
      {"enabled only when exactly 1", 2, {0, 0, 0}, {1, 2, 3}, {false, false, false}, {1, 2, 3}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    HSoundEffects t;
    const char* const live[] = {"$SEF=\"se\\short.wav\""};
    t.LoadFromLines(live);
    t.PlayLoop(0);
    platform::MemoryStream in(Record(c.enabled, "se\\test.hse", c.playing, c.fades));
    ASSERT_TRUE(t.ReadState(in));
    EXPECT_EQ(t.SetName(), "se\\test.hse");
    EXPECT_EQ(t.RememberedName(), "se\\test.hse");
    ASSERT_EQ(t.Count(), 3);
    for (int32_t n = 0; n < 3; ++n) {
      EXPECT_EQ(t.IsPlaying(n), c.wantPlaying[n]) << n;
      EXPECT_EQ(t.Entry(n)->FadeOutTime(), c.wantFades[n]) << n;
    }
    rig_->Run(1500);  // looped: still playing past the sound's length
    for (int32_t n = 0; n < 3; ++n) EXPECT_EQ(t.IsPlaying(n), c.wantPlaying[n]) << n;
    EXPECT_EQ(t.IsEnabled(), c.enabled == 1);
    t.StopAll();
    t.Update();  // a restart counts as a start: the next one needs a frame
    t.Play(1);
    EXPECT_EQ(t.IsPlaying(1), c.enabled == 1);
  }
}

TEST_F(SoundEffectsTest, AnEmptySavedNameReadsNoListsAndKeepsTheTableStopped) {
  HSoundEffects t;
  LoadTable(t, {"$SEF=\"long.wav\""});
  t.PlayLoop(0);
  Bytes bytes = Record(0, "", {}, {}, false);
  bytes.insert(bytes.end(), {2, 0, 0, 0});  // whatever follows is not taken
  platform::MemoryStream in(bytes);
  ASSERT_TRUE(t.ReadState(in));
  EXPECT_EQ(t.Count(), 1);
  EXPECT_FALSE(t.IsPlaying(0));
  EXPECT_FALSE(t.IsEnabled());
  EXPECT_EQ(in.Remaining(), 4u);
}

TEST_F(SoundEffectsTest, ADamagedRecordLeavesTheTableStoppedAndClean) {
  rig_->Write("se/test.hse", Hse({"$SEF=\"long.wav\",\"long.wav\""}));
  const Bytes good = Record(0, "se\\test.hse", {1, 1}, {500, 500});
  Bytes hugeCount = good;
  hugeCount[20] = 0xFF;  // the playing list's count
  hugeCount[23] = 0x7F;
  Bytes negativeCount = good;
  for (int i = 32; i < 36; ++i) negativeCount[i] = 0xFF;  // the fade list's count
  Bytes hugeLength = good;
  hugeLength[7] = 0x7F;
  struct Case {
    const char* what;
    Bytes bytes;
  };
  const Case cases[] = {
      {"empty", {}},
      {"cut in the enabled flag", Bytes(good.begin(), good.begin() + 3)},
      {"cut in the name", Bytes(good.begin(), good.begin() + 12)},
      {"no lists", Bytes(good.begin(), good.begin() + 20)},
      {"cut in the first list", Bytes(good.begin(), good.begin() + 28)},
      {"last value short", Bytes(good.begin(), good.end() - 1)},
      {"list count past the end", hugeCount},
      {"negative list count", negativeCount},
      {"name length past the end", hugeLength},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    HSoundEffects t;
    LoadTable(t, {"$SEF=\"long.wav\",\"long.wav\""});
    t.PlayLoop(0);
    t.PlayLoop(1);
    t.FadeOut(1, 300);
    platform::MemoryStream in(c.bytes);
    EXPECT_FALSE(t.ReadState(in));
    EXPECT_EQ(t.Count(), 0);
    EXPECT_EQ(t.SetName(), "");
    EXPECT_EQ(t.RememberedName(), "");
    EXPECT_TRUE(t.IsEnabled());
    EXPECT_EQ(PeakOver(100), 0.0f);
    platform::MemoryStream out;
    ASSERT_TRUE(t.WriteState(out));
    EXPECT_EQ(out.Bytes(), Record(1, "", {}, {}));
  }
}

TEST_F(SoundEffectsTest, EverySoundTakesTheEnginesReaderPlugin) {
  game_->plugin_path = "reader.plugin";
  HSoundEffects t;
  LoadTable(t, {"$SEF=\"short.wav\""});
  t.Play(0);
  const std::vector<std::string> want = {"reader.plugin"};
  HSoundEffect& e = *t.Entry(0);
  ASSERT_EQ(e.InstanceCount(), 2u);
  for (size_t i = 0; i < 2; ++i) EXPECT_EQ(e.Instance(i).GetReaderFactory()->Plugins(), want);
}

}  // namespace
}  // namespace hestrel
