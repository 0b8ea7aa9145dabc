// Ogg Vorbis through libvorbisfile, reading the file image with memory
// callbacks. A chained stream (several links one after another) may change
// its rate and channel count from link to link: the reader gives every link
// at the highest rate among them, each resampled from its own rate, so that
// each link plays at its own speed and pitch. Links of three to eight
// channels are mixed down to stereo in Vorbis's fixed channel order.
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cstring>
#include <optional>

#include "platform/audio/decoders.h"

namespace hestrel::platform {
namespace {

struct MemoryFile {
  FileImage img;
  size_t pos = 0;
};

size_t MemRead(void* ptr, size_t size, size_t count, void* source) {
  auto* m = static_cast<MemoryFile*>(source);
  if (size == 0) return 0;
  const size_t left = m->img->size() - m->pos;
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
  if (offset > size || offset < -size) return -1;
  const int64_t to = base + offset;
  if (to < 0 || to > size) return -1;
  m->pos = static_cast<size_t>(to);
  return 0;
}

long MemTell(void* source) { return static_cast<long>(static_cast<MemoryFile*>(source)->pos); }

// The speakers of a Vorbis stream of up to eight channels, in the order the
// format fixes for each channel count.
std::vector<uint32_t> VorbisSpeakers(int channels) {
  constexpr uint32_t L = kSpeakerFrontLeft, R = kSpeakerFrontRight, C = kSpeakerFrontCentre,
                     LFE = kSpeakerLowFrequency, BL = kSpeakerBackLeft, BR = kSpeakerBackRight,
                     BC = kSpeakerBackCentre, SL = kSpeakerSideLeft, SR = kSpeakerSideRight;
  switch (channels) {
    case 3:
      return {L, C, R};
    case 4:
      return {L, R, BL, BR};
    case 5:
      return {L, C, R, BL, BR};
    case 6:
      return {L, C, R, BL, BR, LFE};
    case 7:
      return {L, C, R, SL, SR, BC, LFE};
    case 8:
      return {L, C, R, SL, SR, BL, BR, LFE};
    default:
      return {L, R};
  }
}

// A link longer than this (about 27 hours at 44.1 kHz) is taken as damage;
// it also keeps the resampling arithmetic in 64 bits.
constexpr uint64_t kMaxLinkFrames = uint64_t(1) << 32;

class VorbisReader : public IPcmReader {
 public:
  explicit VorbisReader(FileImage img) { mem_.img = std::move(img); }
  ~VorbisReader() override {
    if (open_) ov_clear(&vf_);
  }

  // Empty when the stream can be played, else why not.
  std::string Init() {
    const ov_callbacks cb{MemRead, MemSeek, nullptr, MemTell};
    if (ov_open_callbacks(&mem_, &vf_, nullptr, 0, cb) != 0) return "not a readable Ogg Vorbis stream";
    open_ = true;
    const long count = ov_streams(&vf_);
    uint64_t srcStart = 0;
    for (long i = 0; i < count; ++i) {
      const vorbis_info* vi = ov_info(&vf_, static_cast<int>(i));
      const std::string which = count > 1 ? "link " + std::to_string(i + 1) + ": " : "";
      if (!vi) return which + "no stream header";
      if (vi->channels < 1 || vi->channels > kMaxSoundChannels) {
        return which + std::to_string(vi->channels) + " channels, at most " +
               std::to_string(kMaxSoundChannels);
      }
      if (vi->rate < 1000 || vi->rate > 384000) {
        return which + "sample rate " + std::to_string(vi->rate) + " Hz";
      }
      const ogg_int64_t total = ov_pcm_total(&vf_, static_cast<int>(i));
      if (total < 0 || static_cast<uint64_t>(total) > kMaxLinkFrames) return which + "damaged length";
      Link link;
      link.srcStart = srcStart;
      link.srcFrames = static_cast<uint64_t>(total);
      link.rate = static_cast<int>(vi->rate);
      link.channels = vi->channels;
      if (link.channels > 2) link.mix.emplace(VorbisSpeakers(link.channels));
      srcStart += link.srcFrames;
      rate_ = std::max(rate_, link.rate);
      if (link.channels > 1) channels_ = 2;
      links_.push_back(std::move(link));
    }
    if (links_.empty()) return "no stream header";
    for (Link& link : links_) {
      link.outStart = frames_;
      link.outFrames = link.srcFrames * static_cast<uint64_t>(rate_) / static_cast<uint64_t>(link.rate);
      frames_ += link.outFrames;
    }
    // Opening a chained stream leaves the decoder in a later link.
    if (links_.size() > 1 && ov_pcm_seek(&vf_, 0) != 0) return "not a readable Ogg Vorbis stream";
    return {};
  }

