// The window menu from the application's side: the hook's routing of command
// ids to the engine, and menu clicks in a headless run of a whole game.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "app/game_app.h"
#include "app/headless_run.h"
#include "core/game_system.h"
#include "datafile/temp_game.h"
#include "platform/app/app_startup.h"
#include "platform/headless/headless.h"
#include "platform/headless/headless_menu.h"

namespace hestrel {
namespace {

namespace stdfs = std::filesystem;
using platform::MbResult;

// Puts the headless platform in place for each test. hp_ is a reference into the object held by
// scope_, so scope_ must stay declared first: members are initialised in declaration order, and
// the other way round hp_ would be bound through an object that does not exist yet.
class MenuHookTest : public test_tools::TempGame {
 protected:
  platform::ScopedPlatform scope_{platform::headless::MakeHeadless()};
  platform::headless::HeadlessPlatform& hp_ =
      static_cast<platform::headless::HeadlessPlatform&>(scope_.get());
};

// Sends one command message per row straight to the hook, with no menu and no game loop. The
// defaults of Case mean "nothing happened", so a row names just the effects it expects, and a
// command that also touched another field would fail there.
TEST_F(MenuHookTest, CommandIdsReachTheirEngineRequests) {
  Put("Block.htm", "help");
  struct Case {
    int id;
    int32_t pending = HGameSystem::kMenuNone;
    bool fullScreen = false, skip = false, fastForward = false, rewind = false,
         messageSkip = false;
    size_t opened = 0;  // targets handed to the shell
    size_t boxes = 0;
  };
  // Takes set as auto because each lambda in the table has its own type. The rows at the end pass
  // an empty lambda, which leaves every default standing.
  auto with = [](int id, auto set) {
    Case c;
    c.id = id;
    set(c);
    return c;
  };
  const std::vector<Case> cases = {
      with(50011, [](Case& c) { c.pending = HGameSystem::kMenuLoad; }),
      with(50012, [](Case& c) { c.pending = HGameSystem::kMenuSave; }),
      with(50014, [](Case& c) { c.pending = HGameSystem::kMenuQuickLoad; }),
      with(50015, [](Case& c) { c.pending = HGameSystem::kMenuQuickSave; }),
      with(50024, [](Case& c) { c.pending = HGameSystem::kMenuHide; }),
      with(50021, [](Case& c) { c.fullScreen = true; }),
      with(50022, [](Case& c) { c.fullScreen = true; }),
      with(50023, [](Case& c) { c.fullScreen = true; }),
      with(50033, [](Case& c) { c.skip = true; }),
      with(50034, [](Case& c) { c.fastForward = true; }),
      with(50035, [](Case& c) { c.rewind = true; }),
      with(50036, [](Case& c) { c.messageSkip = true; }),
      with(50051, [](Case& c) { c.opened = 1; }),
      with(50052, [](Case& c) { c.opened = 1; }),
      with(50054, [](Case& c) { c.boxes = 1; }),
      with(50013, [](Case& c) { c.boxes = 1; }),  // the quit question
      // The placeholder, the settings dialogs' items and unknown ids.
      with(50099, [](Case&) {}), with(50031, [](Case&) {}), with(50032, [](Case&) {}),
      with(50041, [](Case&) {}), with(50042, [](Case&) {}), with(50053, [](Case&) {}),
      with(50000, [](Case&) {}), with(12345, [](Case&) {}),
  };
  auto& shell = *platform::headless::RecordingShellOf(hp_);
  auto& box = hp_.recordingMessageBox();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    // A new game per row, so a request raised by one id cannot still be set when the next is
    // checked.
    HGameSystem game;
    g_system = &game;
    // Help and home page are filled in for all rows, so opened == 0 means the id opens nothing
    // even when there is something to open.
    game.help_path = "G:\\Block.htm";
    game.help_kind = HGameSystem::kHelpHtm;
    game.home_page = "https://example.org";
    // The recorders live as long as the platform, across all rows, so only growth counts: the row
    // for 50052 starts with the one target left by 50051, ends with two, and the difference is 1.
    const size_t opened = shell.Targets().size(), boxes = box.Records().size();
    {
      // The inner block ends the object's life while g_system still points to the game.
      GameWindowObject object;
      object.menu_hook.OnMessage(nullptr, {platform::WindowMessage::kCommand,
                                           static_cast<uint32_t>(c.id), 0});
    }
    EXPECT_EQ(game.pending_menu_command, c.pending);
    EXPECT_EQ(game.requested_full_screen, c.fullScreen);
    EXPECT_EQ(game.skip_read_text, c.skip);
    EXPECT_EQ(game.fast_forward, c.fastForward);
    EXPECT_EQ(game.rewind_request, c.rewind);
    EXPECT_EQ(game.message_skip_request, c.messageSkip);
    // Holds for 50013 too: putting the quit question on screen does not by itself end the game
    // here.
    EXPECT_FALSE(game.quit_flag);
    EXPECT_EQ(shell.Targets().size() - opened, c.opened);
    EXPECT_EQ(box.Records().size() - boxes, c.boxes);
    // The game is a local of the loop body, so the global must let go of it before the iteration
    // ends.
    g_system = nullptr;
  }
}

TEST(InputScriptMenu, MenuLinesAreParsed) {
  std::vector<ScriptedEvent> events;
  std::string error;
  ASSERT_TRUE(ParseInputScript("7 menu 50033\n3 command 50013\n", events, &error)) << error;
  // Events come back in frame order, not file order: the line for frame 3 is written second but
  // becomes events[0].
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[1].kind, ScriptedEvent::kMenu);
  EXPECT_EQ(events[1].frame, 7);
  EXPECT_EQ(events[1].a, 50033);
  EXPECT_EQ(events[0].kind, ScriptedEvent::kCommand);
  // In turn: no id, an id that is not a number, and one argument too many. The error has to name
  // the line.
  for (const char* bad : {"1 menu", "1 menu skip", "1 menu 50033 50034"}) {
    events.clear();
    EXPECT_FALSE(ParseInputScript(bad, events, &error)) << bad;
    EXPECT_NE(error.find("line 1"), std::string::npos) << error;
  }
}

