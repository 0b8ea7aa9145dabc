#include "core/sound_effects.h"

#include <algorithm>
#include <limits>
#include <utility>

#include "core/game_system.h"
#include "core/save_record.h"
#include "script/script_file.h"
#include "script/text_utils.h"
#include "script/value.h"

namespace hestrel {

namespace {

// A definition value truncated to an integer.
int32_t ToInt(FixedPoint v) { return static_cast<int32_t>(v / kFixedOne); }

// Reads the selected key as records of N numbers and hands each whole record
// to apply. Gives false when the last record was incomplete (the reader has
// logged it); that record is not applied.
template <size_t N, typename Apply>
bool ReadRecords(HScriptFile& file, Apply apply) {
  for (;;) {
    FixedPoint values[N] = {};
    const int32_t r = file.ReadNumbers(values);
    if (r == 1) return true;
    if (r < 0) return false;
    int32_t ints[N];
    for (size_t i = 0; i < N; ++i) ints[i] = ToInt(values[i]);
    apply(ints);
  }
}

}  // namespace

// ---- HSoundEffect ----

HSoundEffect::~HSoundEffect() { faders_.clear(); }

std::unique_ptr<platform::CSound> HSoundEffect::MakeSound() {
  auto sound = std::make_unique<platform::CSound>();
  if (g_system && !g_system->plugin_path.empty()) {
    sound->GetReaderFactory()->AddPlugin(g_system->plugin_path);
  }
  return sound;
}

void HSoundEffect::LoadFirstInstance() {
  if (name_.empty() || !instances_.empty()) return;
  auto sound = MakeSound();
  if (sound->Load(name_) == 0) {
    instances_.push_back(std::move(sound));
  } else {
    name_.clear();
  }
}

void HSoundEffect::Play(bool looped) {
  if (name_.empty()) return;
  // A play during a fade ends the fade first: what it was taking out stops
  // and the faders give the full volume back, so the entry starts at full
  // volume (a one-object entry from its beginning) and no fader is left
  // that nothing would remove.
  if (fading_) Stop();
  if (instances_.empty()) {
    LoadFirstInstance();
    if (instances_.empty() && one_object_) return;
  }
  if (one_object_) {
    platform::CSound& sound = *instances_.front();
    if (queued_loop_ && queued_ > 0) {
      // A looped request waits: nothing may queue behind it.
    } else if (sound.IsPlay()) {
      if (queue_limit_ < 0 || queued_ < queue_limit_) ++queued_;
      queued_loop_ = looped;
    } else {
      sound.SetLoopMode(looped);
      sound.Play();
    }
  } else if (frames_since_start_ >= minimum_frames_) {
    // A new sound per start; whether it could be loaded is not looked at.
    auto sound = MakeSound();
    sound->Load(name_);
    sound->SetLoopMode(looped);
    sound->Play();
    instances_.push_back(std::move(sound));
    frames_since_start_ = 0;
  }
  if (looped) looped_playing_ = true;
  fading_ = false;
}

void HSoundEffect::Stop() {
  for (auto& sound : instances_) sound->Stop();
  // A fader that lowered its target gives it the full volume back as it
  // goes, so that the entry sounds at full volume the next time it plays.
  faders_.clear();
  fading_ = false;
  looped_playing_ = false;
}

void HSoundEffect::FadeOut(int32_t ms) {
  if (ms < 0) ms = fade_out_ms_;
  for (auto& sound : instances_) {
    auto fader = std::make_unique<platform::SoundFader>(sound.get());
    fader->FadeOut(ms);
    faders_.push_back(std::move(fader));
  }
  fading_ = true;
}

bool HSoundEffect::IsPlaying() {
  return std::any_of(instances_.begin(), instances_.end(),
                     [](const auto& sound) { return sound->IsPlay(); });
}

void HSoundEffect::ReleaseFinished() {
  if (instances_.size() < 2) return;
  for (size_t i = instances_.size() - 1; i >= 1; --i) {
    platform::CSound* sound = instances_[i].get();
    if (sound->IsPlay()) continue;
    instances_.erase(instances_.begin() + static_cast<std::ptrdiff_t>(i));
  }
}

void HSoundEffect::Update() {
  if (one_object_ && queued_ > 0 && !instances_.empty()) {
    platform::CSound& sound = *instances_.front();
    // The queue moves only when the waiting request really starts.
    if (!sound.IsPlay()) {
      sound.SetLoopMode(queued_loop_);
      sound.Play();
      queued_ = queued_loop_ ? 0 : queued_ - 1;
      queued_loop_ = false;
    }
  }
  if (!fading_) {
    ReleaseFinished();
  } else if (std::none_of(faders_.begin(), faders_.end(),
                          [](const auto& f) { return f->IsFading(); })) {
    Stop();
    ReleaseFinished();
  }
  if (frames_since_start_ < std::numeric_limits<int32_t>::max()) ++frames_since_start_;
}

// ---- HSoundEffects ----

HSoundEffects::HSoundEffects() = default;

HSoundEffects::~HSoundEffects() { Clear(); }

HSoundEffect* HSoundEffects::Entry(int32_t n) {
  if (n < 0 || n >= Count()) return nullptr;
  return entries_[static_cast<size_t>(n)].get();
}

void HSoundEffects::Load(const std::string& name) {
  const std::string ext = GetLowerExtension(name);
  if (ext == "hse") {
    HScriptFile file;
    file.Load(name);  // a file that cannot be read reads as no definitions
    ReadDefinitions(file);
    set_name_ = name;
  } else if (ext == "wav" || ext == "ogg" || ext == "mp3") {
    auto entry = std::make_unique<HSoundEffect>(name);
    entry->preload_ = false;
    entries_.push_back(std::move(entry));
  }
}

void HSoundEffects::LoadFromLines(std::span<const char* const> lines) {
  HScriptFile file;
  file.LoadFromLines(lines, "hse");
  ReadDefinitions(file);
  set_name_ = "dummy.hse";
}

void HSoundEffects::ReadDefinitions(HScriptFile& file) {
  Clear();
  const std::string folder = file.GetFolder();
  file.SelectKey("$SEF");
  std::string value;
  while (file.NextString(value, "")) {
    entries_.push_back(std::make_unique<HSoundEffect>(value.empty() ? "" : folder + value));
  }
  if (entries_.empty()) return;

  // Each key over the whole file, in this order. An incomplete last record
  // of "#SES", "#SEM" or "#SEG" ends the reading, and the entries are then
  // not prepared; one of "#SET" is only dropped.
  file.SelectKey("#SEE");
  ReadRecords<1>(file, [this](const int32_t* v) {
    if (HSoundEffect* e = Entry(v[0])) e->one_object_ = true;
  });
  file.SelectKey("#SES");
  if (!ReadRecords<2>(file, [this](const int32_t* v) {
        if (HSoundEffect* e = Entry(v[0])) e->queue_limit_ = v[1];
      })) {
    return;
  }
  file.SelectKey("#SEM");
  if (!ReadRecords<2>(file, [this](const int32_t* v) {
        if (HSoundEffect* e = Entry(v[0])) e->minimum_frames_ = v[1];
      })) {
    return;
  }
  file.SelectKey("#SET");
  ReadRecords<2>(file, [this](const int32_t* v) {
    if (HSoundEffect* e = Entry(v[0])) e->fade_out_ms_ = v[1];
  });
  file.SelectKey("#SEP");
  ReadRecords<1>(file, [this](const int32_t* v) {
    if (HSoundEffect* e = Entry(v[0])) e->preload_ = false;
  });
  file.SelectKey("#SEG");
  if (!ReadRecords<2>(file, [this](const int32_t* v) {
        if (HSoundEffect* e = Entry(v[0])) e->group_ = v[1];
      })) {
    return;
  }

  // Prepared from the last entry to the first; the first start of each is
  // allowed at once.
  for (auto it = entries_.rbegin(); it != entries_.rend(); ++it) {
    HSoundEffect& e = **it;
    if (e.preload_) e.LoadFirstInstance();
    e.frames_since_start_ = e.minimum_frames_;
  }
}

void HSoundEffects::Clear() {
  for (auto& e : entries_) e->Stop();
  entries_.clear();
  set_name_.clear();
}

void HSoundEffects::Play(int32_t n) {
  if (!enabled_) return;
  HSoundEffect* e = Entry(n);
  if (!e) return;
  if (e->group_ != HSoundEffect::kNoGroup) {
    for (auto it = entries_.rbegin(); it != entries_.rend(); ++it) {
      if ((*it)->group_ == e->group_ && (*it)->IsPlaying()) (*it)->Stop();
    }
  }
  e->Play(false);
}

void HSoundEffects::PlayLoop(int32_t n) {
  if (HSoundEffect* e = Entry(n)) e->Play(true);
}

void HSoundEffects::Stop(int32_t n) {
  if (HSoundEffect* e = Entry(n)) e->Stop();
}

bool HSoundEffects::IsPlaying(int32_t n) {
  HSoundEffect* e = Entry(n);
  return e && e->IsPlaying();
}

void HSoundEffects::FadeOut(int32_t n, int32_t ms) {
  if (HSoundEffect* e = Entry(n)) e->FadeOut(ms);
}

void HSoundEffects::StopAll() {
  for (auto it = entries_.rbegin(); it != entries_.rend(); ++it) (*it)->Stop();
}

void HSoundEffects::Update() {
  for (auto it = entries_.rbegin(); it != entries_.rend(); ++it) (*it)->Update();
}

void HSoundEffects::RememberState() {
  remembered_name_ = set_name_;
  for (auto& e : entries_) {
    e->saved_fade_out_ms_ = e->fade_out_ms_;
    e->saved_playing_ = e->looped_playing_ && !e->fading_ ? 1 : 0;
  }
  saved_enabled_ = enabled_ ? 1 : 0;
}

bool HSoundEffects::WriteState(platform::ByteStream& out) const {
  std::vector<int32_t> playing, fades;
  for (const auto& e : entries_) {
    playing.push_back(e->saved_playing_);
    fades.push_back(e->saved_fade_out_ms_);
  }
  return WriteInt32(saved_enabled_, out) && WriteStringRecord(remembered_name_, out) &&
         WriteIntVectorRecord(playing, out) && WriteIntVectorRecord(fades, out);
}

void HSoundEffects::Reset() {
  Clear();
  enabled_ = true;
  saved_enabled_ = 1;
  remembered_name_.clear();
}

bool HSoundEffects::ReadState(platform::ByteStream& in) {
  StopAll();
  // The whole record is read before anything changes, so that a damaged one
  // leaves no half-restored table behind.
  int32_t enabled = 0;
  std::string name;
  std::vector<int32_t> playing, fades;
  if (!ReadInt32(enabled, in) || !ReadStringRecord(name, in) ||
      (!name.empty() &&
       (!ReadIntVectorRecord(playing, in) || !ReadIntVectorRecord(fades, in)))) {
    Reset();
    return false;
  }
  saved_enabled_ = enabled;
  remembered_name_ = name;
  if (!name.empty()) {
    Load(name);
    // The counts come from the file: only entries that the table and both
    // lists hold are restored.
    const size_t n = std::min({entries_.size(), playing.size(), fades.size()});
    for (size_t i = 0; i < n; ++i) {
      HSoundEffect& e = *entries_[i];
      e.saved_playing_ = playing[i];
      e.saved_fade_out_ms_ = fades[i];
      e.fade_out_ms_ = fades[i];
      if (playing[i] != 0) {
        e.Play(true);
      } else {
        e.Stop();
      }
    }
  }
  enabled_ = saved_enabled_ == 1;
  return true;
}

}  // namespace hestrel
