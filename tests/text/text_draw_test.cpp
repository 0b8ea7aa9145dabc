// The glyph renderer with the headless box font, whose masks are known to
// the pixel: picture sizes, work surfaces, colours, gradation, compositing,
// and whole glyphs at the three draw modes.
#include "text/text_draw.h"

#include <gtest/gtest.h>
#include <stb_image_write.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "core/game_system.h"
#include "core/texts.h"
#include "platform/app/errlog.h"
#include "platform/headless/headless.h"
#include "platform/text/real_fonts.h"
#include "platform/text/sjis.h"
#include "text/text_rig.h"

namespace hestrel {
namespace {

using platform::CDIBPlane32;
using platform::Pixel;

const std::string kA = "\x82\xA0";  // あ

HCharFormat Format(const std::string& glyph, int size = 28) {
  HCharFormat f;
  f.glyph = glyph;
  f.size = size;
  return f;
}

// Draws the format's glyph into a picture of its measured size.
CDIBPlane32 Drawn(HCharFormat& f) {
  int32_t w = 0, h = 0;
  f.MeasureGlyph(w, h);
  CDIBPlane32 picture;
  if (w > 0 && h > 0) {
    picture.CreateAndClear(w, h);
    picture.SetAlphaFlag(true);
    f.DrawGlyph(picture);
  }
  return picture;
}

// The picture as rows of characters: '#' white at full alpha (the text),
// 'o' red at full alpha (the edge), '.' alpha 0, else the alpha's first
// hexadecimal digit ('7' for 0x7F, 'B' for 0xBF).
std::vector<std::string> Map(const CDIBPlane32& p) {
  std::vector<std::string> rows;
  for (int y = 0; y < p.Height(); ++y) {
    std::string row;
    for (int x = 0; x < p.Width(); ++x) {
      const Pixel v = p.GetPixel(x, y);
      const unsigned a = v >> 24;
      if (a == 255 && (v & 0xFFFFFF) == 0xFFFFFF) {
        row += '#';
      } else if (a == 255 && (v & 0xFFFFFF) == 0xFF0000) {
        row += 'o';
      } else {
        row += a == 0 ? '.' : "0123456789ABCDEF"[a >> 4];
      }
    }
    rows.push_back(row);
  }
  return rows;
}

TEST(GlyphRenderer, PictureSizes) {
  test_tools::TextRig rig;
  struct Case {
    const char* what;
    uint8_t outline, shadow;
    int dx, dy;
    int32_t w, h;
  } cases[] = {
      {"plain", 0, 0, 1, 1, 28, 28},
      {"outline", 1, 0, 1, 1, 29, 29},
      {"shadow 3,5", 0, 1, 3, 5, 31, 33},
      {"shadow 3,5 and outline", 1, 1, 3, 5, 32, 34},
      {"shadow 0,0", 0, 1, 0, 0, 28, 28},
      {"shadow 0,0 and outline", 1, 1, 0, 0, 29, 29},
      {"shadow off at 3,5", 0, 0, 3, 5, 28, 28},
      {"shadow left and up", 1, 1, -2, -3, 29, 29},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    HCharFormat f = Format(kA);
    f.outline = c.outline;
    f.shadow = c.shadow;
    f.shadow_dx = c.dx;
    f.shadow_dy = c.dy;
    f.edge_colour = 0x123456;  // the measured text object's shadow colour adds nothing
    int32_t w = 0, h = 0;
    f.MeasureGlyph(w, h);
    EXPECT_EQ(w, c.w);
    EXPECT_EQ(h, c.h);
  }
  // Single-byte glyphs are half as wide; an empty glyph or size has no picture.
  int32_t w = 0, h = 0;
  Format("a").MeasureGlyph(w, h);
  EXPECT_EQ(w, 14);
  Format("").MeasureGlyph(w, h);
  EXPECT_EQ(w, 0);
  Format(kA, 0).MeasureGlyph(w, h);
  EXPECT_EQ(w, 0);
  EXPECT_EQ(h, 0);
  // Without a renderer nothing is measured.
  HTextDraw* draw = g_text_draw;
  g_text_draw = nullptr;
  Format(kA).MeasureGlyph(w, h);
  EXPECT_EQ(w, 0);
  g_text_draw = draw;
}

TEST(GlyphRenderer, WorkSurfacesGrowInStepsOfFifty) {
  HTextDraw d;
  EXPECT_EQ(d.WorkWidth(), 50);
  EXPECT_EQ(d.WorkHeight(), 50);
  d.CheckWorkSize(120, 30);
  EXPECT_EQ(d.WorkWidth(), 150);
  EXPECT_EQ(d.WorkHeight(), 50);
  EXPECT_EQ(d.MaskSurface().Width(), 600);
  EXPECT_EQ(d.MaskSurface().Height(), 200);
  d.CheckWorkSize(10, 10);  // fits: nothing changes
  EXPECT_EQ(d.WorkWidth(), 150);
  d.CheckWorkSize(49, 51);  // one side follows the request down
  EXPECT_EQ(d.WorkWidth(), 50);
  EXPECT_EQ(d.WorkHeight(), 100);
  // A size no surface can have logs the new size and draws nothing.
  platform::ErrorLog::Clear();
  d.CheckWorkSize(1 << 20, 1 << 20);
  const auto log = platform::ErrorLog::History();
  ASSERT_GE(log.size(), 3u);
  EXPECT_EQ(log[0], "HTextDraw::CheckWorkSize");
  EXPECT_EQ(log[1], std::to_string((1 << 20) / 50 * 50 + 50));
}

TEST(GlyphRenderer, FacesOfTheFontNumbers) {
  HTextDraw d;
  HGameSystem system;
  system.current_font_face = "IPAPGothic";
  HGameSystem* before = g_system;
  g_system = &system;
  EXPECT_EQ(d.SelectFace(0), kFaceGothic);
  EXPECT_EQ(d.SelectFace(1), kFaceMincho);
  EXPECT_EQ(d.SelectFace(-1), "IPAPGothic");
  EXPECT_EQ(d.SelectFace(7), "IPAPGothic");  // a missing image font: the player's face
  d.SetFormat(Format(kA));
  EXPECT_EQ(d.TextObject().GetWeight(), 300);
  EXPECT_EQ(d.TextObject().GetFace(), "IPAPGothic");
  g_system = before;
}

TEST(GlyphRenderer, CompositingArithmetic) {
  struct Case {
    Pixel src, dst, out;
  } cases[] = {
      {0x00FFFFFF, 0x80102030, 0x80102030},  // transparent source: unchanged
      {0xFF112233, 0x80102030, 0xFF112233},  // opaque source: h = 0
      {0x80FF0000, 0x00000000, 0x80FF0000},  // over nothing: copied
      // f 128, g 255: h = 255 * 127 / 255 = 127, alpha 255,
      // red (255 * 128 + 0 * 127) / 255 = 128, blue (0 + 255 * 127) / 255 = 127.
      {0x80FF0000, 0xFF0000FF, 0xFF80007F},
      // f 64, g 128: h = 128 * 191 / 255 = 95, alpha 159.
      {0x40FFFFFF, 0x80000000, 0x9F666666},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CompositePixel(c.src, c.dst), c.out) << std::hex << c.src << " over " << c.dst;
  }
}

TEST(GlyphRenderer, GradationRows) {
  const Pixel white = 0xFFFFFF, black = 0;
  EXPECT_EQ(GradationColour(white, black, 0, 28, 28), white);
  EXPECT_EQ(GradationColour(white, black, 14, 28, 28), 0x7F7F7Fu);
  EXPECT_EQ(GradationColour(white, black, 28, 28, 28), white);  // starts again every 28 rows
  EXPECT_EQ(GradationColour(white, black, 27, 40, 28), 0x525252u);
  EXPECT_EQ(GradationColour(white, 0x00FF00, 10, 0, 28), 0x00FF00u);   // size 0: the gradation colour
  EXPECT_EQ(GradationColour(white, 0x00FF00, 10, -5, 28), 0x00FF00u);  // as a negative size gives
}

TEST(GlyphRenderer, ColoursSwapIntoPixelOrder) {
  test_tools::TextRig rig;
  HCharFormat f = Format(kA);
  f.colour = ParseColorHex("FF0000");
  EXPECT_EQ(f.colour, 0x000000FFu);
  const CDIBPlane32 p = Drawn(f);
  EXPECT_EQ(p.GetPixel(0, 0), 0xFFFF0000u);  // the box's corner at full coverage: red
  EXPECT_EQ(p.GetPixel(5, 10), 0u);          // inside the box: nothing
  EXPECT_EQ(f.glyph_right, 28);
  EXPECT_EQ(f.glyph_bottom, 28);

  HCharFormat g = Format(kA);
  g.gradation = 1;
  g.gradation_colour = 0;  // white to black
  const CDIBPlane32 q = Drawn(g);
  EXPECT_EQ(q.GetPixel(0, 0) & 0xFFFFFF, 0xFFFFFFu);
  EXPECT_EQ(q.GetPixel(0, 14) & 0xFFFFFF, 0x7F7F7Fu);
}

TEST(GlyphRenderer, TwoByTwoBlocksAverageTheirCoverage) {
  test_tools::TextRig rig;
  HCharFormat f = Format("a", 8);
  f.draw_mode = 1;
  const CDIBPlane32 p = Drawn(f);
  // The mask is the box of a 16-row glyph: pixel (1, 0) reads the top border
  // (255, 255) over row 1, where only column 1 holds the diagonal (0, 0).
  EXPECT_EQ(p.GetPixel(1, 0) >> 24, 127u);
}

// Whole glyphs: the 6 x 12 box of "a" at size 12, white, outlined in red,
// at the three draw modes (at 2 and 4 times the box's one-pixel border
// thins to part coverage), and the 4 x 8 box with a red shadow at 3, 5.
TEST(GlyphRenderer, GoldenGlyphs) {
  test_tools::TextRig rig;
  const std::vector<std::string> outlined[3] = {
      {"######o", "#oooo#o", "##o.o#o", "##o.o#o", "#o#oo#o", "#o#oo#o", "#oo#o#o", "#oo#o#o", "#o.o##o", "#o.o##o", "#oooo#o", "######o", "oooooo."},
      {"FEDDEEB", "#o77BE7", "FD7.7D7", "EDB.7D7", "DDB77D7", "DBBB7D7", "D7BBBD7", "D77BDD7", "D7.BDE7", "D7.7DF7", "EB77o#o", "EEDDEFB", "B7777B."},
      {"DB99AA6", "DB336A3", "C93.393", "A96.393", "9963393", "9666393", "9366693", "9336993", "93.69A3", "93.39C3", "A633BD7", "AA99BD8", "633338."},
  };
  for (int mode = 0; mode < 3; ++mode) {
    SCOPED_TRACE(mode);
    HCharFormat f = Format("a", 12);
    f.draw_mode = mode;
    f.outline = 1;
    f.edge_colour = 0x0000FF;
    EXPECT_EQ(Map(Drawn(f)), outlined[mode]);
  }
  HCharFormat s = Format("a", 8);
  s.shadow = 1;
  s.shadow_dx = 3;
  s.shadow_dy = 5;
  s.edge_colour = 0x0000FF;
  const std::vector<std::string> shadowed = {"####...", "#..#...", "##.#...", "##.#...", "#.##...", "#.##ooo", "#..#..o", "####o.o", "...oo.o", "...o.oo", "...o.oo", "...o..o", "...oooo"};
  EXPECT_EQ(Map(Drawn(s)), shadowed);
}

// A Japanese line in the game's Gothic at draw mode 1, laid out by the text
// control and put together on black, is written to the test output for a
// person to look at.
TEST(GlyphRendererWithFonts, AJapaneseLineAtDrawModeOne) {
  REQUIRE_IPA_FONTS();
  platform::headless::HeadlessOptions options;
  options.font = platform::headless::HeadlessOptions::Font::kFreeType;
  platform::ScopedPlatform p(platform::headless::MakeHeadless(options));
  test_tools::TextRig rig;
  HTextControl t;
  t.SetTextArea(0, 0, 620, 100);
  t.SetText(platform::Utf8ToSjis("漢字とかなカナ、ABC <O><ECOL=\"0000FF\">縁取り<FONT=1>明朝"), nullptr, false);
  t.MakeTokens(false);
  CDIBPlane32 canvas;
  ASSERT_EQ(canvas.CreateAndClear(640, 48), 0);
  canvas.Clear(0xFF000000);
  int glyphs = 0;
  for (HTextToken token : t.Tokens()) {
    if (token.kind != HTextToken::kGlyph) continue;
    token.char_format.draw_mode = 1;
    CDIBPlane32 picture = Drawn(token.char_format);
    std::set<unsigned> levels;
    int ink = 0;
    for (int y = 0; y < picture.Height(); ++y) {
      for (int x = 0; x < picture.Width(); ++x) {
        const unsigned a = picture.GetPixel(x, y) >> 24;
        if (!token.char_format.outline) levels.insert(a);
        ink += a != 0;
      }
    }
    SCOPED_TRACE(platform::SjisToUtf8(token.char_format.glyph));
    if (token.char_format.glyph != " ") {
      EXPECT_GT(ink, 10);
    }
    // A monochrome mask at twice the size, reduced: averages of 2 x 2 pixels.
    for (unsigned a : levels) EXPECT_TRUE(a == 0 || a == 63 || a == 127 || a == 191 || a == 255) << a;
    canvas.BltAlpha(picture, 10 + token.char_format.glyph_x, 10 + token.char_format.glyph_y);
    ++glyphs;
  }
  EXPECT_EQ(glyphs, 17);
  std::filesystem::create_directories(HESTREL_TEST_OUTPUT);
  const std::string file = std::string(HESTREL_TEST_OUTPUT) + "/japanese-line-mode1.png";
  std::vector<uint8_t> rgb;
  for (int y = 0; y < canvas.Height(); ++y) {
    for (int x = 0; x < canvas.Width(); ++x) {
      const Pixel v = canvas.GetPixel(x, y);
      rgb.insert(rgb.end(), {uint8_t(v >> 16), uint8_t(v >> 8), uint8_t(v)});
    }
  }
  EXPECT_NE(stbi_write_png(file.c_str(), canvas.Width(), canvas.Height(), 3, rgb.data(), canvas.Width() * 3), 0);
}

}  // namespace
}  // namespace hestrel
