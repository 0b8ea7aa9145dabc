/*
 * Answers for glyphs that no image font holds: font numbers below 2 pass through as faces, and
 * measuring and mask drawing both go through the kit's text object.
 */
#include "text/font_list.h"

#include "platform/text/textfont.h"

namespace hestrel {

int32_t HFontList::FaceForFont(int32_t font) const {
  if (font < 2) return font;
  return -1;
}

void HFontList::GetGlyphMetrics(int32_t& width, int32_t& height, int32_t& type, int32_t,
                                const platform::CTextFont& text) const {
  int w = 0, h = 0;
  text.GetSize(w, h);
  width = w - 3;
  height = h - 3;
  type = -1;
}

void HFontList::DrawImageGlyph(platform::CDIBPlane32&, int32_t, const platform::CTextFont&) const {}

void HFontList::DrawGlyphMask(platform::CDIBPlane32& mask, HGlyphMetrics& metrics, int32_t scale,
                              int32_t, const platform::CTextFont& text) const {
  // Colours, size and pitch come from the caller's text, because the copy below is enlarged and
  // recoloured white on black; at scale 4 a size of 20 is drawn at 80.
  metrics.colour = text.GetColor();
  metrics.edge_colour = static_cast<uint32_t>(text.GetShadowColor());
  metrics.size = text.GetSize();
  metrics.line_pitch = text.GetPitch();
  platform::CTextFont copy = text;
  copy.SetSize(scale * text.GetSize());
  int w = 0, h = 0;
  copy.GetSize(w, h);
  metrics.width = w - 3;
  metrics.height = h - 3;
  copy.SetShadowColor(platform::CTextFont::kNone);
  copy.SetBackColor(0);
  copy.SetColor(0x00FFFFFF);
  copy.SetQuality(4);
  copy.Draw(mask, 0, 0);
}

}  // namespace hestrel