  int Rate() const override { return rate_; }
  int Channels() const override { return channels_; }
  uint64_t Frames() const override { return frames_; }

  bool Seek(uint64_t frame) override {
    if (frame > frames_) return false;
    if (frame == pos_) return true;
    pos_ = frame;
    buf_.clear();
    head_ = 0;
    if (frame == frames_) return true;
    // The link that holds the frame, and its source frame there.
    cur_ = LinkOf(frame);
    const Link& link = links_[cur_];
    const uint64_t s = (frame - link.outStart) * static_cast<uint64_t>(link.rate) /
                       static_cast<uint64_t>(rate_);
    base_ = s;
    if (ov_pcm_seek(&vf_, static_cast<ogg_int64_t>(link.srcStart + s)) != 0) return false;
    decoded_ = link.srcStart + s;
    return true;
  }

  size_t Read(float* out, size_t frames) override {
    const size_t ch = static_cast<size_t>(channels_);
    size_t done = 0;
    while (done < frames && pos_ < frames_) {
      if (pos_ >= links_[cur_].outStart + links_[cur_].outFrames) {
        cur_ = LinkOf(pos_);
        buf_.clear();
        head_ = 0;
        base_ = 0;
        if (decoded_ != links_[cur_].srcStart) {
          // The link before ended short of its length.
          if (ov_pcm_seek(&vf_, static_cast<ogg_int64_t>(links_[cur_].srcStart)) != 0) {
            frames_ = pos_;
            break;
          }
          decoded_ = links_[cur_].srcStart;
        }
      }
      const Link& link = links_[cur_];
      const uint64_t j = pos_ - link.outStart;
      if (link.rate == rate_) {
        // Frame for frame, straight into out.
        const size_t want = static_cast<size_t>(
            std::min<uint64_t>(frames - done, link.outStart + link.outFrames - pos_));
        const size_t n = Decode(link, out + done * ch, want);
        if (n == 0) {
          frames_ = pos_;  // the rest is damaged or missing
          break;
        }
        done += n;
        pos_ += n;
        continue;
      }
      // Between the two source frames around the place, linearly.
      const uint64_t num = j * static_cast<uint64_t>(link.rate);
      const uint64_t s = num / static_cast<uint64_t>(rate_);
      const uint64_t s1 = std::min(s + 1, link.srcFrames - 1);
      if (!Buffered(s1)) {
        frames_ = pos_;
        break;
      }
      // Drop what lies before s: the position only moves on.
      head_ += static_cast<size_t>(s - base_) * ch;
      base_ = s;
      const float* a = buf_.data() + head_;
      const float* b = a + (s1 - s) * ch;
      const float frac = static_cast<float>(num % static_cast<uint64_t>(rate_)) /
                         static_cast<float>(rate_);
      for (size_t c = 0; c < ch; ++c) out[done * ch + c] = a[c] + (b[c] - a[c]) * frac;
      ++done;
      ++pos_;
    }
    if (head_ > 65536) {
      buf_.erase(buf_.begin(), buf_.begin() + static_cast<std::ptrdiff_t>(head_));
      head_ = 0;
    }
    return done;
  }

