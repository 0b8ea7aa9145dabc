// The keys message windows and dialogs read besides the cell and button
// keys: the cell roles of "#TFC" and the window keys, each file a small
// definition made in the test, on a 640 x 480 screen.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/texts.h"
#include "layers/cell_control.h"
#include "layers/layer_rig.h"
#include "platform/app/errlog.h"
#include "text/htx_file.h"
#include "text/text_rig.h"

namespace hestrel {
namespace {

class WindowKeys : public test_tools::LayerRig {
 protected:
  HScriptFile& File(const std::vector<const char*>& lines) {
    file_.LoadFromLines(lines, "htx");
    platform::ErrorLog::Clear();
    return file_;
  }
  std::vector<std::string> Log() const { return platform::ErrorLog::History(); }

  test_tools::TextRig rig_;
  HScriptFile file_;
};

TEST_F(WindowKeys, CellRoles) {
  struct Case {
    std::vector<const char*> lines;
    bool report;
    std::vector<int32_t> roles;
    int32_t text, icon;
    std::vector<std::string> log;
  };
  const std::string twoControls = kTfcTwoControls;
  const std::vector<Case> cases = {
      {{"#TFC=0,1,100,101"}, true, {0, 1, 100, 101}, 1, -1, {}},
      // A repeat ends the reading; the values before it stay, and no
      // missing text is reported after it.
      {{"#TFC=0,0,5,5"}, true, {0, 0, 5}, -1, -1, {kTfcTwoControls}},
      {{"#TFC=0,0"}, true, {0, 0}, -1, -1, {kTfcNoText}},
      {{"#TFC=0,0"}, false, {0, 0}, -1, -1, {}},  // a dialog has no text cell to miss
      {{"#TFC=1,2,1"}, true, {1, 2}, 0, 1, {kTfcTwoTexts}},
      {{"#TFC=2,1,2"}, true, {2, 1}, 1, 0, {kTfcTwoIcons}},
      {{"#TFC=-3,0,-3,1,150,150,7"}, true, {-3, 0, -3, 1, 150}, 3, -1, {kTfcTwoChoices}},
      // Values run on over the key's lines; fractions are cut toward zero.
      {{"#TFC=0,1.9", "#TFC=2.5,-0.5"}, true, {0, 1, 2, 0}, 1, 2, {}},
      {{}, true, {}, -1, -1, {kTfcNoText}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lines.empty() ? "no key" : c.lines[0]);
    std::vector<int32_t> roles = {9};
    int32_t text = 7, icon = 7;
    HHtxFile::ReadTfc(File(c.lines), roles, text, icon, c.report);
    EXPECT_EQ(roles, c.roles);
    EXPECT_EQ(text, c.text);
    EXPECT_EQ(icon, c.icon);
    EXPECT_EQ(Log(), c.log);
  }
}

TEST_F(WindowKeys, WindowKeys) {
  struct Case {
    std::vector<const char*> lines;
    HHtxFile::Area area;
    int32_t origin_x, origin_y;
    HHtxFile::Icon icon;
    size_t log_lines;
  };
  const HHtxFile::Area screen{0, 0, 640, 480, 0x00ADDEFF};
  const HHtxFile::Icon icon{};  // mode 0 at (0, 0), animations 0 and 1
  const HHtxFile::Icon fixedIcon{1, 100, 200, 0, 0, 1};
  const std::vector<Case> cases = {
      {{}, screen, 0, 0, icon, 0},
      {{"#TXA=10,20,300,100"}, {10, 20, 300, 100, 0x00ADDEFF}, 0, 0, icon, 0},
      // Anchors: start, centre, end; centring truncates toward zero; any
      // other anchor is the start; the last record holds.
      {{"#TPS=1,2,10,-5,300,75"}, screen, 180, 400, icon, 0},
      {{"#TPS=0,0,5,6,1,1", "#TPS=2,1,-10,0,100,50"}, screen, 530, 215, icon, 0},
      {{"#TPS=3,-1,4,5,10,10"}, screen, 4, 5, icon, 0},
      {{"#TPS=1,1,0,0,641,481"}, screen, 0, 0, icon, 0},
      {{"#TIF=100,200"}, screen, 0, 0, fixedIcon, 0},
      {{"#TIP=3"}, screen, 0, 0, {0, 0, 0, 0, 3, 1}, 0},
      {{"#TIP=3,4"}, screen, 0, 0, {0, 0, 0, 0, 3, 4}, 0},
      {{"$THC=\"102030\""}, {0, 0, 640, 480, 0x00302010}, 0, 0, icon, 0},
      // A short "#TXA" gives the whole screen and ends every later key.
      {{"#TXA=10,20,300", "#TPS=0,0,5,5,1,1", "#TIF=1,2", "$THC=\"102030\""}, screen, 0, 0, icon, 1},
      // A short record of a later key keeps what came before it.
      {{"#TPS=0,0,5,5,1,1,0,0,7", "#TIF=1,2"}, screen, 5, 5, icon, 1},
      {{"#TIF=100", "#TIP=7"}, screen, 0, 0, icon, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lines.empty() ? "no key" : c.lines[0]);
    HCellControl control;
    HTextControl text;
    HHtxFile::Area area{1, 2, 3, 4, 5};
    HHtxFile::Icon got{0, 0, 0, 0, 0, 1};
    HHtxFile::ReadWindowKeys(File(c.lines), control, text, area, got);
    EXPECT_EQ(area.x, c.area.x);
    EXPECT_EQ(area.y, c.area.y);
    EXPECT_EQ(area.width, c.area.width);
    EXPECT_EQ(area.height, c.area.height);
    EXPECT_EQ(area.history_colour, c.log_lines ? 5u : c.area.history_colour);
    EXPECT_EQ(text.LayoutWidth(), c.area.width);
    EXPECT_EQ(control.OriginX(), c.origin_x);
    EXPECT_EQ(control.OriginY(), c.origin_y);
    EXPECT_EQ(got.mode, c.icon.mode);
    EXPECT_EQ(got.x, c.icon.x);
    EXPECT_EQ(got.y, c.icon.y);
    EXPECT_EQ(got.c_animation, c.icon.c_animation);
    EXPECT_EQ(got.n_animation, c.icon.n_animation);
    EXPECT_EQ(Log().size(), c.log_lines);
  }
}

TEST_F(WindowKeys, FormatsAndAnimationsReachTheTextAndTheCells) {
  HCellControl control;
  control.AddCells(3, 0);
  HTextControl text;
  HHtxFile::Area area;
  HHtxFile::Icon icon;
  // The text area also starts a new message history.
  rig_.history.AddToken(EndToken());
  HHtxFile::ReadWindowKeys(File({"#TXA=8,9,200,100", "$TDF=\"<SIZE=20><FEED=3><SPEED=0>\"", "#TBP=0,3,2,5"}),
                           control, text, area, icon);
  EXPECT_EQ(rig_.history.Count(), 1);
  EXPECT_EQ(text.DefaultCharFormat().size, 20);
  EXPECT_EQ(text.DefaultCharFormat().speed, 0);
  EXPECT_EQ(text.DefaultParagraphFormat().feed, 3);
  for (const auto& [cell, number] : {std::pair{0, 3}, std::pair{2, 5}}) {
    const HCellAnimationState* a = control.AnimationState(cell);
    ASSERT_NE(a, nullptr) << cell;
    EXPECT_EQ(a->animation_number, number);
    EXPECT_FALSE(a->stopped) << "played";
  }
  EXPECT_EQ(control.AnimationState(1), nullptr);
}

}  // namespace
}  // namespace hestrel
