// A font of boxes for tests: every glyph is known to the pixel, so coverage,
// outline and shadow arithmetic can be worked out by hand. A double-byte
// character's cell is size x size, a single-byte one's (size / 2) x size
// (ASCII and half-width katakana are single-byte in Shift-JIS). A glyph is
// its cell's one-pixel border plus the diagonal from the top-left corner
// (pixel (y * width / size, y) of each row y), full coverage, at any size,
// weight or quality. The baseline lies at size * 7 / 8.
#pragma once

#include "platform/facilities.h"

namespace hestrel::platform::headless {

class SyntheticFont : public IFontRasterizer {
 public:
  bool Render(const GlyphRequest& request, GlyphBitmap& out) override;
  bool Measure(const GlyphRequest& request, GlyphMetrics& out) override;

  // The cell width of a code point at a size.
  static int Advance(uint32_t codePoint, int size);
};

}  // namespace hestrel::platform::headless
