// The decoders on files made here (and one tiny committed MP3): exact lengths,
// sample values, choice by content, and damaged copies of every fixture.
#include "platform/audio/decoders.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <optional>

#include "platform/audio/audio_fixtures.h"
#include "platform/audio/midi.h"

namespace hestrel::platform {
namespace {

using audio_test::Bytes;
using audio_test::MakeWav;
using audio_test::Put16;
using audio_test::Put32;
using audio_test::WavFormat;

FileImage Image(Bytes b) { return std::make_shared<const std::vector<uint8_t>>(std::move(b)); }

PcmBuffer Decode(const Bytes& b) {
  PcmBuffer pcm;
  std::unique_ptr<IPcmReader> r = OpenPcmReader(Image(b));
  EXPECT_TRUE(r);
  if (r) {
    EXPECT_TRUE(DecodeAll(*r, pcm));
    EXPECT_EQ(pcm.Frames(), r->Frames());
  }
  return pcm;
}

Bytes Mp3Fixture() {
  std::ifstream in(std::string(HESTREL_FIXTURES) + "/audio/tone.mp3", std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), {});
}

// The bytes after cbSize of an extensible format: valid bits, the channel
// mask, and the sub-format GUID, which starts with the format tag.
Bytes ExtensibleExtra(uint16_t bits, uint32_t mask, uint16_t tag) {
  Bytes extra;
  Put16(extra, bits);
  Put32(extra, mask);
  Put16(extra, tag);
  const uint8_t rest[14] = {0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80,
                            0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};
  extra.insert(extra.end(), rest, rest + 14);
  return extra;
}

// Sample values every linear format must give back, within its precision.
const double kValues[] = {0.0, 0.5, -0.5, 0.25, -1.0, 0.75, -0.125, 0.9};

struct LinearCase {
  const char* name;
  uint16_t tag;
  uint16_t bits;
  int bytes;  // per sample
  bool extensible;
  double tolerance;
};

Bytes EncodeLinear(const LinearCase& c, int channels) {
  Bytes data;
  for (double v : kValues) {
    for (int ch = 0; ch < channels; ++ch) {
      const double x = ch ? -v : v;
      if (c.tag == 3 && c.bits == 32) {
        float f = float(x);
        uint32_t u;
        std::memcpy(&u, &f, 4);
        Put32(data, u);
      } else if (c.tag == 3) {
        double d = x;
        uint64_t u;
        std::memcpy(&u, &d, 8);
        Put32(data, uint32_t(u));
        Put32(data, uint32_t(u >> 32));
      } else if (c.bytes == 1) {
        data.push_back(uint8_t(std::lround(128 + x * 127)));
      } else {
        const double scale = std::ldexp(1.0, 8 * c.bytes - 1) - 1;
        const int64_t q = std::llround(x * scale);
        for (int i = 0; i < c.bytes; ++i) data.push_back(uint8_t(uint64_t(q) >> (8 * i)));
      }
    }
  }
  return data;
}

TEST(WavDecoder, LinearFormatsGiveTheirSamplesAndExactLength) {
  const LinearCase cases[] = {
      {"pcm8", 1, 8, 1, false, 2.0 / 128},     {"pcm16", 1, 16, 2, false, 2.0 / 32768},
      {"pcm24", 1, 24, 3, false, 1e-6},        {"pcm32", 1, 32, 4, false, 1e-6},
      {"float32", 3, 32, 4, false, 1e-7},      {"float64", 3, 64, 8, false, 1e-7},
      {"pcm16 extensible", 1, 16, 2, true, 2.0 / 32768},
      {"float32 extensible", 3, 32, 4, true, 1e-7},
  };
  for (const LinearCase& c : cases) {
    for (int channels : {1, 2}) {
      SCOPED_TRACE(std::string(c.name) + (channels == 2 ? " stereo" : " mono"));
      WavFormat f;
      f.tag = c.extensible ? 0xFFFE : c.tag;
      f.channels = uint16_t(channels);
      f.rate = 32000;
      f.bits = c.bits;
      f.blockAlign = uint16_t(c.bytes * channels);
      if (c.extensible) f.extra = ExtensibleExtra(c.bits, channels == 2 ? 3 : 4, c.tag);
      const PcmBuffer pcm = Decode(MakeWav(f, EncodeLinear(c, channels)));
      EXPECT_EQ(pcm.rate, 32000);
      EXPECT_EQ(pcm.channels, channels);
      ASSERT_EQ(pcm.Frames(), std::size(kValues));
      for (size_t i = 0; i < std::size(kValues); ++i) {
        for (int ch = 0; ch < channels; ++ch) {
          const double want = ch ? -kValues[i] : kValues[i];
          EXPECT_NEAR(pcm.samples[i * channels + ch], want, c.tolerance + 1e-7) << i;
        }
      }
    }
  }
}

TEST(WavDecoder, MuLawAndALawCodes) {
  struct Case {
    uint16_t tag;
    uint8_t code;
    int value;  // 16-bit scale
  };
  const Case cases[] = {{7, 0xFF, 0},    {7, 0x80, 32124}, {7, 0x00, -32124}, {7, 0xF0, 120},
                        {6, 0xD5, 8},    {6, 0x55, -8},    {6, 0xAA, 32256},  {6, 0x2A, -32256}};
  for (const Case& c : cases) {
    WavFormat f;
    f.tag = c.tag;
    f.bits = 8;
    f.blockAlign = 1;
    f.rate = 8000;
    const PcmBuffer pcm = Decode(MakeWav(f, Bytes{c.code}));
    ASSERT_EQ(pcm.Frames(), 1u);
    EXPECT_FLOAT_EQ(pcm.samples[0] * 32768.0f, float(c.value)) << c.tag << " " << int(c.code);
  }
}

TEST(WavDecoder, ImaAdpcmDecodesWhatTheEncoderTracked) {
  for (int channels : {1, 2}) {
    SCOPED_TRACE(channels);
    const size_t frames = 2000;
    const auto s = audio_test::Sine(frames, channels, 440, 22050);
    const int blockAlign = 256 * channels;
    int spb = 0;
    std::vector<int16_t> recon;
    const Bytes data = audio_test::ImaEncode(s, channels, blockAlign, spb, &recon);
    ASSERT_EQ(spb, 505);
    WavFormat f;
    f.tag = 0x11;
    f.channels = uint16_t(channels);
    f.rate = 22050;
    f.bits = 4;
    f.blockAlign = uint16_t(blockAlign);
    Put16(f.extra, uint32_t(spb));
    // With a fact chunk the length is exact; without it the last block's
    // padding to whole groups of 8 counts.
    f.fact = frames;
    const PcmBuffer pcm = Decode(MakeWav(f, data));
    ASSERT_EQ(pcm.Frames(), frames);
    for (size_t i = 0; i < recon.size(); ++i) {
      ASSERT_EQ(pcm.samples[i], recon[i] / 32768.0f) << i;
    }
    f.fact.reset();
    EXPECT_EQ(Decode(MakeWav(f, data)).Frames(), 3 * 505 + 489u);
  }
}

TEST(WavDecoder, MicrosoftAdpcmBlocks) {
  // Two mono blocks of 9 bytes (6 frames each): predictor, delta, sample 1,
  // sample 2, then two bytes of nibbles, high nibble first.
  Bytes data = {0, 16, 0, 100, 0, 50, 0, 0x12, 0xF0,
                1, 20, 0, 100, 0, 50, 0, 0x78, 0x00};
  WavFormat f;
  f.tag = 2;
  f.rate = 22050;
  f.bits = 4;
  f.blockAlign = 9;
  Put16(f.extra, 6);
  Put16(f.extra, 7);
  for (auto [a, b] : {std::pair{256, 0}, {512, -256}, {0, 0}, {192, 64}, {240, 0}, {460, -208},
                      {392, -232}}) {
    Put16(f.extra, uint16_t(int16_t(a)));
    Put16(f.extra, uint16_t(int16_t(b)));
  }
  const PcmBuffer pcm = Decode(MakeWav(f, data));
  const std::vector<int> want = {50, 100, 116, 148, 132, 132, 50, 100, 290, 104, -82, -268};
  ASSERT_EQ(pcm.Frames(), want.size());
  for (size_t i = 0; i < want.size(); ++i) EXPECT_EQ(pcm.samples[i] * 32768.0f, want[i]) << i;
}

TEST(WavDecoder, RefusesWhatItCannotPlayAndSaysWhy) {
  auto wav = [](uint16_t tag, uint16_t ch, uint32_t rate, uint16_t bits, uint16_t align) {
    WavFormat f;
    f.tag = tag;
    f.channels = ch;
    f.rate = rate;
    f.bits = bits;
    f.blockAlign = align;
    return MakeWav(f, Bytes(64, 0));
  };
  Bytes avi = wav(1, 1, 44100, 16, 2);
  std::memcpy(avi.data() + 8, "AVI ", 4);
  const Bytes good = wav(1, 1, 44100, 16, 2);
  const Bytes noData(good.begin(), good.begin() + 36);  // the header and the format only
  struct Case {
    const char* what;
    Bytes bytes;
    const char* why;
  };
  const Case cases[] = {
      {"no channels", wav(1, 0, 44100, 16, 2), "0 channels, at most 8"},
      {"more than eight", wav(1, 9, 44100, 16, 18), "9 channels, at most 8"},
      {"no rate", wav(1, 1, 0, 16, 2), "sample rate 0 Hz"},
      {"no block", wav(1, 1, 44100, 16, 0), "damaged format (tag 0x0001)"},
      {"block smaller than a sample", wav(1, 1, 44100, 16, 1), "damaged format (tag 0x0001)"},
      {"float of 24 bits", wav(3, 1, 44100, 24, 3), "damaged format (tag 0x0003)"},
      {"ADPCM block holding only its header", wav(0x11, 1, 44100, 4, 4),
       "damaged IMA ADPCM format"},
      {"ADPCM of three channels", wav(0x11, 3, 44100, 4, 48), "IMA ADPCM of 3 channels, at most 2"},
      {"unknown format", wav(0x99, 1, 44100, 16, 2), "unknown format (tag 0x0099)"},
      {"another RIFF file", avi, "not a WAV file"},
      {"no data chunk", noData, "no data chunk"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string why;
    EXPECT_EQ(OpenWavReader(Image(c.bytes), &why), nullptr);
    EXPECT_EQ(why, c.why);
  }
}

// The level of the tone in one channel of a decoded buffer (its RMS times
// the square root of 2) over a span of frames.
double ToneLevel(const PcmBuffer& pcm, int channel, size_t from, size_t to) {
  double sum = 0;
  for (size_t i = from; i < to; ++i) {
    const double v = pcm.samples[i * size_t(pcm.channels) + size_t(channel)];
    sum += v * v;
  }
  return std::sqrt(2 * sum / double(to - from));
}

// How often a channel's sign changes over a span of frames.
int ZeroCrossings(const PcmBuffer& pcm, int channel, size_t from, size_t to) {
  int n = 0;
  for (size_t i = from + 1; i < to; ++i) {
    const float a = pcm.samples[(i - 1) * size_t(pcm.channels) + size_t(channel)];
    const float b = pcm.samples[i * size_t(pcm.channels) + size_t(channel)];
    if ((a < 0) != (b < 0)) ++n;
  }
  return n;
}

TEST(Downmix, MultichannelFilesPlayAsStereoInTheirFormatsChannelOrder) {
  constexpr double k = 0.70710678;  // -3 dB
  // Every channel carries the same tone at a level of its own, so that the
  // level of each side tells which channels went into it and how loud.
  const double level[8] = {0.10, 0.20, 0.30, 0.40, 0.05, 0.06, 0.07, 0.08};
  struct Case {
    const char* what;
    bool ogg;
    int channels;
    std::optional<uint32_t> mask;  // a WAV's channel mask, when it has one
    double left, right;
  };
  const double fiveOne[2] = {.1 + k * .3 + k * .05, .2 + k * .3 + k * .06};
  const Case cases[] = {
      {"WAV 5.1 in the default order FL FR C LFE BL BR", false, 6, {}, fiveOne[0], fiveOne[1]},
      {"WAV 5.1 with side surrounds by its mask", false, 6, 0x60F, fiveOne[0], fiveOne[1]},
      {"WAV with a mask of 0 takes the default order", false, 6, 0u, fiveOne[0], fiveOne[1]},
      {"WAV 7.1 by its mask FL FR C LFE BL BR SL SR", false, 8, 0x63F,
       .1 + k * .3 + k * .05 + k * .07, .2 + k * .3 + k * .06 + k * .08},
      {"WAV with the channels beside the centre", false, 8, 0xFF, .1 + k * .3 + k * .05 + .07,
       .2 + k * .3 + k * .06 + .08},
      {"WAV quad in the default order FL FR BL BR", false, 4, {}, .1 + k * .3, .2 + k * .4},
      {"WAV 6.1 in the default order, back centre on both sides", false, 7, {},
       .1 + k * .3 + k * .05 + k * .07, .2 + k * .3 + k * .06 + k * .07},
      {"WAV 2.1 by its mask: the LFE is left out", false, 3, 0xB, .1, .2},
      {"WAV whose mask names too few: the rest is left out", false, 4, 0x7, .1 + k * .3,
       .2 + k * .3},
      {"Ogg 3.0: L C R", true, 3, {}, .1 + k * .2, .3 + k * .2},
      {"Ogg quad: FL FR BL BR", true, 4, {}, .1 + k * .3, .2 + k * .4},
      {"Ogg 5.1: FL C FR BL BR LFE", true, 6, {}, .1 + k * .2 + k * .4, .3 + k * .2 + k * .05},
      {"Ogg 6.1: FL C FR SL SR BC LFE", true, 7, {}, .1 + k * .2 + k * .4 + k * .06,
       .3 + k * .2 + k * .05 + k * .06},
      {"Ogg 7.1: FL C FR SL SR BL BR LFE", true, 8, {}, .1 + k * .2 + k * .4 + k * .06,
       .3 + k * .2 + k * .05 + k * .07},
  };
  const size_t frames = 8820;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<int16_t> s;
    for (size_t i = 0; i < frames; ++i) {
      const double v = std::sin(2 * M_PI * 441 * double(i) / 44100);
      for (int ch = 0; ch < c.channels; ++ch) s.push_back(int16_t(std::lround(v * level[ch] * 32767)));
    }
    Bytes file;
    if (c.ogg) {
      file = audio_test::OggVorbis(44100, c.channels, s);
    } else {
      file = audio_test::Pcm16Wav(44100, uint16_t(c.channels), s);
      if (c.mask) {
        WavFormat f;
        f.tag = 0xFFFE;
        f.channels = uint16_t(c.channels);
        f.blockAlign = uint16_t(2 * c.channels);
        f.extra = ExtensibleExtra(16, *c.mask, 1);
        file = MakeWav(f, Bytes(file.begin() + 44, file.end()));
      }
    }
    const PcmBuffer pcm = Decode(file);
    ASSERT_EQ(pcm.channels, 2);
    ASSERT_EQ(pcm.Frames(), frames);
    const double tolerance = c.ogg ? 0.01 : 0.001;
    EXPECT_NEAR(ToneLevel(pcm, 0, 1000, frames - 1000), c.left, tolerance);
    EXPECT_NEAR(ToneLevel(pcm, 1, 1000, frames - 1000), c.right, tolerance);
  }
}

TEST(VorbisDecoder, ExactLengthAndTheSignal) {
  const auto s = audio_test::Sine(22050, 2, 440, 44100);
  const PcmBuffer pcm = Decode(audio_test::OggVorbis(44100, 2, s));
  EXPECT_EQ(pcm.rate, 44100);
  EXPECT_EQ(pcm.channels, 2);
  ASSERT_EQ(pcm.Frames(), 22050u);
  // Lossy, but the same tone: the channels stay opposite and near the level.
  double err = 0;
  for (size_t i = 0; i < pcm.samples.size(); ++i) {
    err += std::pow(pcm.samples[i] - s[i] / 32768.0, 2);
  }
  EXPECT_LT(std::sqrt(err / pcm.samples.size()), 0.02);
}

TEST(VorbisDecoder, ChainedLinksPlayEachAtItsOwnRate) {
  // Half a second of 441 Hz at 22050 Hz in mono, then a quarter of a second
  // of 1000 Hz at 48000 Hz in 5.1 (front left and right only).
  const Bytes first = audio_test::OggVorbis(22050, 1, audio_test::Sine(11025, 1, 441, 22050, 16384), 1);
  std::vector<int16_t> surround;
  for (size_t i = 0; i < 12000; ++i) {
    const int16_t v = int16_t(std::lround(16384 * std::sin(2 * M_PI * 1000 * double(i) / 48000)));
    surround.insert(surround.end(), {v, 0, v, 0, 0, 0});
  }
  Bytes chained = first;
  const Bytes second = audio_test::OggVorbis(48000, 6, surround, 2);
  chained.insert(chained.end(), second.begin(), second.end());

  std::unique_ptr<IPcmReader> r = OpenPcmReader(Image(chained));
  ASSERT_TRUE(r);
  // Everything at the higher rate: the first link's half second is 24000
  // frames there.
  EXPECT_EQ(r->Rate(), 48000);
  EXPECT_EQ(r->Channels(), 2);
  ASSERT_EQ(r->Frames(), 24000u + 12000u);
  PcmBuffer pcm;
  ASSERT_TRUE(DecodeAll(*r, pcm));
  ASSERT_EQ(pcm.Frames(), 36000u);
  // Each tone at its own pitch: two sign changes a period.
  EXPECT_NEAR(ZeroCrossings(pcm, 0, 1000, 23000), 2 * 441 * 22000 / 48000.0, 3);
  EXPECT_NEAR(ZeroCrossings(pcm, 0, 25000, 35000), 2 * 1000 * 10000 / 48000.0, 3);
  EXPECT_NEAR(ToneLevel(pcm, 0, 1000, 23000), 0.5, 0.02);
  EXPECT_NEAR(ToneLevel(pcm, 1, 25000, 35000), 0.5, 0.02);
  // The mono link sounds on both sides.
  for (size_t i = 0; i < 24000; i += 97) EXPECT_EQ(pcm.samples[2 * i], pcm.samples[2 * i + 1]) << i;

  // Reading from a seek gives what the straight read gave, across the links
  // and from the middle of each.
  for (uint64_t at : {uint64_t(23990), uint64_t(24000), uint64_t(777), uint64_t(30001)}) {
    SCOPED_TRACE(at);
    ASSERT_TRUE(r->Seek(at));
    std::vector<float> got(2 * 40);
    ASSERT_EQ(r->Read(got.data(), 40), 40u);
    for (size_t i = 0; i < got.size(); ++i) {
      EXPECT_NEAR(got[i], pcm.samples[2 * at + i], 1e-6) << i;
    }
  }
}

TEST(Mp3Decoder, ExactLengthOfTheCommittedTone) {
  // tone.mp3: 11025 frames (250 ms) of a 440 Hz tone at 44.1 kHz, stereo
  // (see tests/fixtures/README).
  const Bytes mp3 = Mp3Fixture();
  ASSERT_FALSE(mp3.empty());
  const PcmBuffer pcm = Decode(mp3);
  EXPECT_EQ(pcm.rate, 44100);
  EXPECT_EQ(pcm.channels, 2);
  EXPECT_EQ(pcm.Frames(), 11025u);
  float peak = 0;
  for (float v : pcm.samples) peak = std::max(peak, std::fabs(v));
  EXPECT_NEAR(peak, 12000 / 32768.0, 0.05);

  // The same stream inside a WAV (format 0x55) goes through the same decoder.
  WavFormat f;
  f.tag = 0x55;
  f.channels = 2;
  f.bits = 0;
  f.blockAlign = 1;
  const PcmBuffer inWav = Decode(MakeWav(f, mp3));
  EXPECT_EQ(inWav.Frames(), 11025u);
  EXPECT_EQ(inWav.samples, pcm.samples);
}

TEST(SniffAudio, ByContentNotByName) {
  struct Case {
    Bytes head;
    AudioFormat want;
  };
  auto riff = [](const char* kind) {
    return Bytes{'R', 'I', 'F', 'F', 4, 0, 0, 0, uint8_t(kind[0]), uint8_t(kind[1]),
                 uint8_t(kind[2]), uint8_t(kind[3])};
  };
  const Case cases[] = {
      {riff("WAVE"), AudioFormat::kWav},
      {riff("RMID"), AudioFormat::kMidi},
      {riff("AVI "), AudioFormat::kUnknown},
      {{'M', 'T', 'h', 'd', 0, 0, 0, 6}, AudioFormat::kMidi},
      {{'O', 'g', 'g', 'S', 0}, AudioFormat::kVorbis},
      {{'I', 'D', '3', 4, 0}, AudioFormat::kMp3},
      {{0xFF, 0xFB, 0x90, 0x64}, AudioFormat::kMp3},   // MPEG-1 layer III
      {{0xFF, 0xFD, 0x90, 0x64}, AudioFormat::kUnknown},  // layer II
      {{0xFF, 0xFB, 0xF0, 0x64}, AudioFormat::kUnknown},  // bad bit rate
      {{'B', 'M', 0, 0}, AudioFormat::kUnknown},
      {{}, AudioFormat::kUnknown},
  };
  for (const Case& c : cases) EXPECT_EQ(SniffAudio(c.head.data(), c.head.size()), c.want);
}

// Every decoder, fed truncated and corrupted copies of its fixtures, gives
// a reader or none and decodes without reading outside the data.
TEST(DecoderDamage, TruncatedAndCorruptedCopiesDecodeSafely) {
  std::vector<std::pair<const char*, Bytes>> fixtures;
  {
    fixtures.emplace_back("pcm16", audio_test::Pcm16Wav(22050, 2, audio_test::Sine(500, 2, 440, 22050)));
    WavFormat f;
    f.tag = 0x11;
    f.channels = 2;
    f.bits = 4;
    f.blockAlign = 64;
    int spb;
    fixtures.emplace_back("ima", MakeWav(f, audio_test::ImaEncode(audio_test::Sine(400, 2, 440, 44100),
                                                                   2, 64, spb)));
    f.tag = 2;
    f.channels = 1;
    f.blockAlign = 9;
    fixtures.emplace_back("msadpcm", MakeWav(f, Bytes{0, 16, 0, 100, 0, 50, 0, 0x12, 0xF0, 6, 1, 1}));
    f.tag = 7;
    f.bits = 8;
    f.blockAlign = 1;
    fixtures.emplace_back("mulaw", MakeWav(f, Bytes(300, 0x42)));
    fixtures.emplace_back("ogg", audio_test::OggVorbis(22050, 1, audio_test::Sine(3000, 1, 440, 22050)));
    // (Damaged chained streams are left out: libvorbisfile itself leaks a
    // little on some of them, which the sanitizer build would report.)
    fixtures.emplace_back("5.1 ogg", audio_test::OggVorbis(32000, 6, audio_test::Sine(1000, 6, 440, 32000)));
    fixtures.emplace_back("5.1 wav", audio_test::Pcm16Wav(22050, 6, audio_test::Sine(300, 6, 440, 22050)));
    fixtures.emplace_back("mp3", Mp3Fixture());
    f.tag = 0x55;
    f.channels = 2;
    fixtures.emplace_back("mp3 in wav", MakeWav(f, Mp3Fixture()));
  }
  uint32_t seed = 12345;
  auto rnd = [&seed] {
    seed = seed * 1103515245u + 12345u;
    return seed >> 8;
  };
  for (const auto& [name, good] : fixtures) {
    SCOPED_TRACE(name);
    std::vector<Bytes> copies;
    for (size_t cut = 0; cut < good.size(); cut += 1 + good.size() / 97) {
      copies.emplace_back(good.begin(), good.begin() + ptrdiff_t(cut));
    }
    for (int k = 0; k < 40; ++k) {
      Bytes b = good;
      for (int j = 0; j < 1 + k % 6; ++j) b[rnd() % b.size()] = uint8_t(rnd());
      copies.push_back(std::move(b));
    }
    for (const Bytes& b : copies) {
      std::unique_ptr<IPcmReader> r = OpenPcmReader(Image(b));
      if (!r) continue;
      PcmBuffer pcm;
      DecodeAll(*r, pcm);
      EXPECT_LE(pcm.Frames(), 1u << 22);
      // Seeking about and reading again stays safe too.
      std::vector<float> buf(2 * 512);
      for (uint64_t at : {r->Frames() / 2, r->Frames(), uint64_t(0)}) {
        if (r->Seek(at)) r->Read(buf.data(), 512);
      }
    }
  }
}

}  // namespace
}  // namespace hestrel::platform
