#include "platform/audio/software_mixer.h"

#include <algorithm>
#include <cmath>

#include "platform/audio/midi.h"
#include "platform/platform.h"

namespace hestrel::platform {

float DbToGain(int32_t hundredthsDb) {
  if (hundredthsDb <= -10000) return 0.0f;
  if (hundredthsDb >= 0) return 1.0f;
  return static_cast<float>(std::pow(10.0, hundredthsDb / 2000.0));
}

// The mixer's view of one voice. Every field is guarded by the mixer's mutex.
struct VoiceState {
  static constexpr size_t kChunk = 1024;  // source frames read at a time

  std::unique_ptr<IPcmReader> src;
  int line = kLineWave;
  AudioVoice::EndMode end = AudioVoice::EndMode::kRewind;
  int channels = 2;
  double step = 1.0;  // source frames per output frame
  bool playing = false;
  bool loop = false;
  int32_t volume = 0;
  // Gains applied at the end of the last block, so that volume changes ramp.
  float lastL = 0.0f, lastR = 0.0f;
  bool haveLast = false;

  // Linear interpolation between the source frames s0 (at pos) and s1.
  bool primed = false;
  uint64_t pos = 0;
  bool have0 = false, have1 = false;
  float s0[2] = {0, 0}, s1[2] = {0, 0};
  uint64_t idx1 = 0;
  double frac = 0.0;

  std::vector<float> buf;
  size_t bi = 0, bn = 0;
  uint64_t bufStart = 0;
  uint64_t readPos = 0;

  uint64_t Frames() const { return src->Frames(); }

  void Reposition(uint64_t frame) {
    frame = std::min(frame, Frames());
    bi = bn = 0;
    frac = 0.0;
    if (!src->Seek(frame)) {
      // Nothing can be read from here: the voice stands at its end.
      pos = readPos = Frames();
      primed = true;
      have0 = have1 = false;
      return;
    }
    pos = frame;
    readPos = frame;
    primed = false;
  }

  bool Pull(float* out, uint64_t& index) {
    if (bi == bn) {
      size_t n = src->Read(buf.data(), kChunk);
      if (n == 0 && loop) {
        // Start again; a source that gives nothing even from its start ends.
        if (src->Seek(0)) {
          readPos = 0;
          n = src->Read(buf.data(), kChunk);
        }
      }
      if (n == 0) return false;
      bufStart = readPos;
      readPos += n;
      bn = n;
      bi = 0;
    }
    const float* f = buf.data() + bi * channels;
    out[0] = f[0];
    out[1] = channels == 2 ? f[1] : f[0];
    index = bufStart + bi;
    ++bi;
    return true;
  }

  void Prime() {
    uint64_t i0 = pos;
    have0 = Pull(s0, i0);
    pos = have0 ? i0 : Frames();
    have1 = have0 && Pull(s1, idx1);
    frac = 0.0;
    primed = true;
  }

  // Adds n frames into out with the gains moving linearly from (l0, r0) to
  // (l1, r1). Returns the frames produced; fewer when the sound ended.
  size_t Mix(float* out, size_t n, float l0, float r0, float l1, float r1) {
    if (!primed) Prime();
    const float dl = n ? (l1 - l0) / float(n) : 0.0f;
    const float dr = n ? (r1 - r0) / float(n) : 0.0f;
    float gl = l0, gr = r0;
    for (size_t i = 0; i < n; ++i) {
      if (!have0) return i;
      const float a = static_cast<float>(frac);
      const float* b = have1 ? s1 : s0;
      out[2 * i] += (s0[0] + (b[0] - s0[0]) * a) * gl;
      out[2 * i + 1] += (s0[1] + (b[1] - s0[1]) * a) * gr;
      gl += dl;
      gr += dr;
      frac += step;
      while (frac >= 1.0) {
        frac -= 1.0;
        if (!have1) {
          have0 = false;
          break;
        }
        s0[0] = s1[0];
        s0[1] = s1[1];
        pos = idx1;
        have1 = Pull(s1, idx1);
      }
    }
    return n;
  }

  // After a natural end: back to the start, or held at the end.
  void Ended() {
    playing = false;
    if (end == AudioVoice::EndMode::kRewind) {
      Reposition(0);
    } else {
      pos = Frames();
      primed = true;
      have0 = have1 = false;
    }
  }
};

AudioMixer::AudioMixer() = default;

AudioMixer::~AudioMixer() {
  // A sound font still loading is waited for: the loader writes into this.
  if (synthLoader_.joinable()) synthLoader_.join();
  // Synth goes last: no voice may render into it any more by now.
  std::lock_guard<std::mutex> lock(mutex_);
  active_.clear();
  tails_.clear();
}

uint64_t AudioMixer::FramesRendered() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return rendered_;
}

bool AudioMixer::GetLine(int line, MixerLine& out) const {
  if (line < 0 || line >= kLineCount) return false;
  std::lock_guard<std::mutex> lock(mutex_);
  out = lines_[line];
  return true;
}

