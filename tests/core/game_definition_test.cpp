/*
 * Checks which fields of HGameSystem a game definition file sets at startup, and what stays at its
 * default when the file is missing, short or out of range. Put writes definition lines into a
 * temporary game folder; Start then names that folder and Block.exe as the program, runs Startup
 * on a new engine and hands it back, and the tests compare its public fields. Startup does the
 * reading, so a test has to call Put before Start. Since each Start builds a new engine, nothing
 * read in one case of a loop carries over to the next.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "core/game_system.h"
#include "core/texts.h"
#include "datafile/temp_game.h"
#include "platform/app/app_startup.h"
#include "platform/app/errlog.h"

namespace hestrel {
namespace {

namespace stdfs = std::filesystem;

class GameDefinition : public test_tools::TempGame {
 protected:
  void SetUp() override {
    TempGame::SetUp();
    dir_ = base_ / "game";
  }
  // Lines joined with CR LF, as the game's files are.
  void Put(const stdfs::path& rel, const std::vector<const char*>& lines) {
    // A path such as "Block/Game.HSK" needs its subfolder first; for a bare name the parent is the
    // game folder itself.
    stdfs::create_directories((dir_ / rel).parent_path());
    std::ofstream out(dir_ / rel, std::ios::binary);
    for (const char* l : lines) out << l << "\r\n";
  }
  std::unique_ptr<HGameSystem> Start() {
    // Has to come before Startup, which derives the folder and the names of the definition files
    // from the program set here.
    platform::AppStartup::SetProgram(dir_.string(), "Block.exe");
    auto game = std::make_unique<HGameSystem>();
    game->Startup();
    return game;
  }
  stdfs::path dir_;
};

TEST_F(GameDefinition, NoFileKeepsEveryDefault) {
  auto g = Start();
  // With neither file present the path still names the one in the program's folder, not
  // "Block.HSK".
  EXPECT_EQ(g->game_definition_path, "Block/Game.HSK");
  EXPECT_EQ(g->caption, kDefaultCaption);
  EXPECT_EQ(g->screen_width, 640);
  EXPECT_EQ(g->screen_height, 480);
  EXPECT_EQ(g->start_script, "");
  EXPECT_EQ(g->default_font_face, "");
  EXPECT_EQ(g->current_font_face, kFaceGothic);
  EXPECT_EQ(g->text_layout_value, 1);
  EXPECT_EQ(g->slot_label_formats[0], kSlotLabelFormat);
}

TEST_F(GameDefinition, EveryKeyIsRead) {
  Put("Block.HSK", {"; a comment", "$GSS=\"start.hsn\"", "$GMF=\":Normal\"", "$GSG=\"var.hsn\"",
                    "$GCS=\"cursor.hcs\"", "$GCP=\"My Game\"", "$GOU=\"http://example.invalid/\"",
                    "#GFS=1", "#GDF=1", "#GTA=2", "$GAB=\"A\",\"B\"", "$GFT=\"f1.hft\"",
                    "$GFT=\"f2.hft\"", "#GWS=800,600", "$GSI=\"used\",\"empty\"",
                    "$GSD=\"s1\",\"s2\",\"s3\"", "$GLD=\"l1\",\"l2\",\"l3\""});
  auto g = Start();
  EXPECT_EQ(g->game_definition_path, "Block.HSK");
  EXPECT_EQ(g->start_script, "start.hsn");
  EXPECT_EQ(g->menu_definition, ":Normal");
  EXPECT_EQ(g->variable_script, "var.hsn");
  EXPECT_EQ(g->cursor_file, "cursor.hcs");
  EXPECT_EQ(g->caption, "My Game");
  EXPECT_EQ(g->home_page, "http://example.invalid/");
  // The screen mode is kept as a fixed-point number, where 1 is 100000000, while #GTA=2 below
  // arrives as a plain 2.
  EXPECT_EQ(g->default_screen_mode, 100000000);
  EXPECT_EQ(g->default_font_face, kFaceMincho);
  EXPECT_EQ(g->current_font_face, kFaceMincho);
  EXPECT_EQ(g->text_layout_value, 2);
  // The text opens with a line break and each value is followed by one, so "A","B" becomes break,
  // A, break, B, break.
  EXPECT_EQ(g->about_text, "\r\nA\r\nB\r\n");
  // A repeated $GFT adds to the list in file order instead of replacing the earlier name.
  EXPECT_EQ(g->image_font_files, (std::vector<std::string>{"f1.hft", "f2.hft"}));
  EXPECT_EQ(g->screen_width, 800);
  EXPECT_EQ(g->screen_height, 600);
  EXPECT_EQ(g->slot_label_formats[1], "empty");
  EXPECT_EQ(g->save_chooser_texts[2], "s3");
  EXPECT_EQ(g->load_chooser_texts[0], "l1");
}

TEST_F(GameDefinition, CountedKeys) {
  struct Case {
    const char* name;
    std::vector<const char*> lines;
    int width, height;
    const char* label;  // the first slot label afterwards
    const char* caption;
  };
  // A line with too few values stops the reading, but what came before it stays: "#GWS=800" leaves
  // 640 x 480 and the default label, yet the caption "T" read earlier holds. A bad size is refused
  // as a pair, so "0,600" does not set the height to 600, and the labels after it are still read.
  const std::vector<Case> cases = {
      {"one size value ends the reading", {"$GCP=\"T\"", "#GWS=800", "$GSI=\"a\",\"b\""}, 640, 480,
       kSlotLabelFormat, "T"},
      {"extra values are accepted", {"#GWS=800,600,5", "$GSI=\"a\",\"b\",\"c\""}, 800, 600, "a",
       kDefaultCaption},
      {"a size of 0 is refused, reading goes on", {"#GWS=0,600", "$GSI=\"a\",\"b\""}, 640, 480, "a",
       kDefaultCaption},
      {"a size above 8192 is refused", {"#GWS=100000,100000"}, 640, 480, kSlotLabelFormat,
       kDefaultCaption},
      {"too few labels end the reading", {"#GWS=320,240", "$GSI=\"a\"", "$GSD=\"x\",\"y\",\"z\""}, 320,
       240, kSlotLabelFormat, kDefaultCaption},
  };
  for (const Case& c : cases) {
    Put("Block.HSK", c.lines);
    auto g = Start();
    EXPECT_EQ(g->screen_width, c.width) << c.name;
    EXPECT_EQ(g->screen_height, c.height) << c.name;
    EXPECT_EQ(g->slot_label_formats[0], c.label) << c.name;
    EXPECT_EQ(g->caption, c.caption) << c.name;
    // The $GSD line here is complete, so finding the default text shows that the short $GSI before
    // it ended the reading.
    if (std::string(c.name) == "too few labels end the reading") {
      EXPECT_EQ(g->save_chooser_texts[0], "<ALIGN=center><O><I>Select Save File.");
    }
  }
}

TEST_F(GameDefinition, FontIndexOutsideTheThreeFacesIsTheFirst) {
  struct Case {
    const char* line;
    const char* face;
  };
  // Index 2 is a valid choice whose face is the empty string, so it must not be mistaken for a
  // failed lookup; 7 and -1 fall back to index 0.
  for (const Case& c : std::vector<Case>{{"#GDF=0", kFaceGothic}, {"#GDF=2", ""},
                                         {"#GDF=7", kFaceGothic}, {"#GDF=-1", kFaceGothic}}) {
    Put("Block.HSK", {c.line});
    auto g = Start();
    EXPECT_EQ(g->default_font_face, c.face) << c.line;
    EXPECT_EQ(g->current_font_face, c.face) << c.line;
  }
}

TEST_F(GameDefinition, OwnNameBeatsTheFolderNamedLikeTheProgram) {
  Put("Block/Game.HSK", {"$GCP=\"folder\""});
  EXPECT_EQ(Start()->caption, "folder");
  // The folder's file from the first half is still there, so this start has both to choose from.
  Put("Block.HSK", {"$GCP=\"beside\""});
  EXPECT_EQ(Start()->caption, "beside");
}

}  // namespace
}  // namespace hestrel
