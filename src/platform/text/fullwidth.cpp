// Full-width mapping of Shift-JIS text. Single-byte characters are widened in
// UTF-32 and encoded back with iconv; double-byte characters are copied as
// they are, so a text that is already full-width keeps its exact bytes.
#include <string>

#include "platform/text/sjis.h"

namespace hestrel::platform {
namespace {

// Full-width forms of the half-width katakana block, 0xA1 (U+FF61) to 0xDF
// (U+FF9F). The voiced marks map to the spacing marks ゛ and ゜.
constexpr char16_t kKanaWide[0xDF - 0xA1 + 1] = {
    0x3002, 0x300C, 0x300D, 0x3001, 0x30FB, 0x30F2, 0x30A1, 0x30A3,  // A1..A8 ｡｢｣､･ｦｧｨ
    0x30A5, 0x30A7, 0x30A9, 0x30E3, 0x30E5, 0x30E7, 0x30C3, 0x30FC,  // A9..B0 ｩｪｫｬｭｮｯｰ
    0x30A2, 0x30A4, 0x30A6, 0x30A8, 0x30AA, 0x30AB, 0x30AD, 0x30AF,  // B1..B8 ｱｲｳｴｵｶｷｸ
    0x30B1, 0x30B3, 0x30B5, 0x30B7, 0x30B9, 0x30BB, 0x30BD, 0x30BF,  // B9..C0 ｹｺｻｼｽｾｿﾀ
    0x30C1, 0x30C4, 0x30C6, 0x30C8, 0x30CA, 0x30CB, 0x30CC, 0x30CD,  // C1..C8 ﾁﾂﾃﾄﾅﾆﾇﾈ
    0x30CE, 0x30CF, 0x30D2, 0x30D5, 0x30D8, 0x30DB, 0x30DE, 0x30DF,  // C9..D0 ﾉﾊﾋﾌﾍﾎﾏﾐ
    0x30E0, 0x30E1, 0x30E2, 0x30E4, 0x30E6, 0x30E8, 0x30E9, 0x30EA,  // D1..D8 ﾑﾒﾓﾔﾕﾖﾗﾘ
    0x30EB, 0x30EC, 0x30ED, 0x30EF, 0x30F3, 0x309B, 0x309C,          // D9..DF ﾙﾚﾛﾜﾝﾞﾟ
};

constexpr unsigned char kVoicedMark = 0xDE;      // ﾞ
constexpr unsigned char kSemiVoicedMark = 0xDF;  // ﾟ

bool IsHalfWidthKana(unsigned char c) { return c >= 0xA1 && c <= 0xDF; }

// The full-width kana for half-width `kana` followed by `mark` (ﾞ or ﾟ), or 0
// when the pair has no combined form (the mark then stands alone).
char32_t Combined(unsigned char kana, unsigned char mark) {
  if (mark == kVoicedMark) {
    if (kana == 0xB3) return 0x30F4;  // ｳﾞ → ヴ
    // ｶ..ﾄ and ﾊ..ﾎ: the voiced kana follows its plain form.
    if ((kana >= 0xB6 && kana <= 0xC4) || (kana >= 0xCA && kana <= 0xCE))
      return kKanaWide[kana - 0xA1] + 1;
  } else if (mark == kSemiVoicedMark) {
    if (kana >= 0xCA && kana <= 0xCE) return kKanaWide[kana - 0xA1] + 2;  // ﾊﾟ → パ
  }
  return 0;
}

}  // namespace

bool ToFullWidth(std::string_view sjis, std::string& out) {
  out.clear();
  // Rejects bytes that are no Shift-JIS character (0x80, 0xA0, 0xFD-0xFF), a
  // lead byte without its trail and unknown double-byte codes. After this the
  // scan below meets only whole, valid characters.
  bool valid = false;
  SjisToUtf32(sjis, &valid);
  if (!valid) return false;

  std::u32string pending;  // widened single-byte characters not yet encoded
  auto flush = [&]() {
    if (pending.empty()) return true;
    bool ok = false;
    out += Utf32ToSjis(pending, &ok);
    pending.clear();
    return ok;
  };

  for (size_t i = 0; i < sjis.size();) {
    const size_t n = CharLength(sjis, i);
    const auto c = static_cast<unsigned char>(sjis[i]);
    if (n == 2) {
      if (!flush()) return false;
      out.append(sjis.substr(i, 2));
    } else if (c < 0x20 || c == 0x7F) {
      if (!flush()) return false;
      out.push_back(static_cast<char>(c));
    } else if (c == 0x20) {
      pending.push_back(U'\u3000');
    } else if (c < 0x7F) {
      pending.push_back(static_cast<char32_t>(0xFF01 + (c - 0x21)));
    } else if (IsHalfWidthKana(c)) {
      if (i + 1 < sjis.size()) {
        const char32_t both = Combined(c, static_cast<unsigned char>(sjis[i + 1]));
        if (both != 0) {
          pending.push_back(both);
          i += 2;
          continue;
        }
      }
      pending.push_back(kKanaWide[c - 0xA1]);
    } else {
      return false;  // not reached after the check above
    }
    i += n;
  }
  return flush();
}

}  // namespace hestrel::platform
