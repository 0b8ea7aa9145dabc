// The cell control's animation states as the buttons drive them: a cell's
// animation is started with a number, played, stopped and offset, and
// taking it away takes the cell's picture with it.
#include <memory>

#include "layers/cell_control.h"

namespace hestrel {

HCellAnimationState* HCellControl::Animation(int32_t cell) {
  return cell >= 0 && cell < CellCount() ? cells_[static_cast<size_t>(cell)].animation.get() : nullptr;
}

const HCellAnimationState* HCellControl::AnimationState(int32_t cell) const {
  return cell >= 0 && cell < CellCount() ? cells_[static_cast<size_t>(cell)].animation.get() : nullptr;
}

void HCellControl::SetAnimation(int32_t cell, int32_t n) {
  if (cell < 0 || cell >= CellCount()) return;
  std::unique_ptr<HCellAnimationState>& a = cells_[static_cast<size_t>(cell)].animation;
  if (n < 0) {
    if (!a) return;
    SetCellPicture(cell, -1);
    a.reset();
    return;
  }
  if (!a) a = std::make_unique<HCellAnimationState>();
  a->animation_number = n;
  a->stopped = true;
}

void HCellControl::PlayAnimation(int32_t cell) {
  if (HCellAnimationState* a = Animation(cell)) a->stopped = false;
}

void HCellControl::StopAnimation(int32_t cell) {
  if (HCellAnimationState* a = Animation(cell)) a->stopped = true;
}

void HCellControl::SetAnimationOffset(int32_t cell, int32_t x, int32_t y) {
  if (HCellAnimationState* a = Animation(cell)) {
    a->offset_x = x;
    a->offset_y = y;
  }
}

}  // namespace hestrel
