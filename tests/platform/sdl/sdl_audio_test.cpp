// The real device path: SDL's dummy audio driver pulls the mixer from its own
// thread at real time while a sound plays; with no device, one line of ours.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <thread>

#include "platform/audio/audio_fixtures.h"
#include "platform/audio/sound.h"
#include "platform/fs/drives.h"
#include "platform/sdl/sdl_audio.h"
#include "platform/sdl/sdl_platform.h"

namespace hestrel::platform::sdl {
namespace {

TEST(SdlAudio, DummyDriverPlaysAWavThroughTheMixer) {
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  ScopedPlatform scope(MakeSdlPlatform());
  auto& device = static_cast<SdlAudioDevice&>(*scope.get().audio);
  ASSERT_TRUE(device.IsOpen());

  std::string dir = (std::filesystem::temp_directory_path() / "hestrel-sdl-audio-XXXXXX").string();
  ASSERT_NE(mkdtemp(dir.data()), nullptr);
  const std::string savedG = fs::DriveRoot('G');
  fs::SetDriveRoot('G', dir);
  {
    const auto wav = audio_test::Pcm16Wav(22050, 1, audio_test::Sine(22050 / 5, 1, 440, 22050));
    std::ofstream(dir + "/beep.wav", std::ios::binary)
        .write(reinterpret_cast<const char*>(wav.data()), std::streamsize(wav.size()));
    CSound s;
    ASSERT_EQ(s.Load("beep.wav"), 0);
    EXPECT_EQ(s.GetLength(), 200);
    const uint64_t before = device.Mixer()->FramesRendered();
    ASSERT_EQ(s.Play(), 0);
    EXPECT_TRUE(s.IsPlay());
    // 200 ms of sound; the dummy driver runs at about real time.
    const auto start = std::chrono::steady_clock::now();
    while (s.IsPlay() && std::chrono::steady_clock::now() - start < std::chrono::seconds(3)) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    const auto took = std::chrono::steady_clock::now() - start;
    EXPECT_FALSE(s.IsPlay());
    EXPECT_GE(took, std::chrono::milliseconds(150));
    EXPECT_EQ(s.GetCurrentPos(), 0);
    EXPECT_GE(device.Mixer()->FramesRendered() - before, 44100u / 5);
  }
  fs::SetDriveRoot('G', savedG);
  std::filesystem::remove_all(dir);
}

TEST(SdlAudio, WithoutADeviceOnlyOurOneLineIsPrinted) {
  // ALSA with a default device that names one that is not there: the
  // library complains on stderr on any machine, sound card or not.
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("hestrel-no-audio-" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  const std::string conf = (dir / "asound.conf").string();
  std::ofstream(conf) << "pcm.!default { type plug slave.pcm \"hestrel_no_such_device\" }\n";
  setenv("ALSA_CONFIG_PATH", conf.c_str(), 1);
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  setenv("SDL_AUDIODRIVER", "alsa", 1);

  const std::string errPath = (dir / "stderr.txt").string();
  std::fflush(stderr);
  const int saved = dup(2);
  const int file = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  ASSERT_GE(file, 0);
  dup2(file, 2);
  close(file);
  bool open = true;
  {
    ScopedPlatform scope(MakeSdlPlatform());
    open = static_cast<SdlAudioDevice&>(*scope.get().audio).IsOpen();
  }
  std::fflush(stderr);
  dup2(saved, 2);
  close(saved);
  unsetenv("ALSA_CONFIG_PATH");
  setenv("SDL_AUDIODRIVER", "dummy", 1);

  std::ifstream in(errPath);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  std::filesystem::remove_all(dir);
  EXPECT_FALSE(open);
  ASSERT_EQ(lines.size(), 1u) << ::testing::PrintToString(lines);
  EXPECT_EQ(lines[0].rfind("hestrel: no audio device (", 0), 0u) << lines[0];
  EXPECT_NE(lines[0].find("); sound is silent"), std::string::npos) << lines[0];
}

}  // namespace
}  // namespace hestrel::platform::sdl
