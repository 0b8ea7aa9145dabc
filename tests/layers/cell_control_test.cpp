/*
 * Checks the cell control through its public calls: slots hold pictures with default drawing
 * settings, cells show a slot at a place on the screen, and the outcome is read back from return
 * values, cell states, the screen and the error log. The usual path is AddCgSlots, a call that
 * fills the slot, AddCells, then SetCell, which hands the slot's defaults to the cell. Changes and
 * fades leave their marks in dirty_, which belongs to the fixture and not to the control, so tests
 * clear it between steps to see one step's marks alone.
 */
#include "layers/cell_control.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "core/texts.h"
#include "layers/layer_rig.h"

namespace hestrel {
namespace {

using platform::Rect;

// Turns the control's cells and the rig's dirty tiles into short strings, so one EXPECT_EQ
// compares a whole order or area and a failure prints both sides in full.
class CellControl : public test_tools::LayerRig {
 protected:
  // The cells' ids in index order, as "id id ...".
  static std::string Ids(const HCellControl& c) {
    // A space follows each id, the last one too, so the expected strings end in a space; a control
    // without cells gives "".
    std::string out;
    for (int32_t i = 0; i < c.CellCount(); ++i) out += std::to_string(c.GetCellHandle(i)) + " ";
    return out;
  }
  // The marked tiles' box, in tiles: "left,top-right,bottom" (inclusive), "" for none.
  std::string Marked() {
    // Tiles are 40 pixels wide and high. The box's right and bottom are exclusive, hence the - 1:
    // {200,120,320,200} prints as "5,3-7,4".
    const Rect b = dirty_.GetBoundingBox();
    // An empty box has no positive right edge. Without this exit {0,0,0,0} would print as
    // "0,0--1,-1".
    if (b.right <= 0) return "";
    char text[64];
    std::snprintf(text, sizeof text, "%d,%d-%d,%d", b.left / 40, b.top / 40, b.right / 40 - 1, b.bottom / 40 - 1);
    return text;
  }
};

// Ids and indexes are separate: ids start at 1 and stay with their cell, while indexes shift when
// cells are inserted or removed. NewCellGroupKey gives the lowest key not in use, so groups 0, 1
// and 3 lead to 2.
TEST_F(CellControl, SlotAndCellBookkeeping) {
  struct Case {
    const char* name;
    std::function<int32_t(HCellControl&)> run;  // the result of the last operation
    int32_t result;
    const char* ids;  // afterwards
  };
  const Case cases[] = {
      {"AddCgSlots returns the first new index",
       [](HCellControl& c) { c.AddCgSlots(2, 0); return c.AddCgSlots(3, 1); }, 2, ""},
      {"AddCgSlots of none", [](HCellControl& c) { return c.AddCgSlots(0, 0); }, -1, ""},
      {"AddCells returns the last new index",
       [](HCellControl& c) { c.AddCells(2, 0); return c.AddCells(3, 0); }, 4, "1 2 3 4 5 "},
      {"AddCells of none", [](HCellControl& c) { return c.AddCells(-1, 0); }, -1, ""},
      // Each new cell goes in at the start index: the first made ends last.
      {"DrawInsert before the only cell",
       [](HCellControl& c) { c.AddCells(1, 0); return c.DrawInsert(0, 2, 0); }, 2, "3 2 1 "},
      {"DrawInsert at the cell count fails",
       [](HCellControl& c) { c.AddCells(1, 0); return c.DrawInsert(1, 2, 0); }, 0, "1 "},
      {"DrawInsert of none", [](HCellControl& c) { c.AddCells(1, 0); return c.DrawInsert(0, 0, 0); }, 0, "1 "},
      {"a freed id is given again",
       [](HCellControl& c) {
         // Ids 1, 2 and 3 are given out, and removing group 7 takes away id 2 and leaves "1 3 ".
         // The next cell gets the free id 2 but goes to the end, at index 2, which is the result.
         c.AddCells(1, 0);
         c.AddCells(1, 7);
         c.AddCells(1, 0);
         c.RemoveCellGroup(7);
         return c.AddCells(1, 0);
       },
       2, "1 3 2 "},
      {"FindCellByHandle after inserts",
       [](HCellControl& c) {
         // Ids 1 and 2 exist, then id 3 is inserted at index 1 and pushes id 2 to index 2. The
         // lookup has to return that new index.
         c.AddCells(2, 0);
         c.DrawInsert(1, 1, 0);
         return c.FindCellByHandle(2);
       },
       2, "1 3 2 "},
      {"FindCellByHandle of no cell", [](HCellControl& c) { c.AddCells(2, 0); return c.FindCellByHandle(5); }, -1,
       "1 2 "},
      {"group keys start at 0",
       [](HCellControl& c) { c.AddCells(1, 0); c.AddCells(1, 1); c.AddCells(1, 3); return c.NewCellGroupKey(); }, 2,
       "1 2 3 "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The log and the control start afresh for each case, so neither messages nor ids carry over
    // from the case before.
    platform::ErrorLog::Clear();
    HCellControl control;
    EXPECT_EQ(c.run(control), c.result);
    EXPECT_EQ(Ids(control), c.ids);
  }
  // The last case inserts nothing and the log was cleared before it, so the count starts at 0 for
  // the failing insert below.
  EXPECT_EQ(Logged(kDrawInsertOutOfRange), 0);
  HCellControl control;
  control.AddCells(1, 0);
  // With one cell the only valid start index is 0; index 1 equals the count and is refused with a
  // message.
  control.DrawInsert(1, 1, 0);
  EXPECT_EQ(Logged(kDrawInsertOutOfRange), 1);
}

// A surface lives as long as a slot holds it, and loading a name that another slot already shows
// takes that slot's surface instead of reading the file again. loads_ lists the reads, so it tells
// sharing from a second load.
TEST_F(CellControl, SlotsNamingOneFileShareOneSurface) {
  AddPicture("a.bmp", 4, 4, 0x112233);
  AddPicture("b.bmp", 2, 2, 0x445566);
  HCellControl control;
  control.AddCgSlots(3, 0);
  control.LoadCgFile(0, "a.bmp");
  control.LoadCgFile(1, "a.bmp");
  EXPECT_EQ(loads_, std::vector<std::string>{"a.bmp"});
  EXPECT_EQ(control.Slot(0)->surface, control.Slot(1)->surface);
  // A weak pointer watches the surface without owning it; a shared one would keep it alive and
  // spoil the check that it is destroyed.
  std::weak_ptr<platform::CDIBPlane32> shared = control.Slot(0)->surface;

  // Another file in slot 0 leaves slot 1's picture as it was.
  control.LoadCgFile(0, "b.bmp");
  // Pixel (3, 3) exists in the 4 x 4 picture but not in the 2 x 2 one, so this also shows that the
  // shared surface was not refilled in place. The mask drops the top byte.
  EXPECT_EQ(control.Slot(1)->surface->GetPixel(3, 3) & 0xFFFFFF, 0x112233u);
  EXPECT_FALSE(shared.expired());
  control.LoadCgFile(1, "b.bmp");
  EXPECT_TRUE(shared.expired()) << "the last slot of a.bmp destroys its surface";
  EXPECT_EQ(loads_.size(), 2u);

  // A file that cannot be read keeps its name and an empty surface, which a
  // later slot of the name shares; names differing in case are other files.
  control.LoadCgFile(2, "missing.bmp");
  EXPECT_EQ(Logged(std::string("missing.bmp") + kPictureNotFound), 1);
  control.LoadCgFile(0, "missing.bmp");
  // The failed read is remembered through the slot that keeps it, so slot 0 takes the same empty
  // surface and no second read is tried.
  EXPECT_EQ(control.Slot(0)->surface, control.Slot(2)->surface);
  EXPECT_TRUE(control.Slot(0)->surface->IsEmpty());
  control.LoadCgFile(1, "B.bmp");
  // The four reads are a.bmp, b.bmp, missing.bmp and B.bmp. Slot 1 still showed b.bmp when B.bmp
  // was asked for, so a lookup that ignored case would have stopped at three.
  EXPECT_EQ(loads_.size(), 4u);

  // Boxes are never shared.
  control.CreateCgBox(0, 8, 8, 0x00FF0000, false);
  control.CreateCgBox(1, 8, 8, 0x00FF0000, false);
  EXPECT_NE(control.Slot(0)->surface, control.Slot(1)->surface);
}

// Each change has to mark both where the cell was and where it is now, or the old image would stay
// on the screen. Marked() gives one box around both areas.
TEST_F(CellControl, ChangesMarkTheOldAndTheNewArea) {
  HCellControl control;
  control.AddCgSlots(1, 0);
  control.CreateCgBox(0, 30, 30, 0, false);
  control.AddCells(1, 0);
  EXPECT_EQ(Marked(), "") << "a cell without a picture marks nothing";
  control.SetCell(0, 0, 0, 0);
  EXPECT_EQ(Marked(), "0,0-0,0");
  dirty_.Clear();
  control.SetCell(0, 0, 400, 300);
  // The 30 x 30 box leaves tile (0, 0) and lands on x 400 to 429 and y 300 to 329, which is tile
  // column 10 and rows 7 and 8.
  EXPECT_EQ(Marked(), "0,0-10,8");
  dirty_.Clear();

  // The origin moves every cell; a clip set before stays where it was.
  const Rect clip{0, 0, 20, 20};
  control.SetCellClip(0, &clip);
  dirty_.Clear();
  // The cell at (400, 300) now shows at (0, 0), so the marks cover the same two areas as the move
  // before, in the other direction.
  control.SetOrigin(-400, -300);
  EXPECT_EQ(Marked(), "0,0-10,8");
  EXPECT_EQ(ShowRect(*control.CellState(0)->clip), ShowRect(clip));

  // Marking ignores the clip and follows the own size.
  dirty_.Clear();
  control.SetCellSize(0, 100, 10);
  // A width of 100 reaches tile column 2 although the clip ends at 20. The height of 10 stays in
  // row 0.
  EXPECT_EQ(Marked(), "0,0-2,0");
  // Clearing the size or the clip marks the area it now has.
  dirty_.Clear();
  control.SetCell(0, 0, 600, 440);  // (200, 140) on the screen
  dirty_.Clear();
  control.ClearCellSize(0);
  // The old 100 x 10 area at (200, 140) gives columns 5 to 7, the picture's own 30 x 30 gives rows
  // 3 and 4, and the box joins them. That column 7 is marked also shows that SetCell keeps a
  // cell's own size.
  EXPECT_EQ(Marked(), "5,3-7,4");
  dirty_.Clear();
  control.SetCellClip(0, nullptr);
  EXPECT_EQ(Marked(), "5,3-5,4");
}

// A fade adds its step to the level on each Update and holds the level within 0 to 255. Reaching
// 255 ends it, while reaching 0 does not.
TEST_F(CellControl, FadesStepOncePerFrameAndMarkTheirCell) {
  struct Case {
    const char* name;
    bool perPixel;
    uint32_t drawType;
    bool alpha;
    int32_t value, step, frames;
    int32_t level;  // after the frames
    bool running;
  };
  // Fade-in: 15 * 16 = 240, and the 16th step would give 256, so it is held at 255. Fade-out: 40,
  // 24, 8, then -8 is held at 0 and the fade keeps running.
  const Case cases[] = {
      {"fade-in of step 16 is 240 after 15 frames", false, 0, false, 0, 16, 15, 240, true},
      {"and ends at 255 on the 16th", false, 0, false, 0, 16, 16, 255, false},
      {"a fade-out stays at 0 and goes on", false, 0, false, 40, -16, 5, 0, true},
      {"additive cells do not fade", false, 1, false, 0, 16, 3, 0, true},
      {"alpha stops the fade of a plain picture", false, 0, true, 0, 16, 3, 0, true},
      {"but not of a per-pixel alpha picture", true, 0, true, 0, 16, 3, 48, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HCellControl control;
    control.AddCgSlots(1, 0);
    control.CreateCgBox(0, 10, 10, 0x80FFFFFF, c.perPixel);
    control.SetCgDrawType(0, c.drawType);
    control.SetCgFade(0, c.value, c.step);
    control.AddCells(1, 0);
    control.SetCell(0, 0, 100, 100);
    if (c.alpha) control.SetCellAlpha(0, 128);
    for (int i = 0; i < c.frames; ++i) {
      // Clearing before each Update leaves only the last frame's marks for the check after the
      // loop.
      dirty_.Clear();
      control.Update(1);
    }
    EXPECT_EQ(control.CellState(0)->fade_value, c.level);
    EXPECT_EQ(control.CellState(0)->fade, c.running);
    // The rule of the table in one expression: draw type 0, and either no alpha or a per-pixel
    // picture. A cell at (100, 100) of 10 x 10 lies in tile (2, 2), and it is marked even when the
    // level no longer changes.
    const bool stepped = c.drawType == 0 && (!c.alpha || c.perPixel);
    EXPECT_EQ(Marked(), stepped ? "2,2-2,2" : "");
  }
}

TEST_F(CellControl, HiddenControlDrawsNothingButStillUpdates) {
  UseScreen(40, 40, 0xFF0000FF);
  HCellControl control;
  control.AddCgSlots(1, 0);
  control.CreateCgBox(0, 10, 10, 0x00FF0000, false);
  control.SetCgFade(0, 0, 16);
  control.AddCells(1, 0);
  control.SetCell(0, 0, 0, 0);
  control.SetVisible(false);
  const std::vector<platform::Pixel> before = ScreenPixels();
  // Update comes before Draw because at level 0 the box would blend to nothing and the screen
  // could not tell hidden from shown. After one step the level is 16, which would tint the screen
  // red.
  control.Update(1);
  control.Draw();
  EXPECT_EQ(ScreenPixels(), before);
  EXPECT_EQ(control.CellState(0)->fade_value, 16);
}

TEST_F(CellControl, IndexesFromScriptsAndFilesAreChecked) {
  HCellControl control;
  control.AddCgSlots(1, 0);
  control.AddCells(1, 0);
  control.SetCgOffset(5, 1, 1);
  control.MoveCell(3, 1, 1);
  control.SetCellAlpha(-1, 10);
  control.SetCell(9, 0, 0, 0);  // ignored without a message
  control.SetCellPicture(0, 4);
  // The three messages come from SetCgOffset, MoveCell and SetCellAlpha. A bad slot given to
  // SetCellPicture is ignored silently, like the bad cell given to SetCell.
  EXPECT_EQ(platform::ErrorLog::History().size(), 3u);
  // Ids start at 1, so 0 can stand for "no cell"; a slot index starts at 0, so there -1 means
  // none.
  EXPECT_EQ(control.GetCellHandle(9), 0);
  EXPECT_EQ(control.CellSlot(0), -1);
}

TEST_F(CellControl, SlotDefaultsReachTheCellThatShowsIt) {
  HCellControl control;
  control.AddCgSlots(1, 0);
  control.CreateCgBox(0, 10, 10, 0, false);
  control.SetCgColorKeyRgb(0, 0x123456);
  control.SetCgColorKeyOn(0, true);
  control.SetCgDrawType(0, 2);
  control.SetCgEffect(0, 5, 0xABCDEF);
  control.AddCells(1, 4);
  // Set before the cell gets its picture, to show that neither SetCell nor SetCellPicture
  // overwrites the alpha with slot defaults.
  control.SetCellAlpha(0, 77);
  control.SetCell(0, 0, 10, 20);
  control.SetCellPicture(0, 0);  // back to the defaults' position
  const HCellDrawState& s = *control.CellState(0);
  EXPECT_EQ(s.x, 0);
  EXPECT_EQ(s.y, 0);
  EXPECT_TRUE(s.color_key);
  EXPECT_FALSE(s.key_by_pixel);
  EXPECT_EQ(s.key_rgb, 0x123456u);
  EXPECT_EQ(s.draw_type, 2u);
  EXPECT_EQ(s.effect_value, 5);
  EXPECT_EQ(s.effect_color, 0xABCDEFu);
  // The cell's own: alpha, group and id.
  EXPECT_TRUE(s.alpha);
  EXPECT_EQ(s.alpha_value, 77);
  EXPECT_EQ(s.group_key, 4);
  EXPECT_EQ(s.id, 1);
  control.SetCellAlpha(0, HCellControl::kAlphaOff);
  EXPECT_FALSE(control.CellState(0)->alpha);
}

// Coordinates count from the source rectangle's corner, but filling is cut at the surface's edges
// and not at the rectangle's.
TEST_F(CellControl, PixelOperationsWorkFromTheSourceRectanglesCorner) {
  HCellControl control;
  control.AddCgSlots(4, 0);
  control.CreateCgBox(0, 8, 8, 0x00000000, false);
  control.CreateCgBox(1, 8, 8, 0x00000000, false);
  const Rect part{2, 2, 6, 6};
  control.SetCgSourceRect(0, &part);
  // [1, 3) x [1, 3) of the part is [3, 5) x [3, 5) of the surface; the rest
  // of the rectangle lies outside and is cut.
  control.FillCgRect(0, 1, 1, 3, 3, 0x00FF0000);
  // With the corner at (2, 2) this starts at x = -8 and y = 7, so after the cut only row 7 is
  // filled, over its full width.
  control.FillCgRect(0, -10, 5, 100, 100, 0x0000FF00);
  const platform::CDIBPlane32& a = *control.Slot(0)->surface;
  EXPECT_EQ(a.GetPixel(3, 3), 0x00FF0000u);
  EXPECT_EQ(a.GetPixel(4, 4), 0x00FF0000u);
  EXPECT_EQ(a.GetPixel(5, 5), 0u);
  EXPECT_EQ(a.GetPixel(0, 7), 0x0000FF00u);
  EXPECT_EQ(a.GetPixel(0, 6), 0u);
  // The copy's rectangle is taken from the source slot's corner, its place
  // from the destination slot's.
  const Rect from{1, 1, 2, 2};
  control.SetCgSourceRect(1, &part);
  // Reads (1, 1) from corner (2, 2), which is the red pixel (3, 3), and writes it to (0, 0) from
  // corner (2, 2) of slot 1.
  control.CopyCgRect(0, &from, 1, 0, 0);
  EXPECT_EQ(control.Slot(1)->surface->GetPixel(2, 2), 0x00FF0000u);
  EXPECT_EQ(control.Slot(1)->surface->GetPixel(3, 3), 0u);
  platform::CDIBPlane32 out;
  out.CreateAndClear(4, 4);
  const platform::Size twice{8, 8};
  control.DrawCgTo(0, out, 0, 0, nullptr);
  EXPECT_EQ(out.GetPixel(1, 1), 0x00FF0000u);
  EXPECT_EQ(out.GetPixel(0, 0), 0u);
  out.Clear(0);
  control.DrawCgTo(0, out, -4, -4, &twice);  // stretched: the part's (2, 2) at (0, 0), (3, 3) at (2, 2)
  EXPECT_EQ(out.GetPixel(0, 0), 0x00FF0000u);
  EXPECT_EQ(out.GetPixel(2, 2), 0u);

  // Bar and effect slots have no surface; a bar has a picture, an effect none.
  control.MakeBarCg(2, 30, 7);
  control.MakeEffectCg(3);
  // GetCgSize leaves its outputs alone for a slot without a picture, so callers must set them
  // first; the -1 shows that.
  int32_t w = -1, h = -1;
  control.GetCgSize(3, w, h);
  EXPECT_EQ(w, -1);
  control.GetCgSize(2, w, h);
  EXPECT_EQ(w, 640);
  EXPECT_EQ(control.Slot(2)->bar_width, 30);
  EXPECT_TRUE(control.Slot(3)->IsEffect());
  EXPECT_FALSE(control.Slot(2)->IsEffect());
  EXPECT_EQ(control.GetCgPixel(2, 0, 0), 0u);
}

// A glyph of 3 x 5 in one opaque colour that asks to be faded in; its values are easy to recognise
// in the slot.
class FadingGlyph : public HGlyphSource {
 public:
  void MeasureGlyph(int32_t& w, int32_t& h) const override { w = 3, h = 5; }
  void DrawGlyph(platform::CDIBPlane32& s) const override { s.Clear(0xFF112233); }
  bool FadesIn() const override { return true; }
};

TEST_F(CellControl, GlyphSlotsFadeInTheirCells) {
  HCellControl control;
  control.AddCgSlots(1, 0);
  // The glyph is a temporary that is gone after this statement, so the slot has to hold the drawn
  // picture by then.
  control.SetCgFromGlyph(0, FadingGlyph());
  control.AddCells(1, 0);
  control.SetCell(0, 0, 0, 0);
  const HCell& slot = *control.Slot(0);
  EXPECT_EQ(slot.width, 3);
  EXPECT_TRUE(slot.per_pixel_alpha);
  EXPECT_EQ(slot.surface->GetPixel(2, 4), 0xFF112233u);
  const HCellDrawState& s = *control.CellState(0);
  EXPECT_TRUE(s.fade);
  EXPECT_EQ(s.fade_value, 0);
  EXPECT_EQ(s.fade_step, 16);
  EXPECT_TRUE(s.color_key);
}

}  // namespace
}  // namespace hestrel
