#include "core/game_system.h"
#include "core/voice_player.h"
#include "platform/app/app_startup.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "datafile/pack_tools.h"
#include "datafile/temp_game.h"
#include "layers/layer_manager.h"
#include "platform/audio/asset_reader.h"
#include "platform/audio/mixer_lines.h"
#include "platform/headless/headless.h"
#include "platform/input/dik.h"

#include "platform/graphics/screen.h"
#include "platform/graphics/surface.h"
#include "platform/headless/headless.h"
#include "platform/input/dik.h"
#include "script/interpreter.h"

namespace hestrel {
namespace {

namespace stdfs = std::filesystem;

class GameSystemTest : public test_tools::TempGame {
 protected:
  void SetUp() override {
    TempGame::SetUp();
    dir_ = base_ / "game";
  }
  void Touch(const std::string& name, const std::string& bytes = "x") {
    std::ofstream(dir_ / name, std::ios::binary) << bytes;
  }
  // Installs the engine, starts it for Block.exe in the game folder and
  // initialises it on the screen.
  void StartEngine(HGameSystem& game, platform::CDIBDraw& screen) {
    platform::AppStartup::SetProgram(dir_.string(), "Block.exe");
    g_system = &game;
    game.Startup();
    game.Init(&screen, nullptr, nullptr, nullptr);
  }

  stdfs::path dir_;
  platform::ScopedPlatform scope_{platform::headless::MakeHeadless()};
  platform::headless::HeadlessPlatform& hp_ =
      static_cast<platform::headless::HeadlessPlatform&>(scope_.get());
};

TEST_F(GameSystemTest, StartupTakesFolderAndNamesFromTheProgramFile) {
  struct Case {
    const char* file;
    const char* withDot;
    const char* name;
  };
  const std::vector<Case> cases = {
      {"Block.exe", "Block.", "Block"},
      {"my.game.exe", "my.game.", "my.game"},
      // ソ.exe: the 0x5C trail byte is not a separator.
      {"\x83\x5C.exe", "\x83\x5C.", "\x83\x5C"},
  };
  for (const Case& c : cases) {
    platform::AppStartup::SetProgram(dir_.string(), c.file);
    HGameSystem game;
    game.Startup();
    EXPECT_EQ(game.program_folder, "G:\\") << c.file;
    EXPECT_EQ(game.name_with_dot, c.withDot) << c.file;
    EXPECT_EQ(game.name, c.name) << c.file;
    EXPECT_EQ(game.caption, "\x83\x75\x83\x8D\x83\x62\x83\x4E\x95\xF6\x82\xB5Hestrel");
    EXPECT_EQ(game.frame_rate.GetPeriod(), 50u);
    EXPECT_EQ(game.settings_path, "G:\\" + std::string(c.withDot) + "INI");
  }
  // The mixer state lives beside the settings file.
  EXPECT_EQ(platform::CAudioMixer::StateFile(), "G:\\\x83\x5C.MIX");
}

TEST_F(GameSystemTest, HelpFileIsTheFirstExtensionFound) {
  struct Case {
    std::vector<const char*> files;
    int kind;
  };
  const std::vector<Case> cases = {
      {{}, HGameSystem::kHelpNone},
      {{"Block.TXT"}, HGameSystem::kHelpTxt},
      {{"Block.txt", "Block.htm"}, HGameSystem::kHelpHtm},
      // A Windows help file cannot be shown, so the search passes it by.
      {{"Block.HTML", "Block.HTM", "Block.hlp"}, HGameSystem::kHelpHtml},
      {{"Block.hlp"}, HGameSystem::kHelpNone},
  };
  for (const Case& c : cases) {
    for (const auto& e : stdfs::directory_iterator(dir_)) stdfs::remove(e.path());
    for (const char* f : c.files) Touch(f);
    platform::AppStartup::SetProgram(dir_.string(), "Block.exe");
    HGameSystem game;
    game.Startup();
    platform::CDIBDraw screen;
    platform::CBlitPlane blank;
    game.Init(&screen, nullptr, &blank, nullptr);
    EXPECT_EQ(game.help_kind, c.kind);
    EXPECT_EQ(game.help_path.empty(), c.kind == HGameSystem::kHelpNone);
    // The blank image is 1 x 1 and keyed on its own pixel: it draws nothing.
    EXPECT_EQ(blank.Width(), 1);
    EXPECT_EQ(blank.GetColorKey(), blank.GetPixel(0, 0) & 0xFFFFFFu);
  }
}

TEST_F(GameSystemTest, PicturesLoadByNameThroughTheDataFiles) {
  // An alpha image packed inside the archive of its folder, named in any case.
  const std::string yga = test_tools::BuildYga(2, 1, {0x80302010u, 0x00000000u}, true);
  stdfs::create_directories(dir_ / "cg");
  std::ofstream(dir_ / "cg.dat", std::ios::binary)
      << test_tools::BuildArchive("yanepkEx", {{"pic.yga", yga, true}});
  platform::AppStartup::SetProgram(dir_.string(), "Block.exe");
  HGameSystem game;
  game.Startup();
  platform::CBlitPlane surface;
  ASSERT_EQ(surface.Load("CG\\PIC.YGA"), 0);
  EXPECT_EQ(surface.Width(), 2);
  EXPECT_EQ(surface.GetPixel(0, 0), 0x80302010u);
  EXPECT_TRUE(surface.HasAlpha());
  EXPECT_NE(surface.Load("cg\\none.bmp"), 0);
  // Sound files take the same way.
  std::vector<uint8_t> bytes;
  ASSERT_TRUE(platform::ReadAsset("cg\\pic.yga", bytes));
  EXPECT_EQ(std::string(bytes.begin(), bytes.end()), yga);
}

TEST_F(GameSystemTest, InitMakesTheServicesAndShutdownDeletesThem) {
  HGameSystem game;
  platform::CDIBDraw screen;
  StartEngine(game, screen);
  EXPECT_NE(g_input, nullptr);
  EXPECT_NE(g_voice, nullptr);
  EXPECT_NE(g_bgm, nullptr);
  EXPECT_NE(g_effects, nullptr);
  EXPECT_NE(g_text_draw, nullptr);
  EXPECT_NE(g_msg_history, nullptr);
  EXPECT_NE(g_font_list, nullptr);
  // A voice wait of 0 ms holds the script until the next update.
  g_voice->WaitUntil(0);
  EXPECT_EQ(game.ScriptWaitCounter, 1);
  EXPECT_TRUE(game.Update());
  EXPECT_EQ(game.ScriptWaitCounter, 0);
  game.Shutdown();
  EXPECT_EQ(g_input, nullptr);
  EXPECT_EQ(g_voice, nullptr);
  EXPECT_EQ(g_bgm, nullptr);
  EXPECT_EQ(g_effects, nullptr);
  EXPECT_EQ(g_text_draw, nullptr);
  EXPECT_EQ(g_msg_history, nullptr);
  EXPECT_EQ(g_font_list, nullptr);
  g_system = nullptr;
}

// A layer manager that notes, as it is deleted, which of the other services
// were still there.
class NotingLayers : public HLayerManager {
 public:
  NotingLayers(std::vector<std::string>& log, std::string name)
      : log_(log), name_(std::move(name)) {}
  ~NotingLayers() override {
    std::string line = name_ + ":";
    if (g_input) line += " input";
    if (g_bgm) line += " bgm";
    if (g_voice) line += " voice";
    if (g_effects) line += " effects";
    if (g_script) line += " script";
    log_.push_back(line);
  }

