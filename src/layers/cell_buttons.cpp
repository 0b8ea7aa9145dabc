// The cell control's buttons: putting records on cells with their hit areas,
// their looks, their state changes, and the wait for a decision with its
// per-frame input. While the control waits, the pointer or the keys move the
// focus, decide presses the focused button (or clicks beside every button),
// cancel gives up; the decision goes into the engine, where the script, the
// message windows and the dialogs read it. A decided button's press
// animation plays to its end before the wait ends.
#include <algorithm>
#include <memory>

#include "core/game_system.h"
#include "core/input_state.h"
#include "core/texts.h"
#include "layers/cell_control.h"
#include "platform/app/errlog.h"
#include "platform/base/win32compat.h"

namespace hestrel {

namespace {

// Positions and sizes are summed in 64 bits and brought back here, so an extreme value sticks at
// the 32-bit limit instead of wrapping round.
int32_t Clamp32(int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); }

// The size a button's hit box takes from a slot: its source rectangle, else
// its surface, else (no surface to read) the slot's own size.
void SlotHitSize(const HCell& slot, int32_t& width, int32_t& height) {
  // A source rectangle from 10 to 50 gives a width of 40, whatever the size of the surface behind
  // it.
  if (slot.source_rect) {
    width = Clamp32(int64_t{slot.source_rect->right} - slot.source_rect->left);
    height = Clamp32(int64_t{slot.source_rect->bottom} - slot.source_rect->top);
  } else if (slot.surface) {
    width = slot.surface->Width();
    height = slot.surface->Height();
  } else {
    width = slot.width;
    height = slot.height;
  }
}

// True while the cell's animation runs. A pressed button whose cell has no
// animation has nothing left to play.
bool Playing(const HCellControl& control, int32_t cell) {
  // A cell without an animation state counts as not playing, so UpdateButtons releases such a
  // button at its next pass.
  const HCellAnimationState* a = control.AnimationState(cell);
  return a && !a->stopped;
}

// The slot, or null with the message logged.
const HCell* LoggedSlot(const HCellControl& control, int32_t slot, const char* message) {
  const HCell* s = control.Slot(slot);
  if (!s) platform::ErrorLog::Out(message);
  return s;
}

}  // namespace

// ---- Records on cells ----

HButtonRecord* HCellControl::ButtonOf(int32_t cell) {
  return cell >= 0 && cell < CellCount() ? cells_[static_cast<size_t>(cell)].button.get() : nullptr;
}

const HButtonRecord* HCellControl::CellButton(int32_t cell) const {
  return cell >= 0 && cell < CellCount() ? cells_[static_cast<size_t>(cell)].button.get() : nullptr;
}

bool HCellControl::AnyButton() const {
  return std::any_of(cells_.begin(), cells_.end(), [](const Cell& c) { return c.button != nullptr; });
}

// The negative check matters because a fresh record carries number -1, and -1 and -2 stand for
// clicks beside the buttons and for cancel.
int32_t HCellControl::FindButtonCell(int32_t number) const {
  if (number < 0) return -1;
  for (int32_t i = 0; i < CellCount(); ++i) {
    const HButtonRecord* b = cells_[static_cast<size_t>(i)].button.get();
    if (b && b->number == number) return i;
  }
  return -1;
}

const HButtonRecord* HCellControl::GetButtonRecord(int32_t number) const {
  return CellButton(FindButtonCell(number));
}

// All checks come before the first change, so a refused record leaves the cell's present button as
// it was. A null record takes the button away together with its animation and picture.
void HCellControl::SetButton(int32_t cell, const HButtonRecord* record) {
  if (cell < 0 || cell >= CellCount()) {
    platform::ErrorLog::Out(kSetButtonBadCell);
    return;
  }
  Cell& c = cells_[static_cast<size_t>(cell)];
  if (!record) {
    SetAnimation(cell, -1);
    c.button.reset();
    return;
  }
  if (record->number < 0) {
    platform::ErrorLog::Out(kSetButtonBadNumber);
    return;
  }
  // Numbers are unique within the control, which lets FindButtonCell stop at its first match.
  // Finding the number on this same cell is fine: the record is then replaced in place.
  const int32_t other = FindButtonCell(record->number);
  if (other >= 0 && other != cell) {
    platform::ErrorLog::Out(kSetButtonDuplicate);
    return;
  }
  // A copy: the mask is a value, so the control's record and the caller's
  // never share one.
  if (!c.button) c.button = std::make_unique<HButtonRecord>();
  *c.button = *record;
  // The hit area is worked out from this control's slots after the copy, and overwrites the sizes
  // that came with the record. When the slot doesn't exist, the copied sizes stay.
  if (c.button->hit_kind == HButtonRecord::kHitSlotSize) ButtonMapSize(cell, c.button->hit_slot);
  if (c.button->hit_kind == HButtonRecord::kHitSlotRegion) ButtonMapRegion(cell, c.button->hit_slot);
  UpdateButtonLook(cell);
}

