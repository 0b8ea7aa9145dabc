// The value types of the script language, shared by the script-file reader,
// the command-line parser, the expression evaluator, the variable store and
// the text control's references.
//
// A number is a fixed-point value: a signed 64-bit integer holding the value
// times 100000000. Overflow is not an error in the script language, so every
// add, subtract and scale wraps modulo 2^64 (done in unsigned arithmetic or in
// __int128, never as signed overflow).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

#include "platform/text/sjis.h"

namespace hestrel {

using FixedPoint = int64_t;

// 1.0, also the value of "true" for numeric comparisons and logic.
inline constexpr FixedPoint kFixedOne = 100000000;

// The value record of the script language: a tag text and a number.
//  - tag "n": a number, held in `number`;
//  - tag starting with a double quote: a string, the text after the quote;
//  - tag of a 4-byte name starting with "#" or "$": a reference to a numeric
//    or string variable whose element index is `number` (fixed point).
// Operator tokens of the evaluator are one-character tags with number 0.
struct VariableReference {
  std::string tag;
  FixedPoint number = 0;

  static VariableReference Number(FixedPoint value) { return {"n", value}; }
  static VariableReference String(std::string_view text) {
    std::string tag;
    tag.reserve(text.size() + 1);
    tag.push_back('"');
    tag.append(text);
    return {std::move(tag), 0};
  }

  char Kind() const { return tag.empty() ? '\0' : tag[0]; }
  bool IsNumber() const { return Kind() == 'n'; }
  bool IsString() const { return Kind() == '"'; }
  bool IsNumericVariable() const { return Kind() == '#'; }
  bool IsStringVariable() const { return Kind() == '$'; }
  // The text of a string value (the tag after its quote).
  std::string_view Text() const {
    return tag.empty() ? std::string_view() : std::string_view(tag).substr(1);
  }

  bool operator==(const VariableReference&) const = default;
};

// ---- Wrapping arithmetic on fixed-point values ----

constexpr FixedPoint WrapAdd(FixedPoint a, FixedPoint b) {
  return static_cast<FixedPoint>(static_cast<uint64_t>(a) + static_cast<uint64_t>(b));
}
constexpr FixedPoint WrapSub(FixedPoint a, FixedPoint b) {
  return static_cast<FixedPoint>(static_cast<uint64_t>(a) - static_cast<uint64_t>(b));
}
constexpr FixedPoint WrapNeg(FixedPoint a) {
  return static_cast<FixedPoint>(0 - static_cast<uint64_t>(a));
}
constexpr FixedPoint WrapMul(FixedPoint a, FixedPoint b) {
  return static_cast<FixedPoint>(static_cast<uint64_t>(a) * static_cast<uint64_t>(b));
}
// The low 64 bits of a 128-bit result.
constexpr FixedPoint Wrap128(__int128 v) {
  return static_cast<FixedPoint>(static_cast<uint64_t>(static_cast<unsigned __int128>(v)));
}
// a x b / 1.0, truncated toward zero, from the exact 128-bit product.
constexpr FixedPoint FixedMul(FixedPoint a, FixedPoint b) {
  return Wrap128(static_cast<__int128>(a) * b / kFixedOne);
}
// a x 1.0 / b, truncated toward zero; 0 when b is 0.
constexpr FixedPoint FixedDiv(FixedPoint a, FixedPoint b) {
  return b == 0 ? 0 : Wrap128(static_cast<__int128>(a) * kFixedOne / b);
}
// The integer part, truncated toward zero: an index, a count or an argument
// handed to a command as an integer.
constexpr int64_t FixedToInt(FixedPoint v) { return v / kFixedOne; }
// The integer part held within int32: a value read from a definition file.
constexpr int32_t FixedToInt32(FixedPoint v) {
  const int64_t i = FixedToInt(v);
  return static_cast<int32_t>(i < INT32_MIN ? INT32_MIN : i > INT32_MAX ? INT32_MAX : i);
}
constexpr FixedPoint IntToFixed(int64_t v) { return WrapMul(v, kFixedOne); }

// ---- Shift-JIS stepping ----

// The bytes of the character at p (0 at the terminating NUL, 1 or 2 else); a
// lead byte just before the NUL counts as one byte so that no scan passes it.
inline size_t SjisStep(const char* p) { return platform::CharLength(p); }
using platform::IsLeadByte;

// ---- The fixed-point scanner ----

// Reads decimal text up to the first "," or the end: digits, at most 8 of
// them after a "."; a later "." restarts the fraction; a "-" anywhere makes
// the value negative; every other byte is ignored. Returns the position of
// the "," or of the end.
const char* ScanFixedPoint(const char* p, const char* end, FixedPoint& out);
// The same on a NUL-terminated text (it stops at the NUL too).
const char* ScanFixedPoint(const char* p, FixedPoint& out);
FixedPoint ParseFixedPoint(std::string_view text);

}  // namespace hestrel
