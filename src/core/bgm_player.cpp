/*
 * Plays music from two swappable sound objects and the single MIDI and CD devices, with a kind for
 * the current and the pending piece that tells the methods which of them to use. Open fills the
 * pending side, SwitchToPending makes it current, and StartCurrent sets it going. Streamed pieces
 * fade through fader_, while MIDI and CD pieces fade through their mixer lines.
 */
#include "core/bgm_player.h"

#include <utility>

#include "core/game_system.h"
#include "core/texts.h"
#include "datafile/datafile.h"
#include "platform/app/errlog.h"
#include "script/text_utils.h"

namespace hestrel {

HBgmPlayer::HBgmPlayer()
    : current_(std::make_unique<CPausableSound>()),
      pending_(std::make_unique<CPausableSound>()) {
  // Both sounds need the reader, since a swap can make either one current.
  AddReaderPlugin(*current_->GetReaderFactory());
  AddReaderPlugin(*pending_->GetReaderFactory());
}

HBgmPlayer::~HBgmPlayer() {
  Stop();
  if (cd_.IsOpen()) cd_.Close();
  // fader_ belongs to the base class and outlives the two sounds, so its pointer to one of them is
  // cleared first.
  fader_.SetTarget(nullptr);
}

int HBgmPlayer::TrackNumber(const std::string& name) {
  if (name.size() <= 1 || name.size() > 4) {
    platform::ErrorLog::Out(kTrackNumberError);
    return 0;
  }
  int track = 0;
  // ":12" gives 1 * 10 + 2 = 12. With at most three characters read, the sum cannot overflow.
  for (size_t i = 1; i < name.size(); ++i) track = track * 10 + (name[i] - '0');
  return track;
}

void HBgmPlayer::Open(const std::string& name) {
  pending_name_ = name;
  if (!name.empty() && name[0] == ':') {
    // An open device is reused for further tracks; StartCurrent closes it once a piece of another
    // kind starts.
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

bool HBgmPlayer::SwitchToPending() {
  if (pending_kind_ == kNone) return false;
  // The old piece must stop while current_ and current_kind_ still describe it; after the swap
  // they mean the new one.
  Stop();
  std::swap(current_, pending_);
  std::swap(current_kind_, pending_kind_);
  // The swap left the old kind here. Without this reset the next switch would bring the old piece
  // back.
  pending_kind_ = kNone;
  return true;
}

void HBgmPlayer::StartCurrent(bool looped) {
  // Each piece starts at full volume: a fade that still runs on the piece
  // played again ends here, as nothing would stop it later.
  switch (current_kind_) {
    case kMidi:
      mixer_fader_.Stop(platform::kLineSynth);
      midi_.SetLoopMode(looped);
      midi_.Play();
      break;
    case kStreamed:
      // A swap may have changed the object behind current_, so the fader is pointed at it before
      // its fade is ended.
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
}

// The kind stays set, so StartCurrent can play the same piece again; DropCurrent is what forgets
// it.
void HBgmPlayer::StopCurrent() {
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
}

void HBgmPlayer::FadeCurrent(int32_t ms) {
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

void HBgmPlayer::WaitWhilePlaying(int32_t ms) {
  if (IsPlaying()) {
    // Ends by the clock alone, also when the music stops earlier.
    wait_.UntilTime(ms);
  } else {
    wait_.UntilStopped();
  }
}

void HBgmPlayer::DropPending() {
  // Only a streamed piece has a sound of its own to close. The MIDI and CD devices may be serving
  // the current piece, so they are left alone.
  if (pending_kind_ == kStreamed) pending_->Close();
  pending_kind_ = kNone;
}

void HBgmPlayer::DropCurrent() {
  if (current_kind_ == kStreamed) current_->Close();
  current_kind_ = kNone;
}

// Resets both sides whatever their kinds, back to the state of a new player with track 1 and no
// piece.
void HBgmPlayer::CloseAll() {
  mixer_fader_.Stop(platform::kLineSynth);
  mixer_fader_.Stop(platform::kLineCd);
  current_->Close();
  pending_->Close();
  midi_.Stop();
  midi_.Close();
  if (cd_.IsOpen()) cd_.Close();
  cd_track_ = 1;
  current_kind_ = kNone;
  pending_kind_ = kNone;
}

}  // namespace hestrel
