#include "core/voice_player.h"

#include <utility>

#include "core/game_system.h"
#include "core/save_record.h"

namespace hestrel {

namespace {

bool WriteInt32(int32_t v, platform::ByteStream& out) {
  const uint32_t u = static_cast<uint32_t>(v);
  const uint8_t b[4] = {static_cast<uint8_t>(u), static_cast<uint8_t>(u >> 8),
                        static_cast<uint8_t>(u >> 16), static_cast<uint8_t>(u >> 24)};
  return out.Write(b, 4) == 4;
}

bool ReadInt32(int32_t& v, platform::ByteStream& in) {
  uint8_t b[4];
  if (in.Read(b, 4) != 4) return false;
  v = static_cast<int32_t>(uint32_t{b[0]} | uint32_t{b[1]} << 8 | uint32_t{b[2]} << 16 |
                           uint32_t{b[3]} << 24);
  return true;
}

}  // namespace

HVoicePlayer::HVoicePlayer()
    : current_(std::make_unique<platform::CSound>()),
      pending_(std::make_unique<platform::CSound>()) {
  if (g_system && !g_system->plugin_path.empty()) {
    current_->GetReaderFactory()->AddPlugin(g_system->plugin_path);
    pending_->GetReaderFactory()->AddPlugin(g_system->plugin_path);
  }
}

HVoicePlayer::~HVoicePlayer() { fader_.SetTarget(nullptr); }

void HVoicePlayer::Hold() {
  if (g_system) g_system->HoldScript();
}

void HVoicePlayer::Release() {
  if (g_system) g_system->ReleaseScript();
}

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

void HVoicePlayer::WaitUntil(int32_t ms) {
  Hold();
  waiting_until_ = true;
  wait_until_ms_ = ms;
}

void HVoicePlayer::WaitWhilePlaying(int32_t ms) {
  Hold();
  if (current_->IsPlay()) {
    wait_for_stop_ = true;
  } else {
    waiting_until_ = true;
    wait_until_ms_ = ms;
  }
}

void HVoicePlayer::Update() {
  if (fading_ && !fader_.IsFading()) {
    Stop();
    fading_ = false;
  }
  if (wait_for_stop_ && !current_->IsPlay()) {
    wait_for_stop_ = false;
    Release();
  }
  if (waiting_until_ &&
      (wait_until_ms_ <= 0 || static_cast<int64_t>(clock_.Get()) > wait_until_ms_)) {
    waiting_until_ = false;
    wait_until_ms_ = 0;
    Release();
  }
}

void HVoicePlayer::RememberState() {
  saved_current_name_ = current_name_;
  saved_pending_name_ = pending_name_;
  saved_fade_out_ms_ = fade_out_ms_;
  saved_playing_ = looped_playing_ && !fading_ ? 1 : 0;
  saved_enabled_ = enabled_ ? 1 : 0;
}

bool HVoicePlayer::WriteState(platform::ByteStream& out) const {
  return WriteStringRecord(saved_current_name_, out) &&
         WriteStringRecord(saved_pending_name_, out) && WriteInt32(saved_fade_out_ms_, out) &&
         WriteInt32(saved_playing_, out) && WriteInt32(saved_enabled_, out);
}

void HVoicePlayer::Clear() {
  Stop();
  fader_.Stop();
  wait_for_stop_ = false;
  waiting_until_ = false;
  wait_until_ms_ = 0;
  current_->Release();
  pending_->Release();
  current_name_.clear();
  pending_name_.clear();
  pending_opened_ = false;
  enabled_ = true;
  fade_out_ms_ = kDefaultFadeOutMs;
  saved_current_name_.clear();
  saved_pending_name_.clear();
  saved_fade_out_ms_ = kDefaultFadeOutMs;
  saved_playing_ = 0;
  saved_enabled_ = 1;
}

bool HVoicePlayer::ReadState(platform::ByteStream& in) {
  std::string current, pending;
  int32_t fade = 0, playing = 0, enabled = 0;
  if (!ReadStringRecord(current, in) || !ReadStringRecord(pending, in) ||
      !ReadInt32(fade, in) || !ReadInt32(playing, in) || !ReadInt32(enabled, in)) {
    Clear();
    return false;
  }
  saved_current_name_ = std::move(current);
  saved_pending_name_ = std::move(pending);
  saved_fade_out_ms_ = fade;
  saved_playing_ = playing;
  saved_enabled_ = enabled;

  // The waits end without releasing the script: the busy count comes back
  // with the engine's own save block.
  Stop();
  wait_for_stop_ = false;
  waiting_until_ = false;
  wait_until_ms_ = 0;
  // Nothing of the live session may carry over into the loaded game: the
  // pending voice goes, and so does the current one when none was saved.
  pending_->Release();
  pending_name_.clear();
  pending_opened_ = false;
  if (saved_current_name_.empty()) {
    current_->Release();
    current_name_.clear();
  }

  fade_out_ms_ = saved_fade_out_ms_;
  enabled_ = saved_enabled_ == 1;
  if (!saved_current_name_.empty()) Open(saved_current_name_);
  if (saved_playing_ == 1) {
    Play(true);
  } else {
    Stop();
  }
  if (!saved_pending_name_.empty()) Open(saved_pending_name_);
  return true;
}

}  // namespace hestrel
