// The voice channel: spoken lines, each one sound file decoded whole into
// memory. A voice is opened ahead into the pending sound and switched to by
// Play; Stop and FadeOut act on the voice that plays. Two script waits hold
// the engine's busy count, and the state taken at a save point is written to
// and read from the save file as five fields (two strings, three int32).
// Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "core/channel_wait.h"
#include "core/save_record.h"
#include "platform/app/timer.h"
#include "platform/audio/sound.h"
#include "platform/fs/bytestream.h"

namespace hestrel {

class HVoicePlayer {
 public:
  static constexpr int32_t kDefaultFadeOutMs = 2000;

  HVoicePlayer();
  ~HVoicePlayer();
  HVoicePlayer(const HVoicePlayer&) = delete;
  HVoicePlayer& operator=(const HVoicePlayer&) = delete;

  // Loads the file into the pending sound; the voice that plays is not
  // touched. A file that cannot be loaded leaves an empty pending sound, which
  // plays nothing when Play switches to it.
  void Open(const std::string& name);
  // Switches to the pending voice when one was opened, else starts the
  // current one again; either way from its beginning.
  void Play(bool looped);
  void Stop();
  // Fades the current voice out over ms (negative: the fade-out time); the
  // voice stops at the first update after the fade ends.
  void FadeOut(int32_t ms);
  // Holds the script until the channel clock (started by the last Play)
  // passes ms; 0 or less ends the wait at the next update.
  void WaitUntil(int32_t ms);
  // Holds the script: while a voice plays, until it ends; otherwise as
  // WaitUntil(ms).
  void WaitWhilePlaying(int32_t ms);
  // Once per frame: ends a finished fade, then the waits.
  void Update();
  // Ends both waits without releasing the script, for a script switch that
  // settles the busy count itself.
  void ClearWaits() { wait_.Clear(); }

  // Takes the state to be saved; WriteState writes that state. ReadState
  // restores a saved state; a record that cannot be read leaves the player
  // stopped and as made, and gives false.
  void RememberState();
  bool WriteState(platform::ByteStream& out) const;
  bool ReadState(platform::ByteStream& in);

  bool IsPlaying() { return current_->IsPlay(); }
  bool IsFading() const { return fading_; }
  bool IsEnabled() const { return enabled_; }
  int32_t FadeOutTime() const { return fade_out_ms_; }
  const std::string& CurrentName() const { return current_name_; }
  const std::string& PendingName() const { return pending_name_; }
  platform::CSound& CurrentSound() { return *current_; }

 private:
  // Back to the state at construction, without releasing the script.
  void Clear();

  platform::ElapsedTimer clock_;
  std::string current_name_;
  std::string pending_name_;
  std::unique_ptr<platform::CSound> current_;
  std::unique_ptr<platform::CSound> pending_;
  bool pending_opened_ = false;
  bool looped_playing_ = false;
  bool enabled_ = true;
  int32_t fade_out_ms_ = kDefaultFadeOutMs;
  bool fading_ = false;
  // Declared after the sounds so that it goes first: its destructor may give
  // its target the full volume back.
  platform::SoundFader fader_;
  ChannelWait wait_;
  ChannelRecord saved_;
};

}  // namespace hestrel
