// Sound decoders, chosen by the file's content, never by its name: WAV (own
// code: PCM 8/16/24/32 bits, float, IMA and Microsoft ADPCM, mu-law, A-law, and
// MPEG layer 3 inside WAV), Ogg Vorbis (libvorbisfile) and MP3 (libmpg123).
// Every decoder works on a file image in memory and reports an exact length.
// Sounds of three to eight channels are mixed down to stereo as they are
// read; a file that cannot be played gives no reader and says why.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace hestrel::platform {

using FileImage = std::shared_ptr<const std::vector<uint8_t>>;

// The most channels a sound may have.
constexpr int kMaxSoundChannels = 8;

// Speaker positions, as the bits of a WAV channel mask name them.
enum Speaker : uint32_t {
  kSpeakerFrontLeft = 0x1,
  kSpeakerFrontRight = 0x2,
  kSpeakerFrontCentre = 0x4,
  kSpeakerLowFrequency = 0x8,
  kSpeakerBackLeft = 0x10,
  kSpeakerBackRight = 0x20,
  kSpeakerFrontLeftOfCentre = 0x40,
  kSpeakerFrontRightOfCentre = 0x80,
  kSpeakerBackCentre = 0x100,
  kSpeakerSideLeft = 0x200,
  kSpeakerSideRight = 0x400,
  kSpeakerTopCentre = 0x800,
  kSpeakerTopFrontLeft = 0x1000,
  kSpeakerTopFrontCentre = 0x2000,
  kSpeakerTopFrontRight = 0x4000,
  kSpeakerTopBackLeft = 0x8000,
  kSpeakerTopBackCentre = 0x10000,
  kSpeakerTopBackRight = 0x20000,
};

// Mixes frames of up to eight channels, each at a speaker position, into
// stereo with the usual coefficients: the front left and right channels
// (and those beside the centre) at full level on their side, the centre
// channels at -3 dB on both sides, the surround and top channels at -3 dB
// on their side, the low-frequency channel left out.
class StereoDownmix {
 public:
  // speakers[i] is the position of channel i; 0 (no position) leaves the
  // channel out. At most kMaxSoundChannels.
  explicit StereoDownmix(const std::vector<uint32_t>& speakers);
  int Channels() const { return channels_; }
  // frames frames of Channels() interleaved samples in, stereo out, -1..1.
  void Mix(const float* in, float* out, size_t frames) const;

 private:
  int channels_ = 0;
  std::array<float, kMaxSoundChannels> left_{};
  std::array<float, kMaxSoundChannels> right_{};
};

// A source of interleaved float frames (one or two channels, -1..1).
class IPcmReader {
 public:
  virtual ~IPcmReader() = default;
  virtual int Rate() const = 0;
  virtual int Channels() const = 0;  // 1 or 2
  // The exact number of frames.
  virtual uint64_t Frames() const = 0;
  // Moves the read position; false (position unspecified) when it cannot.
  virtual bool Seek(uint64_t frame) = 0;
  // Reads up to frames frames; fewer only at the end (or on damaged data,
  // where the rest of the file counts as ended).
  virtual size_t Read(float* out, size_t frames) = 0;
};

enum class AudioFormat { kUnknown, kWav, kVorbis, kMp3, kMidi };

// "RIFF....WAVE" WAV, "RIFF....RMID" or "MThd" MIDI, "OggS" Vorbis, "ID3" or an
// MPEG audio frame header MP3.
AudioFormat SniffAudio(const uint8_t* data, size_t size);

// Each returns null when the image is not of its kind or cannot be decoded,
// and then puts the reason into why (when given), in a few words that
// follow the file's name in a message ("12 channels, at most 8").
std::unique_ptr<IPcmReader> OpenWavReader(FileImage image, std::string* why = nullptr);
std::unique_ptr<IPcmReader> OpenVorbisReader(FileImage image, std::string* why = nullptr);
std::unique_ptr<IPcmReader> OpenMp3Reader(FileImage image, std::string* why = nullptr);
// MP3 data that lies inside a larger image (a WAV data chunk).
std::unique_ptr<IPcmReader> OpenMp3Reader(FileImage image, size_t offset, size_t size,
                                          std::string* why = nullptr);
// WAV, Vorbis or MP3 by content.
std::unique_ptr<IPcmReader> OpenPcmReader(FileImage image, std::string* why = nullptr);
// For the decoders: puts reason into why (when given) and gives no reader.
std::unique_ptr<IPcmReader> Refuse(std::string* why, std::string reason);

// A whole sound decoded into memory.
struct PcmBuffer {
  int rate = 44100;
  int channels = 2;
  std::vector<float> samples;  // interleaved
  uint64_t Frames() const { return channels > 0 ? samples.size() / channels : 0; }
};

// Decodes what the reader gives from its start; false when it gives nothing
// although it announced frames, or on a read error before its length.
bool DecodeAll(IPcmReader& reader, PcmBuffer& out);

// Reads a PcmBuffer shared with others (decoded once, played by many).
class PcmBufferReader : public IPcmReader {
 public:
  explicit PcmBufferReader(std::shared_ptr<const PcmBuffer> pcm) : pcm_(std::move(pcm)) {}
  int Rate() const override { return pcm_->rate; }
  int Channels() const override { return pcm_->channels; }
  uint64_t Frames() const override { return pcm_->Frames(); }
  bool Seek(uint64_t frame) override;
  size_t Read(float* out, size_t frames) override;

 private:
  std::shared_ptr<const PcmBuffer> pcm_;
  uint64_t pos_ = 0;
};

}  // namespace hestrel::platform
