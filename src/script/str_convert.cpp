#include "script/str_convert.h"

#include "platform/errlog.h"
#include "platform/sjis.h"
#include "script/value.h"

namespace hestrel {

namespace {

constexpr size_t kMaxFormat = 255;

char Upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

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
  const size_t nul = text.find('\0');
  if (nul != std::string_view::npos) text = text.substr(0, nul);
  if (text.size() > kMaxFormat) text = text.substr(0, kMaxFormat);

  for (size_t i = 0; i < text.size();) {
    if (platform::IsLeadByte(text[i])) {  // a double-byte character is no letter
      i += 2;
      continue;
    }
    switch (Upper(text[i++])) {
      case 'W': f.fullWidth = true; break;
      case 'C': f.alignment = 1; break;
      case 'R': f.alignment = 2; break;
      case 'T': {
        const int64_t v = ReadCount(text, i);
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
        if (i >= text.size()) {
          f.fill[0] = ' ';
          f.fill[1] = '\0';
        } else if (platform::IsLeadByte(text[i])) {
          if (i + 1 >= text.size()) {
            platform::ErrorLog::Out("HStrConvert::SetFormat");
            return;
          }
          f.fill[0] = text[i];
          f.fill[1] = text[i + 1];
          i += 2;
        } else {
          f.fill[0] = text[i++];
          f.fill[1] = '\0';
        }
        break;
      default:
        break;
    }
  }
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
      if (n == 1 ? i >= c : i + 1 >= c) break;
      i += n;
    }
    s.resize(i);
  }

  if (f.totalWidth > 0 && s.size() < static_cast<size_t>(f.totalWidth)) {
    const size_t pad = static_cast<size_t>(f.totalWidth) - s.size();
    const bool doubleFill = f.fill[1] != '\0';
    const size_t k = doubleFill ? pad / 2 : pad;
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
