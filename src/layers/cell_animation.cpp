// The cell control's animation states as the buttons drive them: a cell's
// animation is started with a number, played, stopped and offset, and
// taking it away takes the cell's picture with it.
#include <memory>

#include "layers/cell_control.h"

namespace hestrel {

void HCellControl::SetAnimation(int32_t cell, int32_t n) {
  if (cell < 0 || cell >= CellCount()) return;
  Cell& c = cells_[static_cast<size_t>(cell)];
  if (n < 0) {
    if (!c.animation) return;
    SetCellPicture(cell, -1);
    c.animation.reset();
    return;
  }
  if (!c.animation) c.animation = std::make_unique<HCellAnimationState>();
  c.animation->animation_number = n;
  c.animation->stopped = true;
}

void HCellControl::PlayAnimation(int32_t cell) {
  if (cell >= 0 && cell < CellCount() && cells_[static_cast<size_t>(cell)].animation) {
    cells_[static_cast<size_t>(cell)].animation->stopped = false;
  }
}

void HCellControl::StopAnimation(int32_t cell) {
  if (cell >= 0 && cell < CellCount() && cells_[static_cast<size_t>(cell)].animation) {
    cells_[static_cast<size_t>(cell)].animation->stopped = true;
  }
}

void HCellControl::SetAnimationOffset(int32_t cell, int32_t x, int32_t y) {
  if (cell < 0 || cell >= CellCount()) return;
  if (HCellAnimationState* a = cells_[static_cast<size_t>(cell)].animation.get()) {
    a->offset_x = x;
    a->offset_y = y;
  }
}

int32_t HCellControl::AnimationNumber(int32_t cell) const {
  if (cell < 0 || cell >= CellCount()) return -1;
  const HCellAnimationState* a = cells_[static_cast<size_t>(cell)].animation.get();
  return a ? a->animation_number : -1;
}

bool HCellControl::IsAnimationRunning(int32_t cell) const {
  if (cell < 0 || cell >= CellCount()) return false;
  const HCellAnimationState* a = cells_[static_cast<size_t>(cell)].animation.get();
  return a && !a->stopped;
}

}  // namespace hestrel
