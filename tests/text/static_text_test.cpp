// Static texts with the headless box font (a single-byte glyph 14 x 28 at
// size 28): the definition keys, following a variable, drawing only on a
// change, moving, hiding, the size estimate, the places of the items and
// the glyph cells a cell control makes from a character format.
#include "text/static_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "layers/cell_control.h"
#include "layers/layer.h"
#include "layers/layer_rig.h"
#include "platform/app/errlog.h"
#include "script/variables.h"
#include "text/format_glyph.h"
#include "text/hst_file.h"
#include "text/text_rig.h"

namespace hestrel {
namespace {

using platform::CDIBPlane32;

class StaticTexts : public test_tools::LayerRig {
 protected:
  void SetUp() override {
    LayerRig::SetUp();
    vars_.DefineSystemVariables();
    vars_.DefineGame("#sco", 1);
    SetScore(12);
  }
  void SetScore(int64_t v) { vars_.SetNumber({"#sco", 0}, v * kFixedOne); }

  // The positions of the item's glyph cells in draw order, "x,y" each.
  static std::vector<std::string> Glyphs(const HCellControl& c, const HStaticText& t) {
    std::vector<std::string> out;
    if (!t.IsDrawn()) return out;
    for (int32_t i = 0; i < c.CellCount(); ++i) {
      const HCellDrawState& s = *c.CellState(i);
      if (s.group_key == t.cell_key) out.push_back(std::to_string(s.x) + "," + std::to_string(s.y));
    }
    return out;
  }

