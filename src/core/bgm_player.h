// The music channel: one piece at a time, a compact-disc track (a name ":NN"),
// a MIDI file, or a wave, Ogg or MP3 file streamed while it plays. Open only
// prepares the next piece; the piece that plays keeps playing until Play
// switches over. The steps it shares with the voice channel (fades, the two
// script waits, the save record) are those of HSoundChannel; this class holds
// the sounds and devices of the three kinds of piece. Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "core/pausable_sound.h"
#include "core/sound_channel.h"
#include "platform/audio/cdda.h"
#include "platform/audio/midi.h"
#include "platform/audio/mixer_lines.h"

namespace hestrel {

class HBgmPlayer final : public HSoundChannel {
 public:
  // What a piece is.
  static constexpr int kNone = -1;
  static constexpr int kCdTrack = 0;
  static constexpr int kStreamed = 1;
  static constexpr int kMidi = 2;

  HBgmPlayer();
  ~HBgmPlayer() override;

  // Prepares the piece; its extension (or a leading ":") says what it is. An
  // unknown extension opens nothing. Opening a MIDI piece stops a MIDI piece
  // that plays, as both share the one device.
  void Open(const std::string& name) override;
  bool IsPlaying() override;
  bool IsFading() const;
  // Holds the script: while music plays, as WaitUntil(ms); otherwise until
  // the next update.
  void WaitWhilePlaying(int32_t ms);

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
  bool SwitchToPending() override;
  void StartCurrent(bool looped) override;
  void StopCurrent() override;
  void FadeCurrent(int32_t ms) override;
  bool CurrentFadeRuns() const override { return IsFading(); }
  void DropPending() override;
  void DropCurrent() override;
  void CloseAll() override;

  // Play exchanges the two roles.
  std::unique_ptr<CPausableSound> current_;
  std::unique_ptr<CPausableSound> pending_;
  platform::CMIDIOutput midi_;
  platform::CCDDA cd_;
  int cd_track_ = 1;
  int current_kind_ = kNone;
  int pending_kind_ = kNone;
  platform::CMixerFader mixer_fader_;
};

}  // namespace hestrel
