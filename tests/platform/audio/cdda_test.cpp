// CD audio from ripped tracks in the game folder.
#include "platform/audio/cdda.h"

#include <gtest/gtest.h>

#include "platform/audio/audio_rig.h"

namespace hestrel::platform {
namespace {

using audio_test::AudioRig;
using audio_test::DcWav;

TEST(CCDDA, WithoutACddaFolderNothingOpensOrPlays) {
  AudioRig r;
  r.Write("Track05.wav", DcWav(44100, 100));  // beside the game, not in CDDA
  CCDDA cd;
  EXPECT_EQ(cd.Open("d"), 1);
  EXPECT_FALSE(cd.IsOpen());
  EXPECT_EQ(cd.Play(5), 1);
  EXPECT_FALSE(cd.IsPlay());
}

TEST(CCDDA, PlaysARippedTrackOnTheCdLine) {
  AudioRig r;
  r.Write("cdda/TRACK05.WAV", DcWav(44100, 500));  // any case
  CCDDA cd;
  ASSERT_EQ(cd.Open(""), 0);
  EXPECT_TRUE(cd.IsOpen());
  // Track numbers: 1 to 99 with two digits; a missing file fails.
  EXPECT_EQ(cd.Play(0), 2);
  EXPECT_EQ(cd.Play(123), 2);
  EXPECT_EQ(cd.Play(6), 3);
  EXPECT_FALSE(cd.IsPlay());

  r.audio.SetCapture(true);
  ASSERT_EQ(cd.Play(5), 0);
  r.clock.Advance(100);
  EXPECT_TRUE(cd.IsPlay());
  EXPECT_NEAR(r.audio.Peak(0, 100), 0.5f, 1e-3f);
  // The CD line carries it: muting the wave line does not silence it,
  // muting the CD line does (a change of gain glides over one mixing block
  // of 1024 frames, so that it does not click).
  MixerLine wave, line;
  r.audio.Mixer()->GetLine(kLineWave, wave);
  wave.mute = true;
  r.audio.Mixer()->SetLine(kLineWave, wave);
  r.clock.Advance(100);
  EXPECT_NEAR(r.audio.Peak(100, 200), 0.5f, 1e-3f);
  r.audio.Mixer()->GetLine(kLineCd, line);
  line.mute = true;
  r.audio.Mixer()->SetLine(kLineCd, line);
  r.clock.Advance(100);
  EXPECT_EQ(r.audio.Peak(224, 300), 0.0f);

  r.clock.Advance(201);
  EXPECT_FALSE(cd.IsPlay());  // the track ended
  cd.SetLoopMode(true);
  ASSERT_EQ(cd.Play(5), 0);
  r.clock.Advance(1200);
  EXPECT_TRUE(cd.IsPlay());
  EXPECT_EQ(cd.Stop(), 0);
  EXPECT_FALSE(cd.IsPlay());
  EXPECT_EQ(cd.Close(), 0);
  EXPECT_FALSE(cd.IsOpen());
  EXPECT_EQ(cd.Play(5), 1);
}

}  // namespace
}  // namespace hestrel::platform
