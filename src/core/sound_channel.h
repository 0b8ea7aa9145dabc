// What the music and the voice channel share: the current and the pending
// piece's names, the enabled flag, the fade-out time and the fade that runs,
// the channel clock started by each Play, the two script waits, and the state
// taken at a save point with its five-field save record. The steps of Play,
// Stop, FadeOut, Update and the restore of a saved state are written here
// once; each channel fills in what its sounds do through the hooks below.
// Main thread only.
#pragma once

#include <cstdint>
#include <string>

#include "core/channel_wait.h"
#include "core/save_record.h"
#include "platform/app/timer.h"
#include "platform/audio/sound.h"
#include "platform/fs/bytestream.h"

namespace hestrel {

class HSoundChannel {
 public:
  static constexpr int32_t kDefaultFadeOutMs = 2000;

  HSoundChannel() = default;
  virtual ~HSoundChannel() = default;
  HSoundChannel(const HSoundChannel&) = delete;
  HSoundChannel& operator=(const HSoundChannel&) = delete;

  // Prepares the next piece; the piece that plays is not touched.
  virtual void Open(const std::string& name) = 0;
  // Nothing while the channel is off. Otherwise switches to the piece opened
  // since the last Play, or starts the current one again, either way from its
  // beginning, and restarts the channel clock.
  void Play(bool looped);
  void Stop();
  // Fades the current piece out over ms (negative: the fade-out time); it
  // stops at the first update after the fade ends.
  void FadeOut(int32_t ms);
  virtual bool IsPlaying() = 0;
  // Holds the script until the channel clock (started by the last Play)
  // passes ms; 0 or less ends the wait at the next update.
  void WaitUntil(int32_t ms) { wait_.UntilTime(ms); }
  // Once per frame: ends a finished fade, then the waits.
  void Update();
  // Ends both waits without releasing the script, for a script switch that
  // settles the busy count itself.
  void ClearWaits() { wait_.Clear(); }

  // Takes the state to be saved; WriteState writes that state. ReadState
  // restores a saved state; a record that cannot be read leaves the channel
  // stopped and as made, and gives false.
  void RememberState();
  bool WriteState(platform::ByteStream& out) const;
  bool ReadState(platform::ByteStream& in);

  bool IsEnabled() const { return enabled_; }
  int32_t FadeOutTime() const { return fade_out_ms_; }
  const std::string& CurrentName() const { return current_name_; }
  const std::string& PendingName() const { return pending_name_; }

 protected:
  // Registers the engine's reader plug-in, when it kept one, with a sound's
  // reader factory.
  static void AddReaderPlugin(platform::CPCMReaderFactory& factory);

  // The hooks. SwitchToPending, when a piece was opened since the last Play,
  // makes it the current one (the names are exchanged by Play) and gives
  // true; StartCurrent starts the current piece from its beginning.
  virtual bool SwitchToPending() = 0;
  virtual void StartCurrent(bool looped) = 0;
  virtual void StopCurrent() = 0;
  virtual void FadeCurrent(int32_t ms) = 0;
  // Whether the fade of the current piece still lowers its volume.
  virtual bool CurrentFadeRuns() const = 0;
  // For a load: close what the pending (or the current) piece holds. The
  // names are cleared by the caller.
  virtual void DropPending() = 0;
  virtual void DropCurrent() = 0;
  // Closes every sound and device and takes back what each channel sets at
  // construction, for a record that cannot be read.
  virtual void CloseAll() = 0;

  std::string current_name_;
  std::string pending_name_;
  // A fade-out was asked for and has not ended in Stop.
  bool fading_ = false;
  // Fades the current sound. It outlives the channels' own sounds, so each
  // channel takes its target away in its destructor.
  platform::SoundFader fader_;
  ChannelWait wait_;

 private:
  // Back to the state at construction, without releasing the script.
  void Clear();

  platform::ElapsedTimer clock_;
  bool looped_playing_ = false;
  bool enabled_ = true;
  int32_t fade_out_ms_ = kDefaultFadeOutMs;
  ChannelRecord saved_;
};

}  // namespace hestrel
