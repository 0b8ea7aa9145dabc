// The script's sound commands on the engine's players, run through the
// interpreter frame by frame.
#include <gtest/gtest.h>

#include "core/bgm_player.h"
#include "core/sound_effects.h"
#include "core/voice_player.h"
#include "platform/audio/audio_fixtures.h"
#include "script/interpreter_rig.h"

namespace hestrel {
namespace {

using platform::audio_test::DcWav;

class SoundCommandsTest : public test_tools::InterpreterTest {
 protected:
  void PutWav(const std::string& name, int ms) {
    const platform::audio_test::Bytes wav = DcWav(22050, ms);
    Put(name, std::string(wav.begin(), wav.end()));
  }
};

TEST_F(SoundCommandsTest, MusicCommands) {
  PutWav("song.wav", 5000);
  StartScript("@SML \"song.wav\"\r\n@SME\r\n@CWT 0\r\n@SMF 100\r\n@CWT 0\r\n@SMS\r\n@SMP\r\n@CWT 0\r\n@SMS\r\n@CED\r\n");
  EXPECT_TRUE(Frame());
  EXPECT_EQ(g_bgm->CurrentName(), "song.wav");
  EXPECT_TRUE(g_bgm->IsPlaying());
  EXPECT_TRUE(Frame());
  EXPECT_TRUE(g_bgm->IsFading());
  // Stopped, then played again once.
  EXPECT_TRUE(Frame());
  EXPECT_TRUE(g_bgm->IsPlaying());
  EXPECT_FALSE(Frame());
  EXPECT_FALSE(g_bgm->IsPlaying());
}

TEST_F(SoundCommandsTest, MusicWaitsHoldTheScript) {
  PutWav("song.wav", 5000);
  StartScript("@CDF #r\r\n@SML \"song.wav\"\r\n@SMP\r\n@SMY 100\r\n@CFM #r=1\r\n@SMS\r\n@SMW 1000\r\n@CFM #r=2\r\n@CED\r\n");
  EXPECT_TRUE(Frame());
  EXPECT_GT(system_.ScriptWaitCounter, 0);
  int frames = 0;
  while (Num("#r") == 0 && frames < 50) {
    ++frames;
    Frame(16);
  }
  // About 100 ms of music: the seventh 16 ms frame.
  EXPECT_GE(frames, 6);
  EXPECT_LE(frames, 8);
  // Nothing plays: the wait while playing ends at the next update.
  EXPECT_FALSE(Frame());
  EXPECT_EQ(Num("#r"), 2 * kFixedOne);
}

TEST_F(SoundCommandsTest, VoiceCommands) {
  PutWav("line.wav", 100);
  StartScript("@CDF #r\r\n@SVL \"line.wav\"\r\n@SVP\r\n@SVW 0\r\n@CFM #r=1\r\n@SVE\r\n@SVF 100\r\n@CWT 0\r\n@SVS\r\n@SVY 0\r\n@CED\r\n");
  EXPECT_TRUE(Frame());
  EXPECT_EQ(g_voice->CurrentName(), "line.wav");
  EXPECT_TRUE(g_voice->IsPlaying());
  // The wait lasts while the 100 ms line plays.
  int frames = 0;
  while (Num("#r") == 0 && frames < 50) {
    ++frames;
    Frame(16);
  }
  EXPECT_GE(frames, 5);
  EXPECT_LE(frames, 9);
  EXPECT_TRUE(g_voice->IsFading());
  EXPECT_TRUE(Frame());
  EXPECT_FALSE(g_voice->IsPlaying());
  EXPECT_FALSE(Frame());  // the wait of 0 ends at this update
}

TEST_F(SoundCommandsTest, EffectCommands) {
  PutWav("hit.wav", 2000);
  StartScript("@SEL \"hit.wav\"\r\n@SEP 0\r\n@CWT 0\r\n@SES 0\r\n@SEE 0\r\n@CWT 0\r\n@SEF 0,100\r\n@CWT 0\r\n@SEP 7\r\n@SES -1\r\n@CED\r\n");
  EXPECT_TRUE(Frame());
  ASSERT_EQ(g_effects->Count(), 1);
  EXPECT_TRUE(g_effects->IsPlaying(0));
  EXPECT_TRUE(Frame());
  EXPECT_TRUE(g_effects->IsPlaying(0));
  EXPECT_TRUE(g_effects->Entry(0)->IsLoopedPlaying());
  EXPECT_TRUE(Frame());
  EXPECT_TRUE(g_effects->Entry(0)->IsFading());
  // Entries outside the table do nothing.
  EXPECT_FALSE(Frame());
}

TEST_F(SoundCommandsTest, MissingAndDamagedFilesLetTheScriptGoOn) {
  Put("bad.wav", "RIFF\x10\x00\x00\x00WAVEjunk");
  StartScript("@CDF #r\r\n@SML \"none.ogg\"\r\n@SME\r\n@SVL \"bad.wav\"\r\n@SVP\r\n@SEL \"none.hse\"\r\n@SEP 0\r\n@SMW 100\r\n@SVW 100\r\n@CFM #r=1\r\n@CED\r\n");
  EXPECT_LE(RunToEnd(), 10);
  EXPECT_EQ(Num("#r"), kFixedOne);
  EXPECT_FALSE(g_bgm->IsPlaying());
  EXPECT_FALSE(g_voice->IsPlaying());
}

TEST_F(SoundCommandsTest, ScriptSwitchStopsEveryPlayer) {
  PutWav("song.wav", 5000);
  PutWav("hit.wav", 5000);
  Put("next.hsn", ":L\r\n@CWT 10\r\n@CJP \":L\"\r\n");
  StartScript(
      "@SML \"song.wav\"\r\n@SME\r\n@SVL \"song.wav\"\r\n@SVP\r\n@SEL \"hit.wav\"\r\n@SEE 0\r\n"
      "@CIT \"next.hsn\"\r\n:L\r\n@CWT 10\r\n@CJP \":L\"\r\n");
  EXPECT_TRUE(Frame());
  EXPECT_TRUE(g_bgm->IsPlaying());
  EXPECT_TRUE(g_voice->IsPlaying());
  EXPECT_TRUE(g_effects->IsPlaying(0));
  EXPECT_TRUE(Frame(16, InterpreterTest::kDecide));
  EXPECT_TRUE(system_.restarted);
  EXPECT_FALSE(g_bgm->IsPlaying());
  EXPECT_FALSE(g_voice->IsPlaying());
  EXPECT_FALSE(g_effects->IsPlaying(0));
}

TEST_F(SoundCommandsTest, ScriptSwitchEndsEveryWaitOfTheOldScript) {
  // The old script waits when the switch is taken; the new one waits on a
  // voice of 2 s and then writes "Done". No wait of the old script may end
  // the new one's early.
  struct Case {
    const char* name;
    const char* wait;
  } cases[] = {
      {"music time", "@SML \"song.wav\"\r\n@SMP\r\n@SMY 500\r\n"},
      {"music while playing", "@SML \"song.wav\"\r\n@SMP\r\n@SMW 500\r\n"},
      {"voice time", "@SVL \"song.wav\"\r\n@SVP\r\n@SVY 500\r\n"},
      {"voice while nothing plays", "@SVW 500\r\n"},
      {"timed wait", "@CWT 5000\r\n"},
      {"click wait", "@CCW\r\n"},
  };
  PutWav("song.wav", 5000);
  PutWav("voice.wav", 2000);
  Put("next.hsn", "@SVL \"voice.wav\"\r\n@SVP\r\n@SVW 0\r\n@FWN \"Done\",1\r\n@CED\r\n");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Put("Game.INI", "");
    StartScript(std::string("@CIT \"next.hsn\"\r\n") + c.wait + "@CED\r\n");
    EXPECT_TRUE(Frame());
    ASSERT_EQ(system_.pending_switch, 1);
    EXPECT_TRUE(Frame(16, InterpreterTest::kDecide));
    ASSERT_TRUE(system_.restarted);
    EXPECT_EQ(g_script->Wait().remaining_time, 0);
    EXPECT_EQ(g_script->Wait().click_wait, 0);
    EXPECT_TRUE(Frame());  // the new script starts its voice and waits
    EXPECT_TRUE(g_voice->IsPlaying());
    int frames = 0;
    while (Ini().find("Game.Done") == std::string::npos && frames < 300) {
      ++frames;
      Frame(16);
    }
    // About 2 s of voice: 125 frames of 16 ms.
    EXPECT_GE(frames, 120);
    EXPECT_LE(frames, 130);
    system_.Shutdown();
    started_ = false;
  }
}

}  // namespace
}  // namespace hestrel
