// Layers: the two sets, showing and unloading, forwarding to the objects,
// and the layer manager's layers, roles and frame.
#include "layers/layer.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "layers/layer_manager.h"
#include "layers/layer_rig.h"
#include "platform/graphics/screen.h"
#include "platform/headless/headless.h"
#include "platform/platform.h"

namespace hestrel {
namespace {

using platform::Rect;

class Layer : public test_tools::LayerRig {
 protected:
  // Marked tiles' box as text; "" when nothing is marked.
  std::string Marked() {
    const Rect b = dirty_.GetBoundingBox();
    return b.right > 0 ? ShowRect(b) : "";
  }
};

TEST_F(Layer, LoadShowAndUnloadMoveTheSets) {
  Put("a.han", "#CGN=1\r\n");
  struct Case {
    const char* ops;  // p picture, h .han, t .htx, d .hdg; u unload next, s show, x unload shown
    int32_t shown, next, objects;
  };
  const Case cases[] = {
      {"", -1, -1, 0},
      {"s", -1, -2, 0},      // a new layer shows nothing
      {"ss", -1, -2, 0},     // and showing again changes nothing
      {"p", -1, 0, 1},
      {"ps", 0, -2, 1},
      {"phs", 1, -2, 2},     // both objects in the one shown set
      {"hsus", -1, -2, 0},   // showing an unloaded set empties the layer
      {"hsh", 1, 1, 2},
      {"hshs", 1, -2, 1},    // the old shown set is destroyed
      {"hh", -1, 1, 2},      // the earlier one stays until the set goes
      {"hhu", -1, -1, 0},
      {"pu", -1, -1, 0},
      {"psx", -1, -2, 0},
      {"ts", 3, -2, 1},      // a message window, empty: its file is missing
      {"ds", 5, -2, 0},      // nor a dialog loaded as a layer file
      {"pd", -1, 5, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ops);
    HLayer layer;
    for (const char* op = c.ops; *op; ++op) {
      switch (*op) {
        case 'p': layer.LoadLayerFile("<4*4:FF0000>"); break;
        case 'h': layer.LoadLayerFile("a.han"); break;
        case 't': layer.LoadLayerFile("w.htx"); break;
        case 'd': layer.LoadLayerFile("w.hdg"); break;
        case 'u': layer.UnloadNext(); break;
        case 's': layer.ShowNext(); break;
        case 'x': layer.UnloadShown(); break;
      }
    }
    EXPECT_EQ(layer.ShownKind(), c.shown);
    EXPECT_EQ(layer.NextKind(), c.next);
    EXPECT_EQ(layer.ObjectCount(), c.objects);
    // Every forwarded operation finds its object or answers for none.
    layer.CreateCells(1);
    layer.SetCellAlpha(0, 1);
    EXPECT_EQ(layer.SetButtonOn(0, true), 2);
    EXPECT_FALSE(layer.IsBusy());
    // A message window with no text answers that it has nothing to show.
    EXPECT_EQ(layer.StartInput(), c.shown == kKindHtx);
    EXPECT_FALSE(layer.IsBusy());
  }
}

TEST_F(Layer, KindsComeFromTheWholeLowerCaseExtension) {
  EXPECT_EQ(KindFromExtension("DATA\\A.HAN"), kKindHan);
  EXPECT_EQ(KindFromExtension("menu.Hbt"), kKindHbt);
  EXPECT_EQ(KindFromExtension("x.hanx"), kKindPicture);
  EXPECT_EQ(KindFromExtension("<190*96:0000FF:150>"), kKindPicture);
  EXPECT_EQ(KindFromExtension("han"), kKindPicture);
  EXPECT_EQ(KindFromExtensionName("HST"), kKindHst);
  EXPECT_EQ(KindFromExtensionName("han"), kKindHan);
  EXPECT_EQ(KindFromExtensionName(".han"), kKindPicture);
}

TEST_F(Layer, ObjectOperationsReachTheNextSetFirst) {
  const std::vector<const char*> lines = {"#CGN=1"};
  HLayer layer;
  // Nothing there: the answers for no object.
  int32_t w = -7, h = -7;
  EXPECT_EQ(layer.CreateCells(2), 1);
  EXPECT_EQ(layer.SetAnimationOffset(0, 1, 1), 1);
  EXPECT_EQ(layer.FillCgRect(0, 0, 0, 1, 1, 0), 1);
  EXPECT_EQ(layer.GetCgPixel(0, 0, 0), 0u);
  EXPECT_EQ(layer.GetAnimationState(0), -1);
  EXPECT_EQ(layer.UpdateStaticTexts(), 6);
  layer.GetImageSize(w, h);
  layer.GetCgSize(0, w, h);
  layer.GetStaticTextSize(0, w, h);
  EXPECT_EQ(w, -7);

  ASSERT_EQ(layer.LoadFromLines("han", lines), 0);  // A
  layer.ShowNext();
  ASSERT_EQ(layer.LoadFromLines("HAN", lines), 0);  // B, waiting in the next set
  EXPECT_EQ(layer.CreateCells(2), 0);
  layer.SetCellAlpha(0, 0x1FF);  // through the layer alpha is 8 bits: always on
  EXPECT_EQ(layer.NextControl().CellCount(), 2);
  EXPECT_EQ(layer.ShownControl().CellCount(), 0);
  EXPECT_TRUE(layer.NextControl().CellState(0)->alpha);
  EXPECT_EQ(layer.NextControl().CellState(0)->alpha_value, 0xFF);

  // A message window loaded into the same set: the next kind is 3, so the
  // shown A is reached again.
  layer.LoadLayerFile("w.htx");
  EXPECT_EQ(layer.CreateCells(3), 0);
  layer.SetCellAlpha(0, 7);
  EXPECT_EQ(layer.ShownControl().CellCount(), 3);
  EXPECT_EQ(layer.ShownControl().CellState(0)->alpha_value, 7);
  EXPECT_EQ(layer.NextControl().CellCount(), 2);
  EXPECT_EQ(layer.LoadFromLines("hst", lines), 0);
  EXPECT_EQ(layer.UpdateStaticTexts(), 0) << "the static texts in the next set answer";
  EXPECT_EQ(layer.LoadFromLines("bmp", lines), 1);
  EXPECT_EQ(layer.NextKind(), kKindHst);
}

TEST_F(Layer, AnimationOperationsReachTheAnimationSetOfTheNextSetFirst) {
  const std::vector<const char*> lines = {"#CGN=1", ":1", "@CWT 100000"};
  HLayer layer;
  layer.LoadFromLines("han", lines);  // A
  layer.CreateCells(1);
  layer.ShowNext();
  layer.LoadFromLines("han", lines);  // B, waiting in the next set
  layer.CreateCells(1);
  HCellControl& a = layer.ShownControl();
  HCellControl& b = layer.NextControl();

  layer.StartAnimation(0, 1);  // set and played on the same object
  ASSERT_NE(b.AnimationState(0), nullptr);
  EXPECT_FALSE(b.AnimationState(0)->stopped);
  EXPECT_EQ(a.AnimationState(0), nullptr);
  EXPECT_EQ(layer.GetAnimationState(0), 0);

  // A message window loaded into the same set: the shown A is reached.
  layer.LoadLayerFile("w.htx");
  layer.SetAnimation(0, 1);
  EXPECT_TRUE(a.AnimationState(0)->stopped);
  EXPECT_EQ(layer.GetAnimationState(0), -kFixedOne);
  layer.PlayAnimation(0);
  EXPECT_EQ(layer.GetAnimationState(0), 0);
  layer.PauseAnimation(0);
  EXPECT_TRUE(a.AnimationState(0)->paused);
  EXPECT_EQ(layer.SetAnimationOffset(0, 3, 4), 0);
  EXPECT_EQ(a.AnimationState(0)->current.offset_y, 4);
  layer.StopAnimation(0);
  EXPECT_FALSE(a.AnimationState(0)->paused);
  layer.QueueAnimation(0, 1);
  EXPECT_FALSE(a.AnimationState(0)->stopped);
  layer.SetAnimation(0, -1);
  EXPECT_EQ(a.AnimationState(0), nullptr);
  EXPECT_EQ(layer.GetAnimationState(0), -1);
  EXPECT_FALSE(b.AnimationState(0)->stopped) << "B was not touched";
}

TEST_F(Layer, PictureThenAnimationFileShareOneSet) {
  HLayer layer;
  layer.LoadLayerFile("<4*4:FF0000>");
  int32_t w = 0, h = 0;
  layer.GetImageSize(w, h);
  EXPECT_EQ(w, 4);
  // The .han's slot numbers are absolute: its slot-0 keys replace the picture.
  const std::vector<const char*> lines = {"#CGN=1", "$CGF=\"<2*2:00FF00>\"", "#ALL=0,0"};
  layer.LoadFromLines("han", lines);
  w = h = -1;
  layer.GetImageSize(w, h);
  EXPECT_EQ(w, -1) << "the next kind is 1 now";
  layer.ShowNext();
  HCellControl& shown = layer.ShownControl();
  EXPECT_EQ(shown.SlotCount(), 2);
  EXPECT_EQ(shown.CellCount(), 1);
  EXPECT_EQ(shown.Slot(0)->width, 2);
  EXPECT_EQ(shown.Slot(0)->surface->GetPixel(0, 0) & 0xFFFFFF, 0x00FF00u);
}

TEST_F(Layer, GeneratedBoxIsOneCellShowingAPerPixelAlphaSlot) {
  HLayer layer;
  layer.LoadLayerFile("<190*96:0000FF:150>");
  layer.ShowNext();
  HCellControl& c = layer.ShownControl();
  ASSERT_EQ(c.CellCount(), 1);
  ASSERT_EQ(c.CellSlot(0), 0);
  EXPECT_EQ(c.Slot(0)->width, 190);
  EXPECT_EQ(c.Slot(0)->height, 96);
  EXPECT_TRUE(c.Slot(0)->per_pixel_alpha);
}

TEST_F(Layer, ShowingMarksTheNewCellsAndDestroysTheOldSet) {
  HLayer layer;
  layer.LoadLayerFile("<30*30:FF0000>");
  layer.SetPosition(100, 100);
  dirty_.Clear();  // a frame passed between loading and showing
  layer.ShowNext();
  EXPECT_EQ(Marked(), "{80,80,160,160}");
  std::weak_ptr<platform::CDIBPlane32> old = layer.ShownControl().Slot(0)->surface;

  layer.LoadLayerFile("<10*10:00FF00>");
  dirty_.Clear();
  layer.ShowNext();
  EXPECT_EQ(Marked(), "{0,0,160,160}") << "the old cells' tiles and the new one's";
  EXPECT_TRUE(old.expired());
  EXPECT_EQ(layer.NextControl().SlotCount(), 0);
  EXPECT_EQ(layer.NextControl().OriginX(), 0) << "the old set's control is reset";
}

TEST_F(Layer, PositionGoesToTheNextSetElseTheShownOne) {
  HLayer layer;
  layer.SetPosition(5, 5);
  EXPECT_EQ(layer.NextControl().OriginX(), 0);
  EXPECT_EQ(layer.ShownControl().OriginX(), 0);
  layer.LoadLayerFile("<4*4>");
  layer.ShowNext();
  layer.SetPosition(7, 8);
  EXPECT_EQ(layer.ShownControl().OriginX(), 7);
  layer.LoadLayerFile("<4*4>");
  layer.SetPosition(9, 10);
  EXPECT_EQ(layer.NextControl().OriginY(), 10);
  EXPECT_EQ(layer.ShownControl().OriginY(), 8);
}

TEST_F(Layer, DialogFilesAreLoadedOnlyAsDialogs) {
  HLayer layer;
  EXPECT_EQ(layer.LoadDialog("a.han"), kKindHan);
  EXPECT_EQ(layer.NextKind(), kKindNone);
  EXPECT_NE(layer.LoadDialog("a.hdg"), 0);
  EXPECT_EQ(layer.ShownKind(), kKindNone);
  layer.SetDialogChoiceReport(true);
}

// ---- The manager ----

class LayerManager : public test_tools::ManagerRig {};

TEST_F(LayerManager, LayersAreMadeOnFirstUseUpToTheCap) {
  HLayerManager m;
  EXPECT_EQ(m.GetLayer(-1), nullptr);
  ASSERT_NE(m.GetLayer(10), nullptr);
  EXPECT_EQ(m.LayerCount(), 11);
  for (int32_t i = 0; i < 10; ++i) EXPECT_EQ(m.FindLayer(i), nullptr) << i;
  EXPECT_EQ(m.GetLayer(10), m.GetLayer(10));
  EXPECT_NE(m.GetLayer(HLayerManager::kMaxLayer), nullptr);
  EXPECT_EQ(m.GetLayer(HLayerManager::kMaxLayer + 1), nullptr);
  EXPECT_EQ(m.GetLayer(2000000000), nullptr);
  EXPECT_EQ(m.LayerCount(), HLayerManager::kMaxLayer + 1);
  EXPECT_EQ(platform::ErrorLog::History().size(), 2u);
  // The loops skip the holes.
  m.UnloadAll();
  m.StartTransition();
  m.Draw();
  EXPECT_FALSE(m.IsAnyLayerBusy());
}

TEST_F(LayerManager, FindLayerByKindPrefersTheRoleLayerShowingIt) {
  HLayerManager m;
  m.GetLayer(5)->LoadLayerFile("<4*4>");
  m.GetLayer(4)->LoadLayerFile("w.htx");
  m.GetLayer(6)->LoadLayerFile("v.htx");
  m.StartTransition();
  EXPECT_EQ(m.FindLayerByKind(kKindHtx), 6) << "no role: the highest";
  m.SetRoleLayer(kKindHtx, 4);
  EXPECT_EQ(m.FindLayerByKind(kKindHtx), 4);
  m.SetRoleLayer(kKindHtx, 5);  // shows a picture: passed over
  m.GetLayer(6)->UnloadShown();
  EXPECT_EQ(m.FindLayerByKind(kKindHtx), 4);
  EXPECT_EQ(m.FindLayerByKind(kKindHbt), -1);
  EXPECT_FALSE(m.StartInput(kKindHbt));
  m.SetRoleLayer(-1, 3);
  m.SetRoleLayer(10, 3);
  EXPECT_EQ(m.FindLayerByKind(kKindPicture), 5);
}

TEST_F(LayerManager, NormalFrameDrawsBottomUpAndPresentsTheChangedBox) {
  HLayerManager m;
  m.GetLayer(0)->LoadLayerFile("<640*480:000010>");
  m.StartTransition();
  m.Draw();
  ASSERT_EQ(window().PresentLog().size(), 1u);
  EXPECT_EQ(window().PresentLog()[0].w, 640);

  // Two overlapping boxes, the higher layer drawn last. Loading marks the
  // cells at the origin they had then (0, 0), placing them marks again.
  m.GetLayer(2)->LoadLayerFile("<30*30:00FF00>");
  m.GetLayer(2)->SetPosition(110, 110);
  m.GetLayer(1)->LoadLayerFile("<30*30:FF0000>");
  m.GetLayer(1)->SetPosition(100, 100);
  system_.rewind_request = system_.message_skip_request = true;
  m.StartTransition();
  m.Draw();
  const auto& last = window().PresentLog().back();
  EXPECT_EQ(ShowRect({last.x, last.y, last.x + last.w, last.y + last.h}), "{0,0,160,160}");
  EXPECT_EQ(window().WindowImage()[105 * 640 + 105] & 0xFFFFFF, 0xFF0000u);
  EXPECT_EQ(window().WindowImage()[120 * 640 + 120] & 0xFFFFFF, 0x00FF00u) << "the higher layer on top";
  EXPECT_EQ(window().WindowImage()[200 * 640 + 200] & 0xFFFFFF, 0x000010u);
  EXPECT_FALSE(system_.rewind_request);
  EXPECT_FALSE(system_.message_skip_request);

  // A clean frame draws nothing and presents nothing of the screen.
  g_screen_surface->Clear(0x123456);
  m.Draw();
  EXPECT_EQ(window().PresentLog().back().w, 0);
  EXPECT_EQ(window().WindowImage()[105 * 640 + 105] & 0xFFFFFF, 0xFF0000u);
  EXPECT_EQ(dirty_.GetBoundingBox().right, 0);
  m.RefreshIdle();
  EXPECT_EQ(window().PresentLog().back().w, 0);
}

}  // namespace
}  // namespace hestrel
