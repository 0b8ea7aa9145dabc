// The decoders on files made here (and one tiny committed MP3): exact lengths,
// sample values, choice by content, and damaged copies of every fixture.
#include "platform/decoders.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iterator>

#include "platform/audio_fixtures.h"
#include "platform/midi.h"

namespace hestrel::platform {
namespace {

using audio_test::Bytes;
using audio_test::MakeWav;
using audio_test::Put16;
using audio_test::Put32;
using audio_test::WavFormat;

FileImage Image(Bytes b) { return std::make_shared<const std::vector<uint8_t>>(std::move(b)); }

// Decodes a whole file through the same content-based opening for every format, and checks that
// the reader's announced length matches what came out. A file that does not open is recorded as a
// failure and yields an empty buffer, so callers assert the frame count before indexing samples.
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

// A file that cannot be opened gives empty bytes and no error here; the MP3 test asserts on that
// itself.
Bytes Mp3Fixture() {
  std::ifstream in(std::string(HESTREL_FIXTURES) + "/audio/tone.mp3", std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), {});
}

// Sample values every linear format must give back, within its precision.
const double kValues[] = {0.0, 0.5, -0.5, 0.25, -1.0, 0.75, -0.125, 0.9};

// The tag is the real sample format even for extensible cases, where the header carries 0xFFFE and
// the tag moves into the extra bytes.
struct LinearCase {
  const char* name;
  uint16_t tag;
  uint16_t bits;
  int bytes;  // per sample
  bool extensible;
  double tolerance;
};

// Writes the values as interleaved frames with the second channel negated, so swapped or
// duplicated channels show up as wrong signs.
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
        // WAV data is little-endian, so the low half of the double goes first.
        Put32(data, uint32_t(u));
        Put32(data, uint32_t(u >> 32));
      } else if (c.bytes == 1) {
        // 8-bit WAV samples are unsigned around 128. Here 0.5 becomes 191.5, rounded to 192, which
        // reads back as 64 / 128; -1.0 becomes 1 and reads back as -127 / 128, within the
        // tolerance of 2 / 128.
        data.push_back(uint8_t(std::lround(128 + x * 127)));
      } else {
        // For two bytes the scale is 32767, so 0.5 gives 16383.5, rounded to 16384 and stored as
        // 00 40. The cast to unsigned before shifting keeps the two's complement bytes of negative
        // values.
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
      if (c.extensible) {
        Put16(f.extra, c.bits);  // valid bits
        // The channel mask has one bit per channel: 3 sets two bits for stereo, 4 sets one for
        // mono.
        Put32(f.extra, channels == 2 ? 3 : 4);
        Put16(f.extra, c.tag);   // the sub-format GUID starts with the tag
        const uint8_t rest[14] = {0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80,
                                  0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};
        f.extra.insert(f.extra.end(), rest, rest + 14);
      }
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

// Each file holds a single code and so a single frame. A-law has no code for zero: 0xD5 and 0x55
// differ only in the sign bit and give +8 and -8, while mu-law 0xFF gives a true 0.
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
    // Each channel has 256 bytes of a block: a 4-byte header carrying one sample, then 252 bytes
    // of two nibbles each, so 1 + 504 = 505.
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
      // Exact equality is right although the codec is lossy: recon holds the encoder's own
      // reconstruction, not the input, and a 16-bit value over 32768 is exact in a float.
      ASSERT_EQ(pcm.samples[i], recon[i] / 32768.0f) << i;
    }
    f.fact.reset();
    // Three full blocks hold 1515 of the 2000 frames. The last block needs 485: one in the header
    // and 484 in nibbles, padded to 488, hence 489.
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
  // Each pair weighs the previous two samples in 256ths. The blocks pick pair 0, which repeats the
  // last sample, and pair 1, which extends the line through the last two.
  for (auto [a, b] : {std::pair{256, 0}, {512, -256}, {0, 0}, {192, 64}, {240, 0}, {460, -208},
                      {392, -232}}) {
    Put16(f.extra, uint16_t(int16_t(a)));
    Put16(f.extra, uint16_t(int16_t(b)));
  }
  const PcmBuffer pcm = Decode(MakeWav(f, data));
  // Sample 2 is the older one and comes out first. In block one, nibble 1 gives 100 + 1 * 16 =
  // 116; the delta then adapts to 14 and is held at its minimum of 16, so nibble 2 gives 148. In
  // block two, the first nibble gives 2 * 100 - 50 + 7 * 20 = 290.
  const std::vector<int> want = {50, 100, 116, 148, 132, 132, 50, 100, 290, 104, -82, -268};
  ASSERT_EQ(pcm.Frames(), want.size());
  for (size_t i = 0; i < want.size(); ++i) EXPECT_EQ(pcm.samples[i] * 32768.0f, want[i]) << i;
}

TEST(WavDecoder, RefusesWhatItCannotPlay) {
  // The payload is the same 64 zero bytes each time, so only the header fields can cause a
  // refusal.
  auto wav = [](uint16_t tag, uint16_t ch, uint32_t rate, uint16_t bits, uint16_t align) {
    WavFormat f;
    f.tag = tag;
    f.channels = ch;
    f.rate = rate;
    f.bits = bits;
    f.blockAlign = align;
    return MakeWav(f, Bytes(64, 0));
  };
  const Bytes cases[] = {
      wav(1, 0, 44100, 16, 2),   // no channels
      wav(1, 6, 44100, 16, 12),  // more than two
      wav(1, 1, 0, 16, 2),       // no rate
      wav(1, 1, 44100, 16, 0),   // no block
      wav(1, 1, 44100, 16, 1),   // block smaller than a sample
      wav(3, 1, 44100, 24, 3),   // float of 24 bits
      wav(0x11, 1, 44100, 4, 4), // ADPCM block holding only its header
      wav(0x99, 1, 44100, 16, 2) // unknown format
  };
  // Calls the WAV reader directly, so a null result cannot come from the content sniffing in
  // OpenPcmReader.
  for (const Bytes& b : cases) EXPECT_EQ(OpenWavReader(Image(b)), nullptr);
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
    // The comparison is frame by frame, so besides noise it catches swapped channels and a decoder
    // delay of more than a few frames.
    err += std::pow(pcm.samples[i] - s[i] / 32768.0, 2);
  }
  EXPECT_LT(std::sqrt(err / pcm.samples.size()), 0.02);
}