bool AudioMixer::SetLine(int line, const MixerLine& state) {
  if (line < 0 || line >= kLineCount) return false;
  std::lock_guard<std::mutex> lock(mutex_);
  lines_[line] = state;
  lines_[line].volume = std::min<uint32_t>(state.volume, 65535);
  lines_[line].balance = std::clamp<int32_t>(state.balance, -32768, 32767);
  return true;
}

void AudioMixer::SetLineFade(int line, float factor) {
  if (line < 0 || line >= kLineCount) return;
  std::lock_guard<std::mutex> lock(mutex_);
  fade_[line] = std::clamp(factor, 0.0f, 1.0f);
}

float AudioMixer::GetLineFade(int line) const {
  if (line < 0 || line >= kLineCount) return 1.0f;
  std::lock_guard<std::mutex> lock(mutex_);
  return fade_[line];
}

void AudioMixer::SetSynthEnabled(bool on) {
  std::lock_guard<std::mutex> lock(mutex_);
  synthEnabled_ = on;
}

void AudioMixer::SetSynthFactory(SynthFactory make) {
  std::lock_guard<std::mutex> lock(mutex_);
  synthFactory_ = std::move(make);
}

void AudioMixer::RequestSynth() {
  std::lock_guard<std::mutex> lock(mutex_);
  if (!synthEnabled_ || synthRequested_) return;
  synthRequested_ = true;
  synthLoading_ = true;
  SynthFactory make = synthFactory_ ? synthFactory_ : SynthFactory(MakeFluidSynth);
  // Loading a sound font takes a while (tens of milliseconds): neither on the
  // main thread nor under the lock the audio thread waits on.
  synthLoader_ = std::thread([this, make = std::move(make)] {
    std::unique_ptr<ISynth> made = make(kRate);
    std::lock_guard<std::mutex> lock(mutex_);
    synth_ = std::move(made);
    synthLoading_ = false;
    // Held MIDI voices go on from where they stand, now on the synthesizer:
    // what they had read ahead without it is read again.
    for (VoiceState* v : active_) {
      if (v->line == kLineSynth) v->Reposition(v->pos);
    }
  });
}

bool AudioMixer::SynthLoading() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return synthLoading_;
}

ISynth* AudioMixer::Synth() {
  std::lock_guard<std::mutex> lock(mutex_);
  return synth_.get();
}

void AudioMixer::LineGains(int line, float& left, float& right) const {
  auto one = [this](int i, float& l, float& r) {
    const MixerLine& s = lines_[i];
    const float g = s.mute ? 0.0f : static_cast<float>(s.volume) / 65535.0f * fade_[i];
    l = g * (s.balance > 0 ? 1.0f - static_cast<float>(s.balance) / 32768.0f : 1.0f);
    r = g * (s.balance < 0 ? 1.0f + static_cast<float>(s.balance) / 32768.0f : 1.0f);
  };
  float ml, mr;
  one(kLineMaster, ml, mr);
  one(line, left, right);
  left *= ml;
  right *= mr;
}

void AudioMixer::RemoveActive(VoiceState* v) {
  active_.erase(std::remove(active_.begin(), active_.end(), v), active_.end());
}

void AudioMixer::Render(float* out, size_t frames) {
  constexpr size_t kBlock = 1024;
  std::lock_guard<std::mutex> lock(mutex_);
  float lineL[kLineCount], lineR[kLineCount];
  for (int i = 0; i < kLineCount; ++i) LineGains(i, lineL[i], lineR[i]);
  size_t done = 0;
  while (done < frames) {
    const size_t n = std::min(kBlock, frames - done);
    float* o = out + 2 * done;
    std::fill(o, o + 2 * n, 0.0f);
    for (size_t k = 0; k < active_.size();) {
      VoiceState& v = *active_[k];
      if (synthLoading_ && v.line == kLineSynth) {
        ++k;  // held at its place until the synthesizer is there
        continue;
      }
      const float g = DbToGain(v.volume);
      const float tl = g * lineL[v.line], tr = g * lineR[v.line];
      if (!v.haveLast) {
        v.lastL = tl;
        v.lastR = tr;
        v.haveLast = true;
      }
      const size_t got = v.Mix(o, n, v.lastL, v.lastR, tl, tr);
      v.lastL = tl;
      v.lastR = tr;
      if (got < n) {
        v.Ended();
        active_.erase(active_.begin() + static_cast<ptrdiff_t>(k));
        continue;
      }
      ++k;
    }
    for (size_t k = 0; k < tails_.size();) {
      Tail& t = tails_[k];
      const size_t m = std::min(n, t.samples.size() / 2 - t.pos);
      for (size_t i = 0; i < 2 * m; ++i) o[i] += t.samples[2 * t.pos + i];
      t.pos += m;
      if (t.pos * 2 >= t.samples.size()) {
        tails_.erase(tails_.begin() + static_cast<ptrdiff_t>(k));
        continue;
      }
      ++k;
    }
    for (size_t i = 0; i < 2 * n; ++i) o[i] = std::clamp(o[i], -1.0f, 1.0f);
    done += n;
  }
  rendered_ += frames;
}

