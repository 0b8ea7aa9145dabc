/*
 * Exercises the error log and the headless message box through their public calls. The log keeps
 * its entries as formatted strings in a static, bounded history, so its test clears it before and
 * after use. Each message box test installs its own headless platform for its scope, raises boxes
 * through the free functions, and then reads what the recording box behind them stored or echoed.
 */
#include <gtest/gtest.h>

#include "platform/app/errlog.h"
#include "platform/app/msgbox.h"
#include "platform/headless/headless.h"

namespace hestrel::platform {
namespace {

TEST(ErrorLog, KeepsTheLastMessageAndABoundedHistory) {
  ErrorLog::Clear();
  ErrorLog::Out("HVar::Define");
  ErrorLog::Out("scope_size %d", 42);
  ErrorLog::Out(-7);
  EXPECT_EQ(ErrorLog::Last(), "-7");
  EXPECT_EQ(ErrorLog::History(), (std::vector<std::string>{"HVar::Define", "scope_size 42", "-7"}));

  // Ten more entries than fit are written, so the entries "0" to "9" are pushed out and "10"
  // becomes the oldest one kept.
  for (size_t i = 0; i < ErrorLog::kHistorySize + 10; ++i) ErrorLog::Out(static_cast<int>(i));
  const auto history = ErrorLog::History();
  ASSERT_EQ(history.size(), ErrorLog::kHistorySize);
  EXPECT_EQ(history.front(), "10");
  EXPECT_EQ(history.back(), std::to_string(ErrorLog::kHistorySize + 9));
  ErrorLog::Clear();
}

TEST(MessageBox, HeadlessRecordsInUtf8AndAnswersFromTheQueueOrTheDefault) {
  ScopedPlatform scope(headless::MakeHeadless());
  auto& box = static_cast<headless::HeadlessPlatform&>(scope.get()).recordingMessageBox();

  // "エラー" / "abc"
  ErrorMessageBox("\x83\x47\x83\x89\x81\x5b", "abc");
  // Quit question with No as the default: unanswered, it keeps the game running.
  EXPECT_FALSE(AskYesNo("q", "c", /*defaultNo=*/true, /*topmost=*/true));
  // A queued answer wins over the default: the same question that just returned No now returns
  // Yes.
  box.QueueAnswer(MbResult::kYes);
  EXPECT_TRUE(AskYesNo("q", "c", true, true));

  const auto& records = box.Records();
  ASSERT_EQ(records.size(), 3u);
  EXPECT_EQ(records[0].captionUtf8, "エラー");
  EXPECT_EQ(records[0].textUtf8, "abc");
  EXPECT_EQ(records[0].buttons, MbButtons::kOk);
  EXPECT_TRUE(records[0].flags.systemModal);
  EXPECT_EQ(records[1].answer, MbResult::kNo);
  EXPECT_TRUE(records[1].flags.topmost);
  EXPECT_EQ(records[2].answer, MbResult::kYes);
}

TEST(MessageBox, HeadlessEchoPrintsEachBoxOnOneLine) {
  ScopedPlatform scope(headless::MakeHeadless());
  auto& box = static_cast<headless::HeadlessPlatform&>(scope.get()).recordingMessageBox();
  box.SetEchoToStderr(true);
  struct Case {
    const char* caption;
    const char* text;
    const char* line;
  };
  // CR and LF are each echoed as a visible escape, so the only real line break in the output is
  // the one that ends the box's line.
  const Case cases[] = {
      {"c", "plain", "messagebox: c: plain\n"},
      {"c", "one\r\ntwo\r\n", "messagebox: c: one\\r\\ntwo\\r\\n\n"},
      {"c", "lf\nonly", "messagebox: c: lf\\nonly\n"},
      {"c", "cr\ronly", "messagebox: c: cr\\ronly\n"},
      {"two\nlines", "x", "messagebox: two\\nlines: x\n"},
  };
  for (const Case& c : cases) {
    // Capture restarts for each case, so the comparison sees one box's line alone.
    testing::internal::CaptureStderr();
    ErrorMessageBox(c.caption, c.text);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), c.line) << c.text;
    EXPECT_EQ(box.Records().back().textUtf8, c.text) << "the record keeps the text as it is";
  }
}

}  // namespace
}  // namespace hestrel::platform