TEST(Mp3Decoder, ExactLengthOfTheCommittedTone) {
  // tone.mp3: 11025 frames (250 ms) of a 440 Hz tone at 44.1 kHz, stereo
  // (see tests/fixtures/README).
  const Bytes mp3 = Mp3Fixture();
  ASSERT_FALSE(mp3.empty());
  const PcmBuffer pcm = Decode(mp3);
  EXPECT_EQ(pcm.rate, 44100);
  EXPECT_EQ(pcm.channels, 2);
  // MP3 frames at this rate hold 1152 samples, and 11025 is no multiple of that, so the exact
  // count requires the encoder's padding to be trimmed.
  EXPECT_EQ(pcm.Frames(), 11025u);
  float peak = 0;
  for (float v : pcm.samples) peak = std::max(peak, std::fabs(v));
  EXPECT_NEAR(peak, 12000 / 32768.0, 0.05);

  // The same stream inside a WAV (format 0x55) goes through the same decoder.
  WavFormat f;
  f.tag = 0x55;
  f.channels = 2;
  // The stream describes its own samples, so the container's bit depth of 0 must not get the file
  // refused.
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
  // Builds the 12-byte start of a RIFF file. RIFF alone decides nothing; the four letters at
  // offset 8 tell WAV from MIDI and from other kinds.
  auto riff = [](const char* kind) {
    Bytes b = {'R', 'I', 'F', 'F', 4, 0, 0, 0};
    b.insert(b.end(), kind, kind + 4);
    return b;
  };
  // In the MPEG rows the layer is in bits 1 and 2 of the second byte, 01 in 0xFB and 10 in 0xFD.
  // The bit rate index is the top half of the third byte, where 15 is invalid. The empty row
  // passes size 0, and its pointer may be null.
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
    // One header is edited from fixture to fixture, so fields not set again carry over: the MP3 in
    // WAV keeps the 8 bits and block size of 1 from the mu-law entry.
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
    // Twelve bytes make one whole block of 9 and a partial block of 3, so even the undamaged copy
    // ends inside a block header.
    fixtures.emplace_back("msadpcm", MakeWav(f, Bytes{0, 16, 0, 100, 0, 50, 0, 0x12, 0xF0, 6, 1, 1}));
    f.tag = 7;
    f.bits = 8;
    f.blockAlign = 1;
    fixtures.emplace_back("mulaw", MakeWav(f, Bytes(300, 0x42)));
    fixtures.emplace_back("ogg", audio_test::OggVorbis(22050, 1, audio_test::Sine(3000, 1, 440, 22050)));
    fixtures.emplace_back("mp3", Mp3Fixture());
    f.tag = 0x55;
    f.channels = 2;
    fixtures.emplace_back("mp3 in wav", MakeWav(f, Mp3Fixture()));
  }
  uint32_t seed = 12345;
  auto rnd = [&seed] {
    // The fixed seed makes a failure repeatable. The low bits of such a generator repeat after
    // short periods, so they are shifted out.
    seed = seed * 1103515245u + 12345u;
    return seed >> 8;
  };
  for (const auto& [name, good] : fixtures) {
    SCOPED_TRACE(name);
    std::vector<Bytes> copies;
    // Takes under a hundred cuts spread over the file, starting with the empty one. For 1000 bytes
    // the step is 11, giving 91 copies from 0 to 990 bytes.
    for (size_t cut = 0; cut < good.size(); cut += 1 + good.size() / 97) {
      copies.emplace_back(good.begin(), good.begin() + ptrdiff_t(cut));
    }
    for (int k = 0; k < 40; ++k) {
      Bytes b = good;
      // Overwrites one to six bytes depending on k; the same place may be hit twice, or get the
      // value it had.
      for (int j = 0; j < 1 + k % 6; ++j) b[rnd() % b.size()] = uint8_t(rnd());
      copies.push_back(std::move(b));
    }
    for (const Bytes& b : copies) {
      std::unique_ptr<IPcmReader> r = OpenPcmReader(Image(b));
      if (!r) continue;
      PcmBuffer pcm;
      // The result is ignored because damaged data may rightly fail partway; what counts is the
      // bounded output.
      DecodeAll(*r, pcm);
      // A corrupted length field must not inflate the output beyond 4194304 frames.
      EXPECT_LE(pcm.Frames(), 1u << 22);
      // Seeking about and reading again stays safe too.
      std::vector<float> buf(2 * 512);
      // Ends with a backward seek from the end to the start, so state left by the earlier reads
      // has to be reset. The buffer has room for 512 stereo frames, relying on readers having at
      // most two channels.
      for (uint64_t at : {r->Frames() / 2, r->Frames(), uint64_t(0)}) {
        if (r->Seek(at)) r->Read(buf.data(), 512);
      }
    }
  }
}

}  // namespace
}  // namespace hestrel::platform