void HCellControl::ButtonMapSize(int32_t cell, int32_t slot) {
  HButtonRecord* b = ButtonOf(cell);
  const HCell* s = b ? LoggedSlot(*this, slot, kButtonMapSizeBadSlot) : nullptr;
  if (s) SlotHitSize(*s, b->hit_width, b->hit_height);
}

// Builds the mask by reading the slot's surface once. Later changes to the slot's pixels, key or
// source rectangle don't reach the mask until this runs again.
void HCellControl::ButtonMapRegion(int32_t cell, int32_t slot) {
  HButtonRecord* b = ButtonOf(cell);
  const HCell* s = b ? LoggedSlot(*this, slot, kButtonMapRegionBadSlot) : nullptr;
  if (!s) return;
  // The old mask goes first, so that each early return below leaves a button whose whole box hits.
  b->hit_mask.reset();
  SlotHitSize(*s, b->hit_width, b->hit_height);
  if (!s->surface) return;
  // Alpha decides only for draw type 0 on a slot with per-pixel alpha. Otherwise the colour key
  // decides, and without a key there is nothing to tell the pixels apart.
  const bool byAlpha = s->per_pixel_alpha && s->defaults.draw_type == 0;
  if (!byAlpha && !s->defaults.color_key) return;

  // Pixels are 0xAARRGGBB; a key colour is given in the other byte order.
  const platform::CDIBPlane32& surface = *s->surface;
  // The top byte is masked off here and in the comparison below, so a pixel matches the key
  // whatever its alpha.
  const platform::Pixel key = (s->defaults.key_by_pixel ? surface.GetPixel(s->defaults.key_x, s->defaults.key_y)
                                                        : platform::ColorRefToPixel(s->defaults.key_rgb)) &
                              0xFFFFFFu;
  // The box's pixel (x, y) is the surface's (sx + x, sy + y); only the part
  // on the surface is read and kept.
  const int64_t sx = s->source_rect ? s->source_rect->left : 0;
  const int64_t sy = s->source_rect ? s->source_rect->top : 0;
  const int64_t w = std::max(b->hit_width, 0), h = std::max(b->hit_height, 0);
  // Clips the box to the surface. With sx -5, a box 20 wide and a surface 10 wide, x0 is 5 and x1
  // is 15, so the mask has left 5 and width 10. The inner bound x0 keeps x1 from falling below it,
  // and a box wholly off the surface gets an empty mask that never hits.
  const int64_t x0 = std::clamp<int64_t>(-sx, 0, w), x1 = std::clamp<int64_t>(surface.Width() - sx, x0, w);
  const int64_t y0 = std::clamp<int64_t>(-sy, 0, h), y1 = std::clamp<int64_t>(surface.Height() - sy, y0, h);
  HHitMask mask;
  mask.left = static_cast<int32_t>(x0);
  mask.top = static_cast<int32_t>(y0);
  mask.width = static_cast<int32_t>(x1 - x0);
  mask.height = static_cast<int32_t>(y1 - y0);
  mask.bytes.resize(static_cast<size_t>(mask.width) * static_cast<size_t>(mask.height));
  const platform::Pixel* pixels = surface.GetPixels();
  for (int64_t y = y0; y < y1; ++y) {
    // The index of the box's column 0 in this row. It may lie before the row's first pixel when sx
    // is negative, but adding x, which starts at x0, brings it back onto the surface.
    const int64_t row = (sy + y) * surface.Width() + sx;
    uint8_t* out = mask.bytes.data() + (y - y0) * mask.width;
    for (int64_t x = x0; x < x1; ++x) {
      const platform::Pixel p = pixels[row + x];
      // Above 0xFFFFFF means that the alpha byte is not zero, so even 0x01000000 hits and only
      // fully transparent pixels miss.
      out[x - x0] = byAlpha ? p > 0xFFFFFFu : (p & 0xFFFFFFu) != key;
    }
  }
  b->hit_mask = std::move(mask);
}

