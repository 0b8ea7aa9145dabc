// The four white flashes and the two shakes the layer manager runs over a
// frozen picture of the screen. Each turns the level (0..256, raised by the
// flash step every frame) into one of 33 steps and draws that step: a flash
// either fills the screen white or shows the picture, a shake shows the
// picture at the step's offset.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "platform/graphics/surface.h"

namespace hestrel {

// dst is the screen, src the frozen picture. The result is 0.
using ScreenEffect = int(platform::CDIBPlane32& dst, const platform::CDIBPlane32& src,
                         int32_t level);

// 32 above 256, 0 below 0, else level / 8.
int32_t ScreenEffectStep(int32_t level);

// mask holds one character per step: '#' fills dst with white, which becomes
// and stays dst's fill colour (0xFFFFFF, alpha 0); anything else copies src
// whole onto dst at (0, 0).
int FlashMaskPattern(platform::CDIBPlane32& dst, const platform::CDIBPlane32& src, int32_t level,
                     std::string_view mask);
int FlashPattern1(platform::CDIBPlane32& dst, const platform::CDIBPlane32& src, int32_t level);
int FlashPattern2(platform::CDIBPlane32& dst, const platform::CDIBPlane32& src, int32_t level);
int FlashPattern3(platform::CDIBPlane32& dst, const platform::CDIBPlane32& src, int32_t level);
int FlashPattern4(platform::CDIBPlane32& dst, const platform::CDIBPlane32& src, int32_t level);

struct ShakeOffset {
  int8_t dx, dy;
};
using ShakeOffsets = std::array<ShakeOffset, 33>;

// Copies src whole onto dst with its corner at the step's offset; the strip
// the copy leaves uncovered keeps what dst held.
int ShakeOffsetPattern(platform::CDIBPlane32& dst, const platform::CDIBPlane32& src, int32_t level,
                       const ShakeOffsets& offsets);
int ShakeVertical(platform::CDIBPlane32& dst, const platform::CDIBPlane32& src, int32_t level);
int ShakeHorizontal(platform::CDIBPlane32& dst, const platform::CDIBPlane32& src, int32_t level);

// The layer manager's flash entries: entry 100 + e for flash or shake e
// (1..6); null for any other entry.
ScreenEffect* ScreenEffectFor(int entry);

}  // namespace hestrel
