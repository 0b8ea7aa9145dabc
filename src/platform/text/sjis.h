// Shift-JIS (code page 932) helpers. The system's texts are Shift-JIS byte
// strings; every scanner keeps a lead byte and its trail byte together.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace hestrel::platform {

// A lead byte of a double-byte character: 0x81-0x9F or 0xE0-0xFC.
constexpr bool IsLeadByte(unsigned char c) {
  return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC);
}
constexpr bool IsLeadByte(char c) { return IsLeadByte(static_cast<unsigned char>(c)); }

// Length in bytes of the character at s[i] within s: 2 for a lead byte
// followed by a trail byte, else 1. A lead byte at the very end, or one
// followed by NUL, counts as a single byte, so a scan never steps over the end
// or over a terminating NUL. Returns 0 at or past the end.
constexpr size_t CharLength(std::string_view s, size_t i) {
  if (i >= s.size()) return 0;
  if (IsLeadByte(s[i]) && i + 1 < s.size() && s[i + 1] != '\0') return 2;
  return 1;
}

// The same for a NUL-terminated string: 0 at the terminator.
constexpr size_t CharLength(const char* p) {
  if (*p == '\0') return 0;
  if (IsLeadByte(*p) && p[1] != '\0') return 2;
  return 1;
}

// Conversions through iconv "CP932". Bytes that do not convert are replaced
// by '?' (to Shift-JIS) or U+FFFD (from Shift-JIS); the functions with an ok
// flag report whether everything converted.
std::string SjisToUtf8(std::string_view sjis, bool* ok = nullptr);
std::string Utf8ToSjis(std::string_view utf8, bool* ok = nullptr);
std::u32string SjisToUtf32(std::string_view sjis, bool* ok = nullptr);
std::string Utf32ToSjis(std::u32string_view text, bool* ok = nullptr);

// The stand-in for LCMapStringA with LCMAP_FULLWIDTH on the Japanese locale:
// every single-byte character becomes its double-byte full-width form (space
// to U+3000, 0x21-0x7E to U+FF01-U+FF5E, half-width katakana to full-width
// katakana); double-byte characters and control bytes are kept. A half-width
// voiced mark combines with the kana before it when a combined form exists
// (ｶﾞ to ガ, ﾊﾟ to パ, ｳﾞ to ヴ) and otherwise becomes ゛ or ゜. The result is
// encoded by iconv, so '"' and '\'' become 0xFA57 and 0xFA56. Returns false
// when the input is not valid Shift-JIS or a widened character has no CP932
// code (out is then unspecified).
bool ToFullWidth(std::string_view sjis, std::string& out);

}  // namespace hestrel::platform
