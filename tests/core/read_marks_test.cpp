// Read marks across runs of a whole engine: with the skip-read item in the
// menu the lines read in one run are reported read in the next, through the
// already-read file written at shut-down; without it nothing is kept.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/game_system.h"
#include "datafile/temp_game.h"
#include "platform/app/app_startup.h"
#include "platform/graphics/screen.h"
#include "platform/headless/headless.h"
#include "script/interpreter_rig.h"
#include "script/passed_lines.h"

namespace hestrel {
namespace {

using Shown = std::vector<std::pair<std::string, bool>>;

class ReadMarks : public test_tools::TempGame {
 protected:
  // Writes the game: a start script of two messages, and the menu named.
  void MakeGame(const std::string& menu) {
    Put("Game.HSK", "$GSS=\"start.hsn\"\r\n" + (menu.empty() ? "" : "$GMF=\"" + menu + "\"\r\n"));
    Put("start.hsn", "First page\r\nstill the first\r\n@CWT 0\r\nSecond page\r\n");
  }
  // One run of the game, from start-up to shut-down: frames updates, with
  // each message shown for one frame, or held on the first when hold is set.
  // Returns the text lines with their already-read flags.
  Shown Run(int frames, bool hold = false) {
    platform::ScopedPlatform platform(platform::headless::MakeHeadless());
    HGameSystem* const saved = g_system;
    Shown shown;
    {
      HGameSystem game;
      g_system = &game;
      platform::AppStartup::SetProgram(Host("game"), "Game.exe");
      game.Startup();
      platform::CDIBDraw screen;
      screen.SetDisplay(false, 640, 480);
      game.Init(&screen, nullptr, nullptr, nullptr);
      EXPECT_NE(g_passed_lines, nullptr);
      EXPECT_EQ(CurrentPassedLineRegistry(), g_passed_lines);
      auto layers = std::make_unique<test_tools::FakeLayers>();
      test_tools::FakeLayers* seen = layers.get();
      seen->busy_frames = hold ? 1000 : 1;
      game.ReplaceLayerManager(std::move(layers));
      for (int i = 0; i < frames && game.Update(); ++i) {
      }
      for (size_t i = 0; i < seen->message.lines.size(); ++i)
        shown.emplace_back(seen->message.lines[i], seen->message.read_flags[i]);
      game.Shutdown();
      EXPECT_EQ(g_passed_lines, nullptr);
      EXPECT_EQ(CurrentPassedLineRegistry(), nullptr);
    }
    g_system = saved;
    return shown;
  }
  bool SplExists() const {
    return std::filesystem::exists(base_ / "game" / "Game.SPL") ||
           std::filesystem::exists(base_ / "user" / "HSK" / "Game.SPL");
  }
};

TEST_F(ReadMarks, WithTheSkipItemReadLinesAreKeptAcrossRuns) {
  MakeGame(":Normal");
  // The first run stops on the first message.
  EXPECT_EQ(Run(5, true), (Shown{{"First page", false}, {"still the first", false}}));
  ASSERT_TRUE(SplExists());
  // The second reads the first message again and the second for the first time.
  EXPECT_EQ(Run(20), (Shown{{"First page", true}, {"still the first", true}, {"Second page", false}}));
  EXPECT_EQ(Run(20), (Shown{{"First page", true}, {"still the first", true}, {"Second page", true}}));

  // The file holds the start script under its name in the game, and one
  // bit per line: lines 0, 1 and 3 have been read (the command line 2 too,
  // as every fetched line is marked).
  HPassedLine stored;
  stored.Load("G:\\Game.SPL");
  ASSERT_EQ(stored.FileCount(), 1);
  EXPECT_EQ(stored.FileName(0), "g:\\start.hsn");
  EXPECT_EQ(stored.Bits(0).BitCount(), 4);
  for (int32_t line = 0; line < 4; ++line) EXPECT_TRUE(stored.Bits(0).Test(line)) << line;
}

TEST_F(ReadMarks, WithoutTheSkipItemNothingIsKept) {
  MakeGame("");
  const Shown unread = {{"First page", false}, {"still the first", false}, {"Second page", false}};
  EXPECT_EQ(Run(20), unread);
  EXPECT_EQ(Run(20), unread);
  EXPECT_FALSE(SplExists());
}

}  // namespace
}  // namespace hestrel
