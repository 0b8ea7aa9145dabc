// The kit's sound objects: the sound interface, whole-file sounds, streamed
// sounds, the reader factory and the volume fader. Files are read through the
// asset reader (platform/audio/asset_reader.h) and decoded by content; everything plays
// through the current platform's mixer. All of it is used from the main
// thread; times are milliseconds, volumes hundredths of a decibel from -10000
// (silent) to 0 (full), and 0 means success.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/audio/decoders.h"
#include "platform/audio/software_mixer.h"

namespace hestrel::platform {

class ISound {
 public:
  virtual ~ISound() = default;
  virtual int Open(const std::string& name) = 0;
  virtual int Close() = 0;
  virtual int Play() = 0;
  virtual int Replay() = 0;
  virtual int Stop() = 0;
  virtual int Pause() = 0;
  virtual bool IsPlay() = 0;
  virtual bool GetLoopMode() const = 0;
  virtual int SetLoopMode(bool loop) = 0;
  virtual int32_t GetCurrentPos() = 0;
  virtual int SetCurrentPos(int32_t ms) = 0;
  virtual int32_t GetLength() = 0;
  virtual int SetVolume(int32_t hundredthsDb) = 0;
  virtual int32_t GetVolume() const = 0;

  // Milliseconds to hours, minutes, seconds and milliseconds, and back.
  static void MsToTime(int32_t ms, int& hours, int& minutes, int& seconds, int& millis);
  static int32_t TimeToMs(int hours, int minutes, int seconds, int millis);
};

// Chooses a decoder for a file. Reader plug-in libraries are recorded but
// never loaded (no native code from a game folder runs); WAV, Ogg Vorbis and
// MP3 are built in. Shared by the sounds it is given to.
class CPCMReaderFactory {
 public:
  void AddPlugin(const std::string& path) { plugins_.push_back(path); }
  const std::vector<std::string>& Plugins() const { return plugins_; }
  // A reader for the file image by its content; null when none fits, with
  // the reason in why (when given).
  std::unique_ptr<IPcmReader> CreateReader(FileImage image, std::string* why = nullptr) const;

 private:
  std::vector<std::string> plugins_;
};

// A sound played by one mixer voice: the play, stop, pause, position and
// volume rules that whole-file sounds and MIDI pieces share. Play on a sound
// that plays starts it again from the beginning; Stop takes effect at once
// and rewinds, while the mixer fades out what was sounding.
class CVoiceSound : public ISound {
 public:
  int Play() override;
  // Resumes after Pause; 1 when not paused.
  int Replay() override;
  int Stop() override;
  // Stops and keeps the position for Replay; 1 when it does not play.
  int Pause() override;
  bool IsPlay() override;
  bool GetLoopMode() const override { return loop_; }
  int SetLoopMode(bool loop) override;
  int32_t GetCurrentPos() override;
  int SetCurrentPos(int32_t ms) override;
  int32_t GetLength() override;
  int SetVolume(int32_t hundredthsDb) override;
  int32_t GetVolume() const override { return volume_; }

 protected:
  std::unique_ptr<AudioVoice> voice_;
  bool loop_ = false;
  bool paused_ = false;
  int32_t volume_ = 0;
};

// A sound decoded whole into memory, on the wave line. Identical files share
// one decoded copy while any sound holds it, so that sounds made again and
// again (button clicks, repeated effects) are decoded once.
//
// Play starts from the current position; on a sound that plays it starts
// again from the beginning. Stop takes effect at once (not playing, position
// 0, the volume as set) while the mixer fades out what was sounding over 25
// ms. After a natural end the sound stands at position 0 again.
class CSound : public CVoiceSound {
 public:
  CSound();
  ~CSound() override;
  CSound(const CSound&) = delete;
  CSound& operator=(const CSound&) = delete;

  // Reads and decodes the whole file; 0 when loaded. Whatever was loaded
  // before is released first, also when this fails. A file that is there
  // but cannot be played writes one line, with its name and why, to the
  // error log.
  int Load(const std::string& name);
  // Frees the decoded data and silences the sound at once.
  void Release();
  bool IsLoaded() const { return voice_ != nullptr; }
  std::shared_ptr<CPCMReaderFactory> GetReaderFactory() const { return factory_; }
  void SetReaderFactory(std::shared_ptr<CPCMReaderFactory> factory);

  int Open(const std::string& name) override { return Load(name); }
  int Close() override;

 private:
  std::shared_ptr<CPCMReaderFactory> factory_;
};

// A sound decoded while it plays, from the file image in memory. Made on the
// wave line unless told otherwise (CD tracks play on the CD line). Stop keeps
// the position; after a natural end the position stays at the length.
class CStreamSound {
 public:
  explicit CStreamSound(int line = kLineWave);
  ~CStreamSound();
  CStreamSound(const CStreamSound&) = delete;
  CStreamSound& operator=(const CStreamSound&) = delete;

  // Reads the file and prepares its decoder; true when it can be played.
  // A file that is there but cannot be played is logged as by CSound::Load.
  bool Open(const std::string& name, bool loop);
  bool IsOpen() const { return voice_ != nullptr; }
  // From the current position; false when nothing is open or it stands at its end.
  bool Play();
  // Stops at once and keeps the position; the mixer fades out over 25 ms.
  void Stop();
  bool IsPlaying() const;
  int32_t GetPos() const;
  // Clamped to 0..length; a playing stream goes on from there.
  void SetPos(int32_t ms);
  // Where the stream stood when it was last stopped, set or opened; while it
  // does not play, the current position.
  int32_t GetStoppedPos() const;
  int32_t GetLength() const;
  void SetVolume(int32_t hundredthsDb);
  int32_t GetVolume() const { return volume_; }
  void SetLoopMode(bool loop);
  bool GetLoopMode() const { return loop_; }
  void Close();
  void SetReaderFactory(std::shared_ptr<CPCMReaderFactory> factory);
  std::shared_ptr<CPCMReaderFactory> GetReaderFactory() const { return factory_; }

 private:
  int line_;
  std::shared_ptr<CPCMReaderFactory> factory_;
  std::unique_ptr<AudioVoice> voice_;
  bool loop_ = false;
  int32_t volume_ = 0;
  int32_t stoppedPos_ = 0;
};

// Lowers a sound's volume to silence, linearly in decibels, advanced once per
// message pump (an idle task) against the platform clock. The sound keeps
// playing at silence; its owner stops it. The target must outlive the fader
// (or be replaced with SetTarget(nullptr) first).
class SoundFader {
 public:
  SoundFader() = default;
  explicit SoundFader(ISound* target) : target_(target) {}
  // A fader that faded its target and was not stopped gives it its full
  // volume back, so that a sound faded out plays audibly the next time.
  ~SoundFader();
  SoundFader(const SoundFader&) = delete;
  SoundFader& operator=(const SoundFader&) = delete;

  void SetTarget(ISound* target) { target_ = target; }
  ISound* GetTarget() const { return target_; }
  // From the target's present volume to -10000 over ms; ms of 0 or less
  // silences it at once.
  void FadeOut(int ms);
  // False from the first pump at which the fade time has passed.
  bool IsFading() const { return fading_; }
  // Ends a fade and gives the target its full volume (0).
  void Stop();

 private:
  void Step();
  void EndTask();

  ISound* target_ = nullptr;
  bool fading_ = false;
  bool touched_ = false;  // the volume was lowered since the last Stop
  int task_ = 0;
  uint64_t start_ = 0;
  int ms_ = 0;
  int32_t from_ = 0;
};

}  // namespace hestrel::platform
