// The animation of one cell, as far as the buttons' looks drive it: the
// number it was started with, whether it runs, and the offset added to the
// pictures it shows. Cells do not run animation lines yet.
#pragma once

#include <cstdint>

namespace hestrel {

struct HCellAnimationState {
  int32_t animation_number = -1;
  int32_t offset_x = 0, offset_y = 0;
  bool stopped = true;
};

}  // namespace hestrel
