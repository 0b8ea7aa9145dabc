// The static-text layer object: a static-text definition file (.hst) and the
// list of static texts it defines, drawn through its layer's cell control.
// Loading reads the texts, positions and hidden items, makes one place cell
// per item at the end of the control and draws every item against the
// script's variables; later changes show at the next update.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "layers/layer_object.h"
#include "script/script_file.h"
#include "text/static_text.h"

namespace hestrel {

class HHstFile : public HLayerObject {
 public:
  using HLayerObject::HLayerObject;

  HScriptFile& Script() override { return script_; }

  // A file whose lower-case extension is not "hst" is refused with a log
  // line; a file that cannot be read gives an object without items.
  void Load(const std::string& path);
  // Definition lines held in memory, under the extension "hst". 0.
  int32_t LoadFromLines(std::span<const char* const> lines);

  // Every item against the script's variables. 0.
  int32_t UpdateStaticTexts() override;
  // The list's operations for the items the file made; other item numbers
  // are ignored. None of them draws.
  void SetStaticText(int32_t item, const std::string& text) override;
  void SetStaticTextPosition(int32_t item, int32_t x, int32_t y) override;
  void SetStaticTextShow(int32_t item, bool show) override;
  void GetStaticTextSize(int32_t item, int32_t& width, int32_t& height) const override;

  const HStaticTextList& Texts() const { return texts_; }

 private:
  // Binds the list, reads its keys, makes the places and draws.
  void Start();
  bool Has(int32_t item) const { return item >= 0 && item < texts_.Count(); }

  HScriptFile script_;
  HStaticTextList texts_;
};

}  // namespace hestrel
