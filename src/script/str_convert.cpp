/*
 * Formats a text by rules that were read beforehand from a string of letters. SetFormat starts
 * from the defaults and fills in the current format as ForEachFormatLetter hands it the letters;
 * StrToStr only reads that format, so one SetFormat serves many texts. StrToStr widens, cuts and
 * then pads, so the padding is measured on the bytes really left.
 */
#include "script/str_convert.h"

#include "platform/app/errlog.h"
#include "platform/text/sjis.h"
#include "script/text_utils.h"
#include "script/value.h"

namespace hestrel {

namespace {

// T and O: digits read as a fixed-point number and truncated.
int64_t ReadCount(std::string_view text, size_t& i) {
  const size_t start = i;
  while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i;
  return FixedToInt(ParseFixedPoint(text.substr(start, i - start)));
}

}  // namespace

void HStrConvert::Reset(Format& format) { format = Format(); }

HStrConvert::HStrConvert() {
  Reset(current_);
  Reset(default_);
}

void HStrConvert::SetFormat(std::string_view text) {
  Reset(current_);
  Format& f = current_;
  ForEachFormatLetter(text, [&f](char letter, std::string_view text, size_t& i) {
    switch (letter) {
      case 'W': f.fullWidth = true; break;
      case 'C': f.alignment = 1; break;
      case 'R': f.alignment = 2; break;
      case 'T': {
        const int64_t v = ReadCount(text, i);
        // T30000 becomes 20000. A digit run too long for a fixed-point number wraps and can come
        // out negative, which is stored as -1, no padding.
        f.totalWidth = v > kMaxTotalWidth ? kMaxTotalWidth : static_cast<int32_t>(v < 0 ? -1 : v);
        break;
      }
      case 'O': {
        // Only shortens a text, so it needs no bound; beyond int32 it is no cut.
        const int64_t v = ReadCount(text, i);
        f.cutLength = v > INT32_MAX || v < 0 ? -1 : static_cast<int32_t>(v);
        break;
      }
      case 'F':
        if (!ReadFillCharacter(text, i, f.fill)) {
          platform::ErrorLog::Out("HStrConvert::SetFormat");
          // Ends the walk; the letters applied before this one stay in force.
          return false;
        }
        break;
      default:
        break;
    }
    return true;
  });
}

std::string HStrConvert::StrToStr(std::string_view text) const {
  const Format& f = current_;
  const size_t nul = text.find('\0');
  if (nul != std::string_view::npos) text = text.substr(0, nul);
  const size_t originalLength = text.size();

  std::string s(text);
  if (f.fullWidth) {
    std::string wide;
    if (platform::ToFullWidth(s, wide)) {
      s = std::move(wide);
    } else {
      platform::ErrorLog::Out("HStrConvert::StrToStr");
      s.clear();
    }
  }

  const int64_t cut = f.cutLength;
  if (cut > 0 && static_cast<uint64_t>(cut) < s.size() &&
      static_cast<uint64_t>(cut) < originalLength) {
    const size_t c = static_cast<size_t>(cut);
    size_t i = 0;
    while (i < s.size()) {
      const size_t n = platform::CharLength(s, i);
      // A double-byte character needs both its bytes below the cut: with c = 3 and two such
      // characters, the second starts at 2, 2 + 1 >= 3 stops the loop, and 2 bytes remain.
      if (n == 1 ? i >= c : i + 1 >= c) break;
      i += n;
    }
    s.resize(i);
  }

  if (f.totalWidth > 0 && s.size() < static_cast<size_t>(f.totalWidth)) {
    const size_t pad = static_cast<size_t>(f.totalWidth) - s.size();
    const bool doubleFill = f.fill[1] != '\0';
    const size_t k = doubleFill ? pad / 2 : pad;
    // A double-byte fill covers only an even number of bytes, so an odd pad needs one blank: pad 5
    // gives k = 2 and a blank, in front when right-aligned, else at the end.
    const bool extraBlank = doubleFill && pad % 2 == 1;
    auto fills = [&](size_t count) {
      std::string out;
      out.reserve(count * 2);
      for (size_t j = 0; j < count; ++j) out += f.fill;
      return out;
    };
    switch (f.alignment) {
      case 1: s = fills(k / 2) + s + fills(k - k / 2); break;
      case 2: s = fills(k) + s; break;
      default: s += fills(k); break;
    }
    if (extraBlank) {
      if (f.alignment == 2) {
        s.insert(s.begin(), ' ');
      } else {
        s.push_back(' ');
      }
    }
  }
  return s;
}

}  // namespace hestrel