std::shared_ptr<AudioMixer> CurrentMixer() {
  if (HasCurrent() && Current().audio) return Current().audio->Mixer();
  static std::shared_ptr<AudioMixer> idle = std::make_shared<AudioMixer>();
  return idle;
}

AudioVoice::AudioVoice(std::shared_ptr<AudioMixer> mixer, std::unique_ptr<IPcmReader> source,
                       int line, EndMode end)
    : mixer_(std::move(mixer)), v_(std::make_unique<VoiceState>()) {
  v_->src = std::move(source);
  v_->line = std::clamp(line, 1, kLineCount - 1);
  v_->end = end;
  v_->channels = v_->src->Channels() == 1 ? 1 : 2;
  v_->step = static_cast<double>(v_->src->Rate()) / AudioMixer::kRate;
  v_->buf.resize(VoiceState::kChunk * v_->channels);
  std::lock_guard<std::mutex> lock(mixer_->mutex_);
  v_->Reposition(0);
}

AudioVoice::~AudioVoice() {
  std::lock_guard<std::mutex> lock(mixer_->mutex_);
  mixer_->RemoveActive(v_.get());
}

bool AudioVoice::Play() {
  std::lock_guard<std::mutex> lock(mixer_->mutex_);
  if (v_->playing) return true;
  if (!v_->primed) v_->Prime();
  if (!v_->have0) return false;
  v_->playing = true;
  v_->haveLast = false;
  mixer_->active_.push_back(v_.get());
  return true;
}

void AudioVoice::Stop(bool fadeTail) {
  std::lock_guard<std::mutex> lock(mixer_->mutex_);
  VoiceState& v = *v_;
  const uint64_t at = v.pos;
  if (v.playing) {
    mixer_->RemoveActive(&v);
    v.playing = false;
    if (fadeTail && v.volume > -10000) {
      // The next 25 ms, fading linearly in decibels from the volume to
      // silence, as the mixer will sound them after the stop.
      const size_t n = static_cast<size_t>(AudioMixer::kStopFadeMs) * AudioMixer::kRate / 1000 + 1;
      AudioMixer::Tail t{std::vector<float>(2 * n, 0.0f), 0};
      // The line's gain is taken as it stands now: a line faded out and
      // given back right after the stop must not sound the tail at full.
      float lineL, lineR;
      mixer_->LineGains(v.line, lineL, lineR);
      const size_t got = v.Mix(t.samples.data(), n, lineL, lineR, lineL, lineR);
      for (size_t i = 0; i < got; ++i) {
        const double db = v.volume + (-10000.0 - v.volume) * double(i) / double(n - 1);
        const float g = i + 1 == n ? 0.0f : static_cast<float>(std::pow(10.0, db / 2000.0));
        t.samples[2 * i] *= g;
        t.samples[2 * i + 1] *= g;
      }
      t.samples.resize(2 * got);
      if (got > 0) mixer_->tails_.push_back(std::move(t));
    }
  }
  v.Reposition(at);
}

bool AudioVoice::IsPlaying() const {
  std::lock_guard<std::mutex> lock(mixer_->mutex_);
  return v_->playing;
}

void AudioVoice::SetLoop(bool on) {
  std::lock_guard<std::mutex> lock(mixer_->mutex_);
  v_->loop = on;
}

bool AudioVoice::Loop() const {
  std::lock_guard<std::mutex> lock(mixer_->mutex_);
  return v_->loop;
}

uint64_t AudioVoice::Position() const {
  std::lock_guard<std::mutex> lock(mixer_->mutex_);
  return v_->pos;
}

void AudioVoice::SetPosition(uint64_t frame) {
  std::lock_guard<std::mutex> lock(mixer_->mutex_);
  v_->Reposition(frame);
  if (v_->playing) {
    // Going on from the new place; at the very end that is the end.
    v_->Prime();
    if (!v_->have0) {
      mixer_->RemoveActive(v_.get());
      v_->Ended();
    }
  }
}

uint64_t AudioVoice::Frames() const {
  std::lock_guard<std::mutex> lock(mixer_->mutex_);
  return v_->Frames();
}

int AudioVoice::SourceRate() const { return v_->src->Rate(); }

void AudioVoice::SetVolume(int32_t hundredthsDb) {
  std::lock_guard<std::mutex> lock(mixer_->mutex_);
  v_->volume = std::clamp<int32_t>(hundredthsDb, -10000, 0);
}

int32_t AudioVoice::FramesToMs(uint64_t frames) const {
  const uint64_t rate = static_cast<uint64_t>(v_->src->Rate());
  const uint64_t ms = (frames * 1000 + rate / 2) / rate;  // to the nearest
  return static_cast<int32_t>(std::min<uint64_t>(ms, INT32_MAX));
}

uint64_t AudioVoice::MsToFrames(int64_t ms) const {
  if (ms <= 0) return 0;
  return static_cast<uint64_t>(ms) * static_cast<uint64_t>(v_->src->Rate()) / 1000;
}

}  // namespace hestrel::platform
