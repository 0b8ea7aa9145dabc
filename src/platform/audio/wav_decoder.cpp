// WAV files: the RIFF chunk walk and the sample formats the players meet.
// Everything is bounds-checked against the image: a damaged or truncated file
// gives no reader, or a shorter sound, never a read outside the image. Files
// of three to eight channels are mixed down to stereo by their channel mask,
// or by the usual layout for their channel count when they have none.
#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>

#include "platform/audio/decoders.h"

namespace hestrel::platform {
namespace {

// Format tags as the file stores them. ParseWav puts the sub-format's tag in place of
// kTagExtensible, so the switch in OpenWavReader works on the real encoding.
constexpr uint16_t kTagPcm = 0x0001;
constexpr uint16_t kTagMsAdpcm = 0x0002;
constexpr uint16_t kTagFloat = 0x0003;
constexpr uint16_t kTagALaw = 0x0006;
constexpr uint16_t kTagMuLaw = 0x0007;
constexpr uint16_t kTagImaAdpcm = 0x0011;
constexpr uint16_t kTagMp3 = 0x0055;
constexpr uint16_t kTagExtensible = 0xFFFE;

// Built byte by byte, so neither alignment nor the host's byte order matters: 0x34 0x12 gives
// 0x1234. The caller must know that the bytes lie inside the image.
uint16_t U16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
int16_t S16(const uint8_t* p) { return static_cast<int16_t>(U16(p)); }
uint32_t U32(const uint8_t* p) {
  // Each byte is widened first; a byte promoted to int and shifted by 24 could run into the sign
  // bit.
  return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

// What the chunk walk found. extra points into the file image and lasts only as long as the image
// does, which is why OpenAdpcm copies the coefficients out of it.
struct WavInfo {
  uint16_t tag = 0;
  int channels = 0;
  uint32_t rate = 0;
  // The size of one frame for the direct formats, but of one compressed block of many frames for
  // ADPCM.
  uint32_t blockAlign = 0;
  uint16_t bits = 0;
  const uint8_t* extra = nullptr;  // bytes after cbSize
  size_t extraSize = 0;
  uint32_t channelMask = 0;  // from an extensible format; 0 = none given
  size_t dataOffset = 0;
  size_t dataSize = 0;
  bool haveFact = false;
  uint32_t factFrames = 0;
};

std::string Hex16(uint16_t v) {
  char buf[8];
  std::snprintf(buf, sizeof buf, "0x%04X", v);
  return buf;
}

// Fills w from the chunks; false with the reason in why.
bool ParseWav(const std::vector<uint8_t>& img, WavInfo& w, std::string& why) {
  const size_t n = img.size();
  // The RIFF size field in bytes 4 to 7 is not looked at; the image size alone limits the walk.
  if (n < 12 || std::memcmp(img.data(), "RIFF", 4) != 0 ||
      std::memcmp(img.data() + 8, "WAVE", 4) != 0) {
    why = "not a WAV file";
    return false;
  }
  bool haveFmt = false, haveData = false;
  size_t pos = 12;
  // The loop needs a whole 8-byte chunk header, so body never passes n and avail cannot wrap. The
  // format and data chunks may come in either order and the first of each counts. The walk ends
  // once both are found, so a fact chunk behind them is not read.
  while (pos + 8 <= n && !(haveFmt && haveData)) {
    const uint8_t* c = img.data() + pos;
    const size_t size = U32(c + 4);
    const size_t body = pos + 8;
    const size_t avail = n - body;
    if (std::memcmp(c, "fmt ", 4) == 0 && !haveFmt) {
      if (size < 16 || avail < 16) {
        why = "damaged format chunk";
        return false;
      }
      const size_t len = std::min(size, avail);
      w.tag = U16(c + 8);
      w.channels = U16(c + 10);
      w.rate = U32(c + 12);
      w.blockAlign = U16(c + 20);
      w.bits = U16(c + 22);
      if (len >= 18) {
        // The length field of the extra bytes is cut to what the chunk holds: a 40-byte chunk
        // leaves at most 22, whatever the field claims.
        const size_t cb = std::min<size_t>(U16(c + 24), len - 18);
        w.extra = c + 26;
        w.extraSize = cb;
      }
      if (w.tag == kTagExtensible) {
        // Valid bits, the channel mask, then the sub-format GUID, which
        // begins with the real format tag.
        if (w.extraSize < 22) {
          // 22 bytes are 2 of valid bits, 4 of mask and 16 of GUID; the two reads below depend on
          // this check.
          why = "damaged extensible format";
          return false;
        }
        w.channelMask = U32(w.extra + 2);
        w.tag = U16(w.extra + 6);
      }
      haveFmt = true;
    } else if (std::memcmp(c, "data", 4) == 0 && !haveData) {
      w.dataOffset = body;
      w.dataSize = std::min(size, avail);  // a truncated file keeps what is there
      haveData = true;
    } else if (std::memcmp(c, "fact", 4) == 0 && size >= 4 && avail >= 4) {
      w.haveFact = true;
      w.factFrames = U32(c + 8);
    }
    // A chunk that runs past the end is the last one. Leaving here also keeps the addition below
    // from overflowing on a huge size.
    if (size > avail) break;
    // Chunks are padded to an even length: one of 5 bytes at position 12 has its body at 20, and
    // the next chunk starts at 26.
    pos = body + size + (size & 1);
  }
  if (!haveFmt || !haveData) {
    why = haveFmt ? "no data chunk" : "no format chunk";
    return false;
  }
  // These limits hold for every format that follows: OpenWavReader divides by the channel count,
  // WavSpeakers indexes a table with it, and the readers keep the rate in an int.
  if (w.channels < 1 || w.channels > kMaxSoundChannels) {
    why = std::to_string(w.channels) + " channels, at most " + std::to_string(kMaxSoundChannels);
    return false;
  }
  if (w.rate < 1000 || w.rate > 384000) {
    why = "sample rate " + std::to_string(w.rate) + " Hz";
    return false;
  }
  return true;
}

// The speaker of each channel: the mask's positions in bit order, or the
// usual layout of the channel count (stereo; then 3.0, quad, 5.0, 5.1, 6.1
// and 7.1). Channels beyond the positions a mask names have none.
std::vector<uint32_t> WavSpeakers(int channels, uint32_t mask) {
  // Indexed by channel count, hence the entry for 0, which ParseWav rules out.
  static constexpr uint32_t kDefaultMasks[kMaxSoundChannels + 1] = {
      0, 0x4, 0x3, 0x7, 0x33, 0x37, 0x3F, 0x13F, 0x63F};
  if (mask == 0) mask = kDefaultMasks[channels];
  std::vector<uint32_t> speakers;
  for (int c = 0; c < channels; ++c) {
    // A mask of 0x33 gives 0x1, 0x2, 0x10 and 0x20 in turn. Once the mask is used up this yields
    // 0, the value for a channel without a speaker; positions beyond the channel count are left
    // out.
    const uint32_t bit = mask & (~mask + 1);  // the lowest position left
    speakers.push_back(bit);
    mask &= ~bit;
  }
  return speakers;
}

// A source of three or more channels read as stereo.
class DownmixReader : public IPcmReader {
 public:
  DownmixReader(std::unique_ptr<IPcmReader> source, const std::vector<uint32_t>& speakers)
      : source_(std::move(source)), mix_(speakers) {}
  int Rate() const override { return source_->Rate(); }
  int Channels() const override { return 2; }
  uint64_t Frames() const override { return source_->Frames(); }
  bool Seek(uint64_t frame) override { return source_->Seek(frame); }
  size_t Read(float* out, size_t frames) override {
    constexpr size_t kChunk = 1024;
    const size_t ch = static_cast<size_t>(mix_.Channels());
    // The source must give exactly as many channels as the mixer was built for, as the buffer is
    // sized by the mixer's count. After the first call this resize changes nothing.
    buf_.resize(kChunk * ch);
    size_t done = 0;
    while (done < frames) {
      const size_t n = source_->Read(buf_.data(), std::min(kChunk, frames - done));
      if (n == 0) break;
      // Output is stereo, so the place in out moves by two floats per frame whatever the source's
      // channel count. A source that ends early just makes the result shorter.
      mix_.Mix(buf_.data(), out + 2 * done, n);
      done += n;
    }
    return done;
  }

 private:
  std::unique_ptr<IPcmReader> source_;
  StereoDownmix mix_;
  std::vector<float> buf_;
};

// ---- PCM, float and the logarithmic codes: one frame per block ----

float MuLaw(uint8_t u) {
  // Mu-law bytes are stored inverted. After this, bit 7 is the sign, bits 4 to 6 the exponent and
  // the low four bits the mantissa.
  u = static_cast<uint8_t>(~u);
  const int exponent = (u >> 4) & 7;
  const int mantissa = u & 0x0F;
  // The bias 0x84 is added before the shift and taken off after it, which makes the segments join.
  // Byte 0xFF gives (132 << 0) - 132 = 0; byte 0x00 gives (252 << 7) - 132 = 32124, then negated.
  int s = (((mantissa << 3) + 0x84) << exponent) - 0x84;
  if (u & 0x80) s = -s;
  return static_cast<float>(s) / 32768.0f;
}

float ALaw(uint8_t a) {
  // A-law bytes are stored with every other bit flipped. Here a set top bit means positive, the
  // reverse of MuLaw: 0xD5 becomes 0x80 and decodes to +8, 0x55 becomes 0 and decodes to -8.
  a ^= 0x55;
  int t = (a & 0x0F) << 4;
  const int seg = (a & 0x70) >> 4;
  if (seg == 0) {
    t += 8;
  } else {
    // 0x108 is the implied leading bit 0x100 plus half a step of 8. Segment 0 has no leading bit
    // and gets only the half step; segment 1 has the same step size, so shifting starts with
    // segment 2.
    t += 0x108;
    if (seg > 1) t <<= seg - 1;
  }
  return static_cast<float>((a & 0x80) ? t : -t) / 32768.0f;
}

// Reads formats in which every frame has the same byte size, so a position is plain arithmetic and
// Seek decodes nothing. OpenWavReader must have checked that blockAlign is not zero and equals
// channels times bytes; the constructor divides by it, dropping an incomplete last frame.
class DirectReader : public IPcmReader {
 public:
  enum class Kind { kUnsigned8, kSigned, kFloat32, kFloat64, kMuLaw, kALaw };

  DirectReader(FileImage img, const WavInfo& w, Kind kind, int bytes)
      : img_(std::move(img)),
        data_(img_->data() + w.dataOffset),
        rate_(static_cast<int>(w.rate)),
        channels_(w.channels),
        stride_(w.blockAlign),
        kind_(kind),
        bytes_(bytes),
        frames_(w.dataSize / w.blockAlign) {
    // The logarithmic codes have only 256 values, so they are all decoded once here and Sample
    // just looks them up.
    for (int i = 0; i < 256; ++i) {
      table_[i] = kind == Kind::kMuLaw ? MuLaw(uint8_t(i)) : ALaw(uint8_t(i));
    }
  }
  int Rate() const override { return rate_; }
  int Channels() const override { return channels_; }
  uint64_t Frames() const override { return frames_; }
  bool Seek(uint64_t frame) override {
    // The end itself is a valid position, where Read gives 0. pos_ thus never exceeds frames_, and
    // the subtraction in Read cannot wrap.
    if (frame > frames_) return false;
    pos_ = frame;
    return true;
  }
  size_t Read(float* out, size_t frames) override {
    const size_t n = static_cast<size_t>(std::min<uint64_t>(frames, frames_ - pos_));
    for (size_t f = 0; f < n; ++f) {
      const uint8_t* p = data_ + (pos_ + f) * stride_;
      for (int c = 0; c < channels_; ++c, p += bytes_) *out++ = Sample(p);
    }
    pos_ += n;
    return n;
  }

 private:
  float Sample(const uint8_t* p) const {
    switch (kind_) {
      case Kind::kUnsigned8:
        // 8-bit WAV samples are unsigned with silence at 128: 0 gives -1.0 and 255 gives about
        // 0.992.
        return (static_cast<float>(p[0]) - 128.0f) / 128.0f;
      case Kind::kSigned: {
        // Little-endian two's complement in bytes_ bytes, scaled by its width.
        uint32_t v = 0;
        for (int i = 0; i < bytes_; ++i) v |= uint32_t(p[i]) << (8 * i);
        // Moves the sample's sign bit to bit 31, so one divisor serves all widths: the bytes 00 80
        // become 0x80000000, which is -1.0. The width is that of the container, not the bits
        // field, since WAV keeps shorter samples at its top.
        v <<= 8 * (4 - bytes_);
        return static_cast<float>(static_cast<int32_t>(v)) / 2147483648.0f;
      }
      case Kind::kFloat32: {
        float f;
        std::memcpy(&f, p, 4);
        // Only NaN differs from itself. It becomes silence here because clamp would let it
        // through; infinities end at -1 or 1.
        return f == f ? std::clamp(f, -1.0f, 1.0f) : 0.0f;
      }
      case Kind::kFloat64: {
        double d;
        std::memcpy(&d, p, 8);
        return d == d ? static_cast<float>(std::clamp(d, -1.0, 1.0)) : 0.0f;
      }
      case Kind::kMuLaw:
      case Kind::kALaw:
        return table_[p[0]];
    }
    return 0.0f;
  }

  FileImage img_;
  const uint8_t* data_;
  int rate_;
  int channels_;
  size_t stride_;
  Kind kind_;
  int bytes_;
  uint64_t frames_;
  uint64_t pos_ = 0;
  std::array<float, 256> table_{};
};

// ---- ADPCM: blocks of a fixed byte size, decoded one block at a time ----

constexpr int kImaSteps[89] = {
    7,     8,     9,     10,    11,    12,    13,    14,    16,    17,    19,    21,    23,
    25,    28,    31,    34,    37,    41,    45,    50,    55,    60,    66,    73,    80,
    88,    97,    107,   118,   130,   143,   157,   173,   190,   209,   230,   253,   279,
    307,   337,   371,   408,   449,   494,   544,   598,   658,   724,   796,   876,   963,
    1060,  1166,  1282,  1411,  1552,  1707,  1878,  2066,  2272,  2499,  2749,  3024,  3327,
    3660,  4026,  4428,  4871,  5358,  5894,  6484,  7132,  7845,  8630,  9493,  10442, 11487,
    12635, 13899, 15289, 16818, 18500, 20350, 22385, 24623, 27086, 29794, 32767};
// Change of the step index per nibble: small magnitudes lower it by one, large ones raise it by up
// to 8. Both halves are equal because the nibble's sign bit plays no part.
constexpr int kImaIndex[16] = {-1, -1, -1, -1, 2, 4, 6, 8, -1, -1, -1, -1, 2, 4, 6, 8};

// Step size factors in 256ths, indexed by the raw nibble: 230 shrinks the step to about 0.9, and
// 768, for nibble 8 (that is, -8), triples it.
constexpr int kMsAdapt[16] = {230, 230, 230, 230, 307, 409, 512, 614,
                              768, 614, 512, 409, 307, 230, 230, 230};
// Predictor weights in 256ths for the last sample and the one before it: {256, 0} repeats the last
// sample, {512, -256} continues the line through both.
constexpr int16_t kMsCoef[7][2] = {{256, 0},  {512, -256}, {0, 0},     {192, 64},
                                   {240, 0}, {460, -208}, {392, -232}};

// Each block starts with the decoder's full state, so any block can be decoded by itself. Seek
// only sets the position; Read decodes the block around it into block_ and keeps it until the
// position leaves that block. The decoders' local state has room for two channels, which OpenAdpcm
// ensures.
class AdpcmReader : public IPcmReader {
 public:
  AdpcmReader(FileImage img, const WavInfo& w, bool ima, uint32_t framesPerBlock,
              std::vector<std::array<int, 2>> coefs)
      : img_(std::move(img)),
        data_(img_->data() + w.dataOffset),
        dataSize_(w.dataSize),
        rate_(static_cast<int>(w.rate)),
        channels_(w.channels),
        blockAlign_(w.blockAlign),
        ima_(ima),
        framesPerBlock_(framesPerBlock),
        coefs_(std::move(coefs)) {
    const size_t full = dataSize_ / blockAlign_;
    // A cut-off last block counts with the frames it still holds. Mono IMA blocks of 256 bytes
    // give 505 frames; 600 bytes of data are two blocks plus 88 bytes, so 1010 + 169 = 1179.
    frames_ = uint64_t(full) * framesPerBlock_ + FramesIn(dataSize_ % blockAlign_);
    // The encoder fills up its last block, and the fact chunk tells where the sound really ends. A
    // count larger than the data holds is ignored.
    if (w.haveFact && w.factFrames < frames_) frames_ = w.factFrames;
    block_.resize(size_t(framesPerBlock_) * channels_);
  }
  int Rate() const override { return rate_; }
  int Channels() const override { return channels_; }
  uint64_t Frames() const override { return frames_; }
  bool Seek(uint64_t frame) override {
    if (frame > frames_) return false;
    pos_ = frame;
    return true;
  }
  size_t Read(float* out, size_t frames) override {
    size_t done = 0;
    while (done < frames && pos_ < frames_) {
      const uint64_t b = pos_ / framesPerBlock_;
      if (b != decoded_) {
        if (!DecodeBlock(b)) {
          // Shortening the length makes Frames report what can be played and ends later reads
          // here.
          frames_ = pos_;  // damaged from here on
          break;
        }
      }
      // With 505 frames per block, position 1200 is in block 2 at frame 190. The copy stops at the
      // end of the request, of the block or of the sound, whichever comes first.
      const size_t inBlock = static_cast<size_t>(pos_ % framesPerBlock_);
      const size_t n = static_cast<size_t>(
          std::min<uint64_t>({frames - done, blockFrames_ - inBlock, frames_ - pos_}));
      if (n == 0) {
        frames_ = pos_;
        break;
      }
      std::memcpy(out + done * channels_, block_.data() + inBlock * channels_,
                  n * channels_ * sizeof(float));
      done += n;
      pos_ += n;
    }
    return done;
  }

 private:
  // Frames held by a block of the given byte size.
  uint64_t FramesIn(size_t bytes) const {
    const size_t ch = size_t(channels_);
    if (ima_) {
      if (bytes < 4 * ch) return 0;
      // The header carries one frame, and each further 4 bytes per channel carry 8; an incomplete
      // group is dropped. A stereo block of 72 bytes gives 1 + 64 / 8 * 8 = 65.
      return 1 + (bytes - 4 * ch) / (4 * ch) * 8;
    }
    if (bytes < 7 * ch) return 0;
    // The 7 header bytes per channel carry two frames, and every byte after them two samples: 70
    // stereo bytes give 2 + 56 * 2 / 2 = 58.
    return std::min<uint64_t>(framesPerBlock_, 2 + (bytes - 7 * ch) * 2 / ch);
  }

  bool DecodeBlock(uint64_t b) {
    const size_t start = static_cast<size_t>(b) * blockAlign_;
    if (start >= dataSize_) return false;
    const size_t bytes = std::min<size_t>(blockAlign_, dataSize_ - start);
    blockFrames_ = static_cast<size_t>(std::min<uint64_t>(FramesIn(bytes), framesPerBlock_));
    // A block with at least one frame has its whole header, which both decoders read without a
    // further check.
    if (blockFrames_ == 0) return false;
    const uint8_t* p = data_ + start;
    if (ima_) {
      DecodeIma(p, bytes);
    } else {
      DecodeMs(p);
    }
    decoded_ = b;
    return true;
  }

  void DecodeIma(const uint8_t* p, size_t bytes) {
    const int ch = channels_;
    int pred[2], index[2];
    for (int c = 0; c < ch; ++c) {
      pred[c] = S16(p + 4 * c);
      // The index comes from the file and would otherwise reach outside kImaSteps.
      index[c] = std::clamp<int>(p[4 * c + 2], 0, 88);
      block_[c] = static_cast<float>(pred[c]) / 32768.0f;
    }
    // Then groups of 4 bytes per channel, each holding 8 samples, low nibble first.
    const uint8_t* d = p + 4 * ch;
    const size_t groups = (bytes - 4 * size_t(ch)) / (4 * size_t(ch));
    for (size_t g = 0; g < groups; ++g) {
      for (int c = 0; c < ch; ++c) {
        // Channels alternate in runs of 4 bytes, not sample by sample: 8 samples of the left, then
        // 8 of the right.
        const uint8_t* q = d + (g * ch + c) * 4;
        for (int k = 0; k < 8; ++k) {
          const int nib = (q[k / 2] >> ((k & 1) * 4)) & 0x0F;
          const int step = kImaSteps[index[c]];
          // The terms are shifted one by one because the format rounds each of them. Step 7 with
          // nibble 5 gives 0 + 7 + 1 = 8, where 11 * 7 / 8 would give 9, and such errors would add
          // up through the block. The index then goes from 0 to 4.
          int diff = step >> 3;
          if (nib & 4) diff += step;
          if (nib & 2) diff += step >> 1;
          if (nib & 1) diff += step >> 2;
          pred[c] = std::clamp(pred[c] + ((nib & 8) ? -diff : diff), -32768, 32767);
          index[c] = std::clamp(index[c] + kImaIndex[nib], 0, 88);
          const size_t frame = 1 + g * 8 + size_t(k);
          // A samples-per-block field may have shortened the block; block_ has no room for the
          // frames beyond it.
          if (frame < blockFrames_) block_[frame * ch + c] = static_cast<float>(pred[c]) / 32768.0f;
        }
      }
    }
  }

  void DecodeMs(const uint8_t* p) {
    const int ch = channels_;
    int c1[2], c2[2], delta[2], s1[2], s2[2];
    for (int c = 0; c < ch; ++c) {
      // The header holds one predictor number per channel, then the step sizes, the newer samples
      // and the older ones. A number too high takes the last pair; coefs_ must not be empty, or
      // the subtraction would wrap.
      const size_t i = std::min<size_t>(p[c], coefs_.size() - 1);
      c1[c] = coefs_[i][0];
      c2[c] = coefs_[i][1];
      delta[c] = S16(p + ch + 2 * c);
      s1[c] = S16(p + 3 * ch + 2 * c);
      s2[c] = S16(p + 5 * ch + 2 * c);
      // The older sample is the first frame. The newer one is stored only if the block has a
      // second frame, as its given length may be 1.
      block_[c] = static_cast<float>(s2[c]) / 32768.0f;
      if (blockFrames_ > 1) block_[ch + c] = static_cast<float>(s1[c]) / 32768.0f;
    }
    // Nibbles, high first, alternating channels in a stereo block.
    const uint8_t* d = p + 7 * ch;
    // For a block of one frame this wraps to a huge number; the second condition of the loop keeps
    // it from running then.
    const size_t nibbles = (blockFrames_ - 2) * ch;
    for (size_t i = 0; i < nibbles && blockFrames_ > 2; ++i) {
      const int c = int(i % ch);
      const int u = (d[i / 2] >> ((i & 1) ? 0 : 4)) & 0x0F;
      // The nibble is a 4-bit two's complement number: 13 stands for -3.
      const int s = u >= 8 ? u - 16 : u;
      // In 64 bits: coefficients and step sizes come from the file.
      const int64_t p64 = ((int64_t(s1[c]) * c1[c] + int64_t(s2[c]) * c2[c]) >> 8) +
                          int64_t(s) * delta[c];
      // With weights 512 and -256, samples 100 and 90, step 16 and nibble -3: (51200 - 23040) >> 8
      // = 110, less 48, is 62.
      const int pred = static_cast<int>(std::clamp<int64_t>(p64, -32768, 32767));
      s2[c] = s1[c];
      s1[c] = pred;
      // The lower limit keeps the step from shrinking to zero, where it would stay, as it only
      // changes by multiplication: 230 * 16 >> 8 is 14 and becomes 16. The upper limit keeps it
      // within an int.
      delta[c] = static_cast<int>(
          std::clamp<int64_t>((int64_t(kMsAdapt[u]) * delta[c]) >> 8, 16, 1 << 24));
      block_[(2 + i / ch) * ch + c] = static_cast<float>(pred) / 32768.0f;
    }
  }

  // Keeps the file's bytes alive for data_. It must stay declared before data_, which is
  // initialised from it.
  FileImage img_;
  const uint8_t* data_;
  size_t dataSize_;
  int rate_;
  int channels_;
  size_t blockAlign_;
  bool ima_;
  uint32_t framesPerBlock_;
  std::vector<std::array<int, 2>> coefs_;
  uint64_t frames_ = 0;
  uint64_t pos_ = 0;
  // The block that block_ holds. The start value matches no block, so the first Read decodes even
  // block 0.
  uint64_t decoded_ = UINT64_MAX;
  size_t blockFrames_ = 0;
  std::vector<float> block_;
};

std::unique_ptr<IPcmReader> OpenAdpcm(FileImage img, const WavInfo& w, std::string* why) {
  const bool ima = w.tag == kTagImaAdpcm;
  const char* kind = ima ? "IMA ADPCM" : "Microsoft ADPCM";
  if (w.channels > 2) {
    return Refuse(why, std::string(kind) + " of " + std::to_string(w.channels) +
                           " channels, at most 2");
  }
  const size_t ch = size_t(w.channels);
  const size_t header = (ima ? 4 : 7) * ch;
  const std::string damaged = std::string("damaged ") + kind + " format";
  if (w.blockAlign <= header) return Refuse(why, damaged);
  uint32_t spb;  // frames per block
  if (ima) {
    // An IMA block must end on a whole group for all channels, or the frame count would not fit
    // its bytes.
    if ((w.blockAlign - header) % (4 * ch) != 0) return Refuse(why, damaged);
    spb = uint32_t(1 + (w.blockAlign - header) / (4 * ch) * 8);
  } else {
    spb = uint32_t(2 + (w.blockAlign - header) * 2 / ch);
  }
  // A samples-per-block field may only shorten a block, never claim more
  // than its bytes hold.
  if (w.extraSize >= 2) {
    const uint32_t given = U16(w.extra);
    // Zero would make Read divide by zero, and a larger count would place frames where the block
    // has no data.
    if (given == 0 || given > spb) return Refuse(why, damaged);
    spb = given;
  }
  std::vector<std::array<int, 2>> coefs;
  if (!ima) {
    if (w.extraSize >= 4) {
      // The file's count is cut to the pairs that are there, 4 bytes each: 32 extra bytes hold at
      // most 7.
      const size_t count = std::min<size_t>(U16(w.extra + 2), (w.extraSize - 4) / 4);
      for (size_t i = 0; i < count; ++i) {
        coefs.push_back({S16(w.extra + 4 + 4 * i), S16(w.extra + 6 + 4 * i)});
      }
    }
    if (coefs.empty()) {
      for (const auto& c : kMsCoef) coefs.push_back({c[0], c[1]});
    }
  }
  return std::make_unique<AdpcmReader>(std::move(img), w, ima, spb, std::move(coefs));
}

}  // namespace

// Parses the chunks, checks that block size and sample width agree for the format found, and only
// then builds a reader, since the readers do not check these again. w keeps pointers into the
// image, so the image must stay held while w is used.
std::unique_ptr<IPcmReader> OpenWavReader(FileImage image, std::string* why) {
  if (!image) return Refuse(why, "no data");
  WavInfo w;
  std::string reason;
  if (!ParseWav(*image, w, reason)) return Refuse(why, std::move(reason));
  using K = DirectReader::Kind;
  const uint32_t ch = uint32_t(w.channels);
  const std::string damaged = "damaged format (tag " + Hex16(w.tag) + ")";
  std::unique_ptr<IPcmReader> reader;
  switch (w.tag) {
    case kTagPcm: {
      if (w.bits < 1 || w.bits > 32 || w.blockAlign == 0 || w.blockAlign % ch != 0) {
        return Refuse(why, damaged);
      }
      const int bytes = int(w.blockAlign / ch);
      // The container may be wider than the sample but not narrower: 12 bits need (12 + 7) / 8 = 2
      // bytes, and 3 or 4 are accepted too.
      if (bytes < (w.bits + 7) / 8 || bytes > 4) return Refuse(why, damaged);
      reader = std::make_unique<DirectReader>(std::move(image), w,
                                              bytes == 1 ? K::kUnsigned8 : K::kSigned, bytes);
      break;
    }
    case kTagFloat:
      if ((w.bits != 32 && w.bits != 64) || w.blockAlign != ch * (w.bits / 8u)) {
        return Refuse(why, damaged);
      }
      reader = std::make_unique<DirectReader>(
          std::move(image), w, w.bits == 32 ? K::kFloat32 : K::kFloat64, w.bits / 8);
      break;
    case kTagMuLaw:
    case kTagALaw:
      if (w.blockAlign != ch) return Refuse(why, damaged);
      reader = std::make_unique<DirectReader>(std::move(image), w,
                                              w.tag == kTagMuLaw ? K::kMuLaw : K::kALaw, 1);
      break;
    case kTagImaAdpcm:
    case kTagMsAdpcm:
      // Returns past the mixdown below: OpenAdpcm takes no more than two channels.
      return OpenAdpcm(std::move(image), w, why);
    case kTagMp3:
      // The MP3 reader gets only the range of the data chunk, already cut to the image.
      return OpenMp3Reader(std::move(image), w.dataOffset, w.dataSize, why);
    default:
      return Refuse(why, "unknown format (tag " + Hex16(w.tag) + ")");
  }
  // The direct formats alone arrive here, and they may have up to kMaxSoundChannels channels.
  if (w.channels <= 2) return reader;
  return std::make_unique<DownmixReader>(std::move(reader), WavSpeakers(w.channels, w.channelMask));
}

}  // namespace hestrel::platform