 private:
  struct Link {
    uint64_t srcStart = 0;  // in the whole stream, in the links' own frames
    uint64_t srcFrames = 0;
    uint64_t outStart = 0;  // in the frames this reader gives
    uint64_t outFrames = 0;
    int rate = 0;
    int channels = 0;
    std::optional<StereoDownmix> mix;  // three or more channels
  };

  // The link that gives frame (below frames_); links with no frames are
  // passed over.
  size_t LinkOf(uint64_t frame) const {
    size_t i = 0;
    while (i + 1 < links_.size() && frame >= links_[i].outStart + links_[i].outFrames) ++i;
    return i;
  }

  // Decodes the current link until its source frame s (relative to the
  // link) is buffered; false when the stream gives no more.
  bool Buffered(uint64_t s) {
    const size_t ch = static_cast<size_t>(channels_);
    constexpr size_t kStep = 4096;
    while (base_ + (buf_.size() - head_) / ch <= s) {
      const size_t at = buf_.size();
      buf_.resize(at + kStep * ch);
      const size_t n = Decode(links_[cur_], buf_.data() + at, kStep);
      buf_.resize(at + n * ch);
      if (n == 0) return false;
    }
    return true;
  }

  // Decodes up to frames frames of the current link into out, in this
  // reader's channels; 0 when the link gives no more.
  size_t Decode(const Link& link, float* out, size_t frames) {
    const uint64_t left = link.srcStart + link.srcFrames - decoded_;
    const int want = static_cast<int>(std::min<uint64_t>({left, frames, 4096}));
    if (want <= 0) return 0;
    float** pcm = nullptr;
    int which = 0;
    long n = 0;
    for (int holes = 0; (n = ov_read_float(&vf_, &pcm, want, &which)) == OV_HOLE && holes < 16;) {
      ++holes;
    }
    if (n <= 0 || static_cast<size_t>(which) != cur_) return 0;
    const size_t got = static_cast<size_t>(n);
    decoded_ += got;
    if (link.mix) {
      const size_t lc = static_cast<size_t>(link.channels);
      interleaved_.resize(got * lc);
      for (size_t i = 0; i < got; ++i) {
        for (size_t c = 0; c < lc; ++c) interleaved_[i * lc + c] = pcm[c][i];
      }
      link.mix->Mix(interleaved_.data(), out, got);
      return got;
    }
    // One or two channels; a mono link in a stereo stream sounds on both.
    const size_t ch = static_cast<size_t>(channels_);
    const size_t last = static_cast<size_t>(link.channels) - 1;
    for (size_t i = 0; i < got; ++i) {
      for (size_t c = 0; c < ch; ++c) *out++ = std::clamp(pcm[std::min(c, last)][i], -1.0f, 1.0f);
    }
    return got;
  }

  MemoryFile mem_;
  OggVorbis_File vf_{};
  bool open_ = false;
  std::vector<Link> links_;
  int rate_ = 0;
  int channels_ = 1;
  uint64_t frames_ = 0;
  uint64_t pos_ = 0;
  size_t cur_ = 0;        // the link being read
  uint64_t decoded_ = 0;  // where the decoder stands in the whole stream
  // For a link resampled: decoded frames from its source frame base_ on,
  // which begin at buf_[head_].
  std::vector<float> buf_;
  size_t head_ = 0;
  uint64_t base_ = 0;
  std::vector<float> interleaved_;
};

}  // namespace

std::unique_ptr<IPcmReader> OpenVorbisReader(FileImage image, std::string* why) {
  if (!image) return Refuse(why, "no data");
  auto r = std::make_unique<VorbisReader>(std::move(image));
  if (std::string reason = r->Init(); !reason.empty()) return Refuse(why, std::move(reason));
  return r;
}

}  // namespace hestrel::platform
