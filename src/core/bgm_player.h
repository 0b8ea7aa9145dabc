// The music channel: one piece at a time, a compact-disc track (a name ":NN"),
// a MIDI file, or a wave, Ogg or MP3 file streamed while it plays. Open only
// prepares the next piece; the piece that plays keeps playing until Play
// switches over. Fades and the two script waits advance in Update, and the
// state taken at a save point is written to and read from the save file as
// five fields (two strings, three int32). Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "core/channel_wait.h"
#include "core/pausable_sound.h"
#include "core/save_record.h"
#include "platform/app/timer.h"
#include "platform/audio/cdda.h"
#include "platform/audio/midi.h"
#include "platform/audio/mixer_lines.h"
#include "platform/audio/sound.h"
#include "platform/fs/bytestream.h"

namespace hestrel {

class HBgmPlayer {
 public:
  static constexpr int32_t kDefaultFadeOutMs = 2000;
  // What a piece is.
  static constexpr int kNone = -1;
  static constexpr int kCdTrack = 0;
  static constexpr int kStreamed = 1;
  static constexpr int kMidi = 2;

  HBgmPlayer();
  ~HBgmPlayer();
  HBgmPlayer(const HBgmPlayer&) = delete;
  HBgmPlayer& operator=(const HBgmPlayer&) = delete;

  // Prepares the piece; its extension (or a leading ":") says what it is. An
  // unknown extension opens nothing. Opening a MIDI piece stops a MIDI piece
  // that plays, as both share the one device.
  void Open(const std::string& name);
  // Switches to the piece opened since the last Play, or starts the current
  // one again.
  void Play(bool looped);
  void Stop();
  // Fades the current piece out over ms (negative: the fade-out time); it
  // stops at the first update after the fade ends.
  void FadeOut(int32_t ms);
  bool IsPlaying();
  bool IsFading() const;
  // Holds the script until the channel clock (started by the last Play)
  // passes ms, whether or not the music still plays; 0 or less ends the wait
  // at the next update.
  void WaitUntil(int32_t ms);
  // Holds the script: while music plays, as WaitUntil(ms); otherwise until
  // the next update.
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

  bool IsEnabled() const { return enabled_; }
  int32_t FadeOutTime() const { return fade_out_ms_; }
  const std::string& CurrentName() const { return current_name_; }
  const std::string& PendingName() const { return pending_name_; }
  int CurrentKind() const { return current_kind_; }
  int PendingKind() const { return pending_kind_; }
  int CdTrack() const { return cd_track_; }
  CPausableSound& CurrentSound() { return *current_; }
  CPausableSound& PendingSound() { return *pending_; }
  platform::CMIDIOutput& Midi() { return midi_; }
  platform::CCDDA& Cd() { return cd_; }

  // The track of a compact-disc name (":" and up to three digits, taken
  // without a check that they are digits); 0, with a line in the error log,
  // for ":" alone or a name of more than four characters.
  static int TrackNumber(const std::string& name);

 private:
  // Back to the state at construction, without releasing the script.
  void Clear();

  platform::ElapsedTimer clock_;
  std::string current_name_;
  std::string pending_name_;
  // Play exchanges the two roles.
  std::unique_ptr<CPausableSound> current_;
  std::unique_ptr<CPausableSound> pending_;
  platform::CMIDIOutput midi_;
  platform::CCDDA cd_;
  int cd_track_ = 1;
  int current_kind_ = kNone;
  int pending_kind_ = kNone;
  bool looped_playing_ = false;
  bool enabled_ = true;
  int32_t fade_out_ms_ = kDefaultFadeOutMs;
  bool fading_ = false;
  // Declared after the sounds so that it goes first: its destructor may give
  // its target the full volume back.
  platform::SoundFader fader_;
  platform::CMixerFader mixer_fader_;
  ChannelWait wait_;
  ChannelRecord saved_;
};

}  // namespace hestrel
