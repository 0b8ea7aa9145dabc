/*
 * Turns the bytes of a MIDI file into one time-sorted event list and plays that list as stereo
 * frames. Parse collects the events of each track in ticks, sorts them together and walks them
 * once, so that a tempo change is known before the events after it are timed. MidiSource works in
 * frames: Read renders up to an event, sends it and renders on, while Seek brings the synthesizer
 * to the state of the new place. CMIDIOutput::Open joins the two and gives the source to a voice.
 */
#include "platform/audio/midi.h"

#include <algorithm>
#include <cstring>

#include "platform/audio/asset_reader.h"

namespace hestrel::platform {
namespace {

// Times beyond this (about 50 days) are held there, so that no arithmetic on
// them overflows whatever a file claims.
constexpr uint64_t kMaxUs = uint64_t(1) << 42;

// MIDI files are big-endian but the chunk lengths of the RIFF wrapper are little-endian, hence
// both kinds of reader. None checks bounds; the callers do so first.
uint32_t Be32(const uint8_t* p) {
  return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3];
}
uint16_t Be16(const uint8_t* p) { return static_cast<uint16_t>((p[0] << 8) | p[1]); }
uint32_t Le32(const uint8_t* p) {
  return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

// With tempo set, tempoUs (microseconds per quarter note) counts and ev is unused; otherwise ev is
// a message whose us Parse fills in later. tick counts from the start of the track.
struct RawEvent {
  uint64_t tick;
  bool tempo;
  uint32_t tempoUs;
  MidiEvent ev;
};

// A variable-length quantity of at most four bytes.
bool ReadVlq(const uint8_t* p, size_t n, size_t& i, uint32_t& out) {
  out = 0;
  for (int k = 0; k < 4; ++k) {
    if (i >= n) return false;
    const uint8_t b = p[i++];
    // Seven bits a byte, highest first: 0x81 0x48 gives (1 << 7) | 0x48 = 200.
    out = (out << 7) | (b & 0x7F);
    if (!(b & 0x80)) return true;
  }
  return false;
}

// Appends the events of one track; returns the tick at which it ends.
uint64_t ParseTrack(const uint8_t* p, size_t n, std::vector<RawEvent>& out,
                    std::vector<uint8_t>& sysex) {
  uint64_t tick = 0;
  uint8_t running = 0;
  size_t i = 0;
  while (i < n) {
    uint32_t delta;
    if (!ReadVlq(p, n, i, delta)) break;
    if (i >= n) break;
    uint8_t status = p[i];
    if (status < 0x80) {
      if (running == 0) break;  // data with no status before it
      // The status byte was left out; i stays where it is, as it already points at the first data
      // byte.
      status = running;
    } else {
      ++i;
    }
    // tick takes this value only once the event has been read whole, so an event cut short does
    // not lengthen the track.
    const uint64_t at = tick + delta;
    if (status < 0xF0) {
      running = status;
      const size_t need = (status & 0xE0) == 0xC0 ? 1 : 2;  // program, channel pressure
      if (n - i < need) break;
      RawEvent r{at, false, 0, {}};
      r.ev.status = status;
      r.ev.data1 = p[i] & 0x7F;
      r.ev.data2 = need == 2 ? (p[i + 1] & 0x7F) : 0;
      i += need;
      out.push_back(r);
    } else if (status == 0xF0 || status == 0xF7) {
      running = 0;
      uint32_t len;
      if (!ReadVlq(p, n, i, len) || len > n - i) break;
      if (status == 0xF0) {
        size_t size = len;
        // The length in the file counts the closing 0xF7, which the sysex store leaves out; i
        // still moves on by the full len.
        if (size > 0 && p[i + size - 1] == 0xF7) --size;
        RawEvent r{at, false, 0, {}};
        r.ev.status = 0xF0;
        r.ev.sysexOffset = static_cast<uint32_t>(sysex.size());
        r.ev.sysexSize = static_cast<uint32_t>(size);
        sysex.insert(sysex.end(), p + i, p + i + size);
        out.push_back(r);
      }
      i += len;
    } else if (status == 0xFF) {
      running = 0;
      if (i >= n) break;
      const uint8_t type = p[i++];
      uint32_t len;
      if (!ReadVlq(p, n, i, len) || len > n - i) break;
      if (type == 0x51 && len >= 3) {
        // Three bytes, big-endian: 07 A1 20 is 500000 microseconds. Zero is dropped, so the tempo
        // before it stays in force.
        const uint32_t tempo = (uint32_t(p[i]) << 16) | (uint32_t(p[i + 1]) << 8) | p[i + 2];
        if (tempo > 0) out.push_back({at, true, tempo, {}});
      }
      i += len;
      // Set before the end-of-track check, so that a rest before the end counts in the length.
      tick = at;
      if (type == 0x2F) break;  // end of track
      continue;
    } else {
      break;  // system common or real-time bytes do not belong in a file
    }
    tick = at;
  }
  return tick;
}

}  // namespace

bool SmfSequence::Parse(const uint8_t* data, size_t size) {
  events_.clear();
  sysex_.clear();
  lengthUs_ = 0;
  format_ = 0;
  tracks_ = 0;
  if (!data) return false;
  // A RIFF MIDI file holds the standard file in its "data" chunk.
  if (size >= 12 && std::memcmp(data, "RIFF", 4) == 0 && std::memcmp(data + 8, "RMID", 4) == 0) {
    size_t pos = 12;
    bool found = false;
    while (pos + 8 <= size) {
      const size_t len = Le32(data + pos + 4);
      if (std::memcmp(data + pos, "data", 4) == 0) {
        const size_t body = pos + 8;
        data += body;
        size = std::min(len, size - body);
        found = true;
        break;
      }
      if (len > size - pos - 8) break;
      pos += 8 + len + (len & 1);
    }
    if (!found) return false;
  }
  if (size < 14 || std::memcmp(data, "MThd", 4) != 0) return false;
  const size_t headerLen = Be32(data + 4);
  if (headerLen < 6 || headerLen > size - 8) return false;
  const int format = Be16(data + 8);
  const int declared = Be16(data + 10);
  const uint16_t division = Be16(data + 12);
  if (format > 1 || division == 0) return false;
  // Ticks to microseconds: per quarter note at the tempo, or SMPTE frames.
  const bool smpte = (division & 0x8000) != 0;
  uint64_t ticksPerSecondNum = 0, ticksPerSecondDen = 1;
  if (smpte) {
    // The high byte is the negated frame rate: 0xE728 gives 25 frames of 40 ticks, 1000 ticks a
    // second.
    const int fps = -static_cast<int8_t>(division >> 8);
    const int perFrame = division & 0xFF;
    if (fps <= 0 || perFrame == 0) return false;
    // 29 stands for 29.97 drop-frame.
    ticksPerSecondNum = fps == 29 ? uint64_t(2997) * perFrame : uint64_t(fps) * perFrame * 100;
    ticksPerSecondDen = 100;
  }

  std::vector<RawEvent> raw;
  uint64_t endTick = 0;
  size_t pos = 8 + headerLen;
  int tracks = 0;
  while (pos + 8 <= size && tracks < declared) {
    const size_t len = std::min<size_t>(Be32(data + pos + 4), size - pos - 8);
    if (std::memcmp(data + pos, "MTrk", 4) == 0) {
      endTick = std::max(endTick, ParseTrack(data + pos + 8, len, raw, sysex_));
      ++tracks;
    }
    pos += 8 + len;
  }
  if (tracks == 0) return false;
  // Stable, so that events on the same tick keep the order in which they were read. toUs relies on
  // ascending ticks, since tick - baseTick is unsigned.
  std::stable_sort(raw.begin(), raw.end(),
                   [](const RawEvent& a, const RawEvent& b) { return a.tick < b.tick; });

  uint64_t baseTick = 0;
  uint64_t baseUs = 0;
  uint32_t tempo = 500000;  // 120 beats a minute
  // Measures from the latest tempo change. With 480 ticks a quarter and a change from 500000 to
  // 250000 at tick 480, tick 960 falls at 500000 + 480 * 250000 / 480 = 750000. SMPTE time counts
  // from zero and ignores tempo. The 128-bit product leaves room for large ticks before the cap
  // applies.
  auto toUs = [&](uint64_t tick) -> uint64_t {
    unsigned __int128 us;
    if (smpte) {
      us = static_cast<unsigned __int128>(tick) * 1000000u * ticksPerSecondDen / ticksPerSecondNum;
    } else {
      us = baseUs + static_cast<unsigned __int128>(tick - baseTick) * tempo / division;
    }
    return us > kMaxUs ? kMaxUs : static_cast<uint64_t>(us);
  };
  events_.reserve(raw.size());
  for (const RawEvent& r : raw) {
    const uint64_t us = toUs(r.tick);
    if (r.tempo) {
      baseUs = us;
      baseTick = r.tick;
      tempo = r.tempoUs;
      continue;
    }
    MidiEvent e = r.ev;
    e.us = us;
    events_.push_back(e);
  }
  // No event lies after endTick, so the last tempo found is the one in force there.
  lengthUs_ = toUs(endTick);
  format_ = format;
  tracks_ = tracks;
  return true;
}

namespace {

class MidiSource : public IPcmReader {
 public:
  // frames_ can use the member seq_ here because seq_ is declared, and so set, before it.
  MidiSource(std::shared_ptr<const SmfSequence> seq, SynthAccess synth)
      : seq_(std::move(seq)), access_(std::move(synth)), frames_(FrameOf(seq_->LengthUs())) {}
  int Rate() const override { return AudioMixer::kRate; }
  int Channels() const override { return 2; }
  uint64_t Frames() const override { return frames_; }

