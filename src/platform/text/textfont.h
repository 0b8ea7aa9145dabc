// The kit's text object: a face, a size, colours and styles, and a text that
// it measures and draws into a 32-bit surface. Glyphs come from the current
// platform's font rasteriser (platform/facilities.h); underline, strike-out,
// the background box and the shadow are drawn here.
//
// The text is drawn on one line from (x, y): the cell of every glyph is size
// high and as wide as its advance. Touched pixels take alpha byte 0. Only the
// measure and the drawing depend on the rasteriser; a platform without one,
// or a size of 0 or less, measures an empty extent and draws nothing.
#pragma once

#include <cstdint>
#include <string>

#include "platform/base/win32compat.h"

namespace hestrel::platform {

class CDIBPlane32;

class CTextFont {
 public:
  static constexpr int64_t kNone = -1;

  void SetFace(const std::string& sjis) { face_ = sjis; }
  // Also sets the line pitch.
  void SetSize(int px) {
    size_ = px;
    pitch_ = px;
  }
  // The distance between lines; kept for the callers, as the text is drawn on
  // one line.
  void SetPitch(int px) { pitch_ = px; }
  // Colours are in Windows order (0x00BBGGRR).
  void SetColor(ColorRef c) { color_ = c; }
  // kNone: no shadow. A shadow is the text in this colour one pixel right and
  // down, drawn first; the extent does not grow for it.
  void SetShadowColor(int64_t c) { shadow_ = c; }
  // kNone: transparent; otherwise the extent is filled with it first.
  void SetBackColor(int64_t c) { back_ = c; }
  // Below 600 regular, 600 and up bold.
  void SetWeight(int w) { weight_ = w; }
  void SetItalic(bool on) { italic_ = on; }
  void SetUnderline(bool on) { underline_ = on; }
  void SetStrikeOut(bool on) { strike_out_ = on; }
  // 0 to 3 smoothed; 4 without smoothing (full or empty coverage only).
  void SetQuality(int q) { quality_ = q; }
  // Shift-JIS; its code points are worked out here, once.
  void SetText(const std::string& sjis);

  const std::string& GetFace() const { return face_; }
  int GetSize() const { return size_; }
  int GetPitch() const { return pitch_; }
  ColorRef GetColor() const { return color_; }
  int64_t GetShadowColor() const { return shadow_; }
  int64_t GetBackColor() const { return back_; }
  int GetWeight() const { return weight_; }
  bool GetItalic() const { return italic_; }
  int GetQuality() const { return quality_; }
  const std::string& GetText() const { return text_; }

  // The extent of the text plus 3 pixels each way: the sum of the advances by
  // the size.
  void GetSize(int& w, int& h) const;
  // Draws the text with its top-left at (x, y), cut to the target.
  void Draw(CDIBPlane32& target, int x, int y) const;

 private:
  std::string face_;
  int size_ = 16;
  int pitch_ = 16;
  ColorRef color_ = 0;
  int64_t shadow_ = kNone;
  int64_t back_ = kNone;
  int weight_ = 400;
  bool italic_ = false;
  bool underline_ = false;
  bool strike_out_ = false;
  int quality_ = 0;
  std::string text_;
  std::u32string code_points_;
};

}  // namespace hestrel::platform
