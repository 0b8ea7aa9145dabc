/*
 * Draws box glyphs from code point and size alone. Render calls Measure first for the size check,
 * cell width and baseline. On a rejected size both return false with the output reset.
 */
#include "platform/headless/synthetic_font.h"

namespace hestrel::platform::headless {

int SyntheticFont::Advance(uint32_t codePoint, int size) {
  const bool single = codePoint < 0x80 || (codePoint >= 0xFF61 && codePoint <= 0xFF9F);
  return single ? size / 2 : size;
}

bool SyntheticFont::Measure(const GlyphRequest& request, GlyphMetrics& out) {
  out = GlyphMetrics{};
  if (request.size <= 0 || request.size > kMaxGlyphSize) return false;
  out.advance = Advance(request.codePoint, request.size);
  out.baseline = request.size * 7 / 8;
  return true;
}

bool SyntheticFont::Render(const GlyphRequest& request, GlyphBitmap& out) {
  GlyphMetrics m;
  out.coverage.clear();
  out.width = out.height = out.baseline = 0;
  if (!Measure(request, m)) return false;
  const int w = m.advance, h = request.size;
  out.width = w;
  out.height = h;
  out.baseline = m.baseline;
  out.coverage.assign(static_cast<size_t>(w) * h, 0);
  for (int y = 0; y < h; ++y) {
    uint8_t* row = out.coverage.data() + static_cast<size_t>(y) * w;
    // A single-byte glyph of size 1 has width 1 / 2 = 0; without this, row[w - 1] would write
    // outside the empty buffer.
    if (w == 0) break;
    if (y == 0 || y == h - 1) {
      for (int x = 0; x < w; ++x) row[x] = 255;
    }
    row[0] = row[w - 1] = 255;
    // y < h keeps this below w: at size 16, width 8, row 5 sets pixel 2.
    row[y * w / h] = 255;
  }
  return true;
}

}  // namespace hestrel::platform::headless
