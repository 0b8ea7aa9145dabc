#include "core/bgm_player.h"

#include <utility>

#include "core/game_system.h"
#include "core/save_record.h"
#include "core/texts.h"
#include "datafile/datafile.h"
#include "platform/app/errlog.h"
#include "script/text_utils.h"

namespace hestrel {

HBgmPlayer::HBgmPlayer()
    : current_(std::make_unique<CPausableSound>()),
      pending_(std::make_unique<CPausableSound>()) {
  if (g_system && !g_system->plugin_path.empty()) {
    current_->GetReaderFactory()->AddPlugin(g_system->plugin_path);
    pending_->GetReaderFactory()->AddPlugin(g_system->plugin_path);
  }
}

HBgmPlayer::~HBgmPlayer() {
  Stop();
  if (cd_.IsOpen()) cd_.Close();
  fader_.SetTarget(nullptr);
}

int HBgmPlayer::TrackNumber(const std::string& name) {
  if (name.size() <= 1 || name.size() > 4) {
    platform::ErrorLog::Out(kTrackNumberError);
    return 0;
  }
  int track = 0;
  for (size_t i = 1; i < name.size(); ++i) track = track * 10 + (name[i] - '0');
  return track;
}

void HBgmPlayer::Open(const std::string& name) {
  pending_name_ = name;
  if (!name.empty() && name[0] == ':') {
    if (!cd_.IsOpen()) cd_.Open(g_system ? g_system->cd_drive : std::string());
    cd_track_ = TrackNumber(name);
    pending_kind_ = kCdTrack;
    return;
  }
  const std::string ext = GetLowerExtension(name);
  if (ext == "mid") {
    if (midi_.IsPlay()) midi_.Stop();
    midi_.Open(name);
    pending_kind_ = kMidi;
  } else if (ext == "wav" || ext == "ogg" || ext == "mp3") {
    pending_->Open(CDataFile::MakeFullName(name));
    pending_kind_ = kStreamed;
  }
  // Any other extension opens nothing and leaves the pending kind as it was.
}

void HBgmPlayer::Play(bool looped) {
  if (!enabled_) return;
  if (pending_kind_ != kNone) {
    Stop();
    std::swap(current_, pending_);
    std::swap(current_kind_, pending_kind_);
    std::swap(current_name_, pending_name_);
    pending_kind_ = kNone;
    pending_name_.clear();
  }
  // Each piece starts at full volume: a fade that still runs on the piece
  // played again ends here, as nothing would stop it later.
  switch (current_kind_) {
    case kMidi:
      mixer_fader_.Stop(platform::kLineSynth);
      midi_.SetLoopMode(looped);
      midi_.Play();
      break;
    case kStreamed:
      fader_.SetTarget(current_.get());
      fader_.Stop();
      current_->SetLoopMode(looped);
      current_->Play();
      break;
    case kCdTrack:
      mixer_fader_.Stop(platform::kLineCd);
      if (cd_.IsOpen()) {
        cd_.SetLoopMode(looped);
        cd_.Play(cd_track_);
      }
      break;
    default:
      break;
  }
  if (cd_.IsOpen() && current_kind_ != kCdTrack) cd_.Close();
  clock_.Reset();
  looped_playing_ = looped;
  fading_ = false;
}

void HBgmPlayer::Stop() {
  switch (current_kind_) {
    case kStreamed:
      current_->Stop();
      fader_.Stop();
      break;
    case kMidi:
      midi_.Stop();
      mixer_fader_.Stop(platform::kLineSynth);
      break;
    case kCdTrack:
      if (cd_.IsPlay()) cd_.Stop();
      mixer_fader_.Stop(platform::kLineCd);
      break;
    default:
      break;
  }
  fading_ = false;
  looped_playing_ = false;
}

void HBgmPlayer::FadeOut(int32_t ms) {
  if (ms < 0) ms = fade_out_ms_;
  switch (current_kind_) {
    case kCdTrack:
      mixer_fader_.FadeOut(platform::kLineCd, ms);
      break;
    case kStreamed:
      fader_.FadeOut(ms);
      break;
    case kMidi:
      mixer_fader_.FadeOut(platform::kLineSynth, ms);
      break;
    default:
      break;
  }
  fading_ = true;
}

bool HBgmPlayer::IsFading() const {
  switch (current_kind_) {
    case kCdTrack:
      return mixer_fader_.IsFading(platform::kLineCd);
    case kStreamed:
      return fader_.IsFading();
    case kMidi:
      return mixer_fader_.IsFading(platform::kLineSynth);
    default:
      return false;
  }
}

bool HBgmPlayer::IsPlaying() {
  switch (current_kind_) {
    case kCdTrack:
      return cd_.IsPlay();
    case kStreamed:
      return current_->IsPlay();
    case kMidi:
      return midi_.IsPlay();
    default:
      return false;
  }
}

void HBgmPlayer::WaitUntil(int32_t ms) { wait_.UntilTime(ms); }

void HBgmPlayer::WaitWhilePlaying(int32_t ms) {
  if (IsPlaying()) {
    // Ends by the clock alone, also when the music stops earlier.
    wait_.UntilTime(ms);
  } else {
    wait_.UntilStopped();
  }
}

void HBgmPlayer::Update() {
  if (fading_ && !IsFading()) {
    Stop();
    fading_ = false;
  }
  wait_.Update([this] { return IsPlaying(); }, clock_.Get());
}

void HBgmPlayer::RememberState() {
  saved_ = {current_name_, pending_name_, fade_out_ms_, looped_playing_ && !fading_ ? 1 : 0,
            enabled_ ? 1 : 0};
}

bool HBgmPlayer::WriteState(platform::ByteStream& out) const {
  return saved_.Write(out);
}

void HBgmPlayer::Clear() {
  Stop();
  fader_.Stop();
  mixer_fader_.Stop(platform::kLineSynth);
  mixer_fader_.Stop(platform::kLineCd);
  wait_.Clear();
  current_->Close();
  pending_->Close();
  midi_.Stop();
  midi_.Close();
  if (cd_.IsOpen()) cd_.Close();
  cd_track_ = 1;
  current_kind_ = kNone;
  pending_kind_ = kNone;
  current_name_.clear();
  pending_name_.clear();
  enabled_ = true;
  fade_out_ms_ = kDefaultFadeOutMs;
  saved_ = ChannelRecord();
}

bool HBgmPlayer::ReadState(platform::ByteStream& in) {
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
  if (pending_kind_ == kStreamed) pending_->Close();
  pending_kind_ = kNone;
  pending_name_.clear();
  if (saved_.current.empty()) {
    if (current_kind_ == kStreamed) current_->Close();
    current_kind_ = kNone;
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
