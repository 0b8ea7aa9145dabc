/*
 * Sound files are recognised by their leading bytes, not their names, and handed to the matching
 * reader, which yields interleaved float samples. DecodeAll drains such a reader into a buffer,
 * and PcmBufferReader serves a buffer back through the same kind of Seek and Read calls.
 * StereoDownmix separately folds multichannel frames into two channels with a weight per speaker.
 */
#include "platform/audio/decoders.h"

#include <algorithm>
#include <cstring>

namespace hestrel::platform {

// Each length test comes before the bytes it guards, so short or empty input yields kUnknown
// without reading past the end.
AudioFormat SniffAudio(const uint8_t* d, size_t n) {
  if (n >= 12 && std::memcmp(d, "RIFF", 4) == 0) {
    if (std::memcmp(d + 8, "WAVE", 4) == 0) return AudioFormat::kWav;
    if (std::memcmp(d + 8, "RMID", 4) == 0) return AudioFormat::kMidi;
    return AudioFormat::kUnknown;
  }
  if (n >= 4 && std::memcmp(d, "MThd", 4) == 0) return AudioFormat::kMidi;
  if (n >= 4 && std::memcmp(d, "OggS", 4) == 0) return AudioFormat::kVorbis;
  if (n >= 3 && std::memcmp(d, "ID3", 3) == 0) return AudioFormat::kMp3;
  // An MPEG audio frame header: 11 sync bits, a version other than the
  // reserved one, layer III, a bit-rate index other than "bad".
  if (n >= 4 && d[0] == 0xFF && (d[1] & 0xE0) == 0xE0 && ((d[1] >> 3) & 3) != 1 &&
      ((d[1] >> 1) & 3) == 1 && (d[2] >> 4) != 15) {
    // The bytes FF FB 90 pass, for example: FB carries the remaining sync bits, version bits 3 and
    // layer bits 1, and 90 gives bit-rate index 9.
    return AudioFormat::kMp3;
  }
  return AudioFormat::kUnknown;
}

StereoDownmix::StereoDownmix(const std::vector<uint32_t>& speakers)
    : channels_(static_cast<int>(std::min<size_t>(speakers.size(), kMaxSoundChannels))) {
  // The square of this factor is one half, so a centre channel sent to both sides keeps its total
  // power.
  constexpr float kMinus3dB = 0.70710678f;
  for (int c = 0; c < channels_; ++c) {
    float& l = left_[static_cast<size_t>(c)];
    float& r = right_[static_cast<size_t>(c)];
    switch (speakers[static_cast<size_t>(c)]) {
      case kSpeakerFrontLeft:
      case kSpeakerFrontLeftOfCentre:
        l = 1.0f;
        break;
      case kSpeakerFrontRight:
      case kSpeakerFrontRightOfCentre:
        r = 1.0f;
        break;
      case kSpeakerFrontCentre:
      case kSpeakerBackCentre:
      case kSpeakerTopCentre:
      case kSpeakerTopFrontCentre:
      case kSpeakerTopBackCentre:
        l = r = kMinus3dB;
        break;
      case kSpeakerBackLeft:
      case kSpeakerSideLeft:
      case kSpeakerTopFrontLeft:
      case kSpeakerTopBackLeft:
        l = kMinus3dB;
        break;
      case kSpeakerBackRight:
      case kSpeakerSideRight:
      case kSpeakerTopFrontRight:
      case kSpeakerTopBackRight:
        r = kMinus3dB;
        break;
      default:  // the low-frequency channel, or no position
        break;
    }
  }
}

// Weighted sums can exceed full scale, hence the clamp: front left 0.8 with centre 0.6 gives about
// 1.22 on the left, which is written as 1.0. The output needs room for two floats per frame.
void StereoDownmix::Mix(const float* in, float* out, size_t frames) const {
  for (size_t f = 0; f < frames; ++f, in += channels_) {
    float l = 0.0f, r = 0.0f;
    for (int c = 0; c < channels_; ++c) {
      l += left_[static_cast<size_t>(c)] * in[c];
      r += right_[static_cast<size_t>(c)] * in[c];
    }
    *out++ = std::clamp(l, -1.0f, 1.0f);
    *out++ = std::clamp(r, -1.0f, 1.0f);
  }
}

// Callers may pass null when they do not want the reason.
std::unique_ptr<IPcmReader> Refuse(std::string* why, std::string reason) {
  if (why) *why = std::move(reason);
  return nullptr;
}

std::unique_ptr<IPcmReader> OpenPcmReader(FileImage image, std::string* why) {
  if (!image) return Refuse(why, "no data");
  switch (SniffAudio(image->data(), image->size())) {
    case AudioFormat::kWav:
      return OpenWavReader(std::move(image), why);
    case AudioFormat::kVorbis:
      return OpenVorbisReader(std::move(image), why);
    case AudioFormat::kMp3:
      return OpenMp3Reader(std::move(image), why);
    case AudioFormat::kMidi:
      return Refuse(why, "a MIDI file plays only as music");
    default:
      return Refuse(why, "not a WAV, Ogg Vorbis or MP3 file");
  }
}

bool DecodeAll(IPcmReader& reader, PcmBuffer& out) {
  out.rate = reader.Rate();
  out.channels = reader.Channels();
  out.samples.clear();
  // If the rewind fails, the buffer keeps its rate and channel count but holds no samples.
  if (!reader.Seek(0)) return false;
  const uint64_t frames = reader.Frames();
  const size_t ch = static_cast<size_t>(out.channels);
  out.samples.resize(static_cast<size_t>(frames) * ch);
  uint64_t got = 0;
  while (got < frames) {
    const size_t want = static_cast<size_t>(std::min<uint64_t>(frames - got, 65536));
    // Positions count frames while the vector counts single samples, hence the factor ch. A file
    // of 100000 frames is asked for as 65536 and then 34464, if each read is filled.
    const size_t n = reader.Read(out.samples.data() + got * ch, want);
    if (n == 0) break;
    got += n;
  }
  // A file shorter than it claims keeps what it gave.
  out.samples.resize(static_cast<size_t>(got) * ch);
  // A file that claims no frames decodes successfully to an empty buffer; one that claims some but
  // yields none fails.
  return got > 0 || frames == 0;
}

bool PcmBufferReader::Seek(uint64_t frame) {
  // Seeking exactly to the end is allowed. Refusing anything beyond it keeps the subtraction in
  // Read from wrapping around.
  if (frame > pcm_->Frames()) return false;
  pos_ = frame;
  return true;
}

size_t PcmBufferReader::Read(float* out, size_t frames) {
  const uint64_t total = pcm_->Frames();
  // Near the end fewer frames are returned than were asked for, and at the end 0.
  const size_t n = static_cast<size_t>(std::min<uint64_t>(frames, total - pos_));
  const size_t ch = static_cast<size_t>(pcm_->channels);
  std::memcpy(out, pcm_->samples.data() + pos_ * ch, n * ch * sizeof(float));
  pos_ += n;
  return n;
}

}  // namespace hestrel::platform
