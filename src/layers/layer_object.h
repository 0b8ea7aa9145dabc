// What a layer shows: one definition object per kind (a picture, an
// animation set, buttons, a message window, progress bars, a dialog, static
// texts, a map), bound to the cell control of the set it was loaded into.
// The layer forwards each of its object operations to the object of the
// kind the operation belongs to; an object answers those of its own kind
// and keeps the "nothing there" answer for the others.
#pragma once

#include <cstdint>
#include <string>

#include "platform/graphics/surface.h"
#include "script/value.h"

namespace hestrel {

class HCellControl;
class HScriptFile;
class HVar;

class HLayerObject {
 public:
  explicit HLayerObject(HCellControl& control) : control_(control) {}
  virtual ~HLayerObject() = default;
  HLayerObject(const HLayerObject&) = delete;
  HLayerObject& operator=(const HLayerObject&) = delete;

  // The object's own definition file, which its control reads animations
  // and sounds from.
  virtual HScriptFile& Script() = 0;

  // Cells and pictures.
  virtual int32_t CreateCells(int32_t) { return 1; }
  virtual int32_t SetAnimationOffset(int32_t, int32_t, int32_t) { return 1; }
  virtual void SetCellClip(int32_t, const platform::Rect*) {}
  virtual void SetCellAlpha(int32_t, int32_t) {}
  virtual void GetImageSize(int32_t&, int32_t&) const {}
  virtual void SetCgPixel(int32_t, int32_t, int32_t, platform::Pixel) {}
  virtual platform::Pixel GetCgPixel(int32_t, int32_t, int32_t) const { return 0; }
  virtual int32_t FillCgRect(int32_t, int32_t, int32_t, int32_t, int32_t, platform::Pixel) { return 1; }
  virtual void CopyCgRect(int32_t, const platform::Rect*, int32_t, int32_t, int32_t) {}
  virtual void GetCgSize(int32_t, int32_t&, int32_t&) const {}
  // Animations.
  virtual void SetAnimation(int32_t, int32_t) {}
  virtual void QueueAnimation(int32_t, int32_t) {}
  virtual void PlayAnimation(int32_t) {}
  virtual void StopAnimation(int32_t) {}
  virtual void PauseAnimation(int32_t) {}
  virtual FixedPoint GetAnimationState(int32_t) const { return -1; }
  // Buttons.
  virtual int32_t SetButtonOn(int32_t, bool) { return 2; }
  virtual void SetButtonEnabled(int32_t, bool) {}
  virtual void SetButtonVisible(int32_t, bool) {}
  virtual void SetButtonDecidable(int32_t, bool) {}
  virtual void SetButtonReport(int32_t, bool) {}
  // Texts.
  virtual void SetText(const std::string&, HVar&, bool) {}
  virtual int32_t UpdateStaticTexts() { return 6; }
  virtual void SetStaticText(int32_t, const std::string&) {}
  virtual void SetStaticTextPosition(int32_t, int32_t, int32_t) {}
  virtual void SetStaticTextShow(int32_t, bool) {}
  virtual void GetStaticTextSize(int32_t, int32_t&, int32_t&) const {}

 protected:
  HCellControl& control_;
};

}  // namespace hestrel
