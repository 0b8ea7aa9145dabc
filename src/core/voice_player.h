// The voice channel: spoken lines, each one sound file decoded whole into
// memory. A voice is opened ahead into the pending sound and switched to by
// Play; Stop and FadeOut act on the voice that plays. The steps it shares
// with the music channel (fades, the two script waits, the save record) are
// those of HSoundChannel; this class holds the two sounds. Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "core/sound_channel.h"
#include "platform/audio/sound.h"

namespace hestrel {

class HVoicePlayer final : public HSoundChannel {
 public:
  HVoicePlayer();
  ~HVoicePlayer() override;

  // Loads the file into the pending sound; the voice that plays is not
  // touched. A file that cannot be loaded leaves an empty pending sound, which
  // plays nothing when Play switches to it.
  void Open(const std::string& name) override;
  bool IsPlaying() override { return current_->IsPlay(); }
  bool IsFading() const { return fading_; }
  // Holds the script: while a voice plays, until it ends; otherwise as
  // WaitUntil(ms).
  void WaitWhilePlaying(int32_t ms);

  platform::CSound& CurrentSound() { return *current_; }

 private:
  bool SwitchToPending() override;
  // Play on a sound that plays starts it again from the beginning.
  void StartCurrent(bool looped) override;
  void StopCurrent() override { current_->Stop(); }
  void FadeCurrent(int32_t ms) override { fader_.FadeOut(ms); }
  bool CurrentFadeRuns() const override { return fader_.IsFading(); }
  void DropPending() override;
  void DropCurrent() override { current_->Release(); }
  void CloseAll() override;

  std::unique_ptr<platform::CSound> current_;
  std::unique_ptr<platform::CSound> pending_;
  // An Open happened since the last Play, also when its load failed.
  bool pending_opened_ = false;
};

}  // namespace hestrel
