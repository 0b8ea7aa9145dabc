#include "platform/headless/headless.h"

#include "platform/sjis.h"

namespace hestrel::platform::headless {

void FakeClock::SleepMs(uint32_t ms) {
  sleeps_.push_back(ms);
  now_ += ms;
}

void FakeClock::SleepUntilMs(uint64_t ms) {
  if (ms <= now_) return;
  sleeps_.push_back(ms - now_);
  now_ = ms;
}

MbResult RecordingMessageBox::Show(const std::string& sjisText, const std::string& sjisCaption,
                                   MbButtons buttons, MbFlags flags) {
  MbResult answer;
  if (!answers_.empty()) {
    answer = answers_.front();
    answers_.pop_front();
  } else if (buttons == MbButtons::kOk) {
    answer = MbResult::kOk;
  } else {
    answer = flags.defaultButton == 1 ? MbResult::kNo : MbResult::kYes;
  }
  records_.push_back({SjisToUtf8(sjisCaption), SjisToUtf8(sjisText), buttons, flags, answer});
  return answer;
}

HeadlessPlatform::HeadlessPlatform(const HeadlessOptions& options) {
  auto c = std::make_unique<FakeClock>(options.startMs);
  c->SetLocalTime(options.localTime);
  clock = std::move(c);
  messageBox = std::make_unique<RecordingMessageBox>();
}

std::unique_ptr<HeadlessPlatform> MakeHeadless(const HeadlessOptions& options) {
  return std::make_unique<HeadlessPlatform>(options);
}

}  // namespace hestrel::platform::headless
