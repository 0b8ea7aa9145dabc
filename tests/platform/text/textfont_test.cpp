#include "platform/text/textfont.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "core/texts.h"
#include "platform/app/errlog.h"
#include "platform/graphics/surface.h"
#include "platform/headless/headless.h"
#include "platform/headless/synthetic_font.h"
#include "platform/text/font_resolver.h"
#include "platform/text/freetype_font.h"
#include "platform/text/real_fonts.h"
#include "platform/text/sjis.h"

namespace hestrel::platform {
namespace {

const std::string kA = "\x82\xA0";  // あ

std::unique_ptr<headless::HeadlessPlatform> WithFont(headless::HeadlessOptions::Font font) {
  headless::HeadlessOptions o;
  o.font = font;
  return headless::MakeHeadless(o);
}

CTextFont Font(const std::string& face, int size, const std::string& text) {
  CTextFont f;
  f.SetFace(face);
  f.SetSize(size);
  f.SetText(text);
  return f;
}

TEST(TextFont, MeasuresTheAdvancesBySizePlusThree) {
  ScopedPlatform p(WithFont(headless::HeadlessOptions::Font::kSynthetic));
  struct Case {
    std::string text;
    int size, w, h;
  } cases[] = {
      {kA, 28, 28 + 3, 28 + 3},
      {"a", 28, 14 + 3, 28 + 3},
      {kA + "ab", 20, 20 + 10 + 10 + 3, 20 + 3},
      {"\xB1", 28, 14 + 3, 28 + 3},  // half-width katakana is single-byte
      {"", 28, 3, 28 + 3},
      {kA, 0, 3, 3},  // a size of 0 or less: an empty extent
      {kA, -5, 3, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text + " at " + std::to_string(c.size));
    CTextFont f = Font("", c.size, c.text);
    f.SetShadowColor(0xFF);  // the extent does not grow for a shadow
    int w = 0, h = 0;
    f.GetSize(w, h);
    EXPECT_EQ(w, c.w);
    EXPECT_EQ(h, c.h);
  }
}

TEST(TextFont, WithoutARasteriserMeasuresEmptyAndDrawsNothingWithOneLogLine) {
  auto bare = std::make_unique<Platform>();
  ScopedPlatform p(std::move(bare));
  ErrorLog::Clear();
  CTextFont f = Font("", 28, kA);
  int w = 0, h = 0;
  f.GetSize(w, h);
  EXPECT_EQ(w, 3);
  EXPECT_EQ(h, 3);
  CDIBPlane32 target;
  ASSERT_EQ(target.CreateAndClear(40, 40), 0);
  f.Draw(target, 0, 0);
  f.GetSize(w, h);
  for (int y = 0; y < 40; ++y) {
    for (int x = 0; x < 40; ++x) ASSERT_EQ(target.GetPixel(x, y), 0u);
  }
  // Logged at most once for the whole run (an earlier test may have said it).
  EXPECT_LE(ErrorLog::History().size(), 1u);
}

// The box font drawn through the text object: background, shadow, glyph and
// underline land where the object puts them.
TEST(TextFont, DrawsTheBackgroundTheShadowAndTheGlyphInOrder) {
  ScopedPlatform p(WithFont(headless::HeadlessOptions::Font::kSynthetic));
  CTextFont f = Font("", 8, "a");  // a 4 x 8 cell: border and diagonal
  f.SetColor(0x0000FF);            // red in Windows order
  f.SetBackColor(0x00FF00);        // green
  f.SetShadowColor(0xFF0000);      // blue
  CDIBPlane32 t;
  ASSERT_EQ(t.CreateAndClear(10, 12), 0);
  t.Clear(0xFF123456);
  f.Draw(t, 1, 2);
  const Pixel red = 0xFF0000, green = 0x00FF00, blue = 0x0000FF;
  // The glyph's border, over everything else, alpha 0.
  EXPECT_EQ(t.GetPixel(1, 2), red);
  EXPECT_EQ(t.GetPixel(4, 9), red);
  // Inside the box: background, or the diagonal (row 3 of the cell: x 3*4/8 = 1).
  EXPECT_EQ(t.GetPixel(3, 4), green);
  EXPECT_EQ(t.GetPixel(2, 5), red);
  // The shadow one pixel right and down, past the box.
  EXPECT_EQ(t.GetPixel(5, 10), blue);
  EXPECT_EQ(t.GetPixel(2, 10), blue);
  // Untouched outside.
  EXPECT_EQ(t.GetPixel(0, 0), 0xFF123456u);
  EXPECT_EQ(t.GetPixel(6, 2), 0xFF123456u);

  // An underline under the baseline (row 7 of 8) across the text.
  CTextFont u = Font("", 16, "ab");
  u.SetColor(0xFFFFFF);
  u.SetUnderline(true);
  CDIBPlane32 t2;
  ASSERT_EQ(t2.CreateAndClear(20, 20), 0);
  u.Draw(t2, 0, 0);
  for (int x = 0; x < 16; ++x) EXPECT_EQ(t2.GetPixel(x, 15), 0xFFFFFFu) << x;
  EXPECT_EQ(t2.GetPixel(16, 15), 0u);
}

TEST(SyntheticFont, CellsAreBoxesWithADiagonal) {
  headless::SyntheticFont font;
  GlyphBitmap b;
  ASSERT_TRUE(font.Render({"", U'あ', 6, 300, false, true}, b));
  EXPECT_EQ(b.width, 6);
  EXPECT_EQ(b.height, 6);
  const char* expect[] = {"######", "##...#", "#.#..#", "#..#.#", "#...##", "######"};
  for (int y = 0; y < 6; ++y) {
    std::string row;
    for (int x = 0; x < 6; ++x) row += b.coverage[y * 6 + x] == 255 ? '#' : b.coverage[y * 6 + x] ? '?' : '.';
    EXPECT_EQ(row, expect[y]) << y;
  }
  EXPECT_FALSE(font.Render({"", U'a', 0, 300, false, false}, b));
  EXPECT_FALSE(font.Render({"", U'a', kMaxGlyphSize + 1, 300, false, false}, b));
  EXPECT_TRUE(b.coverage.empty());
}

// ---- The installed fonts ----

TEST(FreeTypeFont, TheSystemFacesResolveToTheIpaFamilies) {
  REQUIRE_IPA_FONTS();
  struct Case {
    std::string face;
    const char* family;
  } cases[] = {
      {kFaceGothic, "IPAGothic"},
      {kFacePGothic, "IPAPGothic"},
      {kFaceMincho, "IPAMincho"},
      {"", "IPAGothic"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.family);
    FontMatch m;
    ASSERT_TRUE(FontResolver::Shared().Resolve(FamilyForFace(c.face), false, false, m));
    EXPECT_EQ(m.family, c.family);
    EXPECT_TRUE(m.japanese);
  }
  // Any other face is a family name only, never a pattern, and ends at a
  // Japanese face.
  FontMatch m;
  ASSERT_TRUE(FontResolver::Shared().Resolve(":lang=en:weight=0", false, false, m));
  EXPECT_TRUE(m.japanese);
}

TEST(FreeTypeFont, AdvancesAtSize28) {
  REQUIRE_IPA_FONTS();
  ScopedPlatform p(WithFont(headless::HeadlessOptions::Font::kFreeType));
  struct Case {
    std::string face;  // Shift-JIS
    int kana, latin;
  } cases[] = {
      {"IPAGothic", 28, 14},
      {"IPAMincho", 28, 14},
      {kFaceGothic, 28, 14},
      {"IPAPGothic", 26, 15},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(SjisToUtf8(c.face));
    for (int quality : {0, 4}) {
      int w = 0, h = 0;
      CTextFont k = Font(c.face, 28, kA);
      k.SetWeight(300);
      k.SetQuality(quality);
      k.GetSize(w, h);
      EXPECT_EQ(w - 3, c.kana);
      EXPECT_EQ(h - 3, 28);
      CTextFont l = Font(c.face, 28, "a");
      l.SetQuality(quality);
      l.GetSize(w, h);
      EXPECT_EQ(w - 3, c.latin);
    }
  }
}

TEST(FreeTypeFont, QualityFourGivesOnlyFullAndEmptyCoverage) {
  REQUIRE_IPA_FONTS();
  auto ft = MakeFreeTypeRasterizer();
  GlyphBitmap mono, smooth;
  ASSERT_TRUE(ft->Render({"IPAGothic", U'漢', 28, 300, false, true}, mono));
  ASSERT_TRUE(ft->Render({"IPAGothic", U'漢', 28, 300, false, false}, smooth));
  EXPECT_EQ(mono.width, 28);
  EXPECT_EQ(mono.height, 28);
  std::set<int> monoValues, smoothValues;
  for (uint8_t v : mono.coverage) monoValues.insert(v);
  for (uint8_t v : smooth.coverage) smoothValues.insert(v);
  EXPECT_EQ(monoValues, (std::set<int>{0, 255}));
  EXPECT_GT(smoothValues.size(), 2u);
  // Bold is wider by the emboldening and keeps its cell height; sizes out of
  // range give nothing.
  GlyphMetrics regular, bold;
  ASSERT_TRUE(ft->Measure({"IPAGothic", U'a', 28, 300, false, false}, regular));
  ASSERT_TRUE(ft->Measure({"IPAGothic", U'a', 28, 700, false, false}, bold));
  EXPECT_EQ(bold.advance, regular.advance + 1);
  EXPECT_GT(regular.baseline, 20);
  EXPECT_LT(regular.baseline, 28);
  EXPECT_FALSE(ft->Render({"IPAGothic", U'a', 0, 300, false, true}, mono));
  EXPECT_FALSE(ft->Measure({"IPAGothic", U'a', -1, 300, false, true}, regular));
}

}  // namespace
}  // namespace hestrel::platform
