// The glyph renderer: one for the whole game. A glyph is drawn with the kit's
// text object as a coverage mask at 1, 2 or 4 times its size (the format's
// draw mode 0, 1 or 2), reduced to its size, coloured with the text colour or
// a vertical gradation, given an outline and a shadow in the edge colour,
// composited with straight alpha and copied into the glyph's picture.
//
// Every measure and draw starts from a character format (SetFormat); only
// the work surfaces carry over from one glyph to the next, reused while the
// glyph fits and made again, in steps of 50 pixels, when it does not.
#pragma once

#include <cstdint>
#include <string>

#include "platform/graphics/surface.h"
#include "platform/text/textfont.h"
#include "text/font_list.h"
#include "text/text_formats.h"

namespace hestrel {

// Composites the part (0, 0, w, h) of src (cut to src) into dst at (x, y),
// cut to dst, with straight alpha: a source pixel of alpha f over a
// destination of alpha g weighs f against h = g * (255 - f) / 255; with h = 0
// the source pixel is copied. Source pixels of alpha 0 leave dst as it is.
void CompositeBlt(platform::CDIBPlane32& dst, const platform::CDIBPlane32& src, int x, int y,
                  int w, int h);
platform::Pixel CompositePixel(platform::Pixel src, platform::Pixel dst);
// The colour of row `row` of a gradation glyph (pixel order): per channel
// ((size - t) * text + t * grad) / size with t = min(row mod pitch, size),
// so the mix restarts every pitch rows; a size of 0 or less gives grad.
platform::Pixel GradationColour(platform::Pixel text, platform::Pixel grad, int32_t row,
                                int32_t size, int32_t pitch);

class HTextDraw {
 public:
  HTextDraw();
  virtual ~HTextDraw();
  HTextDraw(const HTextDraw&) = delete;
  HTextDraw& operator=(const HTextDraw&) = delete;

  void SetFormat(const HCharFormat& format);
  // Draws the glyph of the last format into target at (0, 0).
  void Draw(platform::CDIBPlane32& target);
  // The glyph's picture: its measure plus the outline's pixel and the
  // shadow's offset, from the draw offset; all zeros when empty.
  platform::Rect GlyphRect() const;
  // Makes the work surfaces (w / 50) * 50 + 50 by (h / 50) * 50 + 50 when
  // they are smaller than w x h (the mask four times that each way).
  void CheckWorkSize(int32_t w, int32_t h);

  // The face of a font number: "ＭＳ ゴシック" for 0, "ＭＳ 明朝" for 1, the
  // player's face for a negative face.
  std::string SelectFace(int32_t font) const;
  int32_t WorkWidth() const { return work_w_; }
  int32_t WorkHeight() const { return work_h_; }
  const platform::CDIBPlane32& MaskSurface() const { return mask_; }
  const platform::CTextFont& TextObject() const { return text_; }

 private:
  void DrawScaled(platform::CDIBPlane32& target, int32_t scale);
  // Text (and edge) pixels from the mask.
  void Colour(int32_t scale, const HGlyphMetrics& metrics, bool withEdge);

  platform::CTextFont text_;
  platform::Rect glyph_rect_{0, 0, 0, 0};
  int32_t font_ = -1;
  int32_t draw_mode_ = 0;
  int32_t offset_x_ = 0, offset_y_ = 0;
  bool shadow_ = false, outline_ = false, gradation_ = false;
  int32_t shadow_dx_ = 2, shadow_dy_ = 2;
  uint32_t gradation_colour_ = 0;
  int32_t work_w_ = 0, work_h_ = 0;
  platform::CDIBPlane32 text_surface_, edge_surface_, mask_, output_;
};

}  // namespace hestrel
