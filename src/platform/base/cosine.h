// The fixed-point cosine table: 512 steps per turn, 16.16 values.
#pragma once

#include <cstdint>

namespace hestrel::platform {

class CosineTable256 {
 public:
  static constexpr int kSize = 512;
  static constexpr int32_t kOne = 65536;

  // cos(i * pi / 256) * 65536 truncated toward zero; i is taken modulo 512,
  // negative values included.
  static int32_t Get(int i);
  // The kSize entries, built on first use.
  static const int32_t* Table();
};

}  // namespace hestrel::platform
