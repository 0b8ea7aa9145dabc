// CD audio from ripped tracks: track N plays from the file CDDA\TrackNN.ogg,
// .mp3 or .wav in the game folder (names matched without regard to case, NN
// two digits) on the compact-disc mixer line. Physical audio CDs are not
// played. The player counts as open when the game folder has a CDDA folder;
// otherwise, as with no CD in the drive, nothing plays.
#pragma once

#include <string>

#include "platform/audio/sound.h"

namespace hestrel::platform {

class CCDDA {
 public:
  CCDDA();
  ~CCDDA();
  CCDDA(const CCDDA&) = delete;
  CCDDA& operator=(const CCDDA&) = delete;

  // drive: the drive-letter setting ("" = the default device); it is kept
  // but does not choose anything. 0 when open, 1 when there is no CDDA folder.
  int Open(const std::string& drive = "");
  bool IsOpen() const { return open_; }
  const std::string& Drive() const { return drive_; }
  // Plays a track from its start: 0, or 1 when not open, 2 for a track
  // number outside 1..99, 3 when the track's file is missing or unreadable.
  int Play(int track);
  // A track that ends starts again.
  void SetLoopMode(bool loop);
  bool GetLoopMode() const { return loop_; }
  bool IsPlay() const;
  int Stop();
  int Close();

 private:
  bool open_ = false;
  bool loop_ = false;
  std::string drive_;
  CStreamSound stream_;
};

}  // namespace hestrel::platform
