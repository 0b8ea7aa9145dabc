// The string formatter: a Shift-JIS text under a format written as letters
// (either case; other characters are skipped):
//   W full-width characters first; T<digits> pad to this many bytes;
//   O<digits> cut to at most this many bytes, never splitting a double-byte
//   character; F<character> the fill character; C centred, R right-aligned
//   (left-aligned otherwise). Lengths and widths count bytes.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace hestrel {

class HStrConvert {
 public:
  // The widest padding a format may ask for: the longest text a reference
  // can expand to.
  static constexpr int32_t kMaxTotalWidth = 20000;

  struct Format {
    bool fullWidth = false;
    int32_t totalWidth = -1;  // 0 or less: no padding
    int32_t cutLength = -1;   // 0 or less: no cut
    char fill[3] = {' ', '\0', '\0'};
    int32_t alignment = 0;  // 0 left, 1 centred, 2 right
  };

  // Puts a format record at the defaults.
  static void Reset(Format& format);

  HStrConvert();

  // The current format becomes the defaults with the letters of text applied
  // (at most its first 255 bytes are read).
  void SetFormat(std::string_view text);
  void SetFormatString(const std::string& text) { SetFormat(text); }
  // The current format becomes the default format.
  void RestoreDefaultFormat() { current_ = default_; }
  // The text under the current format.
  std::string StrToStr(std::string_view text) const;

  const Format& CurrentFormat() const { return current_; }

 private:
  Format current_;
  Format default_;
};

}  // namespace hestrel
