// The software mixer behind every kit sound object: one set of voices mixed
// to 44.1 kHz stereo float, with per-voice resampling and volume, the four
// mixer lines (master, wave, synthesizer, compact disc) and the short fade
// that follows a stop. The audio device pulls from it on its own thread (the
// SDL callback) or, headless, on the main thread as the fake clock moves; the
// sound objects drive it from the main thread. One mutex guards it all. The
// MIDI synthesizer's sound font loads on a thread of its own.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/audio/decoders.h"

namespace hestrel::platform {

constexpr int kLineMaster = 0;
constexpr int kLineWave = 1;   // every PCM sound
constexpr int kLineSynth = 2;  // MIDI
constexpr int kLineCd = 3;     // CD tracks
constexpr int kLineCount = 4;

// Volume in hundredths of a decibel to a linear gain: 10^(v/2000); -10000 and
// below are exact silence, 0 and above full gain.
float DbToGain(int32_t hundredthsDb);

// The state of one mixer line. Volume 0..65535 is a linear gain of 0..1;
// balance -32768 (left) .. 32767 (right), 0 centre, attenuates the other side
// linearly.
struct MixerLine {
  uint32_t volume = 65535;
  int32_t balance = 0;
  bool mute = false;
};

class ISynth;
struct VoiceState;

class AudioMixer {
 public:
  static constexpr int kRate = 44100;
  // A stopped sound fades out over this time inside the mixer.
  static constexpr int kStopFadeMs = 25;

  AudioMixer();
  ~AudioMixer();
  AudioMixer(const AudioMixer&) = delete;
  AudioMixer& operator=(const AudioMixer&) = delete;

  int Rate() const { return kRate; }
  // Writes frames of interleaved stereo into out (overwriting it), clamped
  // to -1..1. Advances every playing voice, stop fade and the synthesizer.
  void Render(float* out, size_t frames);
  uint64_t FramesRendered() const;

  // Lines 0..3; out-of-range lines are refused (false) or read as defaults.
  bool GetLine(int line, MixerLine& out) const;
  bool SetLine(int line, const MixerLine& state);
  // A factor 0..1 on top of the line's volume, moved by the mixer fader, so
  // that a fade never changes the volume the player chose.
  void SetLineFade(int line, float factor);
  float GetLineFade(int line) const;

  // Whether MIDI is rendered by a synthesizer (FluidSynth). Off, or when no
  // sound font is found, MIDI timelines run silently.
  void SetSynthEnabled(bool on);
  // What makes the synthesizer (FluidSynth by default); tests put their own
  // here before the first MIDI piece opens.
  using SynthFactory = std::function<std::unique_ptr<ISynth>(int rate)>;
  void SetSynthFactory(SynthFactory make);
  // Starts making the synthesizer on a thread of its own, once, when it is
  // enabled. The first MIDI piece asks for it as it opens, so that no frame
  // waits for the sound font and a game without MIDI never loads it.
  void RequestSynth();
  // While the synthesizer is being made, MIDI voices that play hold at their
  // place, silent; they go on once it is there (or known to be missing).
  bool SynthLoading() const;
  // The one synthesizer once made; null before, or when there is none.
  ISynth* Synth();
  // The same for a MIDI source, whose Read and Seek run under the mixer's
  // lock; the synthesizer's calls must be made under that lock too.
  ISynth* SynthLocked() const { return synth_.get(); }

 private:
  friend class AudioVoice;
  struct Tail {
    std::vector<float> samples;  // interleaved stereo, with every gain applied
    size_t pos = 0;
  };
  void LineGains(int line, float& left, float& right) const;
  void RemoveActive(VoiceState* v);

  mutable std::mutex mutex_;
  MixerLine lines_[kLineCount];
  float fade_[kLineCount] = {1.0f, 1.0f, 1.0f, 1.0f};
  std::vector<VoiceState*> active_;
  std::vector<Tail> tails_;
  std::vector<float> scratch_;
  uint64_t rendered_ = 0;
  bool synthEnabled_ = false;
  bool synthRequested_ = false;
  bool synthLoading_ = false;
  SynthFactory synthFactory_;
  std::unique_ptr<ISynth> synth_;
  std::thread synthLoader_;
};

// The mixer of the installed platform's audio device, or a process-wide one
// that nothing renders when there is no device (sounds then keep their
// logical state but do not advance).
std::shared_ptr<AudioMixer> CurrentMixer();

// One sound in a mixer, owned by a kit sound object on the main thread.
class AudioVoice {
 public:
  // What a voice does when it reaches its end without looping: go back to
  // its start (whole-file sounds, MIDI) or stay at its end (streams).
  enum class EndMode { kRewind, kHoldAtEnd };

  AudioVoice(std::shared_ptr<AudioMixer> mixer, std::unique_ptr<IPcmReader> source, int line,
             EndMode end);
  ~AudioVoice();  // silences it at once
  AudioVoice(const AudioVoice&) = delete;
  AudioVoice& operator=(const AudioVoice&) = delete;

  // Starts from the current position; false when the voice has nothing to
  // play (it stands at its end).
  bool Play();
  // Stops at once and keeps the position; with fadeTail the mixer goes on
  // sounding what followed for 25 ms, fading to silence.
  void Stop(bool fadeTail);
  bool IsPlaying() const;
  void SetLoop(bool on);
  bool Loop() const;
  // Positions in frames of the source.
  uint64_t Position() const;
  void SetPosition(uint64_t frame);
  uint64_t Frames() const;
  int SourceRate() const;
  // Hundredths of a decibel, -10000..0.
  void SetVolume(int32_t hundredthsDb);

  // Source frames to milliseconds (to the nearest) and back (truncated).
  int32_t FramesToMs(uint64_t frames) const;
  uint64_t MsToFrames(int64_t ms) const;

 private:
  std::shared_ptr<AudioMixer> mixer_;
  std::unique_ptr<VoiceState> v_;
};

}  // namespace hestrel::platform