// Cell -1 has no record and leaves the pointer alone, which UpdateHover relies on. Otherwise an x
// of 100, a cursor_dx of 8 and an origin of 20 put the pointer at 128.
void HCellControl::MoveCursorToButton(int32_t cell) {
  const HButtonRecord* b = CellButton(cell);
  if (!b || !g_input) return;
  g_input->SetMousePos(Clamp32(int64_t{b->x} + b->cursor_dx + origin_x_),
                       Clamp32(int64_t{b->y} + b->cursor_dy + origin_y_));
}

// Turns the record's flags into an animation, a position and a frame for the cell. Whatever
// changes a flag that the look depends on has to call this afterwards. It also sets the animation
// going again, even when the look is the same as before.
void HCellControl::UpdateButtonLook(int32_t cell) {
  const HButtonRecord* b = CellButton(cell);
  if (!b) return;
  if (!b->visible) {
    SetAnimation(cell, -1);
    return;
  }
  int32_t look = HButtonRecord::kDisabled;
  if (b->enabled) {
    // Pressed outranks hover. A toggle that is on and hovered gets 2 + 3 = 5, and pressed 3 + 3 =
    // 6, the last of the seven looks. A disabled button keeps look 0 whether it is on or off.
    look = b->pressed ? HButtonRecord::kPressed : b->hover ? HButtonRecord::kHover : HButtonRecord::kNormal;
    if (b->kind != HButtonRecord::kPush && b->on) look += HButtonRecord::kOnLooks;
  }
  const int32_t a = b->animations[static_cast<size_t>(look)];
  if (a < 0) {
    SetAnimation(cell, -1);
    return;
  }
  // SetAnimation leaves the state stopped, so PlayAnimation has to follow it.
  SetAnimation(cell, a);
  PlayAnimation(cell);
  SetAnimationOffset(cell, b->x, b->y);
  switch (b->frame_mode) {
    case HButtonRecord::kFrameNone:
      // Both the clip and the size are cleared, so nothing remains of a frame mode that an earlier
      // record had on this cell.
      SetCellClip(cell, nullptr);
      ClearCellSize(cell);
      break;
    case HButtonRecord::kFrameClip: {
      // Relative to the control, since SetCellClip adds the origin itself.
      const platform::Rect clip{b->x, b->y, Clamp32(int64_t{b->x} + b->hit_width),
                                Clamp32(int64_t{b->y} + b->hit_height)};
      SetCellClip(cell, &clip);
      ClearCellSize(cell);
      break;
    }
    case HButtonRecord::kFrameStretch:
      SetCellSize(cell, b->hit_width, b->hit_height);
      SetCellClip(cell, nullptr);
      break;
    default:
      break;
  }
}

// ---- State changes ----

void HCellControl::SetButtonOn(int32_t number, bool on) {
  const int32_t cell = FindButtonCell(number);
  if (cell < 0) return;
  HButtonRecord& b = *cells_[static_cast<size_t>(cell)].button;
  if (b.kind == HButtonRecord::kToggle) {
    b.on = on;
  } else if (b.kind == HButtonRecord::kGroup && on) {
    for (int32_t i = 0; i < CellCount(); ++i) {
      HButtonRecord* other = cells_[static_cast<size_t>(i)].button.get();
      if (i == cell || !other || other->kind != HButtonRecord::kGroup || other->group != b.group || !other->on) {
        continue;
      }
      other->on = false;
      UpdateButtonLook(i);
    }
    b.on = true;
  }
  UpdateButtonLook(cell);
  if (!g_system) return;
  // The list is rebuilt from the records in cell order on each call, so it can't drift from their
  // flags. An unknown number returns earlier and leaves it as it is.
  g_system->on_buttons.clear();
  for (const Cell& c : cells_) {
    if (c.button && c.button->on) g_system->on_buttons.push_back(c.button->number);
  }
}

void HCellControl::SetButtonEnabled(int32_t number, bool enabled) {
  const int32_t cell = FindButtonCell(number);
  if (cell < 0) return;
  cells_[static_cast<size_t>(cell)].button->enabled = enabled;
  UpdateButtonLook(cell);
}

void HCellControl::SetButtonVisible(int32_t number, bool visible) {
  const int32_t cell = FindButtonCell(number);
  if (cell < 0) return;
  cells_[static_cast<size_t>(cell)].button->visible = visible;
  UpdateButtonLook(cell);
}

// No look depends on this flag, so the cell isn't touched. UpdateButtons reads it each frame.
void HCellControl::SetButtonDecidable(int32_t number, bool decidable) {
  const int32_t cell = FindButtonCell(number);
  if (cell >= 0) cells_[static_cast<size_t>(cell)].button->decidable = decidable;
}

