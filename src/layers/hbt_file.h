// The button-file object: a button definition (.hbt) with its picture keys,
// its buttons ("#B" keys), the settings of its waits and its sounds. Loading
// puts record i on cell i, making one cell per button when the control has
// none. The layer reaches the buttons' state changes and their input (the
// wait of @BSW, the holds around dialog screens) through this object.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "layers/button_record.h"
#include "layers/cell_control.h"
#include "layers/layer_object.h"
#include "script/script_file.h"

namespace hestrel {

class HHbtFile : public HLayerObject {
 public:
  using HLayerObject::HLayerObject;

  HScriptFile& Script() override { return script_; }

  // A file whose lower-case extension is not "hbt" is refused with a log
  // line; a file that cannot be read gives an object without buttons.
  void Load(const std::string& path);
  // The loaded definition file into the control: the part of Load after the
  // file is read.
  void ReadDefinitions();

  // The declarations "#BMN" (push), "#BMS" (toggle) and "#BMG" (group), in
  // that order of keys, into records: a new number is appended, a number
  // declared again is reset and takes the later kind. False when a negative
  // number ended the reading (logged).
  static bool ReadButtonLists(HScriptFile& file, std::vector<HButtonRecord>& records);
  // The other button keys into the records and the settings, key after key.
  // A line naming a button the records do not hold ends the reading
  // (logged); negative numbers are taken where they mean the settings.
  static void ReadButtonKeys(HScriptFile& file, std::vector<HButtonRecord>& records, HButtonSettings& settings);
  // Logs path + " の定義行 " + key + " のボタン番号が不正.".
  static void ReportBadButtonNumber(const HScriptFile& file, const char* key);

  // The layer's input: the wait for a choice, and the holds around dialog
  // screens.
  bool IsBusy() const { return control_.IsButtonWaiting(); }
  bool StartInput() { return control_.BeginButtonWait(); }
  void HoldInput() { control_.PushButtonInput(); }
  void ReleaseInput() { control_.PopButtonInput(); }
  // 0.
  int32_t SetButtonOn(int32_t number, bool on) override;
  void SetButtonEnabled(int32_t number, bool on) override { control_.SetButtonEnabled(number, on); }
  void SetButtonVisible(int32_t number, bool on) override { control_.SetButtonVisible(number, on); }
  void SetButtonDecidable(int32_t number, bool on) override { control_.SetButtonDecidable(number, on); }
  void SetButtonReport(int32_t number, bool on) override { control_.SetButtonReport(number, on); }

 private:
  HScriptFile script_;
};

}  // namespace hestrel
