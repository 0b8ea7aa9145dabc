/*
 * A track number is turned into a file name and played on a single stream, so starting one track
 * ends the previous one. Open must succeed before Play does anything.
 */
#include "platform/audio/cdda.h"

#include <cstdio>

#include "platform/fs/host_paths.h"

namespace hestrel::platform {
namespace {
constexpr const char* kFolder = "G:\\CDDA";
}  // namespace

CCDDA::CCDDA() : stream_(kLineCd) {}

CCDDA::~CCDDA() { Close(); }

int CCDDA::Open(const std::string& drive) {
  drive_ = drive;
  open_ = fs::IsDirectory(kFolder);
  return open_ ? 0 : 1;
}

int CCDDA::Play(int track) {
  if (!open_) return 1;
  // The old track stops even when the new number is then refused.
  stream_.Close();
  if (track < 1 || track > 99) return 2;
  for (const char* ext : {"ogg", "mp3", "wav"}) {
    char name[64];
    std::snprintf(name, sizeof name, "%s\\Track%02d.%s", kFolder, track, ext);
    // The first file that opens decides: if it then fails to play, the other extensions are not
    // tried.
    if (stream_.Open(name, loop_)) return stream_.Play() ? 0 : 3;
  }
  return 3;
}

void CCDDA::SetLoopMode(bool loop) {
  loop_ = loop;
  stream_.SetLoopMode(loop);
}

bool CCDDA::IsPlay() const { return stream_.IsPlaying(); }

int CCDDA::Stop() {
  stream_.Stop();
  return 0;
}

int CCDDA::Close() {
  stream_.Close();
  open_ = false;
  return 0;
}

}  // namespace hestrel::platform
