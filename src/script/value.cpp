#include "script/value.h"

namespace hestrel {

namespace {

// The scan itself; `end` may be null for a NUL-terminated text. A NUL ends
// the text in both forms, as it ends a C string.
const char* Scan(const char* p, const char* end, FixedPoint& out) {
  uint64_t u = 0;  // the digits read, wrapping
  uint64_t w = 0;  // 0 before a point, then 10 to the number of fraction digits
  bool negative = false;
  for (; (end == nullptr || p < end) && *p != '\0' && *p != ','; ++p) {
    const char c = *p;
    if (c == '.') {
      w = 1;
    } else if (c == '-') {
      negative = true;
    } else if (c >= '0' && c <= '9' && w < static_cast<uint64_t>(kFixedOne)) {
      u = u * 10 + static_cast<uint64_t>(c - '0');
      w *= 10;
    }
  }
  if (negative) u = 0 - u;
  const FixedPoint value = static_cast<FixedPoint>(u);
  out = w <= 1 ? WrapMul(value, kFixedOne)
               : WrapMul(kFixedOne / static_cast<FixedPoint>(w), value);
  return p;
}

}  // namespace

const char* ScanFixedPoint(const char* p, const char* end, FixedPoint& out) {
  return Scan(p, end, out);
}

const char* ScanFixedPoint(const char* p, FixedPoint& out) { return Scan(p, nullptr, out); }

FixedPoint ParseFixedPoint(std::string_view text) {
  FixedPoint v = 0;
  Scan(text.data(), text.data() + text.size(), v);
  return v;
}

}  // namespace hestrel
