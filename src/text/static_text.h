// Static texts: texts with tags and references shown at once, without letter
// pacing or waits, each at a position of its own (a score, a caption, a
// label that shows a variable's value). A list of them draws through one
// cell control: each item's glyphs become glyph cells inserted before the
// item's "place" cell, so they are drawn where that cell stands in the draw
// order. An item is drawn again only when its text, with its references
// expanded, differs from what it showed last, and only moved when just its
// position changed.
//
// The static-text layer object, message windows and dialogs own a list.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "text/text_control.h"

namespace hestrel {

class HCellControl;
class HScriptFile;
class HVar;

// One item of a list.
class HStaticText {
 public:
  HStaticText() { Reset(); }

  // The state of a new item: no place, no text, position and size 0, shown,
  // nothing drawn, no cell control; the text control lays out over the
  // whole screen (which it hands to the message history).
  void Reset();
  // Expands the text against store and draws it again when it changed (or
  // moves its cells when only the position did); hidden, it removes its
  // drawing. Nothing without a control or a place.
  void Update(HVar* store);
  // Removes the glyph cells and pictures; nothing is drawn afterwards.
  void RemoveDrawing();
  bool IsDrawn() const { return cg_key >= 0; }

  int32_t place = -1;  // the handle of the place cell; -1 none
  std::string text;
  int32_t x = 0, y = 0;
  int32_t drawn_x = 0, drawn_y = 0;
  // The size of the last drawing, estimated from the glyph positions and
  // the character size.
  int32_t width = 0, height = 0;
  bool show = true;
  HTextControl text_control;
  std::string expanded, previous_expanded;
  int32_t line_top = 0;
  int32_t cg_key = -1, cell_key = -1;  // the group keys of the drawn glyphs
  HCellControl* control = nullptr;     // not owned

 private:
  void Draw(HVar* store);
};

class HStaticTextList {
 public:
  // Items beyond this are refused with a log line: their numbers come from
  // definition files, and each item holds a text control.
  static constexpr int32_t kMaxItems = 1024;

  HStaticTextList() = default;
  HStaticTextList(const HStaticTextList&) = delete;
  HStaticTextList& operator=(const HStaticTextList&) = delete;

  // Removes every item with its drawing and draws through control from now on.
  void Bind(HCellControl* control);
  // "$STT" (the k-th string is the text of item k), "#STP" (records of item,
  // x, y) and "#STH" (records of one item, which starts hidden). A record
  // cut short ends its key; a negative item number is skipped.
  void ReadKeys(HScriptFile& file);

  // Each makes item i, and every item before it, when it does not exist yet.
  // A negative i does nothing; one of kMaxItems or more is logged and does
  // nothing. None of them draws: UpdateAll does.
  void SetPlace(int32_t i, int32_t cellHandle);
  void SetText(int32_t i, const std::string& text);
  void SetPosition(int32_t i, int32_t x, int32_t y);
  void SetShow(int32_t i, bool show);
  void GetSize(int32_t i, int32_t& width, int32_t& height);
  int32_t Count() const { return static_cast<int32_t>(items_.size()); }
  // n new cells at the end of the control; the k-th of them becomes the
  // place of item k.
  void AddPlaces(int32_t n);
  // Updates every item in index order.
  void UpdateAll(HVar* store);

  // The item, or null when it does not exist; nothing is made.
  const HStaticText* Item(int32_t i) const;

 private:
  // Item i (made with those before it) bound to the control, or null.
  HStaticText* Make(int32_t i);

  std::vector<std::unique_ptr<HStaticText>> items_;
  HCellControl* control_ = nullptr;  // not owned
};

}  // namespace hestrel
