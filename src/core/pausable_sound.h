// A streamed sound with pausing and end-of-piece detection, for the music
// channel. Pause keeps the position for Replay; Stop takes effect at once
// (stopped, position 0, the volume as set) while the mixer fades out what was
// sounding over 25 ms; a one-shot piece counts as finished once it stands
// within 100 ms of its end. Main thread only; 0 means success.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/audio/sound.h"

namespace hestrel {

class CPausableSound : public platform::ISound {
 public:
  // Results of Play and Replay besides 0 and 1.
  static constexpr int kNoName = 2;
  static constexpr int kNotApplicable = 99;

  CPausableSound();
  ~CPausableSound() override;
  CPausableSound(const CPausableSound&) = delete;
  CPausableSound& operator=(const CPausableSound&) = delete;

  // Stops, then opens the file with the present loop mode; the name is kept
  // also when that fails (1).
  int Open(const std::string& name) override;
  int Close() override;
  // From the current position (from 0 when it stands at its end); 2 without a
  // name; after Pause, as Replay.
  int Play() override;
  // After Pause: on from the paused position; 99 when not paused or playing.
  int Replay() override;
  int Stop() override;
  // 99 when it does not play or is already paused.
  int Pause() override;
  // Looped: whether it was started and not stopped. One-shot: false once it
  // stands within 100 ms of its end, which stops it and leaves it at its end.
  bool IsPlay() override;
  bool GetLoopMode() const override { return loop_; }
  int SetLoopMode(bool loop) override;
  int32_t GetCurrentPos() override;
  // Clamped to 0..length. Paused: only the paused position moves. Playing:
  // goes on from there.
  int SetCurrentPos(int32_t ms) override;
  int32_t GetLength() override { return inner_->GetLength(); }
  int SetVolume(int32_t hundredthsDb) override;
  int32_t GetVolume() const override { return volume_; }

  bool IsPaused() const { return paused_; }
  const std::string& FileName() const { return name_; }
  void SetReaderFactory(std::shared_ptr<platform::CPCMReaderFactory> factory);
  std::shared_ptr<platform::CPCMReaderFactory> GetReaderFactory() const { return factory_; }

 private:
  std::unique_ptr<platform::CStreamSound> inner_;
  std::shared_ptr<platform::CPCMReaderFactory> factory_;
  std::string name_;
  bool loop_ = false;
  bool playing_ = false;
  bool paused_ = false;
  int32_t paused_pos_ = 0;
  int32_t volume_ = 0;
};

}  // namespace hestrel
