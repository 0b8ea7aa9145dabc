// The number formatter: a fixed-point number as text under a format written
// as letters (either case; other characters are skipped):
//   W full-width text; P "+" for a positive value; Z "±" for 0; M "-" for a
//   negative value (without M a negative value has no sign); S a blank when
//   no other sign applies; C commas after the millions and the thousands;
//   A always a point, N never a point; I<digits> integer positions filled
//   below this width (at most 10); D<digits> fraction digits (at most 8);
//   F<character> the fill character (one byte or a double-byte character);
//   L<number>, G<number> lower and upper limits; RO, RD, RU rounding half up,
//   down or up, on the magnitude.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "script/value.h"

namespace hestrel {

class HNumConvert {
 public:
  struct Format {
    bool fullWidth = false;
    bool plusSign = false;
    bool zeroSign = false;
    bool minusSign = false;
    bool blankSign = false;
    bool commas = false;
    int32_t pointMode = 0;      // 0 a point only before decimals, 1 always, 2 never
    int32_t integerWidth = -1;  // -1 none
    int32_t decimals = -1;      // -1 automatic
    char fill[3] = {' ', '\0', '\0'};
    bool hasLower = false;
    FixedPoint lower = 0;
    bool hasUpper = false;
    FixedPoint upper = 0;
    int32_t rounding = 0;  // 0 half up, -1 down, 1 up
  };

  // Puts a format record at the defaults.
  static void Reset(Format& format);

  HNumConvert();

  // The current format becomes the defaults with the letters of text applied
  // (at most its first 255 bytes are read).
  void SetFormat(std::string_view text);
  void SetFormatString(const std::string& text) { SetFormat(text); }
  // The current format becomes the default format.
  void RestoreDefaultFormat() { current_ = default_; }
  // The value as text under the current format.
  std::string DoubleToStr(FixedPoint value) const;

  const Format& CurrentFormat() const { return current_; }

 private:
  Format current_;
  Format default_;
};

}  // namespace hestrel
