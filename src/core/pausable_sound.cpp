/*
 * Wraps a stream sound with its own play state, where playing_ and paused_ are never both true and
 * both false means stopped. Play, Replay, Pause and Stop move between these states, and position
 * queries pick their source by them. Stop also rewinds, so code that wants another position sets
 * it after stopping.
 */
#include "core/pausable_sound.h"

#include <algorithm>

namespace hestrel {

namespace {
// How near its end a one-shot piece counts as finished.
constexpr int32_t kEndToleranceMs = 100;
}  // namespace

CPausableSound::CPausableSound()
    : inner_(std::make_unique<platform::CStreamSound>()),
      factory_(std::make_shared<platform::CPCMReaderFactory>()) {
  inner_->SetReaderFactory(factory_);
}

CPausableSound::~CPausableSound() {
  Stop();
  name_.clear();
  inner_->Close();
}

int CPausableSound::Open(const std::string& name) {
  Stop();
  const bool ok = inner_->Open(name, loop_);
  name_ = name;
  inner_->SetPos(0);
  return ok ? 0 : 1;
}

int CPausableSound::Close() {
  Stop();
  name_.clear();
  inner_->Close();
  return 0;
}

int CPausableSound::Play() {
  if (name_.empty()) return kNoName;
  // Tested before anything else touches the stream, because Stop would discard the paused
  // position.
  if (paused_) return Replay();
  // Playing a sound that already plays starts it over, as Stop rewinds to 0.
  if (playing_) Stop();
  if (GetCurrentPos() == GetLength()) inner_->SetPos(0);
  playing_ = inner_->Play();
  inner_->SetVolume(volume_);
  paused_ = false;
  paused_pos_ = 0;
  return playing_ ? 0 : 1;
}

int CPausableSound::Replay() {
  if (playing_ || !paused_) return kNotApplicable;
  inner_->Stop();
  inner_->SetPos(paused_pos_);
  playing_ = inner_->Play();
  inner_->SetVolume(volume_);
  paused_ = false;
  paused_pos_ = 0;
  return playing_ ? 0 : 1;
}

// The logical state changes at once; the stream's own stop lets the mixer
// fade out what was sounding, so the caller never waits.
int CPausableSound::Stop() {
  inner_->Stop();
  inner_->SetVolume(volume_);
  playing_ = false;
  paused_ = false;
  inner_->SetPos(0);
  return 0;
}

int CPausableSound::Pause() {
  if (!playing_ || paused_) return kNotApplicable;
  // Read before the stream is stopped. The inner stop is used rather than Stop, which would rewind
  // and end in the stopped state.
  paused_pos_ = inner_->GetPos();
  inner_->Stop();
  inner_->SetPos(paused_pos_);
  playing_ = false;
  paused_ = true;
  return 0;
}

// This query can change the state: the end of a one-shot piece is noticed here. With a length of
// 60000 ms, position 59899 still plays, while 59900 stops it.
bool CPausableSound::IsPlay() {
  if (loop_) return playing_;
  if (!playing_) return false;
  const int32_t left = GetLength() - inner_->GetPos();
  if (left >= -kEndToleranceMs && left <= kEndToleranceMs) {
    Stop();
    // Left at its end, so that the next Play starts from the beginning.
    inner_->SetPos(GetLength());
  }
  return playing_;
}

int CPausableSound::SetLoopMode(bool loop) {
  loop_ = loop;
  inner_->SetLoopMode(loop);
  return 0;
}

int32_t CPausableSound::GetCurrentPos() {
  if (playing_) return inner_->GetPos();
  if (paused_) return paused_pos_;
  return inner_->GetStoppedPos();
}

int CPausableSound::SetCurrentPos(int32_t ms) {
  // The inner max keeps the upper bound from falling below 0, which std::clamp does not allow.
  ms = std::clamp<int32_t>(ms, 0, std::max<int32_t>(0, GetLength()));
  if (paused_) {
    paused_pos_ = ms;
    return 0;
  }
  const bool was_playing = playing_;
  // Stopping first clears playing_, so the Play below does not stop again and rewind away the new
  // position.
  Stop();
  inner_->SetPos(ms);
  return was_playing ? Play() : 0;
}

int CPausableSound::SetVolume(int32_t hundredthsDb) {
  volume_ = hundredthsDb;
  inner_->SetVolume(hundredthsDb);
  return 0;
}

void CPausableSound::SetReaderFactory(std::shared_ptr<platform::CPCMReaderFactory> factory) {
  // Copied before the move below empties the parameter.
  factory_ = factory;
  inner_->SetReaderFactory(std::move(factory));
}

}  // namespace hestrel
