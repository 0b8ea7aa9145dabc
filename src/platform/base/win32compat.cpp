/*
 * MulDiv works on unsigned magnitudes and puts the sign back last, so one rounding step serves
 * both signs.
 */
#include "platform/base/win32compat.h"

#include <limits>

namespace hestrel::platform {

int32_t MulDiv(int32_t a, int32_t b, int32_t c) {
  if (c == 0) return -1;
  const int64_t product = static_cast<int64_t>(a) * b;
  // |product| <= 2^62 and |c| <= 2^31, so the rounded magnitude fits in 64 bits.
  const uint64_t num = product < 0 ? 0 - static_cast<uint64_t>(product) : product;
  const uint64_t den = c < 0 ? 0 - static_cast<uint64_t>(static_cast<int64_t>(c)) : c;
  // Adding half the divisor first rounds halves up: 5 * 1 / 2 gives (5 + 1) / 2 = 3.
  const uint64_t magnitude = (num + den / 2) / den;
  const bool negative = (product < 0) != (c < 0);
  constexpr uint64_t kMaxPositive = std::numeric_limits<int32_t>::max();
  // A negative result may reach 2^31, one more than a positive one.
  if (magnitude > (negative ? kMaxPositive + 1 : kMaxPositive)) return -1;
  return negative ? static_cast<int32_t>(-static_cast<int64_t>(magnitude))
                  : static_cast<int32_t>(magnitude);
}

}  // namespace hestrel::platform
