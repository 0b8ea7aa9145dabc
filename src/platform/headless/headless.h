// The headless backend: deterministic facilities for tests, CI and scripted
// whole-game runs.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "platform/platform.h"

namespace hestrel::platform::headless {

// A clock that moves only when someone sleeps on it or advances it.
class FakeClock : public IClock {
 public:
  explicit FakeClock(uint64_t startMs = 0) : now_(startMs) {}
  uint64_t NowMs() override { return now_; }
  void SleepMs(uint32_t ms) override;
  void SleepUntilMs(uint64_t ms) override;
  LocalTime LocalNow() override { return local_; }

  void Advance(uint64_t ms) { now_ += ms; }
  void SetLocalTime(const LocalTime& t) { local_ = t; }

  // Every sleep, in milliseconds, in call order.
  const std::vector<uint64_t>& Sleeps() const { return sleeps_; }
  void ClearSleeps() { sleeps_.clear(); }

 private:
  uint64_t now_;
  LocalTime local_{2000, 1, 1, 0, 0, 0};
  std::vector<uint64_t> sleeps_;
};

// Records every box and answers at once: a queued answer, else the default
// button.
class RecordingMessageBox : public IMessageBox {
 public:
  struct Record {
    std::string captionUtf8;
    std::string textUtf8;
    MbButtons buttons;
    MbFlags flags;
    MbResult answer;
  };

  MbResult Show(const std::string& sjisText, const std::string& sjisCaption, MbButtons buttons,
                MbFlags flags) override;

  void QueueAnswer(MbResult r) { answers_.push_back(r); }
  const std::vector<Record>& Records() const { return records_; }

 private:
  std::deque<MbResult> answers_;
  std::vector<Record> records_;
};

struct HeadlessOptions {
  uint64_t startMs = 0;
  LocalTime localTime{2000, 1, 1, 0, 0, 0};
};

// The headless bundle, with typed access to its parts for tests.
class HeadlessPlatform : public Platform {
 public:
  explicit HeadlessPlatform(const HeadlessOptions& options = {});
  FakeClock& fakeClock() { return *static_cast<FakeClock*>(clock.get()); }
  RecordingMessageBox& recordingMessageBox() {
    return *static_cast<RecordingMessageBox*>(messageBox.get());
  }
};

std::unique_ptr<HeadlessPlatform> MakeHeadless(const HeadlessOptions& options = {});

}  // namespace hestrel::platform::headless
