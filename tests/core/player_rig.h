// What the sound players' tests share: a headless platform whose null audio
// device mixes on the fake clock, a game folder to write sound files into,
// and an engine object installed as the engine while the test runs (the
// players' waits hold its busy count).
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/game_system.h"
#include "platform/audio/audio_rig.h"

namespace hestrel::player_test {

using platform::audio_test::AudioRig;
using platform::audio_test::Bytes;

class PlayerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    rig_ = std::make_unique<AudioRig>();
    saved_system_ = g_system;
    game_ = std::make_unique<HGameSystem>();
    g_system = game_.get();
  }
  void TearDown() override {
    g_system = saved_system_;
    game_.reset();
    rig_.reset();
  }
  int32_t Busy() const { return game_->ScriptWaitCounter; }
  // The loudest sample mixed over the next ms, leaving out the first skip ms.
  float PeakOver(uint64_t ms, uint64_t skip = 50) {
    rig_->audio.SetCapture(true);
    const uint64_t t = rig_->clock.NowMs();
    rig_->Run(ms);
    return rig_->audio.Peak(t + skip, t + ms);
  }

  std::unique_ptr<AudioRig> rig_;
  std::unique_ptr<HGameSystem> game_;
  HGameSystem* saved_system_ = nullptr;
};

// A channel's save record built by hand: two string records (int32 length
// counting the NUL, the bytes, the NUL), then fade-out time, playing and
// enabled as int32, little-endian.
inline Bytes ChannelRecordBytes(const std::string& current, const std::string& pending,
                                int32_t fade, int32_t playing, int32_t enabled) {
  Bytes b;
  auto put32 = [&b](int32_t v) {
    const uint32_t u = static_cast<uint32_t>(v);
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(u >> (8 * i)));
  };
  for (const std::string* s : {&current, &pending}) {
    put32(static_cast<int32_t>(s->size() + 1));
    b.insert(b.end(), s->begin(), s->end());
    b.push_back(0);
  }
  put32(fade);
  put32(playing);
  put32(enabled);
  return b;
}

// A channel record damaged in each way the reader must refuse, made from a
// good record of "a.wav" with the pending name given.
struct DamagedRecord {
  const char* what;
  Bytes bytes;
};
inline std::vector<DamagedRecord> DamagedChannelRecords(const std::string& pending) {
  const Bytes good = ChannelRecordBytes("a.wav", pending, 700, 1, 0);
  Bytes hugeLength = good;
  hugeLength[0] = 0xFF;
  hugeLength[3] = 0x7F;
  Bytes noNul = ChannelRecordBytes("a.wav", "", 700, 1, 1);
  noNul[9] = 'x';
  return {
      {"empty", {}},
      {"cut in the first string", Bytes(good.begin(), good.begin() + 6)},
      {"cut in the second string", Bytes(good.begin(), good.begin() + 14)},
      {"cut in the integers", Bytes(good.begin(), good.begin() + 22)},
      {"last integer short", Bytes(good.begin(), good.end() - 1)},
      {"string length past the end", hugeLength},
      {"negative string length", Bytes{0xFF, 0xFF, 0xFF, 0xFF, 0}},
      {"string without its NUL", noNul},
  };
}

}  // namespace hestrel::player_test
