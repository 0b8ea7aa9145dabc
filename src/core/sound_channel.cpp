#include "core/sound_channel.h"

#include <utility>

#include "core/game_system.h"

namespace hestrel {

void HSoundChannel::AddReaderPlugin(platform::CPCMReaderFactory& factory) {
  if (g_system && !g_system->plugin_path.empty()) factory.AddPlugin(g_system->plugin_path);
}

void HSoundChannel::Play(bool looped) {
  if (!enabled_) return;
  if (SwitchToPending()) {
    std::swap(current_name_, pending_name_);
    pending_name_.clear();
  }
  StartCurrent(looped);
  clock_.Reset();
  looped_playing_ = looped;
  fading_ = false;
}

void HSoundChannel::Stop() {
  StopCurrent();
  fading_ = false;
  looped_playing_ = false;
}

void HSoundChannel::FadeOut(int32_t ms) {
  if (ms < 0) ms = fade_out_ms_;
  FadeCurrent(ms);
  fading_ = true;
}

void HSoundChannel::Update() {
  if (fading_ && !CurrentFadeRuns()) {
    Stop();
    fading_ = false;
  }
  wait_.Update([this] { return IsPlaying(); }, clock_.Get());
}

void HSoundChannel::RememberState() {
  saved_ = {current_name_, pending_name_, fade_out_ms_, looped_playing_ && !fading_ ? 1 : 0,
            enabled_ ? 1 : 0};
}

bool HSoundChannel::WriteState(platform::ByteStream& out) const { return saved_.Write(out); }

void HSoundChannel::Clear() {
  Stop();
  fader_.Stop();
  wait_.Clear();
  CloseAll();
  current_name_.clear();
  pending_name_.clear();
  enabled_ = true;
  fade_out_ms_ = kDefaultFadeOutMs;
  saved_ = ChannelRecord();
}

bool HSoundChannel::ReadState(platform::ByteStream& in) {
  ChannelRecord record;
  if (!record.Read(in)) {
    Clear();
    return false;
  }
  saved_ = std::move(record);

  // The waits end without releasing the script: the busy count comes back
  // with the engine's own save block.
  Stop();
  wait_.Clear();
  // Nothing of the live session may carry over into the loaded game: the
  // pending piece goes, and so does the current one when none was saved.
  DropPending();
  pending_name_.clear();
  if (saved_.current.empty()) {
    DropCurrent();
    current_name_.clear();
  }

  fade_out_ms_ = saved_.fade_out_ms;
  enabled_ = saved_.enabled == 1;
  if (!saved_.current.empty()) Open(saved_.current);
  if (saved_.playing == 1) {
    Play(true);
  } else {
    Stop();
  }
  if (!saved_.pending.empty()) Open(saved_.pending);
  return true;
}

}  // namespace hestrel
