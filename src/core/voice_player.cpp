#include "core/voice_player.h"

#include <utility>

#include "core/game_system.h"
#include "core/save_record.h"

namespace hestrel {

HVoicePlayer::HVoicePlayer()
    : current_(std::make_unique<platform::CSound>()),
      pending_(std::make_unique<platform::CSound>()) {
  if (g_system && !g_system->plugin_path.empty()) {
    current_->GetReaderFactory()->AddPlugin(g_system->plugin_path);
    pending_->GetReaderFactory()->AddPlugin(g_system->plugin_path);
  }
}

HVoicePlayer::~HVoicePlayer() { fader_.SetTarget(nullptr); }

void HVoicePlayer::Open(const std::string& name) {
  pending_name_ = name;
  pending_->Load(name);
  // Set also when the load failed: Play then switches to the empty sound and
  // is silent, rather than repeating the previous voice.
  pending_opened_ = true;
}

void HVoicePlayer::Play(bool looped) {
  if (!enabled_) return;
  if (pending_opened_) {
    current_->Release();
    std::swap(current_, pending_);
    std::swap(current_name_, pending_name_);
    pending_opened_ = false;
    pending_name_.clear();
  }
  // The fader follows the sound that now plays; stopping it ends any earlier
  // fade and gives that sound its full volume.
  fader_.SetTarget(current_.get());
  fader_.Stop();
  current_->SetLoopMode(looped);
  // On a sound that plays, Play starts it again from the beginning.
  current_->Play();
  clock_.Reset();
  looped_playing_ = looped;
  fading_ = false;
}

void HVoicePlayer::Stop() {
  current_->Stop();
  fading_ = false;
  looped_playing_ = false;
}

void HVoicePlayer::FadeOut(int32_t ms) {
  if (ms < 0) ms = fade_out_ms_;
  fader_.FadeOut(ms);
  fading_ = true;
}

void HVoicePlayer::WaitUntil(int32_t ms) { wait_.UntilTime(ms); }

void HVoicePlayer::WaitWhilePlaying(int32_t ms) {
  if (current_->IsPlay()) {
    wait_.UntilStopped();
  } else {
    wait_.UntilTime(ms);
  }
}

void HVoicePlayer::Update() {
  if (fading_ && !fader_.IsFading()) {
    Stop();
    fading_ = false;
  }
  wait_.Update([this] { return current_->IsPlay(); }, clock_.Get());
}

void HVoicePlayer::RememberState() {
  saved_ = {current_name_, pending_name_, fade_out_ms_, looped_playing_ && !fading_ ? 1 : 0,
            enabled_ ? 1 : 0};
}

bool HVoicePlayer::WriteState(platform::ByteStream& out) const {
  return saved_.Write(out);
}

void HVoicePlayer::Clear() {
  Stop();
  fader_.Stop();
  wait_.Clear();
  current_->Release();
  pending_->Release();
  current_name_.clear();
  pending_name_.clear();
  pending_opened_ = false;
  enabled_ = true;
  fade_out_ms_ = kDefaultFadeOutMs;
  saved_ = ChannelRecord();
}

bool HVoicePlayer::ReadState(platform::ByteStream& in) {
  ChannelRecord record;
  if (!record.Read(in)) {
    Clear();
    return false;
  }
  saved_ = std::move(record);

  // The waits end without releasing the script: the busy count comes back
  // with the engine's own save block.
  Stop();
  wait_.Clear();
  // Nothing of the live session may carry over into the loaded game: the
  // pending voice goes, and so does the current one when none was saved.
  pending_->Release();
  pending_name_.clear();
  pending_opened_ = false;
  if (saved_.current.empty()) {
    current_->Release();
    current_name_.clear();
  }

  fade_out_ms_ = saved_.fade_out_ms;
  enabled_ = saved_.enabled == 1;
  if (!saved_.current.empty()) Open(saved_.current);
  if (saved_.playing == 1) {
    Play(true);
  } else {
    Stop();
  }
  if (!saved_.pending.empty()) Open(saved_.pending);
  return true;
}

}  // namespace hestrel
