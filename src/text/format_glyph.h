// A character format as the glyph of a cell control's image slot: the glyph
// renderer measures the slot's picture and draws the glyph into it, and the
// format's fade-in flag makes every cell that shows the slot fade in. Static
// texts, message windows and dialogs hand their glyph tokens to
// HCellControl::SetCgFromGlyph through it.
#pragma once

#include <cstdint>

#include "layers/cell_control.h"
#include "text/text_formats.h"

namespace hestrel {

class HFormatGlyph final : public HGlyphSource {
 public:
  // The format takes the rectangle of the glyph drawn.
  explicit HFormatGlyph(HCharFormat& format) : format_(format) {}

  void MeasureGlyph(int32_t& width, int32_t& height) const override { format_.MeasureGlyph(width, height); }
  void DrawGlyph(platform::CDIBPlane32& surface) const override { format_.DrawGlyph(surface); }
  bool FadesIn() const override { return format_.fade_in != 0; }

 private:
  HCharFormat& format_;
};

}  // namespace hestrel
