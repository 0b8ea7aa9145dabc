// A fixture for the command-line parser and the evaluator: a fresh headless
// platform whose message boxes are recorded, and an engine object with its
// command signature table installed as the engine-wide one.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/game_system.h"
#include "core/texts.h"
#include "platform/app/errlog.h"
#include "platform/headless/headless.h"
#include "platform/platform.h"
#include "platform/text/sjis.h"
#include "script/fake_store.h"

namespace hestrel::test_tools {

class ScriptTest : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_system_ = g_system;
    g_system = &system_;
    system_.BuildCommandSignatureTable();
    platform::ErrorLog::Clear();
  }
  void TearDown() override {
    g_system = saved_system_;
    platform::ErrorLog::Clear();
  }

  // The boxes shown so far on the current platform, each as one letter: S a script error, E an
  // expression error, C a command error; "?" for any other box. Each box is
  // also checked to show exactly the line it was given.
  std::string Boxes(const std::string& line) {
    std::string kinds;
    for (const auto& r : box().Records()) {
      EXPECT_EQ(r.captionUtf8, "実行時エラー");
      const std::string prefix = "スクリプト(" + platform::SjisToUtf8(line);
      char kind = '?';
      if (r.textUtf8 == prefix + ")に誤りがある.") kind = 'S';
      if (r.textUtf8 == prefix + ")内の計算式に誤りがある.") kind = 'E';
      if (r.textUtf8 == prefix + ")のコマンドに誤りがある.") kind = 'C';
      EXPECT_NE(kind, '?') << r.textUtf8;
      kinds.push_back(kind);
    }
    return kinds;
  }
  size_t BoxCount() { return box().Records().size(); }

  static platform::headless::RecordingMessageBox& box() {
    return static_cast<platform::headless::HeadlessPlatform&>(platform::Current())
        .recordingMessageBox();
  }

  platform::ScopedPlatform platform_{platform::headless::MakeHeadless()};
  HGameSystem system_;
  HGameSystem* saved_system_ = nullptr;
  FakeStore store_;
};

}  // namespace hestrel::test_tools
