/*
 * Get wraps its index into one turn and reads the table that Table builds on the first call.
 */
#include "platform/base/cosine.h"

#include <array>
#include <cmath>
#include <numbers>

namespace hestrel::platform {

const int32_t* CosineTable256::Table() {
  // A function-local static: built once, thread-safe on first use.
  static const std::array<int32_t, kSize> table = [] {
    std::array<int32_t, kSize> t{};
    for (int i = 0; i < kSize; ++i)
      t[i] = static_cast<int32_t>(std::trunc(std::cos(i * std::numbers::pi / 256.0) * kOne));
    return t;
  }();
  return table.data();
}

int32_t CosineTable256::Get(int i) {
  int k = i % kSize;
  // The remainder keeps the sign of i, so -1 stays -1 and becomes 511 here.
  if (k < 0) k += kSize;
  return Table()[k];
}

}  // namespace hestrel::platform
