// The mixer lines as the player's volume settings see them, and the fader
// of a whole line. Lines: 0 master, 1 wave, 2 synthesizer, 3 compact disc.
// These are the kit's own software lines; the system's volume is never
// touched.
#pragma once

#include <cstdint>
#include <string>

#include "platform/audio/software_mixer.h"

namespace hestrel::platform {

// Volume 0..65535, balance -32768..32767 (0 centre), mute; results 0 on
// success, 1 for a line out of range. The state lives in the current mixer;
// SaveVolume and SaveMute keep it in the mixer-state file, from which the
// next start takes it back.
class CAudioMixer {
 public:
  // Where the state is kept (a Shift-JIS engine path, given at start-up);
  // the lines of the current mixer take the state stored there, when the
  // file exists and reads.
  static void SetStateFile(const std::string& sjisPath);
  static std::string StateFile();

  int GetVolume(int line, uint32_t& volume, int32_t& balance) const;
  int SetVolume(int line, uint32_t volume, int32_t balance);
  int GetMute(int line, bool& mute) const;
  int SetMute(int line, bool mute);
  // Store the present volumes and balances, or mutes, keeping the other half
  // of the file as it was; false when no file is set or it cannot be written.
  bool SaveVolume();
  bool SaveMute();
};

// Fades a whole line out, advanced once per message pump: the line's gain
// goes linearly from where it stands to 0 over the time. Stop gives the line
// its gain back. The faded gain lies on top of the line's volume, so a fade
// never reaches the stored volume settings. Destroying the fader gives back
// every line it faded and did not stop.
class CMixerFader {
 public:
  CMixerFader() = default;
  ~CMixerFader();
  CMixerFader(const CMixerFader&) = delete;
  CMixerFader& operator=(const CMixerFader&) = delete;

  void FadeOut(int line, int ms);
  bool IsFading(int line) const;
  void Stop(int line);

 private:
  struct Fade {
    bool fading = false;
    bool touched = false;
    uint64_t start = 0;
    int ms = 0;
    float from = 1.0f;
  };
  void Step();
  Fade fades_[kLineCount];
  int task_ = 0;
};

}  // namespace hestrel::platform
