// Sound decoders, chosen by the file's content, never by its name: WAV (own
// code: PCM 8/16/24/32 bits, float, IMA and Microsoft ADPCM, mu-law, A-law, and
// MPEG layer 3 inside WAV), Ogg Vorbis (libvorbisfile) and MP3 (libmpg123).
// Every decoder works on a file image in memory and reports an exact length.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace hestrel::platform {

using FileImage = std::shared_ptr<const std::vector<uint8_t>>;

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

// Each returns null when the image is not of its kind or cannot be decoded.
std::unique_ptr<IPcmReader> OpenWavReader(FileImage image);
std::unique_ptr<IPcmReader> OpenVorbisReader(FileImage image);
std::unique_ptr<IPcmReader> OpenMp3Reader(FileImage image);
// MP3 data that lies inside a larger image (a WAV data chunk).
std::unique_ptr<IPcmReader> OpenMp3Reader(FileImage image, size_t offset, size_t size);
// WAV, Vorbis or MP3 by content.
std::unique_ptr<IPcmReader> OpenPcmReader(FileImage image);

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
