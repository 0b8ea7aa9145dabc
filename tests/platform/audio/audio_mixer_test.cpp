// The mixer lines (volume, balance, mute), the line fader and the stored
// mixer state.
#include "platform/audio/mixer_lines.h"

#include <gtest/gtest.h>

#include "platform/audio/audio_rig.h"
#include "platform/audio/sound.h"
#include "platform/fs/file.h"

namespace hestrel::platform {
namespace {

using audio_test::AudioRig;
using audio_test::DcWav;

TEST(MixerLines, VolumeBalanceAndMuteShapeWhatIsHeard) {
  struct Case {
    const char* what;
    int line;
    MixerLine state;
    float left, right;  // of a centred DC sound at 0.5 on the wave line
  };
  const Case cases[] = {
      {"defaults", kLineWave, {65535, 0, false}, 0.5f, 0.5f},
      {"wave at half", kLineWave, {32768, 0, false}, 0.25f, 0.25f},
      {"master at a quarter", kLineMaster, {16384, 0, false}, 0.125f, 0.125f},
      {"wave to the right", kLineWave, {65535, 16384, false}, 0.25f, 0.5f},
      {"master to the left", kLineMaster, {65535, -32768, false}, 0.5f, 0.0f},
      {"wave muted", kLineWave, {65535, 0, true}, 0.0f, 0.0f},
      {"master muted", kLineMaster, {65535, 0, true}, 0.0f, 0.0f},
      {"another line", kLineSynth, {0, 0, true}, 0.5f, 0.5f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    AudioRig r;
    r.Write("a.wav", DcWav(44100, 1000));
    CAudioMixer mixer;
    EXPECT_EQ(mixer.SetVolume(c.line, c.state.volume, c.state.balance), 0);
    EXPECT_EQ(mixer.SetMute(c.line, c.state.mute), 0);
    CSound s;
    ASSERT_EQ(s.Load("a.wav"), 0);
    r.audio.SetCapture(true);
    s.Play();
    r.clock.Advance(50);
    const auto& out = r.audio.Captured();
    EXPECT_NEAR(out[1000], c.left, 1e-4f);
    EXPECT_NEAR(out[1001], c.right, 1e-4f);
    uint32_t v;
    int32_t b;
    bool m;
    EXPECT_EQ(mixer.GetVolume(c.line, v, b), 0);
    EXPECT_EQ(mixer.GetMute(c.line, m), 0);
    EXPECT_EQ(v, c.state.volume);
    EXPECT_EQ(b, c.state.balance);
    EXPECT_EQ(m, c.state.mute);
  }
  CAudioMixer mixer;
  uint32_t v;
  int32_t b;
  EXPECT_NE(mixer.GetVolume(4, v, b), 0);
  EXPECT_NE(mixer.SetMute(-1, true), 0);
}

TEST(CMixerFader, FadesALineAndStopGivesItBack) {
  AudioRig r;
  r.Write("cdda/Track01.wav", DcWav(44100, 5000));
  CStreamSound cd(kLineCd);
  ASSERT_TRUE(cd.Open("G:\\CDDA\\Track01.wav", false));
  CAudioMixer mixer;
  mixer.SetVolume(kLineCd, 32768, 0);
  r.audio.SetCapture(true);
  cd.Play();
  CMixerFader fader;
  fader.FadeOut(kLineCd, 1000);
  EXPECT_TRUE(fader.IsFading(kLineCd));
  EXPECT_FALSE(fader.IsFading(kLineSynth));
  r.Run(496);  // the pump at 496 ms sets the level for that time
  EXPECT_NEAR(r.audio.Mixer()->GetLineFade(kLineCd), 0.504f, 1e-6f);
  r.clock.Advance(30);  // no pump: the level holds (after one block's glide)
  EXPECT_NEAR(r.audio.Peak(520, 526), 0.25f * 0.504f, 1e-4f);
  EXPECT_TRUE(fader.IsFading(kLineCd));
  r.Run(512);
  EXPECT_FALSE(fader.IsFading(kLineCd));
  r.clock.Advance(100);
  EXPECT_EQ(r.audio.Peak(1070, 1138), 0.0f);
  EXPECT_TRUE(cd.IsPlaying());  // faded, not stopped
  // The line's own volume was never touched, so a saved state holds no fade.
  uint32_t v;
  int32_t b;
  mixer.GetVolume(kLineCd, v, b);
  EXPECT_EQ(v, 32768u);
  fader.Stop(kLineCd);
  r.clock.Advance(100);
  EXPECT_NEAR(r.audio.Peak(1180, 1238), 0.25f, 1e-4f);

  // A piece faded out, stopped, and its line given back at once, as a music
  // player stops a faded piece: the stop's short tail stays silent.
  fader.FadeOut(kLineCd, 100);
  r.Run(112);
  EXPECT_FALSE(fader.IsFading(kLineCd));
  r.clock.Advance(30);
  const uint64_t t = r.clock.NowMs();
  cd.Stop();
  fader.Stop(kLineCd);
  r.clock.Advance(50);
  EXPECT_EQ(r.audio.Peak(t, t + 50), 0.0f);
}

TEST(CMixerFader, ADestroyedFaderGivesBackTheLinesItFaded) {
  AudioRig r;
  {
    CMixerFader f;
    f.FadeOut(kLineSynth, 100);
    r.Run(200);
    EXPECT_EQ(r.audio.Mixer()->GetLineFade(kLineSynth), 0.0f);
  }
  EXPECT_EQ(r.audio.Mixer()->GetLineFade(kLineSynth), 1.0f);
}

TEST(CAudioMixer, StateFileKeepsVolumesAndMutesAsSaved) {
  AudioRig r;
  const std::string file = "G:\\game.MIX";
  CAudioMixer::SetStateFile(file);  // no file yet: defaults
  CAudioMixer m;
  uint32_t v;
  int32_t b;
  bool mute;
  m.GetVolume(kLineWave, v, b);
  EXPECT_EQ(v, 65535u);

  m.SetVolume(kLineWave, 1000, -200);
  m.SetVolume(kLineCd, 2000, 300);
  m.SetMute(kLineSynth, true);
  // The file is replaced whole, never written in place.
  static int replacements;
  replacements = 0;
  fs::SetReplacementHook([] { ++replacements; });
  EXPECT_TRUE(m.SaveVolume());  // volumes only: the mute is not stored yet
  fs::SetReplacementHook(nullptr);
  EXPECT_EQ(replacements, 1);
  m.SetVolume(kLineCd, 9999, 0);  // changed after saving

  {
    AudioRig next;  // the next start
    std::filesystem::copy_file(r.root + "/game.MIX", next.root + "/game.MIX");
    CAudioMixer::SetStateFile(file);
    CAudioMixer n;
    n.GetVolume(kLineWave, v, b);
    EXPECT_EQ(v, 1000u);
    EXPECT_EQ(b, -200);
    n.GetVolume(kLineCd, v, b);
    EXPECT_EQ(v, 2000u);
    EXPECT_EQ(b, 300);
    n.GetMute(kLineSynth, mute);
    EXPECT_FALSE(mute);
    n.SetMute(kLineSynth, true);
    n.SetVolume(kLineWave, 7, 0);
    EXPECT_TRUE(n.SaveMute());  // mutes only: the stored volumes stay
    CAudioMixer::SetStateFile(file);
    n.GetVolume(kLineWave, v, b);
    EXPECT_EQ(v, 1000u);
    n.GetMute(kLineSynth, mute);
    EXPECT_TRUE(mute);

    // A damaged file leaves the defaults.
    next.Write("game.MIX", {'x', 'y'});
    AudioRig third;
    std::filesystem::copy_file(next.root + "/game.MIX", third.root + "/game.MIX");
    CAudioMixer::SetStateFile(file);
    CAudioMixer t;
    t.GetVolume(kLineWave, v, b);
    EXPECT_EQ(v, 65535u);
  }
  CAudioMixer::SetStateFile("");
  EXPECT_FALSE(m.SaveVolume());
}

}  // namespace
}  // namespace hestrel::platform
