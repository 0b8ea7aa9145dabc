// Sound fixtures made in code: WAV in several encodings, IMA ADPCM, Ogg
// Vorbis, standard MIDI files. Shared by the tests and the benchmarks.
#pragma once

#include <vorbis/vorbisenc.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

namespace hestrel::platform::audio_test {

using Bytes = std::vector<uint8_t>;

inline void Put16(Bytes& b, uint32_t v) {
  b.push_back(uint8_t(v));
  b.push_back(uint8_t(v >> 8));
}
inline void Put32(Bytes& b, uint32_t v) {
  Put16(b, v & 0xFFFF);
  Put16(b, v >> 16);
}
inline void PutTag(Bytes& b, const char* t) {
  for (int i = 0; i < 4; ++i) b.push_back(uint8_t(t[i]));
}

struct WavFormat {
  uint16_t tag = 1;
  uint16_t channels = 1;
  uint32_t rate = 44100;
  uint16_t bits = 16;
  uint16_t blockAlign = 2;
  Bytes extra;                    // after cbSize (cbSize written when not empty)
  std::optional<uint32_t> fact;   // a fact chunk with this frame count
};

inline Bytes MakeWav(const WavFormat& f, const Bytes& data) {
  Bytes fmt;
  Put16(fmt, f.tag);
  Put16(fmt, f.channels);
  Put32(fmt, f.rate);
  Put32(fmt, f.rate * f.blockAlign);
  Put16(fmt, f.blockAlign);
  Put16(fmt, f.bits);
  if (!f.extra.empty()) {
    Put16(fmt, uint32_t(f.extra.size()));
    fmt.insert(fmt.end(), f.extra.begin(), f.extra.end());
  }
  Bytes body;
  PutTag(body, "WAVE");
  PutTag(body, "fmt ");
  Put32(body, uint32_t(fmt.size()));
  body.insert(body.end(), fmt.begin(), fmt.end());
  if (fmt.size() & 1) body.push_back(0);
  if (f.fact) {
    PutTag(body, "fact");
    Put32(body, 4);
    Put32(body, *f.fact);
  }
  PutTag(body, "data");
  Put32(body, uint32_t(data.size()));
  body.insert(body.end(), data.begin(), data.end());
  if (data.size() & 1) body.push_back(0);
  Bytes out;
  PutTag(out, "RIFF");
  Put32(out, uint32_t(body.size()));
  out.insert(out.end(), body.begin(), body.end());
  return out;
}

// 16-bit PCM from interleaved samples.
inline Bytes Pcm16Wav(uint32_t rate, uint16_t channels, const std::vector<int16_t>& s) {
  Bytes data;
  for (int16_t v : s) Put16(data, uint16_t(v));
  WavFormat f;
  f.channels = channels;
  f.rate = rate;
  f.blockAlign = uint16_t(2 * channels);
  return MakeWav(f, data);
}

// A constant level, which makes gains readable straight off the output.
inline Bytes DcWav(uint32_t rate, int ms, int16_t level = 16384) {
  return Pcm16Wav(rate, 1, std::vector<int16_t>(size_t(rate) * ms / 1000, level));
}

inline std::vector<int16_t> Sine(size_t frames, int channels, double hz, uint32_t rate,
                                 double amplitude = 12000) {
  std::vector<int16_t> s;
  for (size_t i = 0; i < frames; ++i) {
    const double v = amplitude * std::sin(2 * M_PI * hz * double(i) / rate);
    for (int c = 0; c < channels; ++c) s.push_back(int16_t(std::lround(c ? -v : v)));
  }
  return s;
}

// IMA ADPCM as the usual encoders write it: per block a header (predictor,
// step index) per channel, then groups of 4 bytes per channel, 8 samples each.
// recon receives what a decoder must give back, sample for sample.
inline Bytes ImaEncode(const std::vector<int16_t>& s, int channels, int blockAlign,
                       int& framesPerBlock, std::vector<int16_t>* recon = nullptr) {
  static const int steps[89] = {
      7,     8,     9,     10,    11,    12,    13,    14,    16,    17,    19,    21,    23,
      25,    28,    31,    34,    37,    41,    45,    50,    55,    60,    66,    73,    80,
      88,    97,    107,   118,   130,   143,   157,   173,   190,   209,   230,   253,   279,
      307,   337,   371,   408,   449,   494,   544,   598,   658,   724,   796,   876,   963,
      1060,  1166,  1282,  1411,  1552,  1707,  1878,  2066,  2272,  2499,  2749,  3024,  3327,
      3660,  4026,  4428,  4871,  5358,  5894,  6484,  7132,  7845,  8630,  9493,  10442, 11487,
      12635, 13899, 15289, 16818, 18500, 20350, 22385, 24623, 27086, 29794, 32767};
  static const int adjust[8] = {-1, -1, -1, -1, 2, 4, 6, 8};
  framesPerBlock = 1 + (blockAlign - 4 * channels) / (4 * channels) * 8;
  const size_t frames = s.size() / channels;
  Bytes out;
  if (recon) recon->assign(s.size(), 0);
  int pred[2] = {0, 0}, index[2] = {0, 0};
  for (size_t start = 0; start < frames; start += framesPerBlock) {
    const size_t inBlock = std::min<size_t>(framesPerBlock, frames - start);
    for (int c = 0; c < channels; ++c) {
      pred[c] = s[start * channels + c];
      if (recon) (*recon)[start * channels + c] = int16_t(pred[c]);
      Put16(out, uint16_t(int16_t(pred[c])));
      out.push_back(uint8_t(index[c]));
      out.push_back(0);
    }
    // Samples after the header, padded with the last one to whole groups.
    const size_t rest = inBlock - 1;
    const size_t groups = (rest + 7) / 8;
    for (size_t g = 0; g < groups; ++g) {
      for (int c = 0; c < channels; ++c) {
        uint8_t bytes[4] = {0, 0, 0, 0};
        for (int k = 0; k < 8; ++k) {
          const size_t f = start + 1 + g * 8 + size_t(k);
          const int target = f < start + inBlock ? s[f * channels + c] : pred[c];
          const int step = steps[index[c]];
          int diff = target - pred[c];
          int nib = 0;
          if (diff < 0) {
            nib = 8;
            diff = -diff;
          }
          int delta = step >> 3;
          if (diff >= step) { nib |= 4; diff -= step; delta += step; }
          if (diff >= step >> 1) { nib |= 2; diff -= step >> 1; delta += step >> 1; }
          if (diff >= step >> 2) { nib |= 1; delta += step >> 2; }
          pred[c] = std::clamp(pred[c] + ((nib & 8) ? -delta : delta), -32768, 32767);
          index[c] = std::clamp(index[c] + adjust[nib & 7], 0, 88);
          if (recon && f < start + inBlock) (*recon)[f * channels + c] = int16_t(pred[c]);
          bytes[k / 2] |= uint8_t(nib << ((k & 1) * 4));
        }
        out.insert(out.end(), bytes, bytes + 4);
      }
    }
  }
  return out;
}

// Ogg Vorbis of interleaved 16-bit samples, through libvorbisenc. Streams
// with other serial numbers can be chained one after another.
inline Bytes OggVorbis(uint32_t rate, int channels, const std::vector<int16_t>& s,
                       int serial = 1) {
  vorbis_info vi;
  vorbis_info_init(&vi);
  // Channels are coded uncoupled past stereo: libvorbisenc's coupled 5.1
  // setup leaks memory, which the sanitizer build would report.
  int coupling = channels <= 2 ? 1 : 0;
  if (vorbis_encode_setup_vbr(&vi, channels, long(rate), 0.3f) != 0 ||
      vorbis_encode_ctl(&vi, OV_ECTL_COUPLING_SET, &coupling) != 0 ||
      vorbis_encode_setup_init(&vi) != 0) {
    vorbis_info_clear(&vi);
    return {};
  }
  vorbis_comment vc;
  vorbis_comment_init(&vc);
  vorbis_dsp_state vd;
  vorbis_analysis_init(&vd, &vi);
  vorbis_block vb;
  vorbis_block_init(&vd, &vb);
  ogg_stream_state os;
  ogg_stream_init(&os, serial);
  Bytes out;
  ogg_page og;
  ogg_packet op;
  auto flushPages = [&](bool all) {
    while (all ? ogg_stream_flush(&os, &og) : ogg_stream_pageout(&os, &og)) {
      out.insert(out.end(), og.header, og.header + og.header_len);
      out.insert(out.end(), og.body, og.body + og.body_len);
    }
  };
  ogg_packet h1, h2, h3;
  vorbis_analysis_headerout(&vd, &vc, &h1, &h2, &h3);
  ogg_stream_packetin(&os, &h1);
  ogg_stream_packetin(&os, &h2);
  ogg_stream_packetin(&os, &h3);
  flushPages(true);
  const size_t frames = s.size() / channels;
  for (size_t pos = 0; pos <= frames;) {
    const size_t n = std::min<size_t>(4096, frames - pos);
    if (n == 0) {
      vorbis_analysis_wrote(&vd, 0);
    } else {
      float** buf = vorbis_analysis_buffer(&vd, int(n));
      for (size_t i = 0; i < n; ++i) {
        for (int c = 0; c < channels; ++c) buf[c][i] = s[(pos + i) * channels + c] / 32768.0f;
      }
      vorbis_analysis_wrote(&vd, int(n));
    }
    while (vorbis_analysis_blockout(&vd, &vb) == 1) {
      vorbis_analysis(&vb, nullptr);
      vorbis_bitrate_addblock(&vb);
      while (vorbis_bitrate_flushpacket(&vd, &op)) {
        ogg_stream_packetin(&os, &op);
        flushPages(false);
      }
    }
    if (n == 0) break;
    pos += n;
  }
  flushPages(true);
  ogg_stream_clear(&os);
  vorbis_block_clear(&vb);
  vorbis_dsp_clear(&vd);
  vorbis_comment_clear(&vc);
  vorbis_info_clear(&vi);
  return out;
}

// A standard MIDI file from raw track bodies (each without its "MTrk" header).
inline Bytes Smf(int format, uint16_t division, const std::vector<Bytes>& tracks) {
  Bytes out;
  PutTag(out, "MThd");
  out.insert(out.end(), {0, 0, 0, 6, 0, uint8_t(format), 0, uint8_t(tracks.size()),
                         uint8_t(division >> 8), uint8_t(division)});
  for (const Bytes& t : tracks) {
    PutTag(out, "MTrk");
    const uint32_t n = uint32_t(t.size());
    out.insert(out.end(), {uint8_t(n >> 24), uint8_t(n >> 16), uint8_t(n >> 8), uint8_t(n)});
    out.insert(out.end(), t.begin(), t.end());
  }
  return out;
}

// One note of a given length in ticks at 120 beats a minute (480 ticks a
// quarter: 480 ticks = 500 ms), then the end of the track.
inline Bytes OneNoteSmf(uint32_t ticks) {
  Bytes t = {0x00, 0xC0, 0x00,               // piano
             0x00, 0x90, 60, 100};            // note on
  // The delta as a variable-length quantity.
  Bytes vlq;
  uint32_t v = ticks;
  vlq.push_back(uint8_t(v & 0x7F));
  while (v >>= 7) vlq.insert(vlq.begin(), uint8_t(0x80 | (v & 0x7F)));
  t.insert(t.end(), vlq.begin(), vlq.end());
  t.insert(t.end(), {0x80, 60, 0, 0x00, 0xFF, 0x2F, 0x00});
  return Smf(0, 480, {t});
}

}  // namespace hestrel::platform::audio_test
