#include "core/voice_player.h"

#include <utility>

namespace hestrel {

HVoicePlayer::HVoicePlayer()
    : current_(std::make_unique<platform::CSound>()),
      pending_(std::make_unique<platform::CSound>()) {
  AddReaderPlugin(*current_->GetReaderFactory());
  AddReaderPlugin(*pending_->GetReaderFactory());
}

HVoicePlayer::~HVoicePlayer() { fader_.SetTarget(nullptr); }

void HVoicePlayer::Open(const std::string& name) {
  pending_name_ = name;
  pending_->Load(name);
  // Set also when the load failed: Play then switches to the empty sound and
  // is silent, rather than repeating the previous voice.
  pending_opened_ = true;
}

bool HVoicePlayer::SwitchToPending() {
  if (!pending_opened_) return false;
  current_->Release();
  std::swap(current_, pending_);
  pending_opened_ = false;
  return true;
}

void HVoicePlayer::StartCurrent(bool looped) {
  // The fader follows the sound that now plays; stopping it ends any earlier
  // fade and gives that sound its full volume.
  fader_.SetTarget(current_.get());
  fader_.Stop();
  current_->SetLoopMode(looped);
  current_->Play();
}

void HVoicePlayer::WaitWhilePlaying(int32_t ms) {
  if (current_->IsPlay()) {
    wait_.UntilStopped();
  } else {
    wait_.UntilTime(ms);
  }
}

void HVoicePlayer::DropPending() {
  pending_->Release();
  pending_opened_ = false;
}

void HVoicePlayer::CloseAll() {
  current_->Release();
  pending_->Release();
  pending_opened_ = false;
}

}  // namespace hestrel
