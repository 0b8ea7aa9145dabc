/*
 * Both loaders fill the script file and then run Start, which turns its keys into drawn texts; the
 * setters only change the list, so UpdateStaticTexts must run before a change shows.
 */
#include "text/hst_file.h"

#include "platform/app/errlog.h"
#include "script/interpreter.h"
#include "script/text_utils.h"

namespace hestrel {

namespace {

HVar* ScriptVariables() { return g_script ? &g_script->Variables() : nullptr; }

}  // namespace

void HHstFile::Load(const std::string& path) {
  if (GetLowerExtension(path) != "hst") {
    platform::ErrorLog::Out("HHstFile::Load()");
    return;
  }
  script_.Load(path);
  Start();
}

int32_t HHstFile::LoadFromLines(std::span<const char* const> lines) {
  script_.LoadFromLines(lines, "hst");
  Start();
  return 0;
}

// The control is bound before the list adds cells to it, and the places can be counted only after
// ReadKeys has made the items.
void HHstFile::Start() {
  texts_.Bind(&control_);
  texts_.ReadKeys(script_);
  texts_.AddPlaces(texts_.Count());
  texts_.UpdateAll(ScriptVariables());
}

int32_t HHstFile::UpdateStaticTexts() {
  texts_.UpdateAll(ScriptVariables());
  return 0;
}

void HHstFile::SetStaticText(int32_t item, const std::string& text) {
  if (Has(item)) texts_.SetText(item, text);
}

void HHstFile::SetStaticTextPosition(int32_t item, int32_t x, int32_t y) {
  if (Has(item)) texts_.SetPosition(item, x, y);
}

void HHstFile::SetStaticTextShow(int32_t item, bool show) {
  if (Has(item)) texts_.SetShow(item, show);
}

void HHstFile::GetStaticTextSize(int32_t item, int32_t& width, int32_t& height) const {
  // An item the list does not have leaves width and height as the caller set them.
  if (const HStaticText* t = texts_.Item(item)) {
    width = t->width;
    height = t->height;
  }
}

}  // namespace hestrel
