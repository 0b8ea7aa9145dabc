// The numbered sound-effect table: entries filled from a sound-effect
// definition file (.hse), from definition lines held in memory, or one sound
// file at a time. Each entry plays its file through whole-file sounds: either
// one sound that is replayed (requests that arrive while it plays can wait in
// a queue) or a new sound per start, with a minimum number of frames between
// starts, an exclusive group and fades. The engine's table is saved as its
// enabled flag, its set name and two lists per entry. Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "platform/audio/sound.h"
#include "platform/fs/bytestream.h"

namespace hestrel {

class HScriptFile;

// One entry of the table.
class HSoundEffect {
 public:
  static constexpr int32_t kDefaultFadeOutMs = 2000;
  static constexpr int32_t kNoGroup = -1;

  explicit HSoundEffect(std::string name) : name_(std::move(name)) {}
  ~HSoundEffect();
  HSoundEffect(const HSoundEffect&) = delete;
  HSoundEffect& operator=(const HSoundEffect&) = delete;

  // Loads the first instance when the entry has a name and no instance yet.
  // A file that cannot be loaded clears the name: the entry stays silent.
  void LoadFirstInstance();
  // A play during a fade first ends the fade (as Stop), so that the entry
  // starts again at full volume.
  void Play(bool looped);
  // Every instance stops and every fader goes; the queue is kept.
  void Stop();
  // Fades every instance out over ms (negative: the fade-out time); the
  // entry stops at the first update after every fade has ended.
  void FadeOut(int32_t ms);
  bool IsPlaying();
  // Once per frame: starts a queued request, releases finished extra
  // instances, ends a finished fade, counts the frame.
  void Update();

  const std::string& Name() const { return name_; }
  size_t InstanceCount() const { return instances_.size(); }
  platform::CSound& Instance(size_t i) { return *instances_[i]; }
  size_t FaderCount() const { return faders_.size(); }
  bool IsOneObject() const { return one_object_; }
  int32_t QueueLimit() const { return queue_limit_; }
  bool IsPreloaded() const { return preload_; }
  int32_t MinimumFrames() const { return minimum_frames_; }
  int32_t FadeOutTime() const { return fade_out_ms_; }
  int32_t Group() const { return group_; }
  bool IsLoopedPlaying() const { return looped_playing_; }
  int32_t Queued() const { return queued_; }
  bool IsQueuedLoop() const { return queued_loop_; }
  int32_t FramesSinceStart() const { return frames_since_start_; }
  bool IsFading() const { return fading_; }

 private:
  friend class HSoundEffects;

  // A new sound with the engine's reader plug-in, if any.
  static std::unique_ptr<platform::CSound> MakeSound();
  // Every instance but the first that no longer plays is deleted, so that one
  // loaded instance always stays. Called only while no fade runs: faders
  // exist only during a fade, and every way out of one removes them.
  void ReleaseFinished();

  std::string name_;
  // In the order they were made; the first is the one that stays.
  std::vector<std::unique_ptr<platform::CSound>> instances_;
  // Declared after the instances so that they go first: a fader's destructor
  // gives its target the full volume back.
  std::vector<std::unique_ptr<platform::SoundFader>> faders_;
  bool one_object_ = false;
  int32_t queue_limit_ = 0;  // below 0: no limit
  bool preload_ = true;
  int32_t minimum_frames_ = 1;
  int32_t fade_out_ms_ = kDefaultFadeOutMs;
  int32_t group_ = kNoGroup;
  bool looped_playing_ = false;
  int32_t queued_ = 0;
  bool queued_loop_ = false;
  int32_t frames_since_start_ = 1;
  bool fading_ = false;
  int32_t saved_fade_out_ms_ = kDefaultFadeOutMs;
  int32_t saved_playing_ = 0;
};

class HSoundEffects {
 public:
  HSoundEffects();
  ~HSoundEffects();
  HSoundEffects(const HSoundEffects&) = delete;
  HSoundEffects& operator=(const HSoundEffects&) = delete;

  // By the lower-case extension: "hse" reads the definition file (a file
  // that cannot be read leaves the table empty) and the set name becomes
  // name; "wav", "ogg" or "mp3" appends one entry for that file, not loaded
  // yet; anything else does nothing.
  void Load(const std::string& name);
  // Definition lines held in memory; their "$SEF" names are used as they
  // stand, and the set name becomes "dummy.hse".
  void LoadFromLines(std::span<const char* const> lines);
  // Empties the table and fills it from a loaded definition file.
  void ReadDefinitions(HScriptFile& file);
  // Every entry is stopped and deleted; the set name becomes "".
  void Clear();

  // An entry number outside the table does nothing (IsPlaying: false).
  // Play does nothing while the table is disabled, and first stops the
  // playing entries of the entry's group, the entry itself included;
  // PlayLoop looks at neither.
  void Play(int32_t n);
  void PlayLoop(int32_t n);
  void Stop(int32_t n);
  bool IsPlaying(int32_t n);
  void FadeOut(int32_t n, int32_t ms);
  void StopAll();
  void Update();

  // Takes the state to be saved; WriteState writes that state. ReadState
  // restores a saved state; a record that cannot be read leaves the table
  // stopped, empty and as made, and gives false.
  void RememberState();
  bool WriteState(platform::ByteStream& out) const;
  bool ReadState(platform::ByteStream& in);

  int32_t Count() const { return static_cast<int32_t>(entries_.size()); }
  // Entry n; null outside the table.
  HSoundEffect* Entry(int32_t n);
  bool IsEnabled() const { return enabled_; }
  const std::string& SetName() const { return set_name_; }
  const std::string& RememberedName() const { return remembered_name_; }

 private:
  // Clear, and back to the state at construction.
  void Reset();

  bool enabled_ = true;
  int32_t saved_enabled_ = 1;
  std::string set_name_;
  std::string remembered_name_;
  std::vector<std::unique_ptr<HSoundEffect>> entries_;
};

}  // namespace hestrel