void HCellControl::SetButtonReport(int32_t number, bool report) {
  if (number == -1) {
    button_settings_.outside_report = false;
  } else if (number == -2) {
    button_settings_.cancel_report = false;
  } else if (const int32_t cell = FindButtonCell(number); cell >= 0) {
    cells_[static_cast<size_t>(cell)].button->report = report;
  }
}

// Shows a focus change that UpdateHover has already written into the hover flag. The same call
// serves the button that lost the focus, which gets its look but no sound, and the one that gained
// it.
void HCellControl::SetHandleButton(int32_t number) {
  if (number < 0) return;
  const int32_t cell = FindButtonCell(number);
  if (cell < 0) {
    platform::ErrorLog::Out(kHandleButtonBadNumber);
    return;
  }
  const HButtonRecord& b = *cells_[static_cast<size_t>(cell)].button;
  // Refreshing a pressed button would set its press animation going again, and the end of the wait
  // depends on that animation stopping.
  if (b.pressed) return;
  UpdateButtonLook(cell);
  if (b.hover) {
    const bool onForm = b.kind != HButtonRecord::kPush && b.on;
    sound_effects_.Play(b.sounds[onForm ? HButtonRecord::kOnFocus : HButtonRecord::kFocus]);
  }
}

// ---- The wait ----

bool HCellControl::BeginButtonWait() {
  if (!AnyButton()) return false;
  button_input_.back() = 1;
  if (g_input) g_input->Poll();
  // Makes UpdateHover test the pointer's place once although the mouse hasn't moved, so a button
  // already under it takes the focus.
  button_wait_ = true;
  hover_button_ = -1;
  return true;
}

// Ends only the wait on top of the stack. The flags are cleared before the looks are refreshed,
// which brings each button back to its normal or disabled look. Toggles and group buttons stay on.
void HCellControl::EndButtonWait() {
  button_input_.back() = 0;
  for (int32_t i = 0; i < CellCount(); ++i) {
    HButtonRecord* b = cells_[static_cast<size_t>(i)].button.get();
    if (!b) continue;
    b->pressed = b->hover = false;
    UpdateButtonLook(i);
  }
  hover_button_ = -1;
}

// The button test makes a wait count as over when its last button is taken away.
bool HCellControl::IsButtonWaiting() const { return button_input_.back() == 1 && AnyButton(); }

// Stacks a level that isn't waiting over the present one. The level below keeps its 0 or 1, and
// takes effect again after PopButtonInput.
void HCellControl::PushButtonInput() {
  button_input_.push_back(0);
  hover_button_ = -1;
}

void HCellControl::PopButtonInput() {
  // The last entry stays, because the other methods read back() without checking for an empty
  // stack.
  if (button_input_.size() > 1) button_input_.pop_back();
  hover_button_ = -1;
}

// ---- Per frame ----

void HCellControl::UpdateButtons() {
  if (button_input_.back() == 0) return;
  // A decision ends the wait once its press animation has played (a button
  // without one has nothing to play).
  for (int32_t i = 0; i < CellCount(); ++i) {
    const HButtonRecord* b = cells_[static_cast<size_t>(i)].button.get();
    if (b && b->pressed && b->decidable) {
      if (!Playing(*this, i)) EndButtonWait();
      return;
    }
  }
  // Toggles and group buttons come back from their press.
  for (int32_t i = 0; i < CellCount(); ++i) {
    HButtonRecord* b = cells_[static_cast<size_t>(i)].button.get();
    if (b && b->pressed && !Playing(*this, i)) {
      b->pressed = false;
      UpdateButtonLook(i);
    }
  }
  // Hover goes first, so that a decide in the same frame presses the button the focus has just
  // reached.
  UpdateHover();
  CheckDecide();
  CheckCancel();
}

int32_t HCellControl::HoverCell() const {
  for (int32_t i = 0; i < CellCount(); ++i) {
    const HButtonRecord* b = cells_[static_cast<size_t>(i)].button.get();
    if (b && b->hover) return i;
  }
  return -1;
}

// Where boxes overlap, the lowest cell wins. A miss in one button's mask lets the search go on to
// the buttons after it.
int32_t HCellControl::HitButton(int32_t x, int32_t y) const {
  for (int32_t i = 0; i < CellCount(); ++i) {
    const HButtonRecord* b = cells_[static_cast<size_t>(i)].button.get();
    if (!b || !b->enabled || !b->visible) continue;
    const int64_t dx = int64_t{x} - b->x - origin_x_, dy = int64_t{y} - b->y - origin_y_;
    if (dx < 0 || dy < 0 || dx >= b->hit_width || dy >= b->hit_height) continue;
    if (b->hit_mask && !b->hit_mask->Hits(dx, dy)) continue;
    return i;
  }
  return -1;
}

