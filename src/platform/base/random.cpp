/*
 * Next and Seed share one engine, so seeding restarts the sequence Next draws from.
 */
#include "platform/base/random.h"

namespace hestrel::platform {

IRandomSource::~IRandomSource() = default;

uint32_t CMT19937::Next() { return static_cast<uint32_t>(engine_()); }

void CMT19937::Seed(uint32_t seed) { engine_.seed(seed); }

}  // namespace hestrel::platform
