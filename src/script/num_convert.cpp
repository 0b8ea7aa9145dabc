/*
 * Turns a fixed-point number into text under a format described by a string of letters. SetFormat
 * rebuilds the current format from the defaults at each call, so letters of an earlier call leave
 * no trace, and DoubleToStr only reads it. The value passes through the limits, the cap on its
 * size, the rounding and the digit loop; the sign and the widening to full-width text come last.
 */
#include "script/num_convert.h"

#include "core/texts.h"
#include "platform/app/errlog.h"
#include "platform/text/sjis.h"
#include "script/text_utils.h"

namespace hestrel {

namespace {

// The largest magnitude written: 999999999.99999999.
constexpr uint64_t kMaxMagnitude = 99999999999999999ull;

char Upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// The run of bytes at text[i] that belong to a number of the given
// characters, read with the fixed-point scanner; i moves past it.
FixedPoint ReadNumber(std::string_view text, size_t& i, std::string_view chars) {
  // The run ends at the first byte outside the set, so in "L-5G10" the lower limit takes "-5" and
  // i stops at the G, which is then read as a letter.
  const size_t start = i;
  while (i < text.size() && chars.find(text[i]) != std::string_view::npos) ++i;
  return ParseFixedPoint(text.substr(start, i - start));
}

// I and D: digits read as a fixed-point number and truncated, at most limit;
// a negative result is -1.
int32_t ReadCount(std::string_view text, size_t& i, int32_t limit) {
  const int64_t v = FixedToInt(ReadNumber(text, i, "0123456789"));
  if (v < 0) return -1;
  // The limit is applied while the number is still 64 bits wide, so the cast cannot lose high
  // bits.
  return v > limit ? limit : static_cast<int32_t>(v);
}

}  // namespace

void HNumConvert::Reset(Format& format) { format = Format(); }

// Nothing writes default_ after this, so RestoreDefaultFormat gives the same format as SetFormat
// with a text that has no letters.
HNumConvert::HNumConvert() {
  Reset(current_);
  Reset(default_);
}

void HNumConvert::SetFormat(std::string_view text) {
  Reset(current_);
  Format& f = current_;
  // The format is changed in place: letters applied before a failing F stay in force.
  ForEachFormatLetter(text, [&f](char letter, std::string_view text, size_t& i) {
    switch (letter) {
      case 'W': f.fullWidth = true; break;
      case 'P': f.plusSign = true; break;
      case 'Z': f.zeroSign = true; break;
      case 'M': f.minusSign = true; break;
      case 'S': f.blankSign = true; break;
      case 'C': f.commas = true; break;
      case 'A': f.pointMode = 1; break;
      case 'N': f.pointMode = 2; break;
      case 'I': f.integerWidth = ReadCount(text, i, 10); break;
      case 'D': f.decimals = ReadCount(text, i, 8); break;
      case 'L':
        f.lower = ReadNumber(text, i, "0123456789-+.");
        f.hasLower = true;
        break;
      case 'G':
        f.upper = ReadNumber(text, i, "0123456789-+.");
        f.hasUpper = true;
        break;
      case 'F':
        if (!ReadFillCharacter(text, i, f.fill)) {
          platform::ErrorLog::Out("HNumConvert::SetFormat");
          return false;
        }
        break;
      case 'R':
        // An unknown character after R leaves the rounding and i as they were, so in "RC" the C
        // still turns the commas on.
        if (i < text.size()) {
          const char r = Upper(text[i]);
          if (r == 'O' || r == 'D' || r == 'U') {
            f.rounding = r == 'O' ? 0 : r == 'D' ? -1 : 1;
            ++i;
          }
        }
        break;
      default:
        break;
    }
    return true;
  });
}

std::string HNumConvert::DoubleToStr(FixedPoint value) const {
  const Format& f = current_;
  if (f.hasLower && value < f.lower) value = f.lower;
  if (f.hasUpper && value > f.upper) value = f.upper;

  // The negation is done unsigned because the lowest signed value has no positive counterpart.
  uint64_t magnitude = value < 0 ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
  if (magnitude > kMaxMagnitude) magnitude = kMaxMagnitude;

  const int32_t d = f.decimals < 0 ? 8 : f.decimals;
  if (d < 8) {
    uint64_t unit = 1;
    // With 2 decimals unit is 1000000: 1.235 is held as 123500000, so q is 123 and rem 500000,
    // which is half a unit, and rounding half up gives 1.24.
    for (int32_t k = d; k < 8; ++k) unit *= 10;
    uint64_t q = magnitude / unit;
    const uint64_t rem = magnitude % unit;
    if ((f.rounding == 1 && rem > 0) || (f.rounding == 0 && rem >= unit / 2)) ++q;
    magnitude = q * unit;
    // A carry out of the ninth integer digit has no position: the largest
    // value with d decimals is written instead.
    if (magnitude > kMaxMagnitude) magnitude = kMaxMagnitude / unit * unit;
  }

  const uint64_t integer = magnitude / static_cast<uint64_t>(kFixedOne);
  uint64_t fraction = magnitude % static_cast<uint64_t>(kFixedOne);
  char fractionDigits[8];
  // Filled from the last digit back, so leading zeros stay: 0.05 gives "05000000".
  for (int k = 7; k >= 0; --k) {
    fractionDigits[k] = static_cast<char>('0' + fraction % 10);
    fraction /= 10;
  }
  int32_t written = d;
  if (f.decimals < 0) {
    written = 0;
    // Automatic decimals end at the last digit that is not 0: 1.5 writes one digit, 2 writes none.
    for (int k = 0; k < 8; ++k) {
      if (fractionDigits[k] != '0') written = k + 1;
    }
  }

  std::string text;
  bool digitWritten = false;
  uint64_t scale = 100000000;  // 10 to the power of the position
  for (int pos = 8; pos >= 0; --pos, scale /= 10) {
    const int digit = static_cast<int>(integer / scale % 10);
    // The units position is written even when it is 0, so 0.5 starts with "0".
    if (digit != 0 || digitWritten || pos == 0) {
      text.push_back(static_cast<char>('0' + digit));
      digitWritten = true;
    } else if (pos < f.integerWidth) {
      text += f.fill;
    }
    if (f.commas && (pos == 6 || pos == 3)) {
      if (digitWritten) {
        text.push_back(',');
      } else if (pos < f.integerWidth) {
        // The fill stands in for the comma to keep the width: with a blank fill, I5 and C put four
        // blanks before 42, six characters like "12,345".
        text += f.fill;
      }
    }
  }
  if (f.pointMode == 1 || (f.pointMode == 0 && written > 0)) text.push_back('.');
  text.append(fractionDigits, static_cast<size_t>(written));

  // The sign goes first, by the limited value.
  std::string out;
  // Rounding has no say here: -0.4 under M and D0 gives "-0".
  if (value == 0 && f.zeroSign) {
    out = kZeroSign;
  } else if (value > 0 && f.plusSign) {
    out = "+";
  } else if (value < 0 && f.minusSign) {
    out = "-";
  } else if (f.blankSign) {
    out = " ";
  }
  out += text;

  if (f.fullWidth) {
    std::string wide;
    // If the widening fails, the text is returned unwidened after one log line.
    if (platform::ToFullWidth(out, wide)) return wide;
    platform::ErrorLog::Out("HNumConvert::DoubleToStr");
  }
  return out;
}

}  // namespace hestrel
