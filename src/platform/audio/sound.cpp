/*
 * Turns named sound files into voices of the current mixer and controls them. Load decodes a whole
 * file and shares the samples among sounds with the same content, while Open gives the voice the
 * reader itself, to be read as it plays. Both drop the old voice first, so a failed call leaves
 * the sound empty. Volume and loop mode are kept outside the voice and applied to each new one, so
 * they can be set before loading and outlast a reload. The fader lowers its target's volume step
 * by step from an idle task.
 */
#include "platform/audio/sound.h"

#include <algorithm>
#include <map>
#include <mutex>

#include "platform/app/errlog.h"
#include "platform/app/idle_tasks.h"
#include "platform/app/timer.h"
#include "platform/audio/asset_reader.h"

namespace hestrel::platform {
namespace {

// Decoded sounds by the content of their files, held while any sound uses them.
struct PcmCache {
  std::mutex mutex;
  // Weak pointers, so the cache itself keeps no samples in memory; the sounds own them.
  std::map<std::pair<uint64_t, size_t>, std::weak_ptr<const PcmBuffer>> entries;
};

PcmCache& Cache() {
  static PcmCache cache;
  return cache;
}

// 64-bit FNV-1a: the xor comes before the multiplication, and the product is meant to wrap modulo
// 2^64.
uint64_t Fnv1a(const std::vector<uint8_t>& bytes) {
  uint64_t h = 14695981039346656037ull;
  for (uint8_t b : bytes) {
    h ^= b;
    h *= 1099511628211ull;
  }
  return h;
}

// One line in the error log for a sound file that was read but cannot be
// played, so that a game's author learns which file and why.
void LogRefused(const std::string& name, const std::string& why) {
  ErrorLog::Out("sound: cannot play " + name + ": " + why);
}

std::shared_ptr<const PcmBuffer> DecodeShared(const std::string& name, std::vector<uint8_t>&& bytes,
                                             const CPCMReaderFactory& factory) {
  // Computed before bytes is moved into the image below. The name is not part of the key, so
  // copies of a file under two names share one buffer.
  const std::pair<uint64_t, size_t> key{Fnv1a(bytes), bytes.size()};
  PcmCache& cache = Cache();
  {
    // Held for the lookup only, so that a long decode does not block other sounds. Two threads
    // that miss together both decode; the later one replaces the entry, and each keeps a valid
    // buffer.
    std::lock_guard<std::mutex> lock(cache.mutex);
    auto it = cache.entries.find(key);
    if (it != cache.entries.end()) {
      // lock() gives null once the last owner is gone; the stale entry is then removed and the
      // file decoded again.
      if (auto pcm = it->second.lock()) return pcm;
      cache.entries.erase(it);
    }
  }
  auto image = std::make_shared<const std::vector<uint8_t>>(std::move(bytes));
  std::string why;
  std::unique_ptr<IPcmReader> reader = factory.CreateReader(image, &why);
  if (!reader) {
    LogRefused(name, why);
    return nullptr;
  }
  auto pcm = std::make_shared<PcmBuffer>();
  if (!DecodeAll(*reader, *pcm)) {
    LogRefused(name, "no sound could be decoded");
    return nullptr;
  }
  std::lock_guard<std::mutex> lock(cache.mutex);
  // Drop entries whose sounds are all gone.
  for (auto it = cache.entries.begin(); it != cache.entries.end();) {
    it = it->second.expired() ? cache.entries.erase(it) : std::next(it);
  }
  cache.entries[key] = pcm;
  return pcm;
}

}  // namespace

void ISound::MsToTime(int32_t ms, int& hours, int& minutes, int& seconds, int& millis) {
  // Hours are not wrapped at 24. 3725042 ms gives 1 h, 62 % 60 = 2 min, 3725 % 60 = 5 s and 42 ms.
  hours = ms / 3600000;
  minutes = ms / 60000 % 60;
  seconds = ms / 1000 % 60;
  millis = ms % 1000;
}

int32_t ISound::TimeToMs(int hours, int minutes, int seconds, int millis) {
  // Parts may exceed their usual range: 0, 0, 90, 0 gives 90000, the same as one minute and thirty
  // seconds.
  return ((hours * 60 + minutes) * 60 + seconds) * 1000 + millis;
}

std::unique_ptr<IPcmReader> CPCMReaderFactory::CreateReader(FileImage image,
                                                            std::string* why) const {
  return OpenPcmReader(std::move(image), why);
}

// ---- CSound ----

CSound::CSound() : factory_(std::make_shared<CPCMReaderFactory>()) {}

CSound::~CSound() = default;

void CSound::SetReaderFactory(std::shared_ptr<CPCMReaderFactory> factory) {
  // Null keeps the present factory, so Load can dereference factory_ unchecked. A new one takes
  // effect at the next Load.
  if (factory) factory_ = std::move(factory);
}

int CSound::Load(const std::string& name) {
  Release();
  std::vector<uint8_t> bytes;
  if (!ReadAsset(name, bytes)) return 1;
  std::shared_ptr<const PcmBuffer> pcm = DecodeShared(name, std::move(bytes), *factory_);
  if (!pcm) return 1;
  // Each sound has its own reader, and so its own position, over the shared samples.
  voice_ = std::make_unique<AudioVoice>(CurrentMixer(), std::make_unique<PcmBufferReader>(pcm),
                                        kLineWave, AudioVoice::EndMode::kRewind);
  voice_->SetLoop(loop_);
  voice_->SetVolume(volume_);
  return 0;
}

void CSound::Release() {
  voice_.reset();
  paused_ = false;
}

int CSound::Close() {
  Release();
  return 0;
}

int CVoiceSound::Play() {
  if (!voice_) return 1;
  paused_ = false;
  // The voice's Play does nothing while it is playing, so a restart has to stop it first. A sound
  // that is not playing starts from where it stands, which after Pause is the paused place.
  if (voice_->IsPlaying()) {
    voice_->Stop(true);
    voice_->SetPosition(0);
  }
  return voice_->Play() ? 0 : 1;
}

int CVoiceSound::Replay() {
  // Only a paused sound resumes; the flag is cleared at once, so a second call returns 1.
  if (!voice_ || !paused_) return 1;
  paused_ = false;
  return voice_->Play() ? 0 : 1;
}

int CVoiceSound::Stop() {
  paused_ = false;
  if (!voice_) return 0;
  voice_->Stop(true);
  voice_->SetPosition(0);
  return 0;
}

int CVoiceSound::Pause() {
  if (!voice_ || !voice_->IsPlaying()) return 1;
  // The voice keeps its position through the stop, which is where Replay goes on.
  voice_->Stop(true);
  paused_ = true;
  return 0;
}

bool CVoiceSound::IsPlay() { return voice_ && voice_->IsPlaying(); }

int CVoiceSound::SetLoopMode(bool loop) {
  loop_ = loop;
  if (voice_) voice_->SetLoop(loop);
  return 0;
}

int32_t CVoiceSound::GetCurrentPos() { return voice_ ? voice_->FramesToMs(voice_->Position()) : 0; }

int CVoiceSound::SetCurrentPos(int32_t ms) {
  if (!voice_) return 1;
  // Negative times become 0 and late ones the end; at 44100 Hz, 1500 ms is frame 66150. Moving a
  // playing sound that does not loop to its very end finishes it, and its voice rewinds to the
  // start.
  voice_->SetPosition(std::min(voice_->MsToFrames(ms), voice_->Frames()));
  return 0;
}

int32_t CVoiceSound::GetLength() { return voice_ ? voice_->FramesToMs(voice_->Frames()) : 0; }

int CVoiceSound::SetVolume(int32_t hundredthsDb) {
  volume_ = std::clamp<int32_t>(hundredthsDb, -10000, 0);
  if (voice_) voice_->SetVolume(volume_);
  return 0;
}

// ---- CStreamSound ----

CStreamSound::CStreamSound(int line)
    : line_(line), factory_(std::make_shared<CPCMReaderFactory>()) {}

CStreamSound::~CStreamSound() = default;

bool CStreamSound::Open(const std::string& name, bool loop) {
  Close();
  loop_ = loop;
  std::vector<uint8_t> bytes;
  if (!ReadAsset(name, bytes)) return false;
  auto image = std::make_shared<const std::vector<uint8_t>>(std::move(bytes));
  std::string why;
  std::unique_ptr<IPcmReader> reader = factory_->CreateReader(image, &why);
  if (!reader) {
    LogRefused(name, why);
    return false;
  }
  // After a natural end this voice stays at its full length, and Play returns false until the
  // position is moved back.
  voice_ = std::make_unique<AudioVoice>(CurrentMixer(), std::move(reader), line_,
                                        AudioVoice::EndMode::kHoldAtEnd);
  voice_->SetLoop(loop_);
  voice_->SetVolume(volume_);
  return true;
}

bool CStreamSound::Play() { return voice_ && voice_->Play(); }

void CStreamSound::Stop() {
  if (!voice_) return;
  voice_->Stop(true);
  // Read after the stop, which puts the voice back where it was before the fading tail was mixed.
  stoppedPos_ = GetPos();
}

bool CStreamSound::IsPlaying() const { return voice_ && voice_->IsPlaying(); }

int32_t CStreamSound::GetPos() const {
  return voice_ ? voice_->FramesToMs(voice_->Position()) : 0;
}

void CStreamSound::SetPos(int32_t ms) {
  if (!voice_) return;
  voice_->SetPosition(std::min(voice_->MsToFrames(ms), voice_->Frames()));
  stoppedPos_ = GetPos();
}

// While playing, this is the place of the last Stop or SetPos: stopped at 2000 ms and started
// again, it stays 2000 as GetPos moves on. Otherwise it is the live position.
int32_t CStreamSound::GetStoppedPos() const { return IsPlaying() ? stoppedPos_ : GetPos(); }

int32_t CStreamSound::GetLength() const {
  return voice_ ? voice_->FramesToMs(voice_->Frames()) : 0;
}

void CStreamSound::SetVolume(int32_t hundredthsDb) {
  volume_ = std::clamp<int32_t>(hundredthsDb, -10000, 0);
  if (voice_) voice_->SetVolume(volume_);
}

void CStreamSound::SetLoopMode(bool loop) {
  loop_ = loop;
  if (voice_) voice_->SetLoop(loop);
}

void CStreamSound::Close() {
  voice_.reset();
  stoppedPos_ = 0;
}

void CStreamSound::SetReaderFactory(std::shared_ptr<CPCMReaderFactory> factory) {
  if (factory) factory_ = std::move(factory);
}

// ---- SoundFader ----

SoundFader::~SoundFader() {
  // The task captures this, so it must be removed before the object goes.
  EndTask();
  if (touched_ && target_) target_->SetVolume(0);
}

void SoundFader::FadeOut(int ms) {
  if (!target_) return;
  // A fade still running is dropped, and the new one starts from the volume it had reached.
  EndTask();
  touched_ = true;
  from_ = target_->GetVolume();
  // Handled apart because Step divides by ms_.
  if (ms <= 0) {
    target_->SetVolume(-10000);
    fading_ = false;
    return;
  }
  ms_ = ms;
  start_ = Clock().NowMs();
  fading_ = true;
  task_ = AddIdleTask([this] { Step(); });
}

void SoundFader::Step() {
  if (!fading_ || !target_) return;
  const uint64_t t = Clock().NowMs() - start_;
  const double f = std::min(1.0, static_cast<double>(t) / ms_);
  // Linear in decibels, not in loudness: from -2000, half the time gives -2000 + (-8000 * 0.5) =
  // -6000.
  target_->SetVolume(static_cast<int32_t>(from_ + (-10000 - from_) * f));
  // The task stays registered (idle) until the next fade, Stop or the
  // destructor: a task must not remove itself while it runs.
  if (t >= static_cast<uint64_t>(ms_)) fading_ = false;
}

void SoundFader::Stop() {
  EndTask();
  fading_ = false;
  touched_ = false;
  // Back to full volume, whatever it was before the fade.
  if (target_) target_->SetVolume(0);
}

void SoundFader::EndTask() {
  // 0 stands for no task, so repeated calls do nothing.
  if (task_ != 0) RemoveIdleTask(task_);
  task_ = 0;
}

}  // namespace hestrel::platform