 private:
  std::vector<std::string>& log_;
  std::string name_;
};

TEST_F(GameSystemTest, TheLayerManagerIsReplacedThroughTheEngineAndDeletedFirst) {
  // Shutdown and the destructor of an engine that was not shut down both
  // delete the services in the same order and clear every pointer.
  for (const bool shutdown : {true, false}) {
    SCOPED_TRACE(shutdown ? "shutdown" : "destructor");
    std::vector<std::string> log;
    {
      // The screen outlives the engine, which may delete its services last.
      platform::CDIBDraw screen;
      HGameSystem game;
      StartEngine(game, screen);
      ASSERT_NE(g_layers, nullptr);
      ASSERT_NE(g_script, nullptr);

      auto first = std::make_unique<NotingLayers>(log, "first");
      NotingLayers* firstSeen = first.get();
      game.ReplaceLayerManager(std::move(first));
      EXPECT_EQ(g_layers, firstSeen);
      // A second replacement deletes the first double.
      auto second = std::make_unique<NotingLayers>(log, "second");
      NotingLayers* secondSeen = second.get();
      game.ReplaceLayerManager(std::move(second));
      EXPECT_EQ(g_layers, secondSeen);
      ASSERT_EQ(log.size(), 1u);
      if (shutdown) game.Shutdown();
      g_system = nullptr;
    }
    const std::vector<std::string> expected = {
        "first: input bgm voice effects script",
        // Deleted before every other service.
        "second: input bgm voice effects script",
    };
    EXPECT_EQ(log, expected);
    EXPECT_EQ(g_layers, nullptr);
    EXPECT_EQ(g_input, nullptr);
    EXPECT_EQ(g_bgm, nullptr);
    EXPECT_EQ(g_voice, nullptr);
    EXPECT_EQ(g_effects, nullptr);
    EXPECT_EQ(g_script, nullptr);
  }
}

TEST_F(GameSystemTest, HoldsNestAndExtraReleasesStopAtZero) {
  HGameSystem game;
  game.HoldScript();
  game.HoldScript();
  game.ReleaseScript();
  EXPECT_EQ(game.ScriptWaitCounter, 1);
  game.ReleaseScript();
  EXPECT_EQ(game.ScriptWaitCounter, 0);
  game.ReleaseScript();
  EXPECT_EQ(game.ScriptWaitCounter, 0);
}

TEST_F(GameSystemTest, UpdateEndsOnEscHeldOrTheQuitFlag) {
  // A start script that waits for ever.
  Touch("Block.HSK", "$GSS=\"wait.hsn\"\r\n");
  Touch("wait.hsn", ":LOP\r\n@CWT 100000\r\n@CJP \":LOP\"\r\n");
  platform::AppStartup::SetProgram(dir_.string(), "Block.exe");
  HGameSystem game;
  g_system = &game;
  game.Startup();
  platform::CDIBDraw screen;
  game.Init(&screen, nullptr, nullptr, nullptr);
  EXPECT_TRUE(game.Update());
  hp_.scriptedInput().KeyDown(platform::DIK_ESCAPE);
  EXPECT_FALSE(game.Update());
  hp_.scriptedInput().KeyUp(platform::DIK_ESCAPE);
  EXPECT_TRUE(game.Update());
  game.RequestQuit();
  EXPECT_FALSE(game.Update());
  g_system = nullptr;
}

TEST_F(GameSystemTest, ActiveFramesSampleAndIdleTimeLandsOnTheNextSample) {
  platform::AppStartup::SetProgram(dir_.string(), "Block.exe");
  HGameSystem game;
  g_system = &game;
  game.Startup();
  game.frame_rate.SetPeriod(16);
  game.frame_rate.Reset();
  platform::CDIBDraw screen;
  screen.SetDisplay(false, 640, 480);
  game.Init(&screen, nullptr, nullptr, nullptr);
  hp_.fakeClock().Advance(20);
  EXPECT_TRUE(game.IsActive());
  EXPECT_EQ(game.frame_rate.GetLastFrameDuration(), 20u);
  // While the full-screen menu bar is wanted nothing is drawn or sampled.
  screen.SetMenuBarWanted(true);
  hp_.fakeClock().Advance(300);
  EXPECT_FALSE(game.IsActive());
  screen.SetMenuBarWanted(false);
  EXPECT_TRUE(game.IsActive());
  EXPECT_EQ(game.frame_rate.GetLastFrameDuration(), 300u);
  game.Shutdown();
  g_system = nullptr;
}

TEST_F(GameSystemTest, FramesPresentOnlyWhatChanged) {
  platform::headless::MemoryWindow& window = hp_.memoryWindow();
  ASSERT_TRUE(window.Create("x", 640, 480));
  platform::AppStartup::SetProgram(dir_.string(), "Block.exe");
  HGameSystem game;
  g_system = &game;
  game.Startup();
  platform::CDIBDraw screen;
  screen.SetDisplay(false, 640, 480);
  game.Init(&screen, nullptr, nullptr, nullptr);
  screen.GetSecondary()->Clear(0xFF336699u);
  using Record = platform::headless::MemoryWindow::PresentRecord;
  auto same = [](const Record& a, const Record& b) {
    return a.x == b.x && a.y == b.y && a.w == b.w && a.h == b.h;
  };
  auto pixel = [&window](int x, int y) { return window.WindowImage()[y * 640 + x]; };

  // Nothing draws into the screen yet: a drawn frame and an idle one (the
  // full-screen menu bar wanted) both present nothing changed.
  window.ClearPresentLog();
  game.Draw();
  screen.SetMenuBarWanted(true);
  game.Idle();
  screen.SetMenuBarWanted(false);
  ASSERT_EQ(window.PresentLog().size(), 2u);
  for (const Record& r : window.PresentLog()) EXPECT_TRUE(same(r, {0, 0, 0, 0}));
  EXPECT_EQ(pixel(0, 0), 0u) << "the window keeps what it showed";

  // The screen's present: a rectangle is the box that changed, none is all
  // of it, an empty one is nothing.
  struct Case {
    const char* name;
    std::optional<platform::Rect> rect;
    Record expected;
    bool cornerShown;  // (0, 0) reaches the window
  };
  const Case cases[] = {
      {"empty", platform::Rect{5, 5, 5, 9}, {0, 0, 0, 0}, false},
      {"box", platform::Rect{10, 20, 40, 60}, {10, 20, 30, 40}, false},
      {"all", std::nullopt, {0, 0, 640, 480}, true},
  };
  for (const Case& c : cases) {
    window.ClearPresentLog();
    screen.Present(c.rect ? &*c.rect : nullptr);
    ASSERT_EQ(window.PresentLog().size(), 1u) << c.name;
    EXPECT_TRUE(same(window.PresentLog()[0], c.expected)) << c.name;
    EXPECT_EQ(pixel(0, 0), c.cornerShown ? 0x336699u : 0u) << c.name;
  }
  EXPECT_EQ(pixel(10, 20), 0x336699u);
  game.Shutdown();
  g_system = nullptr;
}

}  // namespace
}  // namespace hestrel