// A whole game run headless with menu clicks from the input file.
class MenuRun : public ::testing::Test {
 protected:
  void SetUp() override {
    // Process id and test name keep test processes running side by side out of each other's
    // directory.
    dir_ = stdfs::temp_directory_path() /
           ("hestrel-menu-" + std::to_string(::getpid()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    stdfs::remove_all(dir_);
    stdfs::create_directories(dir_);
    // The script waits and jumps back to its own label, so it does not end by itself; a quit or
    // the frame limit ends the run.
    std::ofstream(dir_ / "start.hsn", std::ios::binary)
        << ":LOP\r\n@CWT 100000\r\n@CJP \":LOP\"\r\n";
  }
  void TearDown() override {
    platform::fs::SetDriveRoot('G', "");
    stdfs::remove_all(dir_);
  }
  // Runs with the game definition's extra lines; returns the frames started.
  int64_t Run(const std::string& definition, const std::string& script,
              std::vector<MbResult> answers = {}) {
    std::ofstream(dir_ / "Block.HSK", std::ios::binary)
        << "$GSS=\"start.hsn\"\r\n" << definition;
    // Settings saved by an earlier Run in the same test must not decide the outcome of this one.
    stdfs::remove(dir_ / "Block.INI");
    std::vector<ScriptedEvent> events;
    std::string error;
    EXPECT_TRUE(ParseInputScript(script, events, &error)) << error;
    HeadlessRunOptions options;
    options.frames = 20;
    options.answers = std::move(answers);
    HeadlessRunner runner(options, events);
    platform::AppStartup::SetProgram(dir_.string(), "Block.exe");
    HGameSystem system;
    g_system = &system;
    ::testing::internal::CaptureStderr();
    GameApp app;
    app.Run();
    stderr_ = ::testing::internal::GetCapturedStderr();
    // Results are copied into the fixture because the system, the app and the runner are all
    // locals that die on return. The next Run overwrites them, so check them before calling it
    // again.
    skip_read_ = system.skip_read_text;
    auto* bar = platform::headless::RecordingMenuBarOf(runner.platform());
    // Also false when there is no menu bar or no such item, so only a true value says something
    // definite: the item exists and is ticked.
    skip_mark_ = bar && bar->Find(50033) && bar->Find(50033)->checked;
    opened_ = platform::headless::RecordingShellOf(runner.platform())->Targets();
    g_system = nullptr;
    g_screen_surface = nullptr;
    return runner.FramesStarted();
  }
  // Looks for the whole message in the stderr captured by the last Run.
  bool Refused(int id) const {
    return stderr_.find("hestrel: menu item " + std::to_string(id) +
                        " is not in the menu or is greyed\n") != std::string::npos;
  }

  stdfs::path dir_;
  std::string stderr_;
  bool skip_read_ = false, skip_mark_ = false;
  std::vector<std::string> opened_;
};

TEST_F(MenuRun, ClicksReachOnlyItemsThatCanBeChosen) {
  // The full menu: the skip item is there and toggles with its mark.
  Run("$GMF=\":Normal\"\r\n", "3 menu 50033\n");
  EXPECT_TRUE(skip_read_);
  EXPECT_TRUE(skip_mark_);
  EXPECT_FALSE(Refused(50033));

  // The reduced menu has no skip item: the click is not delivered.
  Run("", "3 menu 50033\n");
  EXPECT_FALSE(skip_read_);
  EXPECT_TRUE(Refused(50033));

  // A raw command message is sent whatever the menu holds.
  Run("", "3 command 50033\n");
  EXPECT_TRUE(skip_read_);

  // The home-page item is greyed without an address and chosen with one.
  Run("$GMF=\":Normal\"\r\n", "3 menu 50052\n");
  EXPECT_TRUE(Refused(50052));
  EXPECT_TRUE(opened_.empty());
  Run("$GMF=\":Normal\"\r\n$GOU=\"https://example.org\"\r\n", "3 menu 50052\n");
  EXPECT_FALSE(Refused(50052));
  EXPECT_EQ(opened_, std::vector<std::string>{"https://example.org"});

  // The placeholder is gone once the menu is built.
  Run("", "3 menu 50099\n");
  EXPECT_TRUE(Refused(50099));
}

TEST_F(MenuRun, QuitItemAsksAndTheAnswerDecides) {
  // Yes ends the run in the frame of the click, so 4 frames were started. After No it goes on, and
  // with options.frames at 20 the count reaches 21.
  EXPECT_EQ(Run("", "4 menu 50013\n", {MbResult::kYes}), 4);
  EXPECT_EQ(Run("", "4 menu 50013\n", {MbResult::kNo}), 21);  // runs to the frame limit
}

}  // namespace
}  // namespace hestrel
