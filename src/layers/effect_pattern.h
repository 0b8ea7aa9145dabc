// The drawing step of a screen effect, as the layer manager's effect table
// holds it: a plain function that draws one frame of a scene transition, a
// flash or a shake from a level alone, keeping nothing between frames.
#pragma once

#include <cstdint>

#include "platform/graphics/surface.h"

namespace hestrel {

// Draws the part of source that belongs to level (0 nothing of it, 256 or
// more all of it) onto destination, the source's top-left corner at (x, y).
// Every copy passes on the blit kind, the blend value (0..255) and the clip
// rectangle (null: none). The result is 0. A flash or shake is called with
// the frozen picture as source, at (0, 0), blit kind 0, blend 255, no clip.
using HEffectPattern = int32_t (*)(platform::CDIBPlane32& destination, const platform::CDIBPlane32& source,
                                   int32_t x, int32_t y, int32_t level, int32_t blitKind, int32_t blend,
                                   const platform::Rect* clip);

}  // namespace hestrel
