// Drawing cells into small screens, checked pixel by pixel against the
// blits' documented arithmetic.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/texts.h"
#include "layers/cell_control.h"
#include "layers/layer_rig.h"

namespace hestrel {
namespace {

using platform::Pixel;
using platform::Rect;

// (s * a + d * (255 - a) + 127) / 255 per channel.
Pixel Blend(Pixel s, Pixel d, int a) {
  // The top byte stays 0, as only the three colour channels are mixed.
  Pixel out = 0;
  for (int shift = 0; shift <= 16; shift += 8) {
    const int sc = (s >> shift) & 0xFF, dc = (d >> shift) & 0xFF;
    // Adding 127 before dividing rounds to the nearest value. Red 255 over 128 at 64 gives (16320
    // + 24448 + 127) / 255 = 160.
    out |= static_cast<Pixel>((sc * a + dc * (255 - a) + 127) / 255) << shift;
  }
  return out;
}

// Drawing touches only marked tiles, so tests that are not about marking go through DrawAll, which
// takes the tiles out of the question.
class CellDraw : public test_tools::LayerRig {
 protected:
  // One cell at (x, y) showing slot 0 of the control, everything marked, drawn.
  void DrawAll(HCellControl& control) {
    dirty_.Mark(0, 0, screen_.Width(), screen_.Height());
    control.Draw();
  }
};

// Each case draws a red 4 x 4 box with one black pixel in its corner. That corner shows what the
// key does, a red pixel shows the blend, and a pixel past the box shows that drawing stops at its
// edge.
TEST_F(CellDraw, PictureCellsByDrawTypeAlphaKeyAndFade) {
  constexpr Pixel kScreen = 0x8040C0, kRed = 0xFF0000, kKey = 0x000000;
  // Has a top byte set, so it cannot be mistaken for a 24-bit screen colour.
  constexpr Pixel kAny = 0xFFFFFFFF;  // not checked
  struct Case {
    const char* name;
    bool perPixel;
    uint32_t drawType;
    int alpha;  // -1 off
    bool key;
    int fade;  // -1 off
    Pixel atKey, atRed;  // the screen at the key pixel (0, 0) and at a red one (1, 1)
  };
  // Precedence for draw type 0 is alpha, then fade, then plain copy. Additive and subtractive
  // drawing use neither: red 0x80 + 0xFF is held at 0xFF, and 0x80 - 0xFF at 0. Black adds
  // nothing, so the key pixel keeps the screen with or without a key. The half transparent black
  // pixel gives Blend at 0x80, which is 0x402060.
  const Case cases[] = {
      {"copy", false, 0, -1, false, -1, kKey, kRed},
      {"keyed copy", false, 0, -1, true, -1, kScreen, kRed},
      {"alpha blend", false, 0, 128, false, -1, Blend(kKey, kScreen, 128), Blend(kRed, kScreen, 128)},
      {"keyed alpha blend", false, 0, 128, true, -1, kScreen, Blend(kRed, kScreen, 128)},
      {"fade blend", false, 0, -1, false, 64, Blend(kKey, kScreen, 64), Blend(kRed, kScreen, 64)},
      {"keyed fade blend", false, 0, -1, true, 64, kScreen, Blend(kRed, kScreen, 64)},
      {"alpha wins over the fade", false, 0, 200, false, 64, Blend(kKey, kScreen, 200), Blend(kRed, kScreen, 200)},
      {"alpha 0 is invisible", false, 0, 0, false, -1, kScreen, kScreen},
      {"additive saturates", false, 1, -1, false, -1, kScreen, 0xFF40C0},
      {"additive ignores alpha", false, 1, 10, true, 10, kScreen, 0xFF40C0},
      {"subtractive", false, 2, -1, false, -1, kScreen, 0x0040C0},
      // Per-pixel alpha pictures: the key plays no part; the red pixel is
      // opaque, the key pixel half transparent.
      {"per-pixel copy", true, 0, -1, true, -1, Blend(kKey, kScreen, 0x80), kRed},
      {"per-pixel alpha", true, 0, 100, false, -1, kAny, Blend(kRed, kScreen, 100)},
      {"per-pixel alpha wins over the fade", true, 0, 100, false, 30, kAny, Blend(kRed, kScreen, 100)},
      {"per-pixel fade", true, 0, -1, false, 30, kAny, Blend(kRed, kScreen, 30)},
      {"per-pixel additive draws nothing", true, 1, -1, false, -1, kScreen, kScreen},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    UseScreen(40, 40, kScreen);
    platform::ErrorLog::Clear();
    HCellControl control;
    control.AddCgSlots(1, 0);
    // The top byte makes the box opaque when it is a per-pixel alpha picture.
    control.CreateCgBox(0, 4, 4, 0xFF000000 | kRed, c.perPixel);
    // The source's top-left pixel is black (half transparent for alpha).
    control.SetCgPixel(0, 0, 0, c.perPixel ? 0x80000000 : kKey);
    control.SetCgDrawType(0, c.drawType);
    // The key is given as a place in the picture, so the colour to leave out is the one found at
    // (0, 0), the black pixel.
    control.SetCgColorKeyPixel(0, 0, 0);
    control.SetCgColorKeyOn(0, c.key);
    // No Update runs in this test, so the step of 1 has no effect and the fade is drawn at exactly
    // the level given.
    if (c.fade >= 0) control.SetCgFade(0, c.fade, 1);
    control.AddCells(1, 0);
    control.SetCell(0, 0, 0, 0);
    if (c.alpha >= 0) control.SetCellAlpha(0, c.alpha);
    DrawAll(control);
    if (c.atKey != kAny) {
      EXPECT_EQ(At(0, 0), c.atKey);
    }
    EXPECT_EQ(At(1, 1), c.atRed);
    EXPECT_EQ(At(4, 4), kScreen) << "nothing past the picture";
    EXPECT_TRUE(platform::ErrorLog::History().empty());
  }
}

// Both slots share one surface but have different keys. If the first cell's key stayed on the
// surface, the second row would come out like the first.
TEST_F(CellDraw, KeysAreSetOnTheSharedSurfaceForEachDraw) {
  UseScreen(40, 40, 0x0000FF);
  // Black, then red: a key colour with red and blue apart.
  AddPicture("a.bmp", 2, 1, {0x000000, 0xFF0000});
  HCellControl control;
  control.AddCgSlots(2, 0);
  control.LoadCgFile(0, "a.bmp");
  control.LoadCgFile(1, "a.bmp");
  control.SetCgColorKeyPixel(0, 0, 0);
  control.SetCgColorKeyOn(0, true);
  control.SetCgColorKeyRgb(1, 0x0000FF);  // red, in the Windows order the keys are kept in
  control.SetCgColorKeyOn(1, true);
  control.AddCells(2, 0);
  control.SetCell(0, 0, 0, 0);
  control.SetCell(1, 1, 0, 1);
  DrawAll(control);
  // Row 0 leaves out black and row 1 leaves out red; the blue screen shows through at (0, 0) and
  // (1, 1). A red key used without swapping its bytes would mean blue and leave the red pixel
  // drawn.
  EXPECT_EQ(At(0, 0), 0x0000FFu);
  EXPECT_EQ(At(1, 0), 0xFF0000u);
  EXPECT_EQ(At(0, 1), 0x000000u);
  EXPECT_EQ(At(1, 1), 0x0000FFu);
}

// An effect has no picture: it rewrites the screen pixels that lie under its rectangle, so the
// expected result is a function of the pixel that was there.
TEST_F(CellDraw, EffectsChangeTheScreenUnderTheirRectangle) {
  // Red follows x and green follows y, so a pixel changed at the wrong place is noticed. 39 * 6 =
  // 234 still fits a byte.
  auto gradient = [](int x, int y) { return static_cast<Pixel>((x * 6) << 16 | (y * 6) << 8 | 0x40); };
  struct Case {
    const char* name;
    uint32_t mode;
    uint32_t colour;  // Windows order
    int32_t value;
    Pixel (*inside)(Pixel);
  };
  // Colours are in Windows order, so 0x000080 adds to red and 0x400000 takes from blue. Inside the
  // rectangle x runs from 5 to 14 and red from 30 to 84, so the sum reaches at most 212; blue goes
  // from 0x40 to exactly 0.
  const Case cases[] = {
      {"fill paints red", 0, 0x0000FF, 0, [](Pixel) -> Pixel { return 0xFF0000; }},
      {"add", 1, 0x000080, 0, [](Pixel p) -> Pixel { return std::min<Pixel>(p + 0x800000, 0xFF0000) | (p & 0xFFFF); }},
      {"subtract", 2, 0x400000, 0, [](Pixel p) -> Pixel { return (p & 0xFFFF00) | ((p & 0xFF) - 0x40); }},
      {"negative", 3, 0, 0, [](Pixel p) -> Pixel { return ~p & 0xFFFFFF; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    UseScreen(40, 40, 0);
    for (int y = 0; y < 40; ++y) {
      for (int x = 0; x < 40; ++x) screen_.GetPixels()[y * 40 + x] = gradient(x, y);
    }
    HCellControl control;
    control.AddCgSlots(1, 0);
    control.MakeEffectCg(0);
    const Rect part{0, 0, 10, 10};
    // For an effect the source rectangle only gives the size: 10 x 10, placed by SetCell at (5,
    // 5), covers 5 to 14 both ways.
    control.SetCgSourceRect(0, &part);
    control.SetCgDrawType(0, c.mode);
    control.SetCgEffect(0, c.value, c.colour);
    control.AddCells(1, 0);
    control.SetCell(0, 0, 5, 5);
    DrawAll(control);
    for (int y = 0; y < 40; ++y) {
      for (int x = 0; x < 40; ++x) {
        const bool in = x >= 5 && x < 15 && y >= 5 && y < 15;
        // ASSERT ends the test at the first wrong pixel, where EXPECT could print up to 1600
        // failures.
        ASSERT_EQ(At(x, y), in ? c.inside(gradient(x, y)) : gradient(x, y)) << x << "," << y;
      }
    }
  }

  // A mosaic of blocks of 4 on the grid from (0, 0): each block's part inside
  // the rectangle is one colour, and nothing outside changes.
  UseScreen(40, 40, 0);
  // The largest value, 1599 * 977 = 1562223, fits in 24 bits, so all pixels differ and an
  // unchanged block cannot pass for one of a single colour.
  for (int i = 0; i < 1600; ++i) screen_.GetPixels()[i] = static_cast<Pixel>(i * 977);
  const std::vector<Pixel> before = ScreenPixels();
  HCellControl control;
  control.AddCgSlots(1, 0);
  control.MakeEffectCg(0);
  control.SetCgDrawType(0, 4);
  control.SetCgEffect(0, 4, 0);
  control.AddCells(1, 0);
  control.SetCell(0, 0, 0, 0);
  // Without a source rectangle the cell's own size bounds the effect. 10 is no multiple of 4, so
  // the last blocks are cut to a width or height of 2.
  control.SetCellSize(0, 10, 10);
  dirty_.Clear();
  DrawAll(control);
  for (int y = 0; y < 40; ++y) {
    for (int x = 0; x < 40; ++x) {
      if (x >= 10 || y >= 10) {
        ASSERT_EQ(screen_.GetPixel(x, y), before[y * 40 + x]) << x << "," << y;
      } else {
        // Integer division finds the block's first pixel: x = 9 gives 9 / 4 * 4 = 8.
        ASSERT_EQ(At(x, y), At(x / 4 * 4, y / 4 * 4)) << x << "," << y;
      }
    }
  }
  // Index 41 is pixel (1, 1) in rows of 40. Its old colour must have given way to the block's.
  EXPECT_NE(At(1, 1), before[41] & 0xFFFFFF);
}

// A mode that is not known draws nothing and is reported while drawing, once for each dirty
// rectangle the cell meets. Pictures and effects have separate messages, and the other one must
// stay away.
TEST_F(CellDraw, UnknownModesAreLoggedOncePerDirtyRectangle) {
  for (bool effect : {false, true}) {
    SCOPED_TRACE(effect ? "effect" : "picture");
    UseScreen(200, 40, 0);
    platform::ErrorLog::Clear();
    HCellControl control;
    control.AddCgSlots(1, 0);
    if (effect) {
      control.MakeEffectCg(0);
    } else {
      control.CreateCgBox(0, 200, 40, 0x00FFFFFF, false);
    }
    control.SetCgDrawType(0, 7);
    control.AddCells(1, 0);
    control.SetCell(0, 0, 0, 0);
    // Drops the marks the set-up made, so that only the two single-pixel marks below count.
    dirty_.Clear();
    dirty_.Mark(0, 0, 1, 1);
    // x = 120 lies in tile column 3, apart from column 0, so the two tiles stay separate
    // rectangles and give two messages.
    dirty_.Mark(120, 0, 1, 1);
    control.Draw();
    EXPECT_EQ(Logged(effect ? kUnknownEffectMode : kUnknownDrawMode), 2);
    EXPECT_EQ(Logged(effect ? kUnknownDrawMode : kUnknownEffectMode), 0);
    EXPECT_EQ(At(5, 5), 0u);
  }
}

// Clip and dirty tiles both limit drawing, and only pixels inside both may change. The picture and
// the effect paint the same red, so one expectation serves both.
TEST_F(CellDraw, ClippedCellChangesNothingOutsideClipAndDirtyTiles) {
  for (bool effect : {false, true}) {
    SCOPED_TRACE(effect ? "effect" : "picture");
    UseScreen(200, 120, 0x000010);
    HCellControl control;
    control.AddCgSlots(1, 0);
    if (effect) {
      control.MakeEffectCg(0);  // the whole screen, filled red
      control.SetCgEffect(0, 0, 0x0000FF);
    } else {
      control.CreateCgBox(0, 200, 120, 0xFF0000, false);
    }
    control.AddCells(1, 0);
    control.SetCell(0, 0, 0, 0);
    // The clip's edges fall inside tiles on purpose. What remains is [30, 40) x [10, 40) in the
    // first tile and [120, 150) x [80, 100) in the second.
    const Rect clip{30, 10, 150, 100};
    control.SetCellClip(0, &clip);
    dirty_.Clear();
    dirty_.Mark(0, 0, 1, 1);     // tile [0, 40) x [0, 40)
    dirty_.Mark(120, 80, 1, 1);  // tile [120, 160) x [80, 120)
    control.Draw();
    for (int y = 0; y < 120; ++y) {
      for (int x = 0; x < 200; ++x) {
        const bool inClip = x >= 30 && x < 150 && y >= 10 && y < 100;
        const bool inTiles = (x < 40 && y < 40) || (x >= 120 && x < 160 && y >= 80);
        ASSERT_EQ(At(x, y), inClip && inTiles ? 0xFF0000u : 0x000010u) << x << "," << y;
      }
    }
  }
}

TEST_F(CellDraw, EffectClipCutsTheRectangleOnce) {
  // An effect 100 wide at x = 50 whose clip starts at 60 changes exactly
  // the columns 60 to 149.
  UseScreen(640, 480, 0x102030);
  HCellControl control;
  control.AddCgSlots(1, 0);
  control.MakeEffectCg(0);
  const Rect part{0, 0, 100, 10};
  control.SetCgSourceRect(0, &part);
  // Mode 3 inverts, so 0x102030 becomes 0xEFDFCF; a pixel left out or inverted twice would still
  // show the old colour.
  control.SetCgDrawType(0, 3);
  control.AddCells(1, 0);
  control.SetCell(0, 0, 50, 0);
  // The effect spans 50 to 149. Moving its left edge to 60 must shorten it to 90 columns; keeping
  // the width of 100 would run on to 159.
  const Rect clip{60, 0, 640, 480};
  control.SetCellClip(0, &clip);
  DrawAll(control);
  for (int x = 0; x < 640; ++x) {
    ASSERT_EQ(At(x, 5), x >= 60 && x < 150 ? 0xEFDFCFu : 0x102030u) << x;
  }
  // Row 10 is the first one below the rectangle's height of 10.
  EXPECT_EQ(At(100, 10), 0x102030u);
}

// ClipToRect changes the rectangle in place and returns whether anything is left. A clip can keep
// a negative left or top edge, while right and bottom are held to the 640 x 480 screen.
TEST_F(CellDraw, ClipToRectLowersToTheScreenButDoesNotRaiseToZero) {
  Rect r{-20, -20, 5, 5};
  const Rect clip{-10, -10, 700, 500};
  EXPECT_TRUE(ClipToRect(r, &clip));
  EXPECT_EQ(ShowRect(r), "{-10,-10,5,5}");
  // With a null clip the screen itself is the limit, so here the negative edges do become 0.
  Rect wide{-20, -20, 900, 900};
  EXPECT_TRUE(ClipToRect(wide, nullptr));
  EXPECT_EQ(ShowRect(wide), "{0,0,640,480}");
  // The cut would run from 20 to 10, which is empty, and the result is false; callers must check
  // it before using the rectangle.
  Rect apart{0, 0, 10, 10};
  const Rect far{20, 20, 30, 30};
  EXPECT_FALSE(ClipToRect(apart, &far));
}

}  // namespace
}  // namespace hestrel
