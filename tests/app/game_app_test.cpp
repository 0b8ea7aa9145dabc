/*
 * Plays a small game in-process on a headless platform and checks what each run leaves: frames
 * started, message boxes, presented areas, settings lines and screenshots. The fixture writes a
 * game folder, and its Run parses a text of events, points g_system at a local game system, runs
 * the app and copies the results into fields before those objects go. A test therefore writes its
 * files first, calls Run, then reads the fields, which describe the latest run. The display switch
 * test drives the window object directly instead, and the last test covers the event parser alone.
 */
#include "app/game_app.h"
#include "platform/app/app_startup.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include "app/headless_run.h"
#include "core/game_system.h"
#include "datafile/temp_game.h"
#include "platform/graphics/picture.h"
#include "platform/input/dik.h"

namespace hestrel {
namespace {

namespace stdfs = std::filesystem;
using platform::MbResult;

// A game folder in a fresh temporary directory, run headless with scripted
// events, as "hestrel --headless" runs it.
class GameRun : public test_tools::TempGame {
 protected:
  // The base set-up goes first because base_ is read straight after it. Each stream is a temporary
  // that closes at the end of its statement, so the files are complete before a run, and a test
  // can replace start.hsn by opening it again.
  void SetUp() override {
    TempGame::SetUp();
    dir_ = base_ / "game";
    std::ofstream(dir_ / "Block.HSK", std::ios::binary) << "$GSS=\"start.hsn\"\r\n";
    // A start script that waits for ever: the runs end by their events.
    std::ofstream(dir_ / "start.hsn", std::ios::binary)
        << ":LOP\r\n@CWT 100000\r\n@CJP \":LOP\"\r\n";
  }
  // Runs the game until it ends; returns the number of frames started.
  int64_t Run(const std::string& script, HeadlessRunOptions options = {},
              std::function<void(platform::headless::HeadlessPlatform&)> prepare = {}) {
    std::vector<ScriptedEvent> events;
    std::string error;
    // A wrong script is recorded but does not stop the run, because ASSERT_TRUE needs a function
    // that returns void and this one returns a count.
    EXPECT_TRUE(ParseInputScript(script, events, &error)) << error;
    // Each run starts from no settings unless a test carries them over.
    if (!keep_settings_) stdfs::remove(dir_ / "Block.INI");
    // Declared before the system and the app, so it is destroyed after both of them.
    HeadlessRunner runner(options, events);
    // The hook has to act before the app starts, so that a setting such as a refused full screen
    // already holds at the first mode change.
    if (prepare) prepare(runner.platform());
    platform::AppStartup::SetProgram(dir_.string(), "Block.exe");
    HGameSystem system;
    // The global points at a local of this function, so it must be cleared again before the
    // return.
    g_system = &system;
    GameApp app;
    app.Run();
    // Results are copied while the runner and the system are still alive; the tests read the
    // fields after both are gone.
    boxes_ = runner.platform().recordingMessageBox().Records();
    full_screen_attempts_ = runner.platform().memoryWindow().FullScreenAttempts();
    requested_ = system.requested_full_screen;
    current_ = system.current_full_screen;
    shown_ = system.full_screen_shown;
    presents_ = runner.platform().memoryWindow().PresentLog();
    letter_speed_ = system.letter_speed_index;
    cd_drive_ = system.cd_drive;
    skip_read_ = system.skip_read_text;
    face_ = system.current_font_face;
    clock_end_ = runner.platform().fakeClock().NowMs();
    g_system = nullptr;
    g_screen_surface = nullptr;
    // The frame in which the run ends is counted too: a quit event at frame 5 gives 5, and a limit
    // of 120 frames gives 121.
    return runner.FramesStarted();
  }

