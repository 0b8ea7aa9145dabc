// Ogg Vorbis through libvorbisfile, reading the file image with memory callbacks.
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cstring>

#include "platform/decoders.h"

namespace hestrel::platform {
namespace {

// The read position shared by the callbacks. pos never passes the image size, which the unsigned
// subtraction in MemRead relies on.
struct MemoryFile {
  FileImage img;
  size_t pos = 0;
};

size_t MemRead(void* ptr, size_t size, size_t count, void* source) {
  auto* m = static_cast<MemoryFile*>(source);
  if (size == 0) return 0;
  const size_t left = m->img->size() - m->pos;
  // Only whole items are copied: with 10 bytes left and items of 4 bytes, two are read and pos
  // moves by 8.
  const size_t n = std::min(count, left / size);
  std::memcpy(ptr, m->img->data() + m->pos, n * size);
  m->pos += n * size;
  return n;
}

int MemSeek(void* source, ogg_int64_t offset, int whence) {
  auto* m = static_cast<MemoryFile*>(source);
  const int64_t size = static_cast<int64_t>(m->img->size());
  int64_t base = 0;
  if (whence == SEEK_CUR) base = static_cast<int64_t>(m->pos);
  if (whence == SEEK_END) base = size;
  // Bounding the offset first keeps base + offset from overflowing. A whence other than SEEK_CUR
  // or SEEK_END counts from the start, and a refused seek leaves pos alone.
  if (offset > size || offset < -size) return -1;
  const int64_t to = base + offset;
  if (to < 0 || to > size) return -1;
  m->pos = static_cast<size_t>(to);
  return 0;
}

long MemTell(void* source) { return static_cast<long>(static_cast<MemoryFile*>(source)->pos); }

class VorbisReader : public IPcmReader {
 public:
  explicit VorbisReader(FileImage img) { mem_.img = std::move(img); }
  ~VorbisReader() override {
    if (open_) ov_clear(&vf_);
  }
  bool Init() {
    // With no close callback the image stays owned by mem_. The library keeps the address of mem_,
    // so the reader must not move once opened.
    const ov_callbacks cb{MemRead, MemSeek, nullptr, MemTell};
    if (ov_open_callbacks(&mem_, &vf_, nullptr, 0, cb) != 0) return false;
    // Set before the checks below, so that a reader they refuse is still cleared by the
    // destructor.
    open_ = true;
    const vorbis_info* vi = ov_info(&vf_, -1);
    if (!vi || vi->channels < 1 || vi->channels > 2 || vi->rate < 1000 || vi->rate > 384000) {
      return false;
    }
    channels_ = vi->channels;
    rate_ = static_cast<int>(vi->rate);
    const ogg_int64_t total = ov_pcm_total(&vf_, -1);
    if (total < 0) return false;
    frames_ = static_cast<uint64_t>(total);
    return true;
  }
  int Rate() const override { return rate_; }
  int Channels() const override { return channels_; }
  uint64_t Frames() const override { return frames_; }
  bool Seek(uint64_t frame) override {
    // Read lowers frames_ when decoding ends early, so this limit can shrink during playback.
    if (frame > frames_) return false;
    if (frame == pos_) return true;
    if (ov_pcm_seek(&vf_, static_cast<ogg_int64_t>(frame)) != 0) return false;
    pos_ = frame;
    return true;
  }
  size_t Read(float* out, size_t frames) override {
    size_t done = 0;
    int holes = 0;
    while (done < frames && pos_ < frames_) {
      float** pcm = nullptr;
      int link = 0;
      const int want = static_cast<int>(std::min<uint64_t>({frames - done, frames_ - pos_, 4096}));
      const long n = ov_read_float(&vf_, &pcm, want, &link);
      // A gap in the data is skipped without moving pos_. The sixteenth gap in one call falls
      // through and ends the stream.
      if (n == OV_HOLE && ++holes < 16) continue;
      if (n <= 0) {
        frames_ = pos_;  // the rest is damaged or missing
        break;
      }
      const vorbis_info* vi = ov_info(&vf_, link);
      // Links of a chained stream may differ in channel count while the output keeps channels_: a
      // mono link fills both stereo channels, and a mono output takes channel 0 of a stereo link.
      const int have = vi ? vi->channels : 1;
      for (long i = 0; i < n; ++i) {
        for (int c = 0; c < channels_; ++c) {
          const float v = pcm[std::min(c, have - 1)][i];
          *out++ = std::clamp(v, -1.0f, 1.0f);
        }
      }
      done += static_cast<size_t>(n);
      pos_ += static_cast<uint64_t>(n);
    }
    return done;
  }

 private:
  MemoryFile mem_;
  OggVorbis_File vf_{};
  bool open_ = false;
  int rate_ = 44100;
  int channels_ = 2;
  uint64_t frames_ = 0;
  uint64_t pos_ = 0;
};

}  // namespace

std::unique_ptr<IPcmReader> OpenVorbisReader(FileImage image) {
  if (!image) return nullptr;
  auto r = std::make_unique<VorbisReader>(std::move(image));
  if (!r->Init()) return nullptr;
  return r;
}

}  // namespace hestrel::platform
