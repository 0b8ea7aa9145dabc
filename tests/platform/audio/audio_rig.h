// A headless rig for sound tests: a fresh platform whose null audio device
// mixes on the fake clock, a temporary game folder as G:\, and a message
// pump that runs the kit's idle tasks.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "platform/app/app_frame.h"
#include "platform/audio/asset_reader.h"
#include "platform/audio/audio_fixtures.h"
#include "platform/fs/drives.h"
#include "platform/headless/headless.h"

namespace hestrel::platform::audio_test {

// A message pump with no window of its own: runs the kit's idle tasks.
class Pump : public CAppWindowBase {
 protected:
  void Main() override {}
};

// A fresh headless platform with G:\ in a temporary folder.
class AudioRig {
 public:
  AudioRig()
      : owned_(headless::MakeHeadless()),
        clock(owned_->fakeClock()),
        audio(owned_->nullAudio()),
        scope_(std::move(owned_)) {
    std::string tmpl = (std::filesystem::temp_directory_path() / "hestrel-audio-XXXXXX").string();
    EXPECT_NE(mkdtemp(tmpl.data()), nullptr);
    root = tmpl;
    savedG_ = fs::DriveRoot('G');
    fs::SetDriveRoot('G', root);
    SetAssetReader(nullptr);
  }
  ~AudioRig() {
    SetAssetReader(nullptr);
    fs::SetDriveRoot('G', savedG_);
    std::error_code ec;
    std::filesystem::remove_all(root, ec);
  }

  // Writes a file below the game folder (host-relative path with "/").
  void Write(const std::string& rel, const Bytes& bytes) {
    const auto path = std::filesystem::path(root) / rel;
    std::filesystem::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    ASSERT_TRUE(out.good()) << path;
  }
  // Frames of 16 ms on the clock, each followed by one message pump.
  void Run(uint64_t ms, uint64_t step = 16) {
    for (uint64_t t = 0; t < ms; t += step) {
      clock.Advance(std::min(step, ms - t));
      pump.PumpMessage();
    }
  }

 private:
  std::unique_ptr<headless::HeadlessPlatform> owned_;

 public:
  headless::FakeClock& clock;
  headless::NullAudioDevice& audio;

 private:
  ScopedPlatform scope_;
  std::string savedG_;

 public:
  std::string root;
  Pump pump;
};

}  // namespace hestrel::platform::audio_test
