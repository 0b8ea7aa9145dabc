/*
 * Reads and sets the volume, balance and mute of the current mixer's lines, keeps them in a small
 * text file, and fades whole lines out. Getters and setters go straight to the mixer and write no
 * file. SetStateFile must come before a save: it sets the path and fills the kept copy of the
 * lines, from which a save writes the half it does not refresh. CMixerFader works apart from this,
 * on a separate gain that an idle task lowers.
 */
#include "platform/audio/mixer_lines.h"

#include <algorithm>
#include <cstdio>
#include <mutex>
#include <sstream>
#include <vector>

#include "platform/app/idle_tasks.h"
#include "platform/app/timer.h"
#include "platform/fs/file.h"

namespace hestrel::platform {
namespace {

// The state as the file holds it.
struct Stored {
  std::mutex mutex;
  std::string path;
  MixerLine lines[kLineCount];
};

Stored& State() {
  static Stored s;
  return s;
}

constexpr const char* kMagic = "HESTREL-MIX 1";

// All or nothing: rows go into a local array and reach out only when every line is there, in order
// and in range. A row holds line, volume, balance and mute, as in "1 65535 0 0".
bool ParseState(const std::vector<uint8_t>& bytes, MixerLine (&out)[kLineCount]) {
  std::istringstream in(std::string(bytes.begin(), bytes.end()));
  std::string magic;
  if (!std::getline(in, magic) || magic != kMagic) return false;
  MixerLine lines[kLineCount];
  for (int i = 0; i < kLineCount; ++i) {
    long long line, volume, balance, mute;
    if (!(in >> line >> volume >> balance >> mute)) return false;
    if (line != i || volume < 0 || volume > 65535 || balance < -32768 || balance > 32767 ||
        (mute != 0 && mute != 1)) {
      return false;
    }
    lines[i] = {uint32_t(volume), int32_t(balance), mute == 1};
  }
  std::copy(std::begin(lines), std::end(lines), std::begin(out));
  return true;
}

bool WriteState(const Stored& s) {
  if (s.path.empty()) return false;
  std::string text = std::string(kMagic) + "\n";
  for (int i = 0; i < kLineCount; ++i) {
    char row[64];
    std::snprintf(row, sizeof row, "%d %u %d %d\n", i, s.lines[i].volume, s.lines[i].balance,
                  s.lines[i].mute ? 1 : 0);
    text += row;
  }
  // Replaced whole, without waiting for the disk: like the settings file it
  // is written while the game runs, where a wait for the disk stalls frames.
  return fs::ReplaceAll(s.path, text.data(), text.size(), false);
}

}  // namespace

void CAudioMixer::SetStateFile(const std::string& sjisPath) {
  Stored& s = State();
  std::lock_guard<std::mutex> lock(s.mutex);
  s.path = sjisPath;
  std::shared_ptr<AudioMixer> mixer = CurrentMixer();
  std::vector<uint8_t> bytes;
  MixerLine loaded[kLineCount];
  if (!sjisPath.empty() && fs::ReadAll(sjisPath, bytes) && ParseState(bytes, loaded)) {
    for (int i = 0; i < kLineCount; ++i) {
      s.lines[i] = loaded[i];
      mixer->SetLine(i, loaded[i]);
    }
  } else {
    // With nothing loaded, the kept copy starts from the mixer's lines as they are now, so that a
    // first SaveVolume has real mutes to write.
    for (int i = 0; i < kLineCount; ++i) mixer->GetLine(i, s.lines[i]);
  }
}

std::string CAudioMixer::StateFile() {
  Stored& s = State();
  std::lock_guard<std::mutex> lock(s.mutex);
  return s.path;
}

int CAudioMixer::GetVolume(int line, uint32_t& volume, int32_t& balance) const {
  MixerLine l;
  if (!CurrentMixer()->GetLine(line, l)) return 1;
  volume = l.volume;
  balance = l.balance;
  return 0;
}

int CAudioMixer::SetVolume(int line, uint32_t volume, int32_t balance) {
  std::shared_ptr<AudioMixer> mixer = CurrentMixer();
  MixerLine l;
  // SetLine takes a whole line, so the line is read first to hand its mute back unchanged.
  if (!mixer->GetLine(line, l)) return 1;
  l.volume = std::min<uint32_t>(volume, 65535);
  l.balance = std::clamp<int32_t>(balance, -32768, 32767);
  mixer->SetLine(line, l);
  return 0;
}

int CAudioMixer::GetMute(int line, bool& mute) const {
  MixerLine l;
  if (!CurrentMixer()->GetLine(line, l)) return 1;
  mute = l.mute;
  return 0;
}

int CAudioMixer::SetMute(int line, bool mute) {
  std::shared_ptr<AudioMixer> mixer = CurrentMixer();
  MixerLine l;
  if (!mixer->GetLine(line, l)) return 1;
  l.mute = mute;
  mixer->SetLine(line, l);
  return 0;
}

bool CAudioMixer::SaveVolume() {
  Stored& s = State();
  std::lock_guard<std::mutex> lock(s.mutex);
  std::shared_ptr<AudioMixer> mixer = CurrentMixer();
  for (int i = 0; i < kLineCount; ++i) {
    MixerLine l;
    mixer->GetLine(i, l);
    // The kept mute is left alone, so a mute changed since the last load or SaveMute is not
    // written here.
    s.lines[i].volume = l.volume;
    s.lines[i].balance = l.balance;
  }
  return WriteState(s);
}

bool CAudioMixer::SaveMute() {
  Stored& s = State();
  std::lock_guard<std::mutex> lock(s.mutex);
  std::shared_ptr<AudioMixer> mixer = CurrentMixer();
  for (int i = 0; i < kLineCount; ++i) {
    MixerLine l;
    mixer->GetLine(i, l);
    s.lines[i].mute = l.mute;
  }
  return WriteState(s);
}

CMixerFader::~CMixerFader() {
  // The task holds this, so it must go before the object does.
  if (task_ != 0) RemoveIdleTask(task_);
  for (int i = 0; i < kLineCount; ++i) {
    // touched outlasts the fade itself, so lines already at 0 are given back too.
    if (fades_[i].touched) CurrentMixer()->SetLineFade(i, 1.0f);
  }
}

void CMixerFader::FadeOut(int line, int ms) {
  if (line < 0 || line >= kLineCount) return;
  Fade& f = fades_[line];
  f.touched = true;
  // A fade begun during another goes on from the present gain, without a jump.
  f.from = CurrentMixer()->GetLineFade(line);
  // Settled at once, which also keeps Step from dividing by zero.
  if (ms <= 0) {
    CurrentMixer()->SetLineFade(line, 0.0f);
    f.fading = false;
    return;
  }
  f.start = Clock().NowMs();
  f.ms = ms;
  f.fading = true;
  // One task for the fader's life: a task must not remove itself while it runs.
  if (task_ == 0) task_ = AddIdleTask([this] { Step(); });
}

void CMixerFader::Step() {
  const uint64_t now = Clock().NowMs();
  for (int i = 0; i < kLineCount; ++i) {
    Fade& f = fades_[i];
    if (!f.fading) continue;
    const uint64_t t = now - f.start;
    // Worked out from the start time, not the last step, so uneven pumps do not add up to an
    // error. From gain 1 over 2000 ms, 500 ms give k = 0.25 and gain 0.75; a late step is held at
    // k = 1, which gives 0.
    const double k = std::min(1.0, static_cast<double>(t) / f.ms);
    CurrentMixer()->SetLineFade(i, static_cast<float>(f.from * (1.0 - k)));
    if (t >= static_cast<uint64_t>(f.ms)) f.fading = false;
  }
}

bool CMixerFader::IsFading(int line) const {
  return line >= 0 && line < kLineCount && fades_[line].fading;
}

void CMixerFader::Stop(int line) {
  if (line < 0 || line >= kLineCount) return;
  // This clears touched as well, so the destructor leaves the line alone unless it is faded again.
  fades_[line] = Fade{};
  CurrentMixer()->SetLineFade(line, 1.0f);
}

}  // namespace hestrel::platform
