/*
 * Lays out short texts and keeps their glyph cells in step with the text, position and visibility
 * of each item. Setters and ReadKeys only store values; UpdateAll then lets each item decide
 * between removing, redrawing and moving its cells. Draw pulls tokens from the item's text control
 * until the end token and inserts one cell per glyph at the place cell. Bind comes first, since it
 * discards the items and with them whatever was set before.
 */
#include "text/static_text.h"

#include <algorithm>

#include "layers/cell_control.h"
#include "platform/app/errlog.h"
#include "script/script_file.h"
#include "script/value.h"
#include "text/format_glyph.h"

namespace hestrel {

// ---- One item ----

void HStaticText::Reset() {
  place = -1;
  text.clear();
  x = y = drawn_x = drawn_y = 0;
  width = height = 0;
  show = true;
  expanded.clear();
  previous_expanded.clear();
  // The keys are forgotten without removing any cells, so a drawn item needs RemoveDrawing before
  // a Reset.
  cg_key = cell_key = -1;
  line_top = 0;
  control = nullptr;
  text_control = HTextControl();
  const platform::Size screen = EngineScreenSize();
  text_control.SetTextArea(0, 0, screen.w, screen.h);
}

void HStaticText::RemoveDrawing() {
  if (cg_key < 0) return;
  if (control) {
    control->RemoveCellGroup(cell_key);
    control->RemoveCgGroup(cg_key);
  }
  cg_key = cell_key = -1;
}

void HStaticText::Update(HVar* store) {
  if (!control || place < 0) return;
  if (!show) {
    // expanded keeps its old value while hidden; the item is drawn again on showing because
    // IsDrawn is then false.
    RemoveDrawing();
    return;
  }
  previous_expanded = std::move(expanded);
  // The decision sees the references only; drawing reads the text again
  // with its tags and quotes.
  expanded = HTextControl::ExpandText(text, store);
  // A text that produced no glyph never counts as drawn, so it goes through Draw on every update.
  if (!IsDrawn() || expanded != previous_expanded) {
    Draw(store);
  } else if (x != drawn_x || y != drawn_y) {
    // The group moves by a difference: drawn at 10 with x now 25, it shifts by 15. Without storing
    // the new position it would shift again next time.
    control->MoveCellGroup(cell_key, x - drawn_x, y - drawn_y);
    drawn_x = x;
    drawn_y = y;
  }
}

void HStaticText::Draw(HVar* store) {
  RemoveDrawing();
  if (text.empty()) {
    width = height = 0;
    return;
  }
  cell_key = control->NewCellGroupKey();
  cg_key = control->NewCgGroupKey();
  text_control.SetText(text, store, false);
  width = height = 0;
  line_top = 0;
  bool drewGlyph = false;
  for (;;) {
    // The argument false keeps these tokens out of the message history.
    text_control.Next(false);
    const HTextToken& t = text_control.CurrentToken();
    if (t.kind == HTextToken::kReset) break;  // no tokens could be made
    // The size counts every token, the end token with its default format
    // included.
    const HCharFormat& f = t.char_format;
    // A glyph at 40 with size 24 gives a width of at least 64.
    width = std::max<int32_t>(width, f.glyph_x + f.size);
    height = std::max<int32_t>(height, line_top + f.glyph_y + f.size);
    if (t.kind == HTextToken::kGlyph) {
      // The place is looked up for every glyph: each insertion moves it on.
      const int32_t at = control->FindCellByHandle(place);
      // When the place cell is gone nothing is inserted, but the size is still measured.
      if (at >= 0) {
        const int32_t slot = control->AddCgSlots(1, cg_key);
        // With the place at index 5, the new cell takes 5 and the place becomes 6, so the next
        // glyph goes in at 6 and the text order is kept.
        control->DrawInsert(at, 1, cell_key);
        HCharFormat glyph = f;
        control->SetCgFromGlyph(slot, HFormatGlyph(glyph));
        control->SetCell(at, slot, x + f.glyph_x, y + line_top + f.glyph_y);
        drewGlyph = true;
      }
    } else if (t.kind == HTextToken::kLineEnd || t.kind == HTextToken::kBlockEnd) {
      line_top += t.line_height + t.line_feed;
    } else if (t.kind == HTextToken::kEnd) {
      break;
    }
  }
  drawn_x = x;
  drawn_y = y;
  // The text control makes tokens of newly added blocks only after this call, so the next Draw
  // depends on it.
  text_control.ClearTokens();
  // Keys that no slot or cell carries would be handed out again to the
  // next item drawn, whose glyphs this item's removal would then take.
  if (!drewGlyph) cg_key = cell_key = -1;
}

// ---- The list ----

HStaticText* HStaticTextList::Make(int32_t i) {
  if (i < 0) return nullptr;
  if (i >= kMaxItems) {
    platform::ErrorLog::Out("HStaticTextList item %d", i);
    return nullptr;
  }
  while (Count() <= i) items_.push_back(std::make_unique<HStaticText>());
  HStaticText& item = *items_[static_cast<size_t>(i)];
  item.control = control_;
  // The pointer survives growth of the vector, which holds the items by unique_ptr, but not a
  // Bind.
  return &item;
}

const HStaticText* HStaticTextList::Item(int32_t i) const {
  return i >= 0 && i < Count() ? items_[static_cast<size_t>(i)].get() : nullptr;
}

void HStaticTextList::Bind(HCellControl* control) {
  // Destroying an item does not remove its cells, so this comes before the clear. It works through
  // the old control, which must still exist if anything is drawn.
  for (auto& item : items_) item->RemoveDrawing();
  items_.clear();
  control_ = control;
}

void HStaticTextList::ReadKeys(HScriptFile& file) {
  file.SelectKey("$STT");
  std::string text;
  for (int32_t k = 0; file.NextString(text, ""); ++k) SetText(k, text);

  // Clamping happens before the narrowing to 32 bits, so a huge number cannot wrap to a valid
  // item. 5000 becomes 1024 and -7 becomes -1, both of which Make refuses.
  auto item = [](FixedPoint v) { return static_cast<int32_t>(std::clamp<int64_t>(FixedToInt(v), -1, kMaxItems)); };
  auto number = [](FixedPoint v) { return FixedToInt32(v); };
  file.SelectKey("#STP");
  for (FixedPoint r[3]; file.ReadNumbers(r) == 0;) SetPosition(item(r[0]), number(r[1]), number(r[2]));
  file.SelectKey("#STH");
  for (FixedPoint r[1]; file.ReadNumbers(r) == 0;) SetShow(item(r[0]), false);
}

void HStaticTextList::SetPlace(int32_t i, int32_t cellHandle) {
  if (HStaticText* t = Make(i)) t->place = cellHandle;
}

void HStaticTextList::SetText(int32_t i, const std::string& text) {
  if (HStaticText* t = Make(i)) t->text = text;
}

void HStaticTextList::SetPosition(int32_t i, int32_t x, int32_t y) {
  if (HStaticText* t = Make(i)) {
    t->x = x;
    t->y = y;
  }
}

void HStaticTextList::SetShow(int32_t i, bool show) {
  if (HStaticText* t = Make(i)) t->show = show;
}

void HStaticTextList::GetSize(int32_t i, int32_t& width, int32_t& height) {
  // For a refused item the caller's width and height stay as they were.
  if (HStaticText* t = Make(i)) {
    width = t->width;
    height = t->height;
  }
}

void HStaticTextList::AddPlaces(int32_t n) {
  if (!control_) return;
  for (int32_t k = 0; k < n; ++k) {
    HStaticText* t = Make(k);
    // Checked before a cell is added, so no cell is left without an item.
    if (!t) return;
    const int32_t cell = control_->AddCells(1, 0);
    if (cell < 0) return;
    // The handle is stored because the index changes as glyph cells are inserted.
    t->place = control_->GetCellHandle(cell);
  }
}

void HStaticTextList::UpdateAll(HVar* store) {
  for (int32_t i = 0; i < Count(); ++i) {
    if (HStaticText* t = Make(i)) t->Update(store);
  }
}

}  // namespace hestrel
