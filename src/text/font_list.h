// The game's image fonts. Font numbers 0 and 1 are the two system faces;
// font n from 2 on is the (n - 2)-th image font. The glyph renderer asks the
// list for a letter's face, metrics and pictures; whatever no image font
// holds (and every system-face letter) is measured and drawn with the kit's
// text object.
//
// Image fonts are not loaded yet: the list is empty, so every font number of
// 2 or more is a missing image font, drawn with the player's face.
#pragma once

#include <cstdint>

namespace hestrel {

namespace platform {
class CDIBPlane32;
class CTextFont;
}  // namespace platform

// What the mask was drawn with (filled by HFontList::DrawGlyphMask).
struct HGlyphMetrics {
  uint32_t colour = 0;       // 0x00BBGGRR
  uint32_t edge_colour = 0;  // 0x00BBGGRR
  int32_t size = 0;
  int32_t line_pitch = 0;
  int32_t width = 0, height = 0;  // the mask glyph's, at the scale it was drawn
};

class HFontList {
 public:
  // The image fonts held.
  int32_t Count() const { return 0; }
  // The system face a font is drawn with: a font below 2 gives itself, an
  // image font its fallback face, a font without image font -1 (the
  // player's face).
  int32_t FaceForFont(int32_t font) const;
  // The glyph's size and kind: an image font's own letters (type 1) or
  // masks (0), else the text object's measure less its 3-pixel margin and
  // type -1.
  void GetGlyphMetrics(int32_t& width, int32_t& height, int32_t& type, int32_t font,
                       const platform::CTextFont& text) const;
  // Copies an image font's own picture of the letter into target at (0, 0);
  // nothing for any other glyph.
  void DrawImageGlyph(platform::CDIBPlane32& target, int32_t font,
                      const platform::CTextFont& text) const;
  // The glyph's coverage at scale times its size, white on black, at (0, 0)
  // of mask (only the blue byte is read); metrics says what was drawn.
  void DrawGlyphMask(platform::CDIBPlane32& mask, HGlyphMetrics& metrics, int32_t scale,
                     int32_t font, const platform::CTextFont& text) const;
};

}  // namespace hestrel
