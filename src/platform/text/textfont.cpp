/*
 * Lays a text out on one line and blends it into a 32-bit surface. SetText prepares the code
 * points; GetSize and Draw then put the same request to the rasteriser for each of them. Draw
 * works from back to front: background box, shadow, then the text, with the lines of each pass
 * over its glyphs. The rasteriser is fetched from the current platform at every call and not kept.
 */
#include "platform/text/textfont.h"

#include <algorithm>

#include "platform/app/errlog.h"
#include "platform/graphics/surface.h"
#include "platform/platform.h"
#include "platform/text/sjis.h"

namespace hestrel::platform {
namespace {

IFontRasterizer* Rasterizer() {
  IFontRasterizer* r = HasCurrent() ? Current().fontRasterizer.get() : nullptr;
  // Static, so the message appears once per program and not once per text object.
  static bool warned = false;
  if (!r && !warned) {
    warned = true;
    ErrorLog::Out("text: this platform has no font rasteriser; text is not drawn");
  }
  return r;
}

// Coverage c of colour over the pixel d; alpha byte 0.
inline Pixel Over(Pixel d, Pixel colour, unsigned c) {
  if (c == 255) return colour & 0xFFFFFFu;
  const unsigned k = 255 - c;
  // Each channel is a weighted mean, and the 127 rounds to nearest: 255 over 0 at coverage 128
  // gives 32767 / 255 = 128.
  const unsigned r = (((colour >> 16) & 0xFF) * c + ((d >> 16) & 0xFF) * k + 127) / 255;
  const unsigned g = (((colour >> 8) & 0xFF) * c + ((d >> 8) & 0xFF) * k + 127) / 255;
  const unsigned b = ((colour & 0xFF) * c + (d & 0xFF) * k + 127) / 255;
  return (r << 16) | (g << 8) | b;
}

// The rectangle (x0, y0)-(x1, y1) cut to the target, filled with colour.
void Fill(CDIBPlane32& target, int x0, int y0, int x1, int y1, Pixel colour) {
  x0 = std::max(x0, 0);
  y0 = std::max(y0, 0);
  x1 = std::min(x1, target.Width());
  y1 = std::min(y1, target.Height());
  Pixel* pixels = target.GetPixels();
  for (int y = y0; y < y1; ++y) {
    std::fill(pixels + static_cast<size_t>(y) * target.Width() + x0,
              pixels + static_cast<size_t>(y) * target.Width() + x1, colour & 0xFFFFFFu);
  }
}

// The code point of a double-byte character, converted once and kept: a
// glyph's text is set for every measure and draw.
char32_t DoubleByte(std::string_view pair) {
  static char32_t known[1 << 16];  // 0: not converted yet
  // Lead and trail form the index, so 0x82 0xA0 uses entry 0x82A0. A pair that does not convert is
  // stored as U+FFFD, which is not 0 and so is not tried again.
  char32_t& slot = known[(static_cast<unsigned char>(pair[0]) << 8) | static_cast<unsigned char>(pair[1])];
  if (slot == 0) {
    const std::u32string one = SjisToUtf32(pair);
    slot = one.size() == 1 ? one[0] : U'\uFFFD';
  }
  return slot;
}

}  // namespace

void CTextFont::SetText(const std::string& sjis) {
  // The code points depend on the text alone, so they stay valid when the face, size or style
  // changes.
  if (sjis == text_) return;
  text_ = sjis;
  code_points_.clear();
  for (size_t i = 0; i < sjis.size();) {
    const size_t n = CharLength(sjis, i);
    const auto c = static_cast<unsigned char>(sjis[i]);
    if (n == 2) {
      code_points_.push_back(DoubleByte(std::string_view(sjis).substr(i, 2)));
    } else if (c < 0x80) {
      code_points_.push_back(c);
    } else {
      // Half-width katakana and stray bytes: the whole text through iconv.
      code_points_ = SjisToUtf32(sjis);
      // The conversion has replaced the whole list, including what was pushed before this byte;
      // going on would add the rest twice.
      return;
    }
    i += n;
  }
}

void CTextFont::GetSize(int& w, int& h) const {
  int width = 0, height = 0;
  IFontRasterizer* r = size_ > 0 ? Rasterizer() : nullptr;
  if (r) {
    // The 0 is a place for the code point, filled in for each character; quality 4 asks for
    // monochrome.
    GlyphRequest request{face_, 0, size_, weight_, italic_, quality_ == 4};
    for (char32_t c : code_points_) {
      request.codePoint = c;
      GlyphMetrics m;
      // A glyph that cannot be measured adds no width.
      if (r->Measure(request, m)) width += m.advance;
    }
    height = size_;
  }
  // An empty text at size 16 measures 3 by 19; without a rasteriser it is 3 by 3.
  w = width + 3;
  h = height + 3;
}

void CTextFont::Draw(CDIBPlane32& target, int x, int y) const {
  IFontRasterizer* r = size_ > 0 ? Rasterizer() : nullptr;
  if (!r || target.IsEmpty()) return;
  GlyphRequest request{face_, 0, size_, weight_, italic_, quality_ == 4};
  // Width and baseline are needed before any drawing: the box lies under the glyphs, and the
  // underline and strike-out span the full width.
  int width = 0, baseline = 0;
  for (char32_t c : code_points_) {
    request.codePoint = c;
    GlyphMetrics m;
    if (r->Measure(request, m)) {
      width += m.advance;
      baseline = m.baseline;
    }
  }
  // The box covers the advances by the size, without the 3 pixels GetSize adds.
  if (back_ != kNone) Fill(target, x, y, x + width, y + size_, ColorRefToPixel(static_cast<ColorRef>(back_)));

  GlyphBitmap glyph;
  auto pass = [&](int ox, int oy, Pixel colour) {
    int pen = ox;
    for (char32_t c : code_points_) {
      request.codePoint = c;
      // The pen stays put for a glyph that fails, so the next one takes its place.
      if (!r->Render(request, glyph)) continue;
      // With pen -3 and a width of 8, columns 0 to 4 of the target are drawn, and the coverage is
      // read from column 3 on.
      const int x0 = std::max(pen, 0), x1 = std::min(pen + glyph.width, target.Width());
      const int y0 = std::max(oy, 0), y1 = std::min(oy + glyph.height, target.Height());
      const Pixel solid = colour & 0xFFFFFFu;
      for (int ty = y0; ty < y1; ++ty) {
        const uint8_t* cov = glyph.coverage.data() + static_cast<size_t>(ty - oy) * glyph.width + (x0 - pen);
        Pixel* row = target.GetPixels() + static_cast<size_t>(ty) * target.Width();
        if (request.monochrome) {
          // Full or empty coverage only: a select the compiler can vectorise.
          for (int tx = x0; tx < x1; ++tx) row[tx] = cov[tx - x0] ? solid : row[tx];
        } else {
          for (int tx = x0; tx < x1; ++tx) {
            const unsigned c = cov[tx - x0];
            // Pixels without coverage are left whole, their alpha byte included.
            if (c) row[tx] = Over(row[tx], colour, c);
          }
        }
      }
      pen += glyph.width;
    }
    // Underline below the baseline, strike-out through the middle of the
    // small letters, as thick as a stroke of the face at this size.
    const int thickness = std::max(1, size_ / 16);
    if (underline_) {
      // Held inside the cell: at size 16 with baseline 15 the line would start at row 16, so it
      // moves up to 15.
      const int top = std::min(oy + baseline + 1, oy + size_ - thickness);
      Fill(target, ox, top, ox + width, std::min(top + thickness, oy + size_), colour);
    }
    if (strike_out_) {
      // At size 16 with baseline 14 this is row 10, as 48 / 10 gives 4.
      const int top = oy + baseline - size_ * 3 / 10;
      Fill(target, ox, top, ox + width, top + thickness, colour);
    }
  };
  // The shadow pass draws underline and strike-out too, so the lines cast a shadow like the
  // glyphs.
  if (shadow_ != kNone) pass(x + 1, y + 1, ColorRefToPixel(static_cast<ColorRef>(shadow_)));
  pass(x, y, ColorRefToPixel(color_));
}

}  // namespace hestrel::platform
