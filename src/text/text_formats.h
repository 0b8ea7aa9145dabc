// The two formats that a text's tags change: the character format (font,
// size, colours, styles, shadow, letter speed; also the request a glyph is
// drawn from) and the paragraph format (spacing, alignment, indents,
// line-breaking sets, the display's modes). Colours are 0x00BBGGRR (Windows
// order) and strings are Shift-JIS.
#pragma once

#include <cstdint>
#include <string>

namespace hestrel {

namespace platform {
class CDIBPlane32;
}

struct HCharFormat {
  int32_t draw_mode = 0;  // 0, 1 or 2: drawn at 1, 2 or 4 times the size and reduced
  int32_t glyph_x = 0, glyph_y = 0;  // the glyph's place in its line
  int32_t size = 28;
  uint32_t colour = 0x00FFFFFF;
  uint32_t edge_colour = 0;       // outline and shadow
  uint32_t gradation_colour = 0;  // what the gradation runs to
  int32_t font = -1;  // -1 the player's font, 0 and 1 the system faces, 2 and up image fonts
  uint8_t bold = 0, italic = 0, underline = 0, strike_out = 0, gradation = 0, shadow = 0,
          outline = 0, fade_in = 0;
  int32_t shadow_dx = 1, shadow_dy = 1;
  int32_t line_pitch = 28;
  std::string glyph;   // one or two bytes
  int32_t speed = -1;  // letter speed; -1 the player's setting
  int32_t glyph_left = 0, glyph_top = 0, glyph_right = 0, glyph_bottom = 0;  // the last drawn glyph
  int32_t draw_offset_x = 0, draw_offset_y = 0;

  // The size of this glyph's picture: what DrawGlyph fills, outline and
  // shadow included. 0 x 0 without a glyph renderer.
  void MeasureGlyph(int32_t& width, int32_t& height) const;
  // Draws this glyph, coloured, outlined and shadowed, into target at (0, 0):
  // target is a 32-bit picture with alpha per pixel, as large as
  // MeasureGlyph says (larger is fine, the rest is left as it is). The glyph
  // rectangle fields take the rectangle drawn. A cell control making a
  // glyph's picture calls MeasureGlyph, creates the surface and calls this.
  void DrawGlyph(platform::CDIBPlane32& target);

  bool operator==(const HCharFormat&) const = default;
};

struct HParagraphFormat {
  HParagraphFormat();

  int32_t track = 0;     // the default extra spacing after each glyph
  int32_t feed = 1;      // the default line feed
  int32_t baseline = 0;  // the default baseline raise
  int32_t align = 0;     // 0 left, 1 centre, 2 right
  int32_t tab_width = 0;  // 0 or less: TAB leaves the position as it is
  int32_t left_indent = 0;
  int32_t right_indent = -1;  // -1: resolved per block
  int32_t first_indent = -1;  // -1: resolved per block
  std::string auto_indent;
  uint8_t word_wrap = 1;
  std::string line_start_forbidden;
  std::string line_end_forbidden;
  uint8_t no_return = 0;
  uint8_t selection = 0;
  uint8_t disabled_selection = 0;
  uint8_t already_read = 0;
  int32_t auto_line_wait = 0;  // 0 none, 1 click wait, 2 page wait after each block
  int32_t line_over_mode = 0;
  int32_t click_skip_mode = 0;
  int32_t scroll_speed = 20;
  int32_t voice_stop_mode = 1;

  bool operator==(const HParagraphFormat&) const = default;
};

}  // namespace hestrel
