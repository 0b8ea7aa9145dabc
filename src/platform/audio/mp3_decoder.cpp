// MPEG audio layer 3 through libmpg123, from a file image in memory. The
// length is exact: the whole stream is scanned when it is opened, and the
// encoder's delay and padding are cut (gapless decoding).
#include <mpg123.h>

#include <algorithm>
#include <cstring>
#include <mutex>

#include "platform/audio/decoders.h"

namespace hestrel::platform {
namespace {

// The slice of the image that libmpg123 sees as a whole file. pos counts from begin, not from the
// start of the image, and both callbacks keep it within 0..size.
struct MemoryStream {
  FileImage img;
  size_t begin = 0;
  size_t size = 0;
  size_t pos = 0;
};

ssize_t StreamRead(void* handle, void* buf, size_t count) {
  auto* m = static_cast<MemoryStream*>(handle);
  // At the end this copies nothing and returns 0, which libmpg123 takes as the end of the file.
  // With size 100 and pos 90, a request for 64 bytes gives 10.
  const size_t n = std::min(count, m->size - m->pos);
  std::memcpy(buf, m->img->data() + m->begin + m->pos, n);
  m->pos += n;
  return static_cast<ssize_t>(n);
}

off_t StreamSeek(void* handle, off_t offset, int whence) {
  auto* m = static_cast<MemoryStream*>(handle);
  const int64_t size = static_cast<int64_t>(m->size);
  int64_t base = 0;
  if (whence == SEEK_CUR) base = static_cast<int64_t>(m->pos);
  if (whence == SEEK_END) base = size;
  // Bounding offset first keeps the sum below from overflowing. No valid seek is lost, as two
  // places in the stream are at most size apart: with size 100, SEEK_END and -30 lead to 70.
  if (offset > size || offset < -size) return -1;
  const int64_t to = base + offset;
  if (to < 0 || to > size) return -1;
  m->pos = static_cast<size_t>(to);
  return static_cast<off_t>(to);
}

class Mp3Reader : public IPcmReader {
 public:
  Mp3Reader(FileImage img, size_t begin, size_t size) {
    mem_.img = std::move(img);
    mem_.begin = begin;
    mem_.size = size;
  }
  ~Mp3Reader() override {
    // mh_ is still null when Init never ran or got no handle. This body runs before mem_ is
    // destroyed, so the handle closes while its source still exists.
    if (mh_) {
      mpg123_close(mh_);
      mpg123_delete(mh_);
    }
  }
  // Null when it can be played, else why not.
  const char* Init() {
    static std::once_flag once;
    // The library is set up once per process, even when several threads open readers together.
    std::call_once(once, [] { mpg123_init(); });
    int err = 0;
    mh_ = mpg123_new(nullptr, &err);
    if (!mh_) return "the MP3 decoder could not start";
    constexpr const char* kDamaged = "not a readable MP3 stream";
    mpg123_param(mh_, MPG123_ADD_FLAGS, MPG123_FORCE_FLOAT | MPG123_QUIET | MPG123_GAPLESS, 0);
    // mem_ is passed by address, so the reader must not move while the handle is open.
    if (mpg123_replace_reader_handle(mh_, StreamRead, StreamSeek, nullptr) != MPG123_OK ||
        mpg123_open_handle(mh_, &mem_) != MPG123_OK) {
      return kDamaged;
    }
    long rate = 0;
    int channels = 0, encoding = 0;
    if (mpg123_getformat(mh_, &rate, &channels, &encoding) != MPG123_OK ||
        channels < 1 || channels > 2 || rate < 1000) {
      return kDamaged;
    }
    // Clearing the accepted formats leaves the stream's own rate and channel count, as 32-bit
    // float, as the one output. Read relies on that layout when it turns bytes into frames.
    mpg123_format_none(mh_);
    if (mpg123_format(mh_, rate, channels, MPG123_ENC_FLOAT_32) != MPG123_OK) return kDamaged;
    rate_ = static_cast<int>(rate);
    channels_ = channels;
    // This must come before mpg123_length, which may otherwise return an estimate.
    if (mpg123_scan(mh_) != MPG123_OK) return kDamaged;
    const off_t length = mpg123_length(mh_);
    if (length <= 0) return "no sound in the MP3 stream";
    frames_ = static_cast<uint64_t>(length);
    return Seek(0) ? nullptr : kDamaged;
  }
  int Rate() const override { return rate_; }
  int Channels() const override { return channels_; }
  uint64_t Frames() const override { return frames_; }
  bool Seek(uint64_t frame) override {
    if (frame > frames_) return false;
    if (mpg123_seek(mh_, static_cast<off_t>(frame), SEEK_SET) < 0) return false;
    // pos_ moves only after libmpg123 has accepted the seek, so a failed one leaves the count as
    // it was.
    pos_ = frame;
    return true;
  }
  size_t Read(float* out, size_t frames) override {
    size_t done = 0;
    int stalls = 0;
    while (done < frames && pos_ < frames_) {
      const size_t want = static_cast<size_t>(std::min<uint64_t>(frames - done, frames_ - pos_));
      size_t bytes = 0;
      const int r = mpg123_read(mh_, reinterpret_cast<unsigned char*>(out + done * channels_),
                                want * channels_ * sizeof(float), &bytes);
      const size_t n = bytes / (channels_ * sizeof(float));
      for (size_t i = 0; i < n * channels_; ++i) {
        float& v = out[done * channels_ + i];
        // Only NaN differs from itself. It becomes silence here because clamp would let it
        // through.
        v = v == v ? std::clamp(v, -1.0f, 1.0f) : 0.0f;
      }
      done += n;
      pos_ += n;
      if (r == MPG123_NEW_FORMAT || (r == MPG123_OK && n > 0)) continue;
      // An empty but successful read is retried; the eighth in one call counts as the end.
      // Lowering frames_ then makes later calls to Read stop here and Seek refuse places beyond.
      if (r == MPG123_OK && ++stalls < 8) continue;
      frames_ = pos_;  // the stream ended early or is damaged from here
      break;
    }
    return done;
  }

 private:
  MemoryStream mem_;
  mpg123_handle* mh_ = nullptr;
  int rate_ = 44100;
  int channels_ = 2;
  uint64_t frames_ = 0;
  uint64_t pos_ = 0;
};

}  // namespace

std::unique_ptr<IPcmReader> OpenMp3Reader(FileImage image, size_t offset, size_t size,
                                          std::string* why) {
  // Subtracting after the offset check cannot wrap, whereas offset + size could.
  if (!image || offset > image->size() || size > image->size() - offset || size == 0) {
    return Refuse(why, "no MP3 data");
  }
  auto r = std::make_unique<Mp3Reader>(std::move(image), offset, size);
  if (const char* reason = r->Init()) return Refuse(why, reason);
  return r;
}

std::unique_ptr<IPcmReader> OpenMp3Reader(FileImage image, std::string* why) {
  if (!image) return Refuse(why, "no MP3 data");
  // Taken before the call, since the move could empty image before a size() in the same argument
  // list is evaluated.
  const size_t size = image->size();
  return OpenMp3Reader(std::move(image), 0, size, why);
}

}  // namespace hestrel::platform