// Returns the cell that gets the focus, or c itself when the way leads nowhere, so c may be -1
// both in and out. If 1 points to 2, 2 is disabled and points on to 3, the focus goes from 1 to 3.
int32_t HCellControl::Navigate(int32_t c, int32_t code) const {
  const size_t k = static_cast<size_t>(code);
  int32_t number = c < 0 ? button_settings_.start_navigation[k] : cells_[static_cast<size_t>(c)].button->navigation[k];
  // Buttons that cannot take the focus are passed along the same code; a
  // way that comes back to one of them leads nowhere.
  std::vector<bool> passed(cells_.size(), false);
  // Each turn ends the search or marks one more cell as passed, so the loop can't run for ever.
  for (;;) {
    const int32_t d = FindButtonCell(number);
    if (d < 0 || passed[static_cast<size_t>(d)]) return c;
    const HButtonRecord& b = *cells_[static_cast<size_t>(d)].button;
    if (b.enabled && b.visible) return d;
    passed[static_cast<size_t>(d)] = true;
    number = b.navigation[k];
  }
}

void HCellControl::UpdateHover() {
  const int32_t c = HoverCell();
  const int32_t code = g_input ? g_input->GetDirectionCode() : 0;
  // Only codes 1 to 9 without 5 count as keys, which also keeps the index that Navigate uses
  // inside the array.
  const bool keyboard = code > 0 && code < HButtonRecord::kDirections && code != 5;
  int32_t d = c;
  if (keyboard) {
    d = Navigate(c, code);
  } else if ((g_input && g_input->IsMouseMoved()) || button_wait_) {
    int32_t mx = 0, my = 0;
    if (g_input) g_input->GetMousePos(mx, my);
    d = HitButton(mx, my);
    button_wait_ = false;
  }
  // The old flag is cleared before the new one is set, so the focus survives when c and d are the
  // same cell, and at most one button is left hovered.
  if (c >= 0) cells_[static_cast<size_t>(c)].button->hover = false;
  if (d >= 0) cells_[static_cast<size_t>(d)].button->hover = true;
  hover_button_ = d >= 0 ? cells_[static_cast<size_t>(d)].button->number : -1;
  if (d == c) return;
  // Only a move by keys takes the pointer along; a move by mouse already has it there.
  if (keyboard) MoveCursorToButton(d);
  if (c >= 0) SetHandleButton(cells_[static_cast<size_t>(c)].button->number);
  SetHandleButton(hover_button_);
}

// The position is passed on only for cancel and for clicks beside the buttons. A decided button
// leaves decision_x and decision_y as they were.
void HCellControl::ReportChoice(int32_t value, bool withPosition) {
  if (!g_system) return;
  g_system->last_chosen_button = value;
  if (withPosition && g_input) g_input->GetMousePos(g_system->decision_x, g_system->decision_y);
  if (button_settings_.choice_report) g_system->choice_value = value;
}

void HCellControl::CheckDecide() {
  if (!g_input || !g_input->IsDecidePushed()) return;
  const int32_t h = HoverCell();
  if (h >= 0) {
    HButtonRecord& b = *cells_[static_cast<size_t>(h)].button;
    // A second decide during the press animation would otherwise flip a toggle back and report it
    // twice.
    if (b.pressed) return;
    b.pressed = true;
    UpdateButtonLook(h);
    // Read before SetButtonOn below, so the sound is that of the state the button was in when
    // pressed.
    const bool onForm = b.kind != HButtonRecord::kPush && b.on;
    sound_effects_.Play(b.sounds[onForm ? HButtonRecord::kOnDecide : HButtonRecord::kDecide]);
    // Toggles flip, a group button comes on (and stays on), push buttons stay.
    SetButtonOn(b.number, !b.on);
    // The number is written at once, while the wait goes on until the press animation ends.
    // Readers should therefore test IsButtonWaiting before they take the value as final.
    if (b.decidable && b.report) ReportChoice(b.number, false);
    return;
  }
  if (!button_settings_.outside_enabled) return;
  if (button_settings_.outside_report) ReportChoice(-1, true);
  sound_effects_.Play(button_settings_.outside_sound);
  EndButtonWait();
}

void HCellControl::CheckCancel() {
  if (!button_settings_.cancel_enabled || !g_input || !g_input->IsCancelPushed()) return;
  if (button_settings_.cancel_report) ReportChoice(-2, true);
  sound_effects_.Play(button_settings_.cancel_sound);
  EndButtonWait();
}

}  // namespace hestrel
