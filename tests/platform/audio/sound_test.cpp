// Whole-file and streamed sounds and the volume fader, on the headless mixer
// driven by the fake clock.
#include "platform/audio/sound.h"

#include <gtest/gtest.h>

#include "platform/app/errlog.h"
#include "platform/audio/audio_rig.h"
#include "platform/audio/midi.h"

namespace hestrel::platform {
namespace {

using audio_test::AudioRig;
using audio_test::DcWav;
using audio_test::OneNoteSmf;
using audio_test::Pcm16Wav;

// The DC fixtures sit at half scale; a full-volume sound shows 0.5.
constexpr float kLevel = 0.5f;

TEST(SoundGain, HundredthsOfADecibelToGain) {
  struct Case {
    int32_t v;
    float gain;
  };
  for (const Case& c : {Case{0, 1.0f}, Case{-600, 0.501187f}, Case{-2000, 0.1f},
                        Case{-6000, 0.001f}, Case{-9999, 1.0012e-5f}, Case{-10000, 0.0f},
                        Case{-12000, 0.0f}, Case{300, 1.0f}}) {
    EXPECT_NEAR(DbToGain(c.v), c.gain, c.gain * 1e-4f) << c.v;
  }
  EXPECT_EQ(DbToGain(-10000), 0.0f);  // exact silence, not merely small
}

TEST(CSoundPlay, NaturalEndStopsAndRewindsToTheStart) {
  AudioRig r;
  r.Write("a.wav", DcWav(44100, 1000));
  CSound s;
  ASSERT_EQ(s.Load("a.wav"), 0);
  EXPECT_EQ(s.GetLength(), 1000);
  ASSERT_EQ(s.Play(), 0);
  r.clock.Advance(999);
  EXPECT_TRUE(s.IsPlay());
  EXPECT_EQ(s.GetCurrentPos(), 999);
  r.clock.Advance(2);
  EXPECT_FALSE(s.IsPlay());
  EXPECT_EQ(s.GetCurrentPos(), 0);
  // Played again it starts from its beginning and lasts its whole length.
  ASSERT_EQ(s.Play(), 0);
  r.clock.Advance(990);
  EXPECT_TRUE(s.IsPlay());
  EXPECT_EQ(s.GetCurrentPos(), 990);
}

TEST(CSoundPlay, StopTakesEffectAtOnceAndTheMixerFadesOutOver25Ms) {
  AudioRig r;
  r.Write("a.wav", DcWav(44100, 2000));
  CSound s;
  ASSERT_EQ(s.Load("a.wav"), 0);
  s.SetVolume(-600);
  ASSERT_EQ(s.Play(), 0);
  r.clock.Advance(400);
  r.audio.SetCapture(true);
  r.clock.ClearSleeps();
  EXPECT_EQ(s.Stop(), 0);
  // Logically stopped, rewound and at its volume without any waiting.
  EXPECT_FALSE(s.IsPlay());
  EXPECT_EQ(s.GetCurrentPos(), 0);
  EXPECT_EQ(s.GetVolume(), -600);
  EXPECT_TRUE(r.clock.Sleeps().empty());
  r.clock.Advance(100);
  const float full = kLevel * DbToGain(-600);
  EXPECT_NEAR(r.audio.Peak(400, 401), full, 0.01f);        // the tail starts where it was
  EXPECT_LT(r.audio.Peak(412, 413), full * 0.5f);          // halfway down in decibels
  EXPECT_GT(r.audio.Peak(412, 413), 0.0f);
  EXPECT_EQ(r.audio.Peak(426, 500), 0.0f);                 // silent after 25 ms
}

TEST(CSoundPlay, PlayRestartsPauseKeepsThePlaceAndPositionsCanBeSet) {
  AudioRig r;
  r.Write("a.wav", DcWav(44100, 1000));
  CSound s;
  ASSERT_EQ(s.Load("a.wav"), 0);
  s.Play();
  r.clock.Advance(300);
  s.Play();  // playing: again from the beginning
  EXPECT_EQ(s.GetCurrentPos(), 0);
  r.clock.Advance(200);
  EXPECT_EQ(s.GetCurrentPos(), 200);

  EXPECT_EQ(s.Pause(), 0);
  EXPECT_FALSE(s.IsPlay());
  r.clock.Advance(500);
  EXPECT_EQ(s.GetCurrentPos(), 200);
  EXPECT_EQ(s.Replay(), 0);
  r.clock.Advance(100);
  EXPECT_EQ(s.GetCurrentPos(), 300);
  EXPECT_NE(s.Replay(), 0);  // not paused

  s.Stop();
  EXPECT_EQ(s.SetCurrentPos(900), 0);
  s.Play();  // stopped: from the current position
  r.clock.Advance(99);
  EXPECT_TRUE(s.IsPlay());
  r.clock.Advance(2);
  EXPECT_FALSE(s.IsPlay());
  EXPECT_EQ(s.SetCurrentPos(5000), 0);  // clamped to the length
  EXPECT_EQ(s.GetCurrentPos(), 1000);
}

TEST(CSoundPlay, LoopedSoundWrapsAroundAndResamplesFromItsOwnRate) {
  AudioRig r;
  r.Write("a.wav", DcWav(22050, 1000));
  CSound s;
  ASSERT_EQ(s.Load("a.wav"), 0);
  EXPECT_EQ(s.GetLength(), 1000);
  s.SetLoopMode(true);
  s.Play();
  r.audio.SetCapture(true);
  r.clock.Advance(2500);
  EXPECT_TRUE(s.IsPlay());
  EXPECT_EQ(s.GetCurrentPos(), 500);
  EXPECT_NEAR(r.audio.Peak(900, 1100), kLevel, 0.001f);  // no gap at the seam
  s.SetLoopMode(false);
  r.clock.Advance(499);
  EXPECT_TRUE(s.IsPlay());
  r.clock.Advance(2);
  EXPECT_FALSE(s.IsPlay());
}

TEST(CSoundPlay, StereoAndResampledSoundsKeepTheirShape) {
  AudioRig r;
  // Left at +half, right at -half, 11025 Hz.
  std::vector<int16_t> s16;
  for (int i = 0; i < 11025; ++i) {
    s16.push_back(16384);
    s16.push_back(-16384);
  }
  r.Write("st.wav", Pcm16Wav(11025, 2, s16));
  CSound s;
  ASSERT_EQ(s.Load("st.wav"), 0);
  r.audio.SetCapture(true);
  s.Play();
  r.clock.Advance(100);
  const auto& c = r.audio.Captured();
  ASSERT_GE(c.size(), 2000u);
  EXPECT_NEAR(c[1000], 0.5f, 1e-4f);
  EXPECT_NEAR(c[1001], -0.5f, 1e-4f);
}

TEST(SoundFader, LowersTheVolumeLinearlyInDecibelsAtEachPump) {
  AudioRig r;
  r.Write("a.wav", DcWav(44100, 5000));
  CSound s;
  ASSERT_EQ(s.Load("a.wav"), 0);
  s.SetVolume(-2000);
  s.Play();
  SoundFader f(&s);
  f.FadeOut(1000);
  EXPECT_TRUE(f.IsFading());
  struct Step {
    uint64_t advance;
    int32_t volume;
    bool fading;
  };
  // Nothing moves between pumps; each pump sets the level for its time.
  int32_t before = -2000;
  for (const Step& st : {Step{250, -4000, true}, Step{250, -6000, true}, Step{499, -9992, true},
                         Step{1, -10000, false}}) {
    r.clock.Advance(st.advance);
    EXPECT_EQ(s.GetVolume(), before);
    r.pump.PumpMessage();
    EXPECT_EQ(s.GetVolume(), st.volume);
    EXPECT_EQ(f.IsFading(), st.fading);
    before = st.volume;
  }
  // The sound goes on at silence until its owner stops it.
  EXPECT_TRUE(s.IsPlay());
  r.Run(100);
  EXPECT_EQ(s.GetVolume(), -10000);
  f.Stop();
  EXPECT_EQ(s.GetVolume(), 0);
}

TEST(SoundFader, ZeroTimeSilencesAtOnce) {
  AudioRig r;
  r.Write("a.wav", DcWav(44100, 500));
  CSound s;
  ASSERT_EQ(s.Load("a.wav"), 0);
  SoundFader f(&s);
  f.FadeOut(0);
  EXPECT_FALSE(f.IsFading());
  EXPECT_EQ(s.GetVolume(), -10000);
}

TEST(SoundFader, AFadedSoundPlaysAudiblyAgain) {
  AudioRig r;
  r.Write("a.wav", DcWav(44100, 300));
  CSound s;
  ASSERT_EQ(s.Load("a.wav"), 0);
  r.audio.SetCapture(true);
  {
    // An effect's fader: made for the fade, deleted when the effect stops.
    auto f = std::make_unique<SoundFader>(&s);
    s.Play();
    f->FadeOut(100);
    r.Run(112);
    EXPECT_FALSE(f->IsFading());
    s.Stop();
    EXPECT_EQ(s.GetVolume(), -10000);
    f.reset();
  }
  EXPECT_EQ(s.GetVolume(), 0);
  r.clock.Advance(100);
  const uint64_t t = r.clock.NowMs();
  s.Play();
  r.clock.Advance(50);
  EXPECT_NEAR(r.audio.Peak(t, t + 50), kLevel, 0.001f);
}

TEST(CSoundLoad, MissingOrUnreadableFilesGiveASilentSoundAndOneLogLine) {
  AudioRig r;
  r.Write("junk.wav", audio_test::Bytes(200, 0x5A));
  r.Write("song.mid", OneNoteSmf(480));
  audio_test::Bytes truncatedHeader = DcWav(44100, 10);
  truncatedHeader.resize(30);
  r.Write("short.wav", truncatedHeader);
  r.Write("se/nine.wav", Pcm16Wav(44100, 9, std::vector<int16_t>(9 * 100, 1000)));
  struct Case {
    const char* name;
    const char* log;  // the one line, or none for a file that is not there
  };
  const Case cases[] = {
      {"missing.wav", nullptr},
      {"junk.wav", "sound: cannot play junk.wav: not a WAV, Ogg Vorbis or MP3 file"},
      {"song.mid", "sound: cannot play song.mid: a MIDI file plays only as music"},
      {"short.wav", "sound: cannot play short.wav: damaged format chunk"},
      {"se\\nine.wav", "sound: cannot play se\\nine.wav: 9 channels, at most 8"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<std::string> want =
        c.log ? std::vector<std::string>{c.log} : std::vector<std::string>{};
    ErrorLog::Clear();
    CSound s;
    EXPECT_NE(s.Load(c.name), 0);
    EXPECT_FALSE(s.IsLoaded());
    EXPECT_NE(s.Play(), 0);
    EXPECT_FALSE(s.IsPlay());
    EXPECT_EQ(s.GetLength(), 0);
    EXPECT_EQ(s.Stop(), 0);
    EXPECT_EQ(ErrorLog::History(), want);
    // A streamed sound says the same.
    ErrorLog::Clear();
    CStreamSound stream;
    EXPECT_FALSE(stream.Open(c.name, false));
    EXPECT_EQ(ErrorLog::History(), want);
  }
  // A failed load also drops what was loaded before.
  r.Write("a.wav", DcWav(44100, 100));
  CSound s;
  ASSERT_EQ(s.Load("a.wav"), 0);
  EXPECT_NE(s.Load("missing.wav"), 0);
  EXPECT_FALSE(s.IsLoaded());
}

TEST(CSoundLoad, ASurroundFileSoundsInStereoWithNoLogLine) {
  AudioRig r;
  // 5.1 at constant levels: front left, front right, centre, LFE, back
  // left, back right.
  std::vector<int16_t> s;
  for (int i = 0; i < 4410; ++i) s.insert(s.end(), {3277, 0, 6554, 16384, 0, 3277});
  r.Write("surround.wav", Pcm16Wav(44100, 6, s));
  ErrorLog::Clear();
  CSound sound;
  ASSERT_EQ(sound.Load("surround.wav"), 0);
  EXPECT_EQ(sound.GetLength(), 100);
  EXPECT_TRUE(ErrorLog::History().empty());
  r.audio.SetCapture(true);
  ASSERT_EQ(sound.Play(), 0);
  r.clock.Advance(100);
  // Left: 0.1, and the centre's 0.2 at -3 dB; right: the centre and the
  // back right's 0.1 at -3 dB; the LFE left out.
  const std::vector<float>& out = r.audio.Captured();
  ASSERT_GE(out.size(), 2u * 4000);
  for (size_t i = 441; i < 4000; i += 101) {
    EXPECT_NEAR(out[2 * i], 0.1f + 0.2f * 0.7071f, 0.001f) << i;
    EXPECT_NEAR(out[2 * i + 1], 0.3f * 0.7071f, 0.001f) << i;
  }
}

TEST(CSoundLoad, ReleaseSilencesAtOnce) {
  AudioRig r;
  r.Write("a.wav", DcWav(44100, 1000));
  CSound s;
  ASSERT_EQ(s.Load("a.wav"), 0);
  s.Play();
  r.clock.Advance(100);
  r.audio.SetCapture(true);
  s.Release();
  EXPECT_FALSE(s.IsPlay());
  r.clock.Advance(50);
  EXPECT_EQ(r.audio.Peak(100, 150), 0.0f);
}

TEST(AssetReader, EverySoundIsReadThroughTheInstalledReader) {
  AudioRig r;
  std::vector<std::string> asked;
  SetAssetReader([&](const std::string& name, std::vector<uint8_t>& out) {
    asked.push_back(name);
    if (name != "arc\\voice.ogg") return false;
    out = DcWav(44100, 200);  // decoded by content, whatever the name says
    return true;
  });
  CSound s;
  EXPECT_EQ(s.Load("arc\\voice.ogg"), 0);
  EXPECT_EQ(s.GetLength(), 200);
  CStreamSound st;
  EXPECT_TRUE(st.Open("arc\\voice.ogg", false));
  CMIDIOutput m;
  EXPECT_NE(m.Open("arc\\song.mid"), 0);
  EXPECT_EQ(asked, (std::vector<std::string>{"arc\\voice.ogg", "arc\\voice.ogg", "arc\\song.mid"}));
}

TEST(CPCMReaderFactory, PluginsAreRecordedAndNeverLoaded) {
  AudioRig r;
  r.Write("a.wav", DcWav(44100, 100));
  CSound s;
  s.GetReaderFactory()->AddPlugin("G:\\Ogg_Plug.dll");
  EXPECT_EQ(s.GetReaderFactory()->Plugins(), (std::vector<std::string>{"G:\\Ogg_Plug.dll"}));
  EXPECT_EQ(s.Load("a.wav"), 0);
  // One factory shared by a wrapper and its stream.
  auto shared = std::make_shared<CPCMReaderFactory>();
  CStreamSound st;
  st.SetReaderFactory(shared);
  EXPECT_EQ(st.GetReaderFactory(), shared);
}

TEST(CStreamSound, NaturalEndHoldsThePositionAtTheLength) {
  AudioRig r;
  r.Write("m.wav", DcWav(44100, 1000));
  CStreamSound s;
  ASSERT_TRUE(s.Open("m.wav", false));
  EXPECT_EQ(s.GetLength(), 1000);
  ASSERT_TRUE(s.Play());
  r.clock.Advance(950);
  EXPECT_TRUE(s.IsPlaying());
  EXPECT_EQ(s.GetPos(), 950);
  r.clock.Advance(100);
  EXPECT_FALSE(s.IsPlaying());
  EXPECT_EQ(s.GetPos(), 1000);
  EXPECT_EQ(s.GetStoppedPos(), 1000);
  EXPECT_FALSE(s.Play());  // at its end there is nothing to play
  s.SetPos(0);
  EXPECT_TRUE(s.Play());
}

TEST(CStreamSound, LoopWrapsAndStopKeepsThePosition) {
  AudioRig r;
  r.Write("m.wav", DcWav(44100, 1000));
  CStreamSound s;
  ASSERT_TRUE(s.Open("m.wav", true));
  s.Play();
  r.clock.Advance(2300);
  EXPECT_TRUE(s.IsPlaying());
  EXPECT_EQ(s.GetPos(), 300);
  s.Stop();
  EXPECT_FALSE(s.IsPlaying());
  EXPECT_EQ(s.GetPos(), 300);
  r.clock.Advance(200);
  EXPECT_EQ(s.GetStoppedPos(), 300);
  // Moving a playing stream goes on from there; the stopped place stays
  // readable while it plays.
  s.Play();
  s.SetPos(800);
  r.clock.Advance(100);
  EXPECT_EQ(s.GetPos(), 900);
  EXPECT_EQ(s.GetStoppedPos(), 800);
  s.Close();
  EXPECT_FALSE(s.IsOpen());
  EXPECT_FALSE(s.Play());
  EXPECT_EQ(s.GetLength(), 0);
}

}  // namespace
}  // namespace hestrel::platform