  bool Seek(uint64_t frame) override {
    if (frame > frames_) return false;
    const auto& ev = seq_->Events();
    synth_ = access_ ? access_() : nullptr;
    if (synth_) {
      synth_->AllSoundOff();
      synth_->Reset();
    }
    // Events exactly on the new frame are left to Read, which sends them with their notes.
    size_t i = 0;
    for (; i < ev.size() && FrameOf(ev[i].us) < frame; ++i) {
      // Everything but notes, so the new place sounds with the right
      // programs, controllers and bends.
      const uint8_t kind = ev[i].status & 0xF0;
      if (kind != 0x80 && kind != 0x90 && kind != 0xA0) Send(ev[i]);
    }
    next_ = i;
    pos_ = frame;
    return true;
  }

  size_t Read(float* out, size_t frames) override {
    // A synthesizer that came (its sound font loaded) since the last seek
    // takes the controller state up to here first.
    if (access_ && access_() != synth_) Seek(pos_);
    const size_t n = static_cast<size_t>(std::min<uint64_t>(frames, frames_ - pos_));
    const auto& ev = seq_->Events();
    const uint64_t end = pos_ + n;
    size_t done = 0;
    // From pos_ 22000, with 512 frames wanted and an event at 500000 us (frame 22050 at 44100 a
    // second), 50 frames are rendered, the event is sent and the other 462 follow.
    while (next_ < ev.size() && FrameOf(ev[next_].us) < end) {
      const uint64_t at = std::max(FrameOf(ev[next_].us), pos_ + done);
      RenderTo(out + 2 * done, static_cast<size_t>(at - pos_ - done));
      done = static_cast<size_t>(at - pos_);
      Send(ev[next_]);
      ++next_;
    }
    RenderTo(out + 2 * done, n - done);
    pos_ = end;
    return n;
  }

