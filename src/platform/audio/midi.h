// MIDI: our own standard MIDI file sequencer owns the timeline (play state,
// position, the loop at the end) and drives a synthesizer with channel and
// system-exclusive messages from inside the mixer. Without a synthesizer (no
// sound font, or none wanted) the timeline runs silently, so that a game that
// waits for its music keeps its pacing. The sound font loads when the first
// MIDI piece opens, off the main thread; a piece played before it is there
// starts once it is.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/audio/software_mixer.h"
#include "platform/audio/sound.h"

namespace hestrel::platform {

// One timed message of a sequence. Channel messages carry their status and
// data bytes; a system-exclusive message (status 0xF0) carries the bytes
// between F0 and F7 in the sequence's sysex store.
struct MidiEvent {
  uint64_t us = 0;  // from the start of the sequence
  uint8_t status = 0;
  uint8_t data1 = 0;
  uint8_t data2 = 0;
  uint32_t sysexOffset = 0;
  uint32_t sysexSize = 0;
};

// A parsed standard MIDI file, format 0 or 1 (also wrapped in RIFF "RMID"):
// running status, meta tempo changes (the tempo map over all tracks), SMPTE
// time division, system-exclusive messages. Events of all tracks are merged
// in time order; the length is the end of the longest track.
class SmfSequence {
 public:
  // False when the data is not a MIDI file that can be played. A damaged
  // track ends where its damage begins.
  bool Parse(const uint8_t* data, size_t size);
  const std::vector<MidiEvent>& Events() const { return events_; }
  const std::vector<uint8_t>& SysexData() const { return sysex_; }
  uint64_t LengthUs() const { return lengthUs_; }
  int Format() const { return format_; }
  int TrackCount() const { return tracks_; }

 private:
  std::vector<MidiEvent> events_;
  std::vector<uint8_t> sysex_;
  uint64_t lengthUs_ = 0;
  int format_ = 0;
  int tracks_ = 0;
};

// A General MIDI synthesizer rendering 44.1 kHz stereo.
class ISynth {
 public:
  virtual ~ISynth() = default;
  // A channel message: note off and on, key pressure, controller, program,
  // channel pressure, pitch bend.
  virtual void Send(uint8_t status, uint8_t data1, uint8_t data2) = 0;
  // The bytes between F0 and F7.
  virtual void Sysex(const uint8_t* data, size_t size) = 0;
  // Every sound ends at once.
  virtual void AllSoundOff() = 0;
  // Programs, controllers and pitch back to their defaults.
  virtual void Reset() = 0;
  // Adds nothing: writes frames of interleaved stereo.
  virtual void Render(float* stereo, size_t frames) = 0;
};

// FluidSynth with a General MIDI sound font: $HESTREL_SOUNDFONT when set,
// else FluidSynth's default sound font, else the system's GM fonts in
// /usr/share/sounds/sf2. Null, with one line in the error log, when none
// loads. Its level is set so that General MIDI pieces sound about as loud
// as wave playback: a single velocity-127 note peaks near -9 dBFS, and a
// limiter keeps dense passages below full scale.
std::unique_ptr<ISynth> MakeFluidSynth(int rate);

// Gives the synthesizer a MIDI source plays on, or null while there is none
// (yet); asked under the mixer's lock, as the source's Read and Seek run.
using SynthAccess = std::function<ISynth*()>;

// A sequence as a mixer source: it renders the synthesizer (or silence)
// while sending the sequence's events at their frames. Seeking silences the
// synthesizer, resets it and replays the controller state up to the new
// place; so does a synthesizer that appears while the source is in use.
// An empty access plays silently.
std::unique_ptr<IPcmReader> MakeMidiSource(std::shared_ptr<const SmfSequence> sequence,
                                           SynthAccess synth);

// The MIDI device: one MIDI file on the synthesizer line. Open reads the file
// through the asset reader and asks the mixer for its synthesizer. Play
// starts from the current position, or from the beginning when it already
// plays; Stop and a natural end rewind to 0; with loop mode set, the piece
// starts again at its end.
class CMIDIOutput : public CVoiceSound {
 public:
  CMIDIOutput();
  ~CMIDIOutput() override;
  CMIDIOutput(const CMIDIOutput&) = delete;
  CMIDIOutput& operator=(const CMIDIOutput&) = delete;

  int Open(const std::string& name) override;
  int Close() override;
};

}  // namespace hestrel::platform
