/*
 * Fills a cell control from an animation definition or from one plain picture, then passes calls
 * about cells and slots on to that control. Load and LoadFromLines read the script first and its
 * picture keys from it afterwards, while LoadPlainImage works without the script. Cell and slot
 * numbers go through unchanged, so callers use the control's own numbering.
 */
#include "layers/han_file.h"

#include <algorithm>

#include "layers/cell_control.h"
#include "layers/cell_definitions.h"
#include "platform/app/errlog.h"
#include "script/text_utils.h"

namespace hestrel {

void HHanFile::Load(const std::string& path) {
  // Tested before the script is touched, so a refused path leaves earlier content in place.
  if (GetLowerExtension(path) != "han") {
    platform::ErrorLog::Out("HHanFile::Load()");
    return;
  }
  script_.Load(path);
  // No extra slots are asked for, so "#CGN" alone decides how many are added.
  ReadCellDefinitions(script_, control_, 0);
}

int32_t HHanFile::LoadFromLines(std::span<const char* const> lines) {
  script_.LoadFromLines(lines, "han");
  ReadCellDefinitions(script_, control_, 0);
  return 0;
}

void HHanFile::LoadPlainImage(const std::string& spec) {
  // The slot and cell of this object, wherever earlier objects of the set
  // put theirs.
  plain_slot_ = control_.AddCgSlots(1, 0);
  plain_cell_ = control_.AddCells(1, 0);
  // A negative index means that the slot or the cell could not be added; nothing is loaded then.
  if (plain_slot_ < 0 || plain_cell_ < 0) return;
  LoadImageSpec(plain_slot_, spec, control_);
  control_.SetCellPicture(plain_cell_, plain_slot_);
}

void HHanFile::GetPlainImageSize(int32_t& width, int32_t& height) const {
  // Both values stay as the caller set them while there is no plain slot, so they need a starting
  // value.
  if (plain_slot_ >= 0) control_.GetCgSize(plain_slot_, width, height);
}

int32_t HHanFile::CreateCells(int32_t n) {
  if (n > HCellControl::kMaxCount) {
    platform::ErrorLog::Out("HHanFile::CreateCells() %d", n);
    n = HCellControl::kMaxCount;
  }
  // A second call adds nothing, even with a larger n, and still returns 0. Cells that
  // LoadPlainImage made count as well.
  if (control_.CellCount() == 0) control_.AddCells(n, 0);
  return 0;
}

int32_t HHanFile::SetAnimationOffset(int32_t cell, int32_t dx, int32_t dy) {
  control_.SetAnimationOffset(cell, dx, dy);
  return 0;
}

void HHanFile::SetCellClip(int32_t cell, const platform::Rect* r) { control_.SetCellClip(cell, r); }

// The mask wraps instead of limiting: 256 becomes 0 and -1 becomes 255, so the control never gets
// a negative value from here.
void HHanFile::SetCellAlpha(int32_t cell, int32_t value) { control_.SetCellAlpha(cell, value & 0xFF); }

void HHanFile::SetCgPixel(int32_t slot, int32_t x, int32_t y, platform::Pixel colour) {
  control_.SetCgPixel(slot, x, y, colour);
}

platform::Pixel HHanFile::GetCgPixel(int32_t slot, int32_t x, int32_t y) const {
  return control_.GetCgPixel(slot, x, y);
}

int32_t HHanFile::FillCgRect(int32_t slot, int32_t left, int32_t top, int32_t right, int32_t bottom,
                             platform::Pixel colour) {
  control_.FillCgRect(slot, left, top, right, bottom, colour);
  return 0;
}

// Both slot numbers refer to this object's control, so pictures of another control cannot be
// reached here.
void HHanFile::CopyCgRect(int32_t sourceSlot, const platform::Rect* sourceRect, int32_t destinationSlot,
                          int32_t x, int32_t y) {
  control_.CopyCgRect(sourceSlot, sourceRect, destinationSlot, x, y);
}

void HHanFile::GetCgSize(int32_t slot, int32_t& width, int32_t& height) const {
  control_.GetCgSize(slot, width, height);
}

void HHanFile::SetAnimation(int32_t cell, int32_t number) { control_.SetAnimation(cell, number); }

void HHanFile::QueueAnimation(int32_t cell, int32_t number) { control_.QueueAnimation(cell, number); }

void HHanFile::PlayAnimation(int32_t cell) { control_.PlayAnimation(cell); }

void HHanFile::StopAnimation(int32_t cell) { control_.StopAnimation(cell); }

void HHanFile::PauseAnimation(int32_t cell) { control_.PauseAnimation(cell); }

// The state is a fixed-point number and needs converting before it is used as an integer.
FixedPoint HHanFile::GetAnimationState(int32_t cell) const { return control_.GetAnimationState(cell); }

}  // namespace hestrel