 private:
  // Rounds down; the cap kMaxUs keeps the product within 64 bits.
  static uint64_t FrameOf(uint64_t us) { return us * AudioMixer::kRate / 1000000u; }

  void RenderTo(float* out, size_t frames) {
    if (frames == 0) return;
    if (synth_) {
      synth_->Render(out, frames);
    } else {
      std::fill(out, out + 2 * frames, 0.0f);
    }
  }

  void Send(const MidiEvent& e) {
    if (!synth_) return;
    if (e.status == 0xF0) {
      synth_->Sysex(seq_->SysexData().data() + e.sysexOffset, e.sysexSize);
    } else {
      synth_->Send(e.status, e.data1, e.data2);
    }
  }

  std::shared_ptr<const SmfSequence> seq_;
  SynthAccess access_;
  ISynth* synth_ = nullptr;  // the one that took the state at the last seek
  uint64_t frames_;
  uint64_t pos_ = 0;
  size_t next_ = 0;
};

}  // namespace

std::unique_ptr<IPcmReader> MakeMidiSource(std::shared_ptr<const SmfSequence> sequence,
                                           SynthAccess synth) {
  if (!sequence) return nullptr;
  return std::make_unique<MidiSource>(std::move(sequence), std::move(synth));
}

CMIDIOutput::CMIDIOutput() = default;
CMIDIOutput::~CMIDIOutput() = default;

// The old piece is closed first, so an Open that returns 1 leaves no voice.
int CMIDIOutput::Open(const std::string& name) {
  Close();
  std::vector<uint8_t> bytes;
  if (!ReadAsset(name, bytes)) return 1;
  if (SniffAudio(bytes.data(), bytes.size()) != AudioFormat::kMidi) return 1;
  auto seq = std::make_shared<SmfSequence>();
  if (!seq->Parse(bytes.data(), bytes.size())) return 1;
  std::shared_ptr<AudioMixer> mixer = CurrentMixer();
  mixer->RequestSynth();
  // The voice keeps the mixer alive for as long as its source asks it.
  SynthAccess synth = [m = mixer.get()] { return m->SynthLocked(); };
  voice_ = std::make_unique<AudioVoice>(mixer, MakeMidiSource(std::move(seq), std::move(synth)),
                                        kLineSynth, AudioVoice::EndMode::kRewind);
  // Each Open makes a new voice, which must be given the loop mode and volume again.
  voice_->SetLoop(loop_);
  voice_->SetVolume(volume_);
  return 0;
}

int CMIDIOutput::Close() {
  voice_.reset();
  paused_ = false;
  return 0;
}

}  // namespace hestrel::platform
