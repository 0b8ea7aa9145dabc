// The General MIDI synthesizer: FluidSynth rendering into the mixer, with no
// audio driver of its own, at a level comparable to wave playback.
#include <fluidsynth.h>
#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <mutex>
#include <string>
#include <vector>

#include "platform/app/errlog.h"
#include "platform/audio/midi.h"

namespace hestrel::platform {
namespace {

void QuietLog(int, const char*, void*) {}

// FluidSynth's own gain (0.2) leaves a General MIDI piece far below wave
// playback: a velocity-127 flute note of the usual sound fonts peaks near
// -24 dBFS. This gain puts it near -9 dBFS, where a loud piece sits about
// as loud as a wave file.
constexpr double kGain = 1.2;
// At that gain many notes struck together go past full scale. The limiter
// takes the level down at once when a sample would pass the ceiling
// (-1 dBFS) and gives it back over about a quarter of a second, so that
// dense passages are not clipped and single notes are left as they are.
constexpr float kCeiling = 0.89f;
constexpr double kReleaseSeconds = 0.25;

bool IsFile(const std::string& path) {
  struct stat st;
  return !path.empty() && stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

class FluidSynth : public ISynth {
 public:
  FluidSynth(fluid_settings_t* settings, fluid_synth_t* synth, int rate)
      : settings_(settings),
        synth_(synth),
        release_(static_cast<float>(1.0 - std::exp(-1.0 / (kReleaseSeconds * rate)))) {}
  ~FluidSynth() override {
    delete_fluid_synth(synth_);
    delete_fluid_settings(settings_);
  }
  void Send(uint8_t status, uint8_t d1, uint8_t d2) override {
    const int ch = status & 0x0F;
    switch (status & 0xF0) {
      case 0x80:
        fluid_synth_noteoff(synth_, ch, d1);
        break;
      case 0x90:
        if (d2 == 0) {
          fluid_synth_noteoff(synth_, ch, d1);
        } else {
          fluid_synth_noteon(synth_, ch, d1, d2);
        }
        break;
      case 0xA0:
        fluid_synth_key_pressure(synth_, ch, d1, d2);
        break;
      case 0xB0:
        fluid_synth_cc(synth_, ch, d1, d2);
        break;
      case 0xC0:
        fluid_synth_program_change(synth_, ch, d1);
        break;
      case 0xD0:
        fluid_synth_channel_pressure(synth_, ch, d1);
        break;
      case 0xE0:
        fluid_synth_pitch_bend(synth_, ch, d1 | (d2 << 7));
        break;
      default:
        break;
    }
  }
  void Sysex(const uint8_t* data, size_t size) override {
    if (size == 0) return;
    fluid_synth_sysex(synth_, reinterpret_cast<const char*>(data), static_cast<int>(size), nullptr,
                      nullptr, nullptr, 0);
  }
  void AllSoundOff() override {
    fluid_synth_all_sounds_off(synth_, -1);
    limit_ = 1.0f;
  }
  void Reset() override { fluid_synth_system_reset(synth_); }
  void Render(float* stereo, size_t frames) override {
    // FluidSynth writes at most a few thousand frames a call comfortably.
    while (frames > 0) {
      const int n = static_cast<int>(std::min<size_t>(frames, 4096));
      fluid_synth_write_float(synth_, n, stereo, 0, 2, stereo, 1, 2);
      Limit(stereo, static_cast<size_t>(n));
      stereo += 2 * n;
      frames -= static_cast<size_t>(n);
    }
  }

 private:
  void Limit(float* stereo, size_t frames) {
    for (size_t i = 0; i < frames; ++i, stereo += 2) {
      const float peak = std::max(std::fabs(stereo[0]), std::fabs(stereo[1]));
      const float most = peak > kCeiling ? kCeiling / peak : 1.0f;
      limit_ = std::min(most, limit_ + (1.0f - limit_) * release_);
      stereo[0] *= limit_;
      stereo[1] *= limit_;
    }
  }

  fluid_settings_t* settings_;
  fluid_synth_t* synth_;
  float release_;        // the share of the way back to full level per frame
  float limit_ = 1.0f;   // the limiter's gain
};

}  // namespace

std::unique_ptr<ISynth> MakeFluidSynth(int rate) {
  static std::once_flag quiet;
  std::call_once(quiet, [] {
    for (int level : {FLUID_PANIC, FLUID_ERR, FLUID_WARN, FLUID_INFO, FLUID_DBG}) {
      fluid_set_log_function(level, QuietLog, nullptr);
    }
  });
  fluid_settings_t* settings = new_fluid_settings();
  if (!settings) return nullptr;
  fluid_settings_setnum(settings, "synth.sample-rate", rate);
  fluid_settings_setnum(settings, "synth.gain", kGain);
  // Every call is made under the mixer's lock already.
  fluid_settings_setint(settings, "synth.threadsafe-api", 0);
  std::vector<std::string> fonts;
  if (const char* env = std::getenv("HESTREL_SOUNDFONT"); env && *env) fonts.push_back(env);
  char* deflt = nullptr;
  if (fluid_settings_dupstr(settings, "synth.default-soundfont", &deflt) == FLUID_OK && deflt) {
    fonts.push_back(deflt);
    fluid_free(deflt);
  }
  for (const char* f : {"/usr/share/sounds/sf2/default-GM.sf2", "/usr/share/sounds/sf2/TimGM6mb.sf2",
                        "/usr/share/sounds/sf2/FluidR3_GM.sf2"}) {
    fonts.push_back(f);
  }
  fluid_synth_t* synth = new_fluid_synth(settings);
  if (!synth) {
    delete_fluid_settings(settings);
    ErrorLog::Out("MIDI: the synthesizer could not start; MIDI plays silently");
    return nullptr;
  }
  for (const std::string& f : fonts) {
    if (IsFile(f) && fluid_synth_sfload(synth, f.c_str(), 1) != FLUID_FAILED) {
      return std::make_unique<FluidSynth>(settings, synth, rate);
    }
  }
  delete_fluid_synth(synth);
  delete_fluid_settings(settings);
  ErrorLog::Out("MIDI: no sound font found (set HESTREL_SOUNDFONT); MIDI plays silently");
  return nullptr;
}

}  // namespace hestrel::platform