  test_tools::TextRig rig_;
  HVar vars_;
};

TEST_F(StaticTexts, KeysGiveTextsPositionsAndHiddenItems) {
  HCellControl control;
  HHstFile hst(control);
  // The texts run over two lines; a negative item number is skipped, a
  // record cut short ends its key.
  const std::vector<const char*> lines = {
      "$STT=\"ab\",\"c\"", "$STT=\"de\"", "#STP=0,10,20,-1,5,5", "#STP=2,30,40,1,7",
      "#STH=1",
  };
  ASSERT_EQ(hst.LoadFromLines(lines), 0);
  const HStaticTextList& list = hst.Texts();
  ASSERT_EQ(list.Count(), 3);
  EXPECT_EQ(list.Item(0)->text, "ab");
  EXPECT_EQ(list.Item(2)->text, "de");
  EXPECT_EQ(Glyphs(control, *list.Item(0)), (std::vector<std::string>{"10,20", "24,20"}));
  EXPECT_EQ(Glyphs(control, *list.Item(1)), std::vector<std::string>{}) << "#STH=1 hides item 1";
  EXPECT_EQ(list.Item(1)->x, 0) << "the short record set nothing";
  EXPECT_EQ(Glyphs(control, *list.Item(2)), (std::vector<std::string>{"30,40", "44,40"}));
  EXPECT_EQ(control.CellCount(), 3 + 4);
  EXPECT_EQ(control.SlotCount(), 4);

  // Shown later, it draws at the next update; hidden again, its cells go.
  hst.SetStaticTextShow(1, true);
  hst.UpdateStaticTexts();
  EXPECT_EQ(Glyphs(control, *list.Item(1)), std::vector<std::string>{"0,0"});
  hst.SetStaticTextShow(1, false);
  hst.UpdateStaticTexts();
  EXPECT_FALSE(list.Item(1)->IsDrawn());
  EXPECT_EQ(control.CellCount(), 3 + 4);
  EXPECT_EQ(control.SlotCount(), 4);
}

TEST_F(StaticTexts, FollowAVariableAndDrawOnlyWhenItChanges) {
  HCellControl control;
  HStaticTextList list;
  list.Bind(&control);
  list.SetText(0, "Score {#sco}");
  list.SetPosition(0, 100, 50);
  list.AddPlaces(1);
  list.UpdateAll(&vars_);
  const HStaticText& item = *list.Item(0);
  ASSERT_EQ(control.SlotCount(), 8);  // "Score 12"
  ASSERT_EQ(control.CellCount(), 9);
  // A mark in the first glyph's picture stays while nothing is drawn again.
  control.SetCgPixel(0, 0, 0, 0x12345678);
  list.UpdateAll(&vars_);
  EXPECT_EQ(control.SlotCount(), 8);
  EXPECT_EQ(control.GetCgPixel(0, 0, 0), 0x12345678u) << "the same value draws once";

  // Only the position changed: the cells move and keep their pictures.
  list.SetPosition(0, 110, 57);
  list.UpdateAll(&vars_);
  EXPECT_EQ(control.GetCgPixel(0, 0, 0), 0x12345678u);
  EXPECT_EQ(Glyphs(control, item).front(), "110,57");
  EXPECT_EQ(Glyphs(control, item).back(), "208,57");

  SetScore(345);
  list.UpdateAll(&vars_);
  EXPECT_EQ(control.SlotCount(), 9);
  EXPECT_EQ(control.CellCount(), 10);
  EXPECT_NE(control.GetCgPixel(0, 0, 0), 0x12345678u) << "a new value draws again";
  EXPECT_EQ(Glyphs(control, item).back(), "222,57");
  EXPECT_EQ(control.CellCount() - 1, static_cast<int32_t>(Glyphs(control, item).size()));
}

TEST_F(StaticTexts, TheSizeCountsTheEndTokenBelowTheLastLine) {
  struct Case {
    const char* text;
    int32_t w, h;
  } cases[] = {
      {"ab", 42, 57},           // the end token's 28 below the line top 29
      {"a<BR>b", 28, 86},       // two lines of 28 + 1, then 28
      {"<SIZE=40>a", 40, 69},   // a line of 40 + 1, then the default 28
      {"", 0, 0},
      {"ab", 42, 57},
  };
  HCellControl control;
  HStaticTextList list;
  list.Bind(&control);
  list.AddPlaces(1);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    list.SetText(0, c.text);
    list.UpdateAll(&vars_);
    int32_t w = -1, h = -1;
    list.GetSize(0, w, h);
    EXPECT_EQ(w, c.w);
    EXPECT_EQ(h, c.h);
  }
  // After "" nothing was left drawn; the last "ab" drew two glyphs anew.
  EXPECT_EQ(control.CellCount(), 3);
}

TEST_F(StaticTexts, FileOperationsReachOnlyItsItemsAndTheListGrows) {
  HCellControl control;
  HHstFile hst(control);
  const std::vector<const char*> lines = {"$STT=\"a\",\"b\",\"c\""};
  hst.LoadFromLines(lines);
  hst.SetStaticText(5, "x");
  hst.SetStaticTextPosition(-1, 1, 1);
  int32_t w = -1, h = -1;
  hst.GetStaticTextSize(7, w, h);
  EXPECT_EQ(w, -1);
  EXPECT_EQ(hst.Texts().Count(), 3);
  hst.GetStaticTextSize(2, w, h);
  EXPECT_EQ(w, 28);

  HStaticTextList list;
  list.Bind(&control);
  list.SetText(5, "x");
  EXPECT_EQ(list.Count(), 6);
  EXPECT_EQ(list.Item(4)->text, "");
  EXPECT_EQ(list.Item(5)->control, &control);
  list.SetText(-1, "x");
  platform::ErrorLog::Clear();
  list.SetPosition(HStaticTextList::kMaxItems, 1, 1);
  EXPECT_EQ(list.Count(), 6);
  EXPECT_EQ(platform::ErrorLog::History().size(), 1u);
}

TEST_F(StaticTexts, EachNewCellIsThePlaceOfItsItemBeforeWhichItsGlyphsDraw) {
  // The control already holds two cells of another object of the set.
  HCellControl control;
  control.AddCells(2, 0);
  HHstFile hst(control);
  const std::vector<const char*> lines = {"$STT=\"ab\",\"c\""};
  hst.LoadFromLines(lines);
  const HStaticText& first = *hst.Texts().Item(0);
  const HStaticText& second = *hst.Texts().Item(1);
  // Cells: the two others, a, b, the first place, c, the second place.
  ASSERT_EQ(control.CellCount(), 7);
  EXPECT_EQ(control.FindCellByHandle(first.place), 4);
  EXPECT_EQ(control.FindCellByHandle(second.place), 6);
  EXPECT_EQ(control.CellState(2)->group_key, first.cell_key);
  EXPECT_EQ(control.CellState(3)->group_key, first.cell_key);
  EXPECT_EQ(control.CellState(5)->group_key, second.cell_key);
  EXPECT_NE(first.cell_key, second.cell_key);
  EXPECT_NE(first.cg_key, second.cg_key);
}

TEST_F(StaticTexts, ItemsThatDrawNoGlyphKeepNoKeysAndAMissingPlaceDrawsNothing) {
  HCellControl control;
  HStaticTextList list;
  list.Bind(&control);
  list.SetText(0, "<B>");  // tags only: no glyph
  list.SetText(1, "x");
  list.SetText(2, "y");
  list.AddPlaces(3);
  list.SetPlace(2, 9999);  // no such cell
  list.UpdateAll(&vars_);
  EXPECT_FALSE(list.Item(0)->IsDrawn());
  EXPECT_FALSE(list.Item(2)->IsDrawn());
  ASSERT_TRUE(list.Item(1)->IsDrawn());
  // Item 0 drawing nothing again must not take item 1's glyph.
  list.SetText(0, "<I>");
  list.UpdateAll(&vars_);
  EXPECT_EQ(Glyphs(control, *list.Item(1)), std::vector<std::string>{"0,0"});
  EXPECT_EQ(control.CellCount(), 4);
}

TEST_F(StaticTexts, BindingAgainRemovesTheDrawings) {
  HCellControl control;
  HStaticTextList list;
  list.Bind(&control);
  list.SetText(0, "abc");
  list.AddPlaces(1);
  list.UpdateAll(&vars_);
  ASSERT_EQ(control.SlotCount(), 3);
  list.Bind(&control);
  EXPECT_EQ(list.Count(), 0);
  EXPECT_EQ(control.SlotCount(), 0);
  EXPECT_EQ(control.CellCount(), 1) << "the place cell stays with the control";
}

TEST_F(StaticTexts, ASlotShowsTheRenderedGlyphOfAFormat) {
  HCellControl control;
  control.AddCgSlots(2, 0);
  control.AddCells(2, 0);
  HCharFormat f;
  f.glyph = "\x82\xA0";  // あ, with an outline and the shadow at 3, 5
  f.outline = 1;
  f.shadow = 1;
  f.shadow_dx = 3;
  f.shadow_dy = 5;
  f.fade_in = 1;
  control.SetCgFromGlyph(0, HFormatGlyph(f));
  control.SetCell(0, 0, 0, 0);
  int32_t w = 0, h = 0;
  f.MeasureGlyph(w, h);
  const HCell& slot = *control.Slot(0);
  EXPECT_EQ(w, 28 + 4);
  EXPECT_EQ(h, 28 + 6);
  EXPECT_EQ(slot.width, w);
  EXPECT_EQ(slot.height, h);
  EXPECT_EQ(f.glyph_right, w) << "the format took the rectangle drawn";
  CDIBPlane32 expected;
  expected.CreateAndClear(w, h);
  expected.SetAlphaFlag(true);
  HCharFormat copy = f;
  copy.DrawGlyph(expected);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) ASSERT_EQ(slot.surface->GetPixel(x, y), expected.GetPixel(x, y)) << x << "," << y;
  }
  EXPECT_NE(slot.surface->GetPixel(1, 1), 0u) << "the glyph's corner is drawn";
  EXPECT_TRUE(control.CellState(0)->fade);

  f.fade_in = 0;
  control.SetCgFromGlyph(1, HFormatGlyph(f));
  control.SetCell(1, 1, 0, 0);
  EXPECT_FALSE(control.CellState(1)->fade);
}

}  // namespace
}  // namespace hestrel
