// Random number sources. The engine draws through IRandomSource so tests can
// put a fixed sequence in its place.
#pragma once

#include <cstdint>
#include <random>

namespace hestrel::platform {

class IRandomSource {
 public:
  virtual ~IRandomSource();
  virtual uint32_t Next() = 0;
  virtual void Seed(uint32_t seed) = 0;
};

// The 32-bit Mersenne Twister (std::mt19937). Seeded with 5489 unless told
// otherwise, so its first output is 3499211612.
class CMT19937 : public IRandomSource {
 public:
  static constexpr uint32_t kDefaultSeed = 5489;

  explicit CMT19937(uint32_t seed = kDefaultSeed) : engine_(seed) {}
  uint32_t Next() override;
  void Seed(uint32_t seed) override;

 private:
  std::mt19937 engine_;
};

}  // namespace hestrel::platform
