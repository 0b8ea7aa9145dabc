/*
 * Turns a character format into a finished glyph picture in a caller's surface. MeasureGlyph and
 * DrawGlyph load the format into the shared renderer with SetFormat, and measuring and drawing
 * then depend on whichever format was loaded last. Drawing takes a coverage mask from the font
 * list, makes a text layer and, for an outline or shadow, an edge layer, and stacks them in an
 * output surface with the text on top. Only the glyph's rectangle of that surface reaches the
 * target. Image glyphs leave this path early and are drawn by the font list.
 */
#include "text/text_draw.h"

#include <algorithm>
#include <vector>

#include "core/game_system.h"
#include "core/texts.h"
#include "platform/app/errlog.h"

namespace hestrel {
namespace {

using platform::CDIBPlane32;
using platform::Pixel;
using platform::Rect;

const HFontList& Fonts() {
  // An empty list stands in while g_font_list is null, so the methods below can ask for faces and
  // metrics without testing the pointer.
  static const HFontList empty;
  return g_font_list ? *g_font_list : empty;
}

// Clears (0, 0)-(w, h) of s, cut to it.
void ClearPart(CDIBPlane32& s, int w, int h) {
  if (s.IsEmpty() || w <= 0 || h <= 0) return;
  const Rect r{0, 0, std::min(w, s.Width()), std::min(h, s.Height())};
  s.Clear(0, &r);
}

}  // namespace

Pixel GradationColour(Pixel text, Pixel grad, int32_t row, int32_t size, int32_t pitch) {
  if (size <= 0) return grad;  // the limit of the mix for a size of 0 or less
  // The remainder needs a pitch above 0; otherwise the row is used as it is. With size 20 and
  // pitch 28, row 24 is held at t = 20, the pure gradation colour, and row 30 starts again at t =
  // 2.
  int64_t t = pitch > 0 ? row % pitch : row;
  t = std::min<int64_t>(t, size);
  Pixel out = 0;
  for (int shift = 0; shift <= 16; shift += 8) {
    const int64_t a = (text >> shift) & 0xFF, b = (grad >> shift) & 0xFF;
    // The top byte stays 0, which lets ColourRows OR the coverage in as alpha. A channel running
    // from 255 to 0 over size 28 is 21 * 255 / 28 = 191 at row 7.
    out |= static_cast<Pixel>(((size - t) * a + t * b) / size) << shift;
  }
  return out;
}

Pixel CompositePixel(Pixel src, Pixel dst) {
  const uint32_t f = src >> 24;
  if (f == 0) return dst;
  const uint32_t g = dst >> 24;
  const uint32_t h = g * (255 - f) / 255;
  if (h == 0) return src;
  // The sum stays within 255, so the shift loses nothing. For f = 128 over an opaque pixel, h is
  // 127 and a is 255; channels 200 and 100 give (200 * 128 + 100 * 127) / 255 = 150.
  const uint32_t a = f + h;
  Pixel out = a << 24;
  for (int shift = 0; shift <= 16; shift += 8) {
    const uint32_t s = (src >> shift) & 0xFF, d = (dst >> shift) & 0xFF;
    out |= ((s * f + d * h) / a) << shift;
  }
  return out;
}

void CompositeBlt(CDIBPlane32& dst, const CDIBPlane32& src, int x, int y, int w, int h) {
  if (dst.IsEmpty() || src.IsEmpty()) return;
  w = std::min(w, src.Width());
  h = std::min(h, src.Height());
  // The bounds are source coordinates. With x = -3 the first three columns are skipped; with x = 7
  // and a target 10 wide, only columns 0 to 2 are drawn. A source wholly outside leaves an empty
  // range.
  const int sx0 = std::max(0, -x), sy0 = std::max(0, -y);
  const int sx1 = std::min(w, dst.Width() - x), sy1 = std::min(h, dst.Height() - y);
  const Pixel* sp = src.GetPixels();
  Pixel* dp = dst.GetPixels();
  for (int sy = sy0; sy < sy1; ++sy) {
    const Pixel* srow = sp + static_cast<size_t>(sy) * src.Width();
    Pixel* drow = dp + static_cast<size_t>(sy + y) * dst.Width() + x;
    for (int sx = sx0; sx < sx1; ++sx) {
      if (srow[sx] >> 24) drow[sx] = CompositePixel(srow[sx], drow[sx]);
    }
  }
}

void HCharFormat::MeasureGlyph(int32_t& width, int32_t& height) const {
  width = height = 0;
  if (!g_text_draw) return;
  g_text_draw->SetFormat(*this);
  const Rect r = g_text_draw->GlyphRect();
  // The far corner is the size because the picture starts at (0, 0) and holds the draw offset too:
  // offset 3, glyph width 20 and an outline need 24 pixels.
  width = r.right;
  height = r.bottom;
}

void HCharFormat::DrawGlyph(CDIBPlane32& target) {
  if (!g_text_draw) return;
  g_text_draw->SetFormat(*this);
  g_text_draw->Draw(target);
  // Read while this format is still loaded; another SetFormat would change the rectangle.
  const Rect r = g_text_draw->GlyphRect();
  glyph_left = r.left;
  glyph_top = r.top;
  glyph_right = r.right;
  glyph_bottom = r.bottom;
}

HTextDraw::HTextDraw() { CheckWorkSize(1, 1); }

HTextDraw::~HTextDraw() = default;

std::string HTextDraw::SelectFace(int32_t font) const {
  const int32_t face = Fonts().FaceForFont(font);
  if (face == 0) return kFaceGothic;
  if (face == 1) return kFaceMincho;
  // Every face number but 0 and 1 ends here, with the Gothic face as the fallback while there is
  // no game system.
  return g_system ? g_system->current_font_face : std::string(kFaceGothic);
}

// What the renderer composes itself (offsets, gradation, shadow, outline) goes to members; what
// shapes the strokes goes to the text object. Each style is set whether on or off, so none lingers
// from the previous glyph.
void HTextDraw::SetFormat(const HCharFormat& f) {
  draw_mode_ = f.draw_mode;
  offset_x_ = f.draw_offset_x;
  offset_y_ = f.draw_offset_y;
  font_ = f.font;
  gradation_colour_ = f.gradation_colour;
  gradation_ = f.gradation != 0;
  shadow_ = f.shadow != 0;
  outline_ = f.outline != 0;
  shadow_dx_ = f.shadow_dx;
  shadow_dy_ = f.shadow_dy;
  text_.SetFace(SelectFace(f.font));
  text_.SetSize(f.size);
  text_.SetColor(f.colour);
  text_.SetShadowColor(f.edge_colour);
  text_.SetWeight(f.bold ? 700 : 300);
  text_.SetItalic(f.italic != 0);
  text_.SetUnderline(f.underline != 0);
  text_.SetStrikeOut(f.strike_out != 0);
  text_.SetPitch(f.line_pitch);
  text_.SetText(f.glyph);
  text_.SetBackColor(platform::CTextFont::kNone);
}

Rect HTextDraw::GlyphRect() const {
  int32_t w = 0, h = 0, type = 0;
  Fonts().GetGlyphMetrics(w, h, type, font_, text_);
  // The outline's pixel at the left and top is not counted, as at offset 0 it is cut off. A 20 x
  // 28 glyph there with an outline and a shadow of (2, 2) measures 23 x 31.
  int32_t ex = outline_ ? 1 : 0, ey = ex;
  if (shadow_ && (shadow_dx_ != 0 || shadow_dy_ != 0)) {
    // A shadow left of or above the picture is cut off and adds nothing.
    ex += std::max(shadow_dx_, 0);
    ey += std::max(shadow_dy_, 0);
  }
  Rect r{offset_x_, offset_y_, offset_x_ + w + ex, offset_y_ + h + ey};
  r.left = std::max(r.left, 0);
  r.top = std::max(r.top, 0);
  if (r.left >= r.right || r.top >= r.bottom) r = Rect{0, 0, 0, 0};
  return r;
}

void HTextDraw::CheckWorkSize(int32_t w, int32_t h) {
  if (work_w_ >= w && work_h_ >= h) return;
  // A size on a step still gets the next one: 100 becomes 150. Both sides follow the new request,
  // so 150 x 50 surfaces asked for 60 x 120 become 100 x 150.
  const int32_t a = (w / 50) * 50 + 50, b = (h / 50) * 50 + 50;
  auto failed = [&] {
    platform::ErrorLog::Out("HTextDraw::CheckWorkSize");
    platform::ErrorLog::Out(a);
    platform::ErrorLog::Out(b);
  };
  for (CDIBPlane32* s : {&text_surface_, &edge_surface_, &output_, &mask_}) s->Release();
  for (CDIBPlane32* s : {&text_surface_, &edge_surface_, &output_}) {
    if (s->CreateAndClear(a, b) != 0) failed();
  }
  // Tested in 64 bits first, since a * 4 could overflow in the call's 32 bits.
  if (static_cast<int64_t>(a) * 4 > INT32_MAX || static_cast<int64_t>(b) * 4 > INT32_MAX ||
      mask_.CreateAndClear(a * 4, b * 4) != 0) {
    failed();
  }
  output_.SetAlphaFlag(true);
  // Recorded after a failure too, so the same size is not tried again for each glyph; Colour and
  // CompositeBlt test for empty surfaces.
  work_w_ = a;
  work_h_ = b;
}

void HTextDraw::Draw(CDIBPlane32& target) {
  DrawScaled(target, draw_mode_ == 1 ? 2 : draw_mode_ == 2 ? 4 : 1);
}

namespace {

// Coverage of output pixel (j, i): the low byte of the mask pixel, or the
// truncated average of its s x s block.
template <int S>
void ColourRows(const Pixel* mask, size_t mw, Pixel* text, Pixel* edges, size_t tw, int rows,
                int cols, Pixel colour, Pixel edge, const Pixel* rowColours) {
  // The shift divides by the S * S pixels of a block. A 2 x 2 block of 255, 255, 0, 0 gives 510 >>
  // 2 = 127, and a full 4 x 4 block gives 4080 >> 4 = 255.
  constexpr unsigned kShift = S == 4 ? 4 : S == 2 ? 2 : 0;
  for (int i = 0; i < rows; ++i) {
    const Pixel c = rowColours ? rowColours[i] : colour;
    const Pixel* block = mask + static_cast<size_t>(i) * S * mw;
    Pixel* t = text + static_cast<size_t>(i) * tw;
    Pixel* e = edges ? edges + static_cast<size_t>(i) * tw : nullptr;
    for (int j = 0; j < cols; ++j) {
      unsigned sum = 0;
      for (int by = 0; by < S; ++by) {
        const Pixel* p = block + by * mw + static_cast<size_t>(j) * S;
        for (int bx = 0; bx < S; ++bx) sum += p[bx] & 0xFF;
      }
      const Pixel alpha = static_cast<Pixel>(sum >> kShift) << 24;
      t[j] = alpha | c;
      if (e) e[j] = alpha | edge;
    }
  }
}

}  // namespace

void HTextDraw::Colour(int32_t s, const HGlyphMetrics& m, bool withEdge) {
  if (text_surface_.IsEmpty() || mask_.IsEmpty() || (withEdge && edge_surface_.IsEmpty())) return;
  // The work surfaces may be smaller than the work size when one could not
  // be made; nothing outside them is touched.
  const int cols = std::min({work_w_, m.width / s, text_surface_.Width(), mask_.Width() / s});
  const int rows = std::min({work_h_, m.height / s, text_surface_.Height(), mask_.Height() / s});
  if (cols <= 0 || rows <= 0) return;
  const Pixel colour = platform::ColorRefToPixel(m.colour) & 0xFFFFFFu;
  const Pixel edge = platform::ColorRefToPixel(m.edge_colour) & 0xFFFFFFu;
  std::vector<Pixel> gradation;
  if (gradation_) {
    const Pixel grad = platform::ColorRefToPixel(gradation_colour_) & 0xFFFFFFu;
    gradation.resize(static_cast<size_t>(rows));
    for (int i = 0; i < rows; ++i) gradation[static_cast<size_t>(i)] = GradationColour(colour, grad, i, m.size, m.line_pitch);
  }
  const Pixel* rowColours = gradation_ ? gradation.data() : nullptr;
  Pixel* edges = withEdge ? edge_surface_.GetPixels() : nullptr;
  const size_t mw = static_cast<size_t>(mask_.Width()), tw = static_cast<size_t>(text_surface_.Width());
  if (s == 4) {
    ColourRows<4>(mask_.GetPixels(), mw, text_surface_.GetPixels(), edges, tw, rows, cols, colour, edge, rowColours);
  } else if (s == 2) {
    ColourRows<2>(mask_.GetPixels(), mw, text_surface_.GetPixels(), edges, tw, rows, cols, colour, edge, rowColours);
  } else {
    ColourRows<1>(mask_.GetPixels(), mw, text_surface_.GetPixels(), edges, tw, rows, cols, colour, edge, rowColours);
  }
}

void HTextDraw::DrawScaled(CDIBPlane32& target, int32_t s) {
  const Rect r = GlyphRect();
  // Sized by the far corner, not the glyph's width, because the layers are stacked at the draw
  // offset.
  CheckWorkSize(r.right, r.bottom);
  int32_t w = 0, h = 0, type = 0;
  Fonts().GetGlyphMetrics(w, h, type, font_, text_);
  if (type == 1) {
    Fonts().DrawImageGlyph(target, font_, text_);
    return;
  }
  // Only the part that is drawn and read is cleared; the text object fills
  // the mask's glyph box with black before it draws.
  ClearPart(text_surface_, r.right, r.bottom);
  ClearPart(output_, r.right, r.bottom);
  HGlyphMetrics m;
  Fonts().DrawGlyphMask(mask_, m, s, font_, text_);
  const bool shadowed = shadow_ && (shadow_dx_ != 0 || shadow_dy_ != 0);
  const int x0 = offset_x_, y0 = offset_y_, dx = shadow_dx_, dy = shadow_dy_;
  if (shadowed || outline_) {
    ClearPart(edge_surface_, r.right, r.bottom);
    // One pass over the mask fills both layers, so their coverage is identical.
    Colour(s, m, true);
    auto edge = [&](int x, int y) { CompositeBlt(output_, edge_surface_, x, y, w, h); };
    if (outline_) {
      // Four copies, each a pixel off, leave the centre to the text layer.
      edge(x0 - 1, y0);
      edge(x0 + 1, y0);
      edge(x0, y0 - 1);
      edge(x0, y0 + 1);
    }
    if (shadowed && outline_) {
      edge(x0 + dx - 1, y0 + dy);
      edge(x0 + dx + 1, y0 + dy);
      edge(x0 + dx, y0 + dy - 1);
      edge(x0 + dx, y0 + dy + 1);
      // No text covers the shadow's centre, so it is filled here. The second copy strengthens soft
      // edges: coverage 128 over itself becomes 128 + 63 = 191.
      edge(x0 + dx, y0 + dy);
      edge(x0 + dx, y0 + dy);
    } else if (shadowed) {
      edge(x0 + dx, y0 + dy);
    }
  } else {
    Colour(s, m, false);
  }
  CompositeBlt(output_, text_surface_, x0, y0, w, h);
  if (r.right > r.left && r.bottom > r.top) target.Blt(output_, 0, 0, {&r});
}

}  // namespace hestrel
