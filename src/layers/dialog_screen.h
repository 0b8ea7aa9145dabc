// What the layer manager's dialog screen reaches through narrow interfaces:
// the dialog a layer shows (kind 5), made by the dialog window's maker, and
// the save slots that a closed save or load screen acts on. The dialog
// window and the save slots implement them; until then no dialog is made
// and every dialog screen closes at once.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "layers/layer_object.h"

namespace hestrel {

// A dialog as a layer object. Its texts come through HLayerObject::SetText.
class HDialogObject : public HLayerObject {
 public:
  using HLayerObject::HLayerObject;

  // The dialog file or a built-in dialog (":SAVE.hdg", ...); the dialog's
  // load result.
  virtual int32_t Load(const std::string& fileName) = 0;
  // While on, a decision is also copied into the engine's choice value.
  virtual void SetChoiceReport(bool report) = 0;
  // Starts showing the texts: 1 when there is nothing to show, else 0 (and
  // the dialog holds the script until it ends).
  virtual int32_t StartDisplay() = 0;
  virtual void HoldInput() = 0;
  virtual void ReleaseInput() = 0;
  // The dialog's own per-frame step, before its control's update.
  virtual void FrameStep() = 0;
  // True while the display runs (display state 0 or more).
  virtual bool IsDisplaying() const = 0;
};

// Makes the dialog object of a layer, bound to the layer's shown control.
using HDialogMaker = std::function<std::unique_ptr<HDialogObject>(HCellControl&)>;

// The save slots as a closed save or load screen uses them; slot numbers
// from 1.
class HSaveSlots {
 public:
  virtual ~HSaveSlots() = default;
  virtual bool SlotExists(int32_t slot) = 0;
  virtual void SaveSlot(int32_t slot) = 0;
  virtual void LoadSlot(int32_t slot) = 0;
  // Opens the two-choice question on a new dialog screen of that purpose.
  virtual void ShowTwoChoice(const std::string& question, const std::string& first, const std::string& second,
                             int32_t purpose) = 0;
};

}  // namespace hestrel
