// The audio kit: mixing many voices, and decoding a minute of Ogg Vorbis and
// of MP3. The "cpu_per_audio_s" counter is the time spent per second of audio
// (0.02 = 2 percent of one core).
#include <benchmark/benchmark.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <random>
#include <vector>

#include "platform/audio/audio_fixtures.h"
#include "platform/audio/decoders.h"
#include "platform/audio/software_mixer.h"

namespace hestrel::platform {
namespace {

using audio_test::Bytes;

std::shared_ptr<const PcmBuffer> Noise(int rate, int channels, int ms, uint32_t seed) {
  auto pcm = std::make_shared<PcmBuffer>();
  pcm->rate = rate;
  pcm->channels = channels;
  std::mt19937 gen(seed);
  std::uniform_real_distribution<float> d(-0.05f, 0.05f);
  pcm->samples.resize(size_t(rate) * ms / 1000 * channels);
  for (float& v : pcm->samples) v = d(gen);
  return pcm;
}

void SetAudioRate(benchmark::State& state, double audioSeconds) {
  state.counters["cpu_per_audio_s"] = benchmark::Counter(
      audioSeconds, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// Sixteen looping voices at once, half of them resampled (22.05 kHz mono and
// 32 kHz stereo beside 44.1 kHz stereo), each at its own volume; one second
// of output per iteration in the device's blocks of 1024 frames.
void BM_Mix16Voices(benchmark::State& state) {
  auto mixer = std::make_shared<AudioMixer>();
  std::vector<std::unique_ptr<AudioVoice>> voices;
  for (int i = 0; i < 16; ++i) {
    const int rate = i % 4 == 0 ? 22050 : i % 4 == 1 ? 32000 : 44100;
    auto v = std::make_unique<AudioVoice>(
        mixer, std::make_unique<PcmBufferReader>(Noise(rate, i % 4 == 0 ? 1 : 2, 700, i)),
        kLineWave, AudioVoice::EndMode::kRewind);
    v->SetLoop(true);
    v->SetVolume(-100 * i);
    v->Play();
    voices.push_back(std::move(v));
  }
  std::vector<float> out(2 * 1024);
  for (auto _ : state) {
    for (int f = 0; f < AudioMixer::kRate; f += 1024) mixer->Render(out.data(), 1024);
    benchmark::DoNotOptimize(out.data());
  }
  SetAudioRate(state, 44032.0 / AudioMixer::kRate);
}
BENCHMARK(BM_Mix16Voices)->Unit(benchmark::kMillisecond);

void Decode(benchmark::State& state, const Bytes& file) {
  auto image = std::make_shared<const std::vector<uint8_t>>(file);
  double seconds = 0;
  for (auto _ : state) {
    std::unique_ptr<IPcmReader> r = OpenPcmReader(image);
    if (!r) {
      state.SkipWithError("the file does not decode");
      return;
    }
    PcmBuffer pcm;
    DecodeAll(*r, pcm);
    seconds = double(pcm.Frames()) / pcm.rate;
    benchmark::DoNotOptimize(pcm.samples.data());
  }
  SetAudioRate(state, seconds);
  state.counters["audio_s"] = seconds;
}

void BM_DecodeOggMinute(benchmark::State& state) {
  static const Bytes ogg = [] {
    std::vector<int16_t> s;
    std::mt19937 gen(7);
    std::uniform_int_distribution<int> noise(-800, 800);
    const auto tone = audio_test::Sine(44100 * 60, 2, 440, 44100, 9000);
    s.reserve(tone.size());
    for (int16_t v : tone) s.push_back(int16_t(v + noise(gen)));
    return audio_test::OggVorbis(44100, 2, s);
  }();
  Decode(state, ogg);
}
BENCHMARK(BM_DecodeOggMinute)->Unit(benchmark::kMillisecond);

// A minute of MP3 made from the committed 128 kbit/s stereo tone: its audio
// frames (without the leading information frame) repeated.
Bytes Mp3Minute() {
  std::ifstream in(std::string(HESTREL_FIXTURES) + "/audio/tone.mp3", std::ios::binary);
  const Bytes tone((std::istreambuf_iterator<char>(in)), {});
  static const int kBitrates[16] = {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 0};
  std::vector<std::pair<size_t, size_t>> frames;  // offset, size
  for (size_t pos = 0; pos + 4 <= tone.size();) {
    const uint8_t* h = tone.data() + pos;
    if (h[0] != 0xFF || (h[1] & 0xFE) != 0xFA) break;  // MPEG-1 layer III only
    const int kbps = kBitrates[h[2] >> 4];
    const int rate = (h[2] >> 2 & 3) == 0 ? 44100 : (h[2] >> 2 & 3) == 1 ? 48000 : 32000;
    const size_t size = size_t(144000 * kbps / rate + (h[2] >> 1 & 1));
    if (kbps == 0 || pos + size > tone.size()) break;
    frames.emplace_back(pos, size);
    pos += size;
  }
  Bytes out;
  if (frames.size() < 2) return out;
  while (out.size() < 128000 / 8 * 60) {
    for (size_t i = 1; i < frames.size(); ++i) {
      out.insert(out.end(), tone.begin() + ptrdiff_t(frames[i].first),
                 tone.begin() + ptrdiff_t(frames[i].first + frames[i].second));
    }
  }
  return out;
}

void BM_DecodeMp3Minute(benchmark::State& state) {
  static const Bytes mp3 = Mp3Minute();
  Decode(state, mp3);
}
BENCHMARK(BM_DecodeMp3Minute)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace hestrel::platform
