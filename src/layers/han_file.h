// The animation-file object: an animation definition (.han) with its picture
// keys and the labelled animation scripts its cells run, or a plain picture
// (any other picture file or an image specification) as one slot and one
// cell. Loading reads the picture keys into the control's slots and makes no
// cells: cells come from CreateCells and the animations.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "layers/layer_object.h"
#include "script/script_file.h"

namespace hestrel {

class HHanFile : public HLayerObject {
 public:
  using HLayerObject::HLayerObject;

  HScriptFile& Script() override { return script_; }

  // A file whose lower-case extension is not "han" is refused with a log
  // line; a file that cannot be read gives an object without slots.
  void Load(const std::string& path);
  // Definition lines held in memory, under the extension "han". 0.
  int32_t LoadFromLines(std::span<const char* const> lines);
  // One slot and one cell showing it: the specification loaded into the
  // slot, the cell at the slot's defaults.
  void LoadPlainImage(const std::string& spec);
  // The plain picture's size; untouched without one.
  void GetPlainImageSize(int32_t& width, int32_t& height) const;

  // n cells (capped) when the control has none yet. 0.
  int32_t CreateCells(int32_t n) override;
  // The offset of the cell's animation pictures. 0.
  int32_t SetAnimationOffset(int32_t cell, int32_t dx, int32_t dy) override;
  void SetCellClip(int32_t cell, const platform::Rect* r) override;
  // The value's low 8 bits: alpha set this way is always on.
  void SetCellAlpha(int32_t cell, int32_t value) override;
  void GetImageSize(int32_t& width, int32_t& height) const override { GetPlainImageSize(width, height); }
  void SetCgPixel(int32_t slot, int32_t x, int32_t y, platform::Pixel colour) override;
  platform::Pixel GetCgPixel(int32_t slot, int32_t x, int32_t y) const override;
  int32_t FillCgRect(int32_t slot, int32_t left, int32_t top, int32_t right, int32_t bottom,
                     platform::Pixel colour) override;
  void CopyCgRect(int32_t sourceSlot, const platform::Rect* sourceRect, int32_t destinationSlot,
                  int32_t x, int32_t y) override;
  void GetCgSize(int32_t slot, int32_t& width, int32_t& height) const override;
  void SetAnimation(int32_t cell, int32_t number) override;
  void QueueAnimation(int32_t cell, int32_t number) override;
  void PlayAnimation(int32_t cell) override;
  void StopAnimation(int32_t cell) override;
  void PauseAnimation(int32_t cell) override;
  FixedPoint GetAnimationState(int32_t cell) const override;

 private:
  HScriptFile script_;
  int32_t plain_slot_ = -1, plain_cell_ = -1;
};

}  // namespace hestrel