  stdfs::path dir_;
  std::vector<platform::headless::RecordingMessageBox::Record> boxes_;
  int full_screen_attempts_ = 0;
  // The system's three full-screen flags as they stood when the run ended.
  bool requested_ = false, current_ = false, shown_ = false;
  // While false, Run deletes Block.INI first. A test that sets it keeps it set for its later runs,
  // so each of them starts from the file the one before left.
  bool keep_settings_ = false;
  // Holds a record for unchanged frames too, with an empty box, so its size counts presents and
  // not changes.
  std::vector<platform::headless::MemoryWindow::PresentRecord> presents_;
  // Starts at -1 because 0 is a real index that a test expects.
  int letter_speed_ = -1;
  std::string cd_drive_, face_;
  bool skip_read_ = false;
  // The settings file as a set of lines.
  bool HasLine(const std::string& line) {
    // The break put in front lets the first line match like the others, and the one after the line
    // stops ScreenMode=1 from matching a longer value such as ScreenMode=10.
    const std::string all = "\r\n" + Ini();
    return all.find("\r\n" + line + "\r\n") != std::string::npos;
  }
  std::string Ini() {
    // Binary mode keeps the CRLF pairs that the tests compare. A missing file reads as an empty
    // string.
    std::ifstream in(dir_ / "Block.INI", std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  uint64_t clock_end_ = 0;
  // The pixels of a screenshot file.
  static std::vector<uint32_t> ShotPixels(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    platform::DecodedPicture picture;
    // A failed decode does not stop the test, so callers assert the size of the result before they
    // index it.
    EXPECT_TRUE(platform::DecodePicture(bytes.data(), bytes.size(), "png", picture, nullptr)) << file;
    return picture.pixels;
  }
};

TEST_F(GameRun, FrameLimitEndsTheRunAfterThatManyFrames) {
  HeadlessRunOptions options;
  options.frames = 120;
  EXPECT_EQ(Run("", options), 121);  // the 121st frame's pump ends it
  EXPECT_TRUE(boxes_.empty());
}

TEST_F(GameRun, QuitPaths) {
  struct Case {
    const char* name;
    const char* script;
    std::vector<MbResult> answers;
    int64_t frames;   // frames started before the end
    size_t boxes;
  };
  const std::vector<Case> cases = {
      {"Esc held ends without a question", "5 key down Escape\n", {}, 5, 0},
      {"a press of Esc shorter than a frame ends too", "5 key tap Escape\n", {}, 5, 0},
      {"close box, No keeps running", "3 close\n10 key down Escape\n", {MbResult::kNo}, 10, 1},
      {"close box, unanswered defaults to No", "3 close\n10 key down Escape\n", {}, 10, 1},
      {"close box, Yes ends", "3 close\n", {MbResult::kYes}, 3, 1},
      {"quit command asks once and Yes ends", "4 command 50013\n", {MbResult::kYes}, 4, 1},
      {"quit command, No keeps running", "4 command 50013\n9 key down Escape\n", {MbResult::kNo}, 9, 1},
  };
  for (const Case& c : cases) {
    HeadlessRunOptions options;
    // An ending that is missed shows up as 101 frames, a number none of the cases expects.
    options.frames = 100;
    options.answers = c.answers;
    EXPECT_EQ(Run(c.script, options), c.frames) << c.name;
    // Fatal, because the checks below read the first box.
    ASSERT_EQ(boxes_.size(), c.boxes) << c.name;
    if (c.boxes) {
      EXPECT_EQ(boxes_[0].textUtf8, "ゲームを終了しますか？") << c.name;
      EXPECT_EQ(boxes_[0].captionUtf8, "終了確認") << c.name;
      EXPECT_EQ(boxes_[0].buttons, platform::MbButtons::kYesNo) << c.name;
      // Button 1 is No, in line with the unanswered case above, which keeps running until Esc.
      EXPECT_EQ(boxes_[0].flags.defaultButton, 1) << c.name;
      EXPECT_TRUE(boxes_[0].flags.topmost) << c.name;
    }
  }
}

TEST_F(GameRun, ScreenModeCommandsToggleAndFlagsFollowTheModeInForce) {
  struct Case {
    const char* name;
    const char* script;
    bool fullScreenPossible;
    bool full;
    int attempts;
  };
  // In the third case the second command leads back to the window and adds no attempt, so the
  // count stays at 1.
  const std::vector<Case> cases = {
      {"window item while in a window goes full screen", "2 command 50022\n", true, true, 1},
      {"full-screen item toggles too", "2 command 50023\n", true, true, 1},
      {"twice comes back to a window", "2 command 50021\n5 command 50023\n", true, false, 1},
      {"maximise switches at once", "2 maximise\n", true, true, 1},
      {"refused full screen is not retried", "2 command 50022\n", false, false, 4},
  };
  for (const Case& c : cases) {
    HeadlessRunOptions options;
    options.frames = 30;
    Run(c.script, options, [&](platform::headless::HeadlessPlatform& p) {
      p.memoryWindow().SetFullScreenPossible(c.fullScreenPossible);
    });
    // The request has to fall back as well: if it stayed true after a refusal, it would still
    // differ from the mode in force.
    EXPECT_EQ(requested_, c.full) << c.name;
    EXPECT_EQ(current_, c.full) << c.name;
    EXPECT_EQ(shown_, c.full) << c.name;
    // A refused change offers its four candidates once and then stays put.
    EXPECT_EQ(full_screen_attempts_, c.attempts) << c.name;
  }
}

TEST_F(GameRun, HeadlessScreenshotIsAPngOfTheScreen) {
  HeadlessRunOptions options;
  options.frames = 10;
  const std::string file = (dir_ / "shot.png").string();
  options.shotAt.push_back({5, file});
  Run("", options);
  std::ifstream png(file, std::ios::binary);
  ASSERT_TRUE(png.good());
  char magic[8] = {};
  png.read(magic, 8);
  // The hex escape ends at P, which is no hex digit, so the literal is eight bytes. A shorter file
  // leaves zeros in the buffer and fails the comparison.
  EXPECT_EQ(std::string(magic, 8), std::string("\x89PNG\r\n\x1a\n", 8));
}

TEST_F(GameRun, UnchangedFramesPresentNothingAndThePacingHolds60PerSecond) {
  HeadlessRunOptions options;
  options.frames = 60;
  Run("", options);
  EXPECT_EQ(presents_.size(), 60u) << "one present a frame";
  const auto changed = std::count_if(presents_.begin(), presents_.end(),
                                     [](const auto& r) { return r.w > 0 && r.h > 0; });
  EXPECT_EQ(changed, 0) << "frames that presented a changed box";
  // Sixty frames take exactly one second only if the fractions of 16.67 ms are carried along: 16
  // ms a frame would end at 960, 17 ms at 1020.
  EXPECT_EQ(clock_end_, 1000u);
}

TEST_F(GameRun, AChangedLayerPresentsOnlyTheTilesItTouched) {
  std::ofstream(dir_ / "start.hsn", std::ios::binary)
      << "@LLD 0,\"<640*480:203060>\"\r\n@LLP 1,200,120,\"<30*20:FF0000>\"\r\n@LUD\r\n"
         "@CWT 100\r\n@LCL 1\r\n@LUD\r\n:LOP\r\n@CWT 100000\r\n@CJP \":LOP\"\r\n";
  HeadlessRunOptions options;
  options.frames = 20;
  const std::string before = (dir_ / "before.png").string(), after = (dir_ / "after.png").string();
  // Frame 3 falls near 50 ms, inside the script's wait of 100 ms, and frame 20 near 333 ms, well
  // after the layer is cleared.
  options.shotAt = {{3, before}, {20, after}};
  Run("", options);
  // The removed box covers 30x20 pixels at 200,120, yet 40x40 is expected, since changes are
  // reported in whole tiles.
  std::vector<std::string> changed;
  for (const auto& r : presents_) {
    if (r.w <= 0) continue;
    char text[64];
    std::snprintf(text, sizeof text, "%d,%d %dx%d", r.x, r.y, r.w, r.h);
    changed.push_back(text);
  }
  // The first showing marks the whole screen; removing the box, its tile.
  EXPECT_EQ(changed, (std::vector<std::string>{"0,0 640x480", "200,120 40x40"}));
  const std::vector<uint32_t> first = ShotPixels(before), second = ShotPixels(after);
  ASSERT_EQ(first.size(), 640u * 480u);
  ASSERT_EQ(second.size(), first.size());
  for (int y = 0; y < 480; ++y) {
    for (int x = 0; x < 640; ++x) {
      const bool box = x >= 200 && x < 230 && y >= 120 && y < 140;
      ASSERT_EQ(first[y * 640 + x], box ? 0xFF0000u : 0x203060u) << x << "," << y;
      ASSERT_EQ(second[y * 640 + x], 0x203060u) << x << "," << y;
    }
  }
}

TEST_F(GameRun, HideWindowsItemHidesTheListedLayersUntilAClick) {
  // The script lists layer 1 for hiding and leaves out layer 0, so the background must stay in all
  // four shots.
  std::ofstream(dir_ / "start.hsn", std::ios::binary)
      << "@LLD 0,\"<640*480:203060>\"\r\n@LLP 1,200,120,\"<30*20:FF0000>\"\r\n@LSH 1\r\n@LUD\r\n"
         ":LOP\r\n@CWT 100000\r\n@CJP \":LOP\"\r\n";
  HeadlessRunOptions options;
  options.frames = 25;
  // A shot at frame n shows the window after frame n, whose events came
  // at its start: the frame of the command hides, the frame of the click
  // shows again.
  const std::string before = (dir_ / "before.png").string(), hidden = (dir_ / "hidden.png").string(),
                    waiting = (dir_ / "waiting.png").string(), back = (dir_ / "back.png").string();
  options.shotAt = {{9, before}, {10, hidden}, {19, waiting}, {20, back}};
  Run("10 command 50024\n20 mouse down left\n21 mouse up left\n", options);
  struct Shot {
    const std::string& file;
    bool box;
  };
  for (const Shot& shot : {Shot{before, true}, Shot{hidden, false}, Shot{waiting, false}, Shot{back, true}}) {
    SCOPED_TRACE(shot.file);
    const std::vector<uint32_t> image = ShotPixels(shot.file);
    ASSERT_EQ(image.size(), 640u * 480u);
    // The point 210,130 lies inside the box of layer 1, and 400,300 below lies outside it.
    EXPECT_EQ(image[130 * 640 + 210], shot.box ? 0xFF0000u : 0x203060u);
    EXPECT_EQ(image[300 * 640 + 400], 0x203060u);
  }
}

TEST_F(GameRun, MinimisedPauseIsTheNextFramesDuration) {
  HeadlessRunOptions options;
  // In whole milliseconds, four frames of 16.67 ms give 66 and five give 83. With the pause of 700
  // in place of the fifth frame's own time, the ten frames end at 849.
  options.frames = 10;
  Run("5 minimise 700\n", options);
  // Four frames (66 ms), the pause inside the fifth frame's pump, which the
  // frame timer then forgets rather than catches up, and five more frames.
  EXPECT_EQ(clock_end_, 66u + 700u + 83u);
}

TEST_F(GameRun, DisplaySwitchKeepsThePictureAndRepublishesTheSurface) {
  for (bool possible : {true, false}) {
    // Each pass gets its own platform, so no window state carries over, and it is declared first
    // so that it outlives the window object.
    platform::ScopedPlatform scope(platform::headless::MakeHeadless());
    auto& hp = static_cast<platform::headless::HeadlessPlatform&>(scope.get());
    hp.memoryWindow().SetFullScreenPossible(possible);
    hp.window->Create("x", 640, 480);
    HGameSystem system;
    g_system = &system;
    GameWindowObject object;
    object.screen.SetDisplay(false, 640, 480);
    platform::CDIBPlane32* before = object.screen.GetSecondary();
    for (int y = 0; y < 480; ++y) {
      // The value changes from pixel to pixel, so a blank or shifted copy would differ. The
      // largest, 639 * 7 + 479 * 131 = 67222, fits in the 24 colour bits.
      for (int x = 0; x < 640; ++x) before->GetPixels()[y * 640 + x] = uint32_t(x * 7 + y * 131);
    }
    // A copy is taken because the switch may replace the surface; the old pointer is not used
    // after it.
    const std::vector<uint32_t> picture(before->GetPixels(), before->GetPixels() + 640 * 480);
    system.requested_full_screen = true;
    object.SwitchDisplayMode();
    platform::CDIBPlane32* after = object.screen.GetSecondary();
    EXPECT_EQ(g_screen_surface, after) << possible;
    EXPECT_EQ(std::vector<uint32_t>(after->GetPixels(), after->GetPixels() + 640 * 480), picture)
        << possible;
    // With full screen refused the request itself must be withdrawn, not just the mode left alone.
    EXPECT_EQ(system.requested_full_screen, possible);
    EXPECT_EQ(system.current_full_screen, possible);
    EXPECT_EQ(system.full_screen_shown, possible);
    g_system = nullptr;
    g_screen_surface = nullptr;
  }
}

TEST_F(GameRun, SettingsRoundTripThroughShutdownAndInit) {
  HeadlessRunOptions options;
  options.frames = 5;
  keep_settings_ = true;
  // The defaults write only the screen mode.
  Run("", options);
  EXPECT_EQ(Ini(), "System.ScreenMode=0\r\n");
  EXPECT_EQ(letter_speed_, 2);

  // Full screen is kept for the next start, which starts in it.
  Run("2 command 50022\n", options);
  EXPECT_TRUE(HasLine("System.ScreenMode=1"));
  // No event asks for full screen here, so the mode can come only from the file the run before
  // wrote.
  Run("", options);
  EXPECT_TRUE(current_);
  EXPECT_TRUE(HasLine("System.ScreenMode=1"));

  // Hand-edited values are kept inside what the engine can use, and lines of
  // other keys survive the rewrite in their order.
  std::ofstream(dir_ / "Block.INI", std::ios::binary)
      << "System.ScreenMode=0\r\nSystem.TextMode=20\r\nSystem.CDDrive=:file=/etc/passwd\r\n"
         "System.TextFont=IPAGothic\r\nSystem.PassedSkip=1\r\nGame.x=5\r\n";
  // Text mode 20 is cut to 14, and the drive value, which is no drive letter, becomes empty and
  // loses its line in the file.
  Run("", options);
  EXPECT_EQ(letter_speed_, 14);
  EXPECT_EQ(cd_drive_, "");
  EXPECT_EQ(face_, "IPAGothic");
  EXPECT_TRUE(skip_read_);
  EXPECT_EQ(Ini(),
            "System.ScreenMode=0\r\nSystem.TextMode=14\r\nSystem.TextFont=IPAGothic\r\n"
            "System.PassedSkip=1\r\nGame.x=5\r\n");

  std::ofstream(dir_ / "Block.INI", std::ios::binary) << "System.CDDrive=E\r\nSystem.TextMode=-3\r\n";
  Run("", options);
  // The drive letter is lowered in the file as well as in memory, and a text mode of -3 is raised
  // to 0.
  EXPECT_EQ(cd_drive_, "e");
  EXPECT_EQ(letter_speed_, 0);
  EXPECT_TRUE(HasLine("System.CDDrive=e"));
}

TEST(InputScript, ParsesEventsAndNamesTheWrongLine) {
  std::vector<ScriptedEvent> events;
  std::string error;
  ASSERT_TRUE(ParseInputScript(
      "# comment\n\n10 key down Enter\r\n3 mouse move 5 7\n3 mouse down left\n20 close\n", events,
      &error));
  // The comment and the blank line yield no events, and lines may end in CRLF or in LF alone.
  ASSERT_EQ(events.size(), 4u);
  EXPECT_EQ(events[0].frame, 3);  // sorted by frame, order kept within a frame
  EXPECT_EQ(events[0].kind, ScriptedEvent::kMouseMove);
  EXPECT_EQ(events[1].kind, ScriptedEvent::kMouseDown);
  EXPECT_EQ(events[2].kind, ScriptedEvent::kKeyDown);
  EXPECT_EQ(events[2].a, platform::DIK_RETURN);

  // One fault apiece: a frame that is no number, an unknown action, an unknown key, a missing
  // coordinate, an unknown event and a word too many.
  for (const char* bad : {"x key down Enter", "1 key press Enter", "1 key down Nope",
                          "1 mouse move 5", "1 jump", "1 close now"}) {
    events.clear();
    EXPECT_FALSE(ParseInputScript(std::string("# ok\n") + bad + "\n", events, &error)) << bad;
    // The good comment line in front is counted, which puts the wrong line at 2.
    EXPECT_NE(error.find("line 2"), std::string::npos) << error;
  }
}

}  // namespace
}  // namespace hestrel
