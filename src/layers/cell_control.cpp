// The cell control's bookkeeping: slots and their shared surfaces, cells and
// their ids, marking, the per-frame update and the drawing loop. The drawing
// of one cell is in cell_draw.cpp, the animations in cell_animation.cpp.
#include "layers/cell_control.h"

#include <algorithm>
#include <iterator>
#include <utility>

#include "core/game_system.h"
#include "core/texts.h"
#include "layers/dirty_rects.h"
#include "platform/app/errlog.h"
#include "script/text_utils.h"

namespace hestrel {

using platform::Pixel;
using platform::Rect;

// The screen surface stands in while there is no game system, and without either the size is 0 by
// 0.
platform::Size EngineScreenSize() {
  if (g_system) return {g_system->screen_width, g_system->screen_height};
  if (g_screen_surface) return {g_screen_surface->Width(), g_screen_surface->Height()};
  return {0, 0};
}

// Copies what a slot decides for the cells that show it. The cell's id, group key, alpha, own size
// and clip are left out, so they outlive a change of picture.
void HCellDrawState::TakeDefaults(const HCellDrawState& d) {
  x = d.x;
  y = d.y;
  draw_type = d.draw_type;
  color_key = d.color_key;
  key_by_pixel = d.key_by_pixel;
  key_x = d.key_x;
  key_y = d.key_y;
  key_rgb = d.key_rgb;
  effect_color = d.effect_color;
  effect_value = d.effect_value;
  fade = d.fade;
  fade_value = d.fade_value;
  fade_step = d.fade_step;
}

// The defaults, the group key and box_pixels stay. Callers go through ReleaseCgSurface first,
// because dropping the surface here doesn't give its pixels back to the box budget.
void HCell::Reset() {
  surface.reset();
  file_name.clear();
  source_rect.reset();
  offset_x = offset_y = 0;
  align_x = align_y = 0;
  per_pixel_alpha = false;
  has_picture = false;
  bar = false;
  bar_width = bar_height = 0;
  width = height = 0;
}

// Sets the width and height along with the rectangle, so 10 to 50 gives a width of 40. Null means
// everything: the whole surface for a picture, the whole screen for a slot without one. It reads
// has_picture and surface, so both must be set before the call.
void HCell::SetSourceRect(const Rect* r) {
  if (r) {
    source_rect = *r;
    width = r->right - r->left;
    height = r->bottom - r->top;
    return;
  }
  const platform::Size screen = EngineScreenSize();
  if (has_picture) {
    source_rect.reset();
    if (surface) {
      width = surface->Width();
      height = surface->Height();
    } else {
      width = screen.w;
      height = screen.h;
    }
  } else {
    source_rect = Rect{0, 0, screen.w, screen.h};
    width = screen.w;
    height = screen.h;
  }
}

// ---- Lifetime and frame ----

HCellControl::HCellControl() { Reset(); }

// Cells go first, while their picture pointers still lead to slots whose sizes MarkCellDirty can
// read.
HCellControl::~HCellControl() {
  RemoveAllCells();
  RemoveAllCgs();
}

// The button stack starts with one level that isn't waiting. Cells and slots are left alone.
void HCellControl::Reset() {
  origin_x_ = origin_y_ = 0;
  visible_ = true;
  button_input_.assign(1, 0);
  button_wait_ = false;
  hover_button_ = -1;
}

// Marks every cell at its old place and again at the new one. With only the second pass, the
// pictures would stay on the screen where they were.
void HCellControl::SetOrigin(int32_t x, int32_t y) {
  for (int32_t i = 0; i < CellCount(); ++i) MarkCellDirty(i);
  origin_x_ = x;
  origin_y_ = y;
  for (int32_t i = 0; i < CellCount(); ++i) MarkCellDirty(i);
}

void HCellControl::LoadSoundEffects() {
  if (definition_script_) sound_effects_.ReadDefinitions(*definition_script_);
}

// Buttons come before the animations, so a look chosen in this frame is already in place when
// AnimationLoop reaches its cell. A negative frame count skips everything.
void HCellControl::Update(int32_t frames) {
  if (frames < 0) return;
  sound_effects_.Update();
  UpdateButtons();
  const uint32_t elapsed = g_system ? g_system->frame_rate.GetLastFrameDuration() : 0;
  std::string text;
  for (int32_t i = 0; i < CellCount(); ++i) AnimationLoop(i, elapsed, text);
  for (Cell& cell : cells_) UpdateCellFade(cell);
}

// Adds one step per update. From 0 with step 16 the value reaches 240 after fifteen updates, and
// the sixteenth gives 256, which becomes 255 and ends the fade.
void HCellControl::UpdateCellFade(Cell& cell) {
  HCell* slot = cell.picture;
  HCellDrawState& s = cell.state;
  if (!slot || !slot->surface) return;
  // Only draw type 0 fades. A cell with its own alpha value fades only when its slot has per-pixel
  // alpha.
  if (!s.fade || s.draw_type != 0 || (s.alpha && !slot->per_pixel_alpha)) return;
  int64_t v = int64_t{s.fade_value} + s.fade_step;
  if (v < 0) {
    v = 0;  // a fade-out stays at 0 and goes on
  } else if (v > 255) {
    v = 255;
    s.fade = false;
  }
  s.fade_value = static_cast<int32_t>(v);
  // The index comes from the address, so the cell passed in must be an element of cells_ and not a
  // copy.
  MarkCellDirty(static_cast<int32_t>(&cell - cells_.data()));
}

// Each dirty rectangle is drawn through all the cells in list order, so a later cell lies over an
// earlier one. Effect slots have no surface and are let through by their own test.
void HCellControl::Draw() {
  if (!visible_ || !g_dirty_rects || !g_screen_surface) return;
  g_dirty_rects->ResetEnumeration();
  Rect dirty{};
  while (g_dirty_rects->NextRect(dirty)) {
    for (Cell& cell : cells_) {
      HCell* slot = cell.picture;
      if (slot && (slot->surface || slot->IsEffect())) slot->Draw(cell.state, origin_x_, origin_y_, dirty);
    }
  }
}

// ---- Image slots ----

HCell* HCellControl::CheckedSlot(int32_t slot, const char* operation) const {
  // For callers that treat a bad index as an error; Slot gives the same answer without logging.
  // Slots are held by pointer, so the address returned stays good while others are added.
  if (slot >= 0 && slot < SlotCount()) return slots_[static_cast<size_t>(slot)].get();
  platform::ErrorLog::Out(std::string(operation) + " slot " + std::to_string(slot));
  return nullptr;
}

const HCell* HCellControl::Slot(int32_t slot) const {
  return slot >= 0 && slot < SlotCount() ? slots_[static_cast<size_t>(slot)].get() : nullptr;
}

// Returns the index of the first new slot. With room for 3, a request for 5 is logged and 3 are
// added, so the caller can't assume that it got all it asked for.
int32_t HCellControl::AddCgSlots(int32_t n, int32_t groupKey) {
  if (n <= 0) return -1;
  if (n > kMaxCount - SlotCount()) {
    platform::ErrorLog::Out("HCellControl::AddCgSlots() %d", n);
    n = kMaxCount - SlotCount();
    if (n <= 0) return -1;
  }
  const int32_t first = SlotCount();
  for (int32_t i = 0; i < n; ++i) {
    auto slot = std::make_unique<HCell>();
    slot->group_key = groupKey;
    slots_.push_back(std::move(slot));
  }
  return first;
}

// Cells hold plain pointers to slots, so they must let go before the slots are erased, and each is
// marked while its picture can still be measured. Slots after a removed one move to lower indexes,
// but cells that show them keep the right picture.
template <class Pred>
void HCellControl::RemoveSlotsIf(Pred pred) {
  // A cell never shows a removed slot.
  for (int32_t i = 0; i < CellCount(); ++i) {
    Cell& cell = cells_[static_cast<size_t>(i)];
    if (cell.picture && pred(*cell.picture)) {
      MarkCellDirty(i);
      cell.picture = nullptr;
    }
  }
  for (auto& slot : slots_) {
    // Gives box pixels back to the budget, which erasing the slot alone would not do.
    if (pred(*slot)) ReleaseCgSurface(*slot);
  }
  std::erase_if(slots_, [&pred](const std::unique_ptr<HCell>& slot) { return pred(*slot); });
}

void HCellControl::RemoveCgGroup(int32_t groupKey) {
  RemoveSlotsIf([groupKey](const HCell& slot) { return slot.group_key == groupKey; });
}

void HCellControl::RemoveAllCgs() {
  RemoveSlotsIf([](const HCell&) { return true; });
}

// The smallest key that no slot uses: with 0, 1 and 3 taken it is 2. Nothing reserves it, so a
// second call gives the same key until a slot is added with it.
int32_t HCellControl::NewCgGroupKey() const {
  for (int32_t key = 0;; ++key) {
    const bool used = std::any_of(slots_.begin(), slots_.end(),
                                  [key](const auto& s) { return s->group_key == key; });
    if (!used) return key;
  }
}

void HCellControl::ReleaseCgSurface(HCell& slot) {
  // Slots that loaded the same file share the surface: it lives on while
  // another slot still holds it, and goes with the last one. Boxes, glyphs
  // and the rest are never shared.
  slot.file_name.clear();
  slot.surface.reset();
  box_pixels_ -= slot.box_pixels;
  // Zeroed so that a second release takes nothing more off the total.
  slot.box_pixels = 0;
}

// Expects a slot that has already been released and reset. It sets the surface, its name and
// per_pixel_alpha, which depends on the extension alone.
void HCellControl::LoadCgSurface(HCell& slot, const std::string& fileName) {
  slot.per_pixel_alpha = GetLowerExtension(fileName) == "yga";
  for (const auto& other : slots_) {
    // Boxes, glyphs and fresh slots have no name and share nothing.
    if (!fileName.empty() && other.get() != &slot && other->file_name == fileName) {
      // The surface is shared and not copied, so pixels written through one slot show in the
      // others as well. This holds for the empty surface of an unreadable file too, which isn't
      // tried again while a slot keeps its name.
      slot.surface = other->surface;
      slot.file_name = fileName;
      return;
    }
  }
  // A file that cannot be read leaves an empty surface under its name.
  slot.surface = std::make_shared<platform::CDIBPlane32>();
  if (slot.surface->Load(fileName) != 0) platform::ErrorLog::Out(fileName + kPictureNotFound);
  slot.file_name = fileName;
}

void HCellControl::LoadCgFile(int32_t index, const std::string& fileName) {
  HCell* slot = CheckedSlot(index, "HCellControl::LoadCgFile()");
  if (!slot) return;
  ReleaseCgSurface(*slot);
  slot->Reset();
  slot->has_picture = true;
  LoadCgSurface(*slot, fileName);
  // Comes after has_picture and the load, since the slot's size is taken from the surface.
  slot->SetSourceRect(nullptr);
}

void HCellControl::CreateCgBox(int32_t index, int32_t width, int32_t height, Pixel colour,
                               bool perPixelAlpha) {
  HCell* slot = CheckedSlot(index, "HCellControl::CreateCgBox()");
  if (!slot) return;
  // Multiplied in 64 bits because two large 32-bit sides would overflow. A negative side counts as
  // 0.
  const int64_t pixels = int64_t{std::max(width, 0)} * std::max(height, 0);
  // The slot's present box is about to go, so its pixels count as free. With 1000 in use, 400 of
  // them here, a new box of 600 is checked as 1200. A refused box leaves the slot as it was.
  if (box_pixels_ - slot->box_pixels + pixels > kMaxBoxPixels) {
    platform::ErrorLog::Out("HCellControl::CreateCgBox() over the box budget, slot %d", index);
    return;
  }
  ReleaseCgSurface(*slot);
  slot->Reset();
  slot->has_picture = true;
  slot->per_pixel_alpha = perPixelAlpha;
  slot->surface = std::make_shared<platform::CDIBPlane32>();
  slot->surface->SetAlphaFlag(perPixelAlpha);
  // The colour becomes the surface's fill colour, so that a white opaque box
  // (0xFFFFFFFF, the value that stands for the fill colour) is white too.
  slot->surface->SetFillColor(colour);
  // Only a surface that was really made is charged to the budget, and the slot remembers the same
  // amount for ReleaseCgSurface to give back.
  if (slot->surface->CreateAndClear(width, height) == 0) {
    slot->box_pixels = pixels;
    box_pixels_ += pixels;
  }
  slot->SetSourceRect(nullptr);
}

void HCellControl::SetCgFromGlyph(int32_t index, const HGlyphSource& glyph) {
  HCell* slot = CheckedSlot(index, "HCellControl::SetCgFromGlyph()");
  if (!slot) return;
  ReleaseCgSurface(*slot);
  slot->Reset();
  slot->has_picture = true;
  slot->per_pixel_alpha = true;
  int32_t w = 0, h = 0;
  // The glyph is measured first, because the surface must have its size before DrawGlyph can draw
  // on it.
  glyph.MeasureGlyph(w, h);
  slot->surface = std::make_shared<platform::CDIBPlane32>();
  slot->surface->SetAlphaFlag(true);
  slot->surface->CreateAndClear(w, h);
  slot->SetSourceRect(nullptr);
  glyph.DrawGlyph(*slot->surface);
  // Written out in full because Reset leaves the defaults of the slot's earlier use in place.
  slot->defaults.color_key = true;
  slot->defaults.key_by_pixel = false;
  slot->defaults.key_rgb = 0xFFFFFFFF;
  // Starts at 0 and rises by 16 per update in the cells that are given this slot afterwards.
  if (glyph.FadesIn()) SetCgFade(index, 0, 16);
}

void HCellControl::MakeEffectCg(int32_t index) {
  HCell* slot = CheckedSlot(index, "HCellControl::MakeEffectCg()");
  if (!slot) return;
  ReleaseCgSurface(*slot);
  slot->Reset();
  slot->SetSourceRect(nullptr);  // no picture: the whole screen
}

void HCellControl::MakeBarCg(int32_t index, int32_t barWidth, int32_t barHeight) {
  HCell* slot = CheckedSlot(index, "HCellControl::MakeBarCg()");
  if (!slot) return;
  ReleaseCgSurface(*slot);
  slot->Reset();
  slot->has_picture = true;
  // With has_picture set and no surface, this clears the source rectangle and takes the screen's
  // size. Were has_picture still false, the slot would get a source rectangle as an effect does.
  slot->SetSourceRect(nullptr);  // no surface: the screen's size
  slot->bar = true;
  slot->bar_width = barWidth;
  slot->bar_height = barHeight;
}

// The offset stays in the slot, and MarkCellDirty reads it through the cell's picture, so it also
// moves the area of cells that already show the slot.
void HCellControl::SetCgOffset(int32_t index, int32_t x, int32_t y) {
  if (HCell* slot = CheckedSlot(index, "HCellControl::SetCgOffset()")) {
    slot->offset_x = x;
    slot->offset_y = y;
  }
}

void HCellControl::SetCgSourceRect(int32_t index, const Rect* r) {
  if (HCell* slot = CheckedSlot(index, "HCellControl::SetCgSourceRect()")) slot->SetSourceRect(r);
}

void HCellControl::SetCgAlign(int32_t index, int32_t a, int32_t b) {
  if (HCell* slot = CheckedSlot(index, "HCellControl::SetCgAlign()")) {
    slot->align_x = a;
    slot->align_y = b;
  }
}

// Leaves width and height untouched for a bad index or a slot without a picture, so callers should
// set them beforehand.
void HCellControl::GetCgSize(int32_t index, int32_t& width, int32_t& height) const {
  const HCell* slot = CheckedSlot(index, "HCellControl::GetCgSize()");
  if (!slot || !slot->has_picture) return;
  width = slot->width;
  height = slot->height;
}

// Like the key, fade and effect setters below, this changes only the slot's defaults. Cells take
// them over in SetCell, so a cell that already shows the slot keeps its old values until it is set
// again.
void HCellControl::SetCgDrawType(int32_t index, uint32_t type) {
  if (HCell* slot = CheckedSlot(index, "HCellControl::SetCgDrawType()")) slot->defaults.draw_type = type;
}

void HCellControl::SetCgColorKeyOn(int32_t index, bool on) {
  if (HCell* slot = CheckedSlot(index, "HCellControl::SetCgColorKeyOn()")) slot->defaults.color_key = on;
}

void HCellControl::SetCgColorKeyPixel(int32_t index, int32_t x, int32_t y) {
  if (HCell* slot = CheckedSlot(index, "HCellControl::SetCgColorKeyPixel()")) {
    // The two ways of giving the key exclude each other, and the last one called wins.
    slot->defaults.key_by_pixel = true;
    slot->defaults.key_x = x;
    slot->defaults.key_y = y;
  }
}

void HCellControl::SetCgColorKeyRgb(int32_t index, uint32_t rgb) {
  if (HCell* slot = CheckedSlot(index, "HCellControl::SetCgColorKeyRgb()")) {
    slot->defaults.key_by_pixel = false;
    slot->defaults.key_rgb = rgb;
  }
}

void HCellControl::SetCgFade(int32_t index, int32_t value, int32_t step) {
  HCell* slot = CheckedSlot(index, "HCellControl::SetCgFade()");
  if (!slot) return;
  // A step of 0 switches the fade off and leaves the stored value and step alone, whatever value
  // was passed.
  if (step == 0) {
    slot->defaults.fade = false;
    return;
  }
  slot->defaults.fade = true;
  slot->defaults.fade_value = value;
  slot->defaults.fade_step = step;
}

void HCellControl::SetCgEffect(int32_t index, int32_t value, uint32_t colour) {
  if (HCell* slot = CheckedSlot(index, "HCellControl::SetCgEffect()")) {
    slot->defaults.effect_value = value;
    slot->defaults.effect_color = colour;
  }
}

namespace {

// The slot's source rectangle's top-left, (0, 0) without one.
void SourceCorner(const HCell& slot, int64_t& x, int64_t& y) {
  x = slot.source_rect ? slot.source_rect->left : 0;
  y = slot.source_rect ? slot.source_rect->top : 0;
}

// Coordinates moved by a corner can leave the 32-bit range; anything that
// far is outside every surface.
int32_t Clamp32(int64_t v) {
  return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
}

}  // namespace

// Coordinates count from the source rectangle's corner: with the corner at (10, 20), pixel (3, 4)
// is (13, 24) on the surface. The surface's edges are the limit, not the rectangle's right and
// bottom.
void HCellControl::SetCgPixel(int32_t index, int32_t x, int32_t y, Pixel colour) {
  HCell* slot = CheckedSlot(index, "HCellControl::SetCgPixel()");
  if (!slot || !slot->has_picture || !slot->surface || slot->surface->IsEmpty()) return;
  int64_t cx = 0, cy = 0;
  SourceCorner(*slot, cx, cy);
  const int64_t px = cx + x, py = cy + y;
  platform::CDIBPlane32& s = *slot->surface;
  if (px < 0 || py < 0 || px >= s.Width() || py >= s.Height()) return;
  s.GetPixels()[py * s.Width() + px] = colour;
}

Pixel HCellControl::GetCgPixel(int32_t index, int32_t x, int32_t y) const {
  const HCell* slot = CheckedSlot(index, "HCellControl::GetCgPixel()");
  if (!slot || !slot->has_picture || !slot->surface) return 0;
  int64_t cx = 0, cy = 0;
  SourceCorner(*slot, cx, cy);
  return slot->surface->GetPixel(Clamp32(cx + x), Clamp32(cy + y));
}

void HCellControl::FillCgRect(int32_t index, int32_t left, int32_t top, int32_t right,
                              int32_t bottom, Pixel colour) {
  HCell* slot = CheckedSlot(index, "HCellControl::FillCgRect()");
  if (!slot || !slot->has_picture || !slot->surface || slot->surface->IsEmpty()) return;
  int64_t cx = 0, cy = 0;
  SourceCorner(*slot, cx, cy);
  platform::CDIBPlane32& s = *slot->surface;
  // Right and bottom are exclusive. On a surface 100 wide with the corner at 90, left 5 and right
  // 20 become 95 and 100, so five pixels are filled in each row.
  const int64_t l = std::clamp<int64_t>(cx + left, 0, s.Width());
  const int64_t r = std::clamp<int64_t>(cx + right, 0, s.Width());
  const int64_t t = std::clamp<int64_t>(cy + top, 0, s.Height());
  const int64_t b = std::clamp<int64_t>(cy + bottom, 0, s.Height());
  for (int64_t y = t; y < b; ++y) {
    Pixel* row = s.GetPixels() + y * s.Width();
    std::fill(row + l, row + r, colour);
  }
}

void HCellControl::CopyCgRect(int32_t sourceSlot, const Rect* sourceRect, int32_t destinationSlot,
                              int32_t x, int32_t y) {
  const HCell* from = CheckedSlot(sourceSlot, "HCellControl::CopyCgRect()");
  HCell* to = CheckedSlot(destinationSlot, "HCellControl::CopyCgRect()");
  if (!from || !to || !from->has_picture || !to->has_picture || !from->surface || !to->surface) return;
  int64_t fx = 0, fy = 0, tx = 0, ty = 0;
  SourceCorner(*from, fx, fy);
  SourceCorner(*to, tx, ty);
  // Without a source rectangle the whole surface is copied and the source slot's corner plays no
  // part. A given rectangle counts from that corner, and x and y count from the destination slot's
  // corner in both cases.
  Rect r{0, 0, from->surface->Width(), from->surface->Height()};
  if (sourceRect) {
    r = {Clamp32(fx + sourceRect->left), Clamp32(fy + sourceRect->top), Clamp32(fx + sourceRect->right),
         Clamp32(fy + sourceRect->bottom)};
  }
  to->surface->Blt(*from->surface, Clamp32(tx + x), Clamp32(ty + y), {.src = &r});
}

void HCellControl::DrawCgTo(int32_t index, platform::CDIBPlane32& destination, int32_t x, int32_t y,
                            const platform::Size* size) const {
  const HCell* slot = CheckedSlot(index, "HCellControl::DrawCgTo()");
  if (!slot || !slot->surface) return;
  const Rect* src = slot->source_rect ? &*slot->source_rect : nullptr;
  destination.Blt(*slot->surface, x, y, {.src = src, .dstSize = size});
}

// ---- Cells ----

HCellControl::Cell* HCellControl::CheckedCell(int32_t cell, const char* operation) {
  if (cell >= 0 && cell < CellCount()) return &cells_[static_cast<size_t>(cell)];
  platform::ErrorLog::Out(std::string(operation) + " cell " + std::to_string(cell));
  return nullptr;
}

const HCellDrawState* HCellControl::CellState(int32_t cell) const {
  return cell >= 0 && cell < CellCount() ? &cells_[static_cast<size_t>(cell)].state : nullptr;
}

// Slots are searched by address, since the cell stores no index. A cell without a picture matches
// no slot and gives -1.
int32_t HCellControl::CellSlot(int32_t cell) const {
  if (cell < 0 || cell >= CellCount()) return -1;
  const HCell* picture = cells_[static_cast<size_t>(cell)].picture;
  for (size_t i = 0; i < slots_.size(); ++i) {
    if (slots_[i].get() == picture) return static_cast<int32_t>(i);
  }
  return -1;
}

// Ids start at 1, because GetCellHandle uses 0 for a cell that isn't there. Ids of removed cells
// are given out again.
std::vector<int32_t> HCellControl::NewIds(int32_t n) const {
  // Every id in use is at most the cell count, so the first count + n + 1
  // numbers hold the n smallest free ones.
  std::vector<bool> used(cells_.size() + static_cast<size_t>(n) + 1, false);
  for (const Cell& c : cells_) {
    // An id past the end is larger than any number handed out here, so it can be ignored. With 1
    // and 5 in use and n 2, the array covers 0 to 4 and the result is 2 and 3.
    if (c.state.id > 0 && static_cast<size_t>(c.state.id) < used.size()) used[static_cast<size_t>(c.state.id)] = true;
  }
  std::vector<int32_t> ids;
  ids.reserve(static_cast<size_t>(n));
  for (size_t id = 1; ids.size() < static_cast<size_t>(n); ++id) {
    if (!used[id]) ids.push_back(static_cast<int32_t>(id));
  }
  return ids;
}

namespace {

// n capped so that the control holds at most kMaxCount cells; logged.
int32_t CapCells(int32_t n, int32_t count, const char* operation) {
  // Compared by subtraction so that a huge n can't overflow the sum. The result is 0 when the
  // control is full, so callers test n again.
  if (n <= HCellControl::kMaxCount - count) return n;
  platform::ErrorLog::Out(std::string(operation) + " " + std::to_string(n));
  return HCellControl::kMaxCount - count;
}

}  // namespace

// Returns the index of the last new cell, unlike AddCgSlots: 3 cells added to 5 give 7. Growing
// the list may move the cells in memory, so pointers to them don't last beyond this call.
int32_t HCellControl::AddCells(int32_t n, int32_t groupKey) {
  if (n <= 0) return -1;
  n = CapCells(n, CellCount(), "HCellControl::AddCells()");
  if (n <= 0) return -1;
  const std::vector<int32_t> ids = NewIds(n);
  for (int32_t id : ids) {
    Cell cell;
    cell.state.group_key = groupKey;
    cell.state.id = id;
    cells_.push_back(std::move(cell));
  }
  return CellCount() - 1;
}

// Start must be an existing cell, so this can't append. Inserting 3 cells at 2 with ids 7, 8 and 9
// puts 9, 8 and 7 at indexes 2 to 4 and returns 5, where the cell that was at 2 now stands.
int32_t HCellControl::DrawInsert(int32_t start, int32_t n, int32_t groupKey) {
  if (n <= 0) return 0;
  if (start < 0 || start >= CellCount()) {
    platform::ErrorLog::Out(kDrawInsertOutOfRange);
    return 0;
  }
  n = CapCells(n, CellCount(), "HCellControl::DrawInsert()");
  if (n <= 0) return 0;
  const std::vector<int32_t> ids = NewIds(n);
  // Each new cell goes in at start, so the first made ends last of the n.
  std::vector<Cell> made(static_cast<size_t>(n));
  for (int32_t i = 0; i < n; ++i) {
    Cell& cell = made[static_cast<size_t>(n - 1 - i)];
    cell.state.group_key = groupKey;
    cell.state.id = ids[static_cast<size_t>(i)];
  }
  cells_.insert(cells_.begin() + start, std::make_move_iterator(made.begin()),
                std::make_move_iterator(made.end()));
  return start + n;
}

// Marking needs the cells, so it comes before the erase. Later cells move down to lower indexes,
// and the buttons and animations of the removed cells go with them.
void HCellControl::RemoveCellGroup(int32_t groupKey) {
  for (int32_t i = 0; i < CellCount(); ++i) {
    if (cells_[static_cast<size_t>(i)].state.group_key == groupKey) MarkCellDirty(i);
  }
  std::erase_if(cells_, [groupKey](const Cell& c) { return c.state.group_key == groupKey; });
}

void HCellControl::RemoveAllCells() {
  for (int32_t i = 0; i < CellCount(); ++i) MarkCellDirty(i);
  cells_.clear();
}

int32_t HCellControl::NewCellGroupKey() const {
  for (int32_t key = 0;; ++key) {
    const bool used = std::any_of(cells_.begin(), cells_.end(),
                                  [key](const Cell& c) { return c.state.group_key == key; });
    if (!used) return key;
  }
}

int32_t HCellControl::GetCellHandle(int32_t cell) const {
  return cell >= 0 && cell < CellCount() ? cells_[static_cast<size_t>(cell)].state.id : 0;
}

// Turns an id back into an index. Ids stay with their cells while inserting and removing shift the
// indexes, so they are what to keep between calls.
int32_t HCellControl::FindCellByHandle(int32_t id) const {
  for (int32_t i = CellCount() - 1; i >= 0; --i) {
    if (cells_[static_cast<size_t>(i)].state.id == id) return i;
  }
  return -1;
}

void HCellControl::SetCell(int32_t cell, int32_t slot, int32_t x, int32_t y) {
  if (cell < 0 || cell >= CellCount()) return;
  Cell& c = cells_[static_cast<size_t>(cell)];
  if (slot < 0) {
    // Marked while the picture is still there, because MarkCellDirty passes over a cell without
    // one.
    MarkCellDirty(cell);
    c.picture = nullptr;
    c.state.x = x;
    c.state.y = y;
    return;
  }
  // An index past the last slot changes nothing, not even the position.
  if (slot >= SlotCount()) return;
  MarkCellDirty(cell);
  c.picture = slots_[static_cast<size_t>(slot)].get();
  c.state.TakeDefaults(c.picture->defaults);
  // After TakeDefaults, which has just written the slot's own position into the cell.
  c.state.x = x;
  c.state.y = y;
  MarkCellDirty(cell);
}

// Puts the picture at the slot's default position. A negative slot takes the picture away and,
// unlike SetCell, keeps the cell's position.
void HCellControl::SetCellPicture(int32_t cell, int32_t slot) {
  if (cell < 0 || cell >= CellCount()) return;
  if (slot < 0) {
    MarkCellDirty(cell);
    cells_[static_cast<size_t>(cell)].picture = nullptr;
    return;
  }
  if (slot >= SlotCount()) return;
  const HCellDrawState& d = slots_[static_cast<size_t>(slot)]->defaults;
  SetCell(cell, slot, d.x, d.y);
}

void HCellControl::MoveCell(int32_t cell, int32_t dx, int32_t dy) {
  Cell* c = CheckedCell(cell, "HCellControl::MoveCell()");
  if (!c) return;
  // Marked at the old place and again at the new one, so the picture is wiped from where it stood.
  MarkCellDirty(cell);
  c->state.x += dx;
  c->state.y += dy;
  MarkCellDirty(cell);
}

void HCellControl::MoveCellGroup(int32_t groupKey, int32_t dx, int32_t dy) {
  for (int32_t i = 0; i < CellCount(); ++i) {
    if (cells_[static_cast<size_t>(i)].state.group_key == groupKey) MoveCell(i, dx, dy);
  }
}

void HCellControl::SetCellAlpha(int32_t cell, int32_t value) {
  Cell* c = CheckedCell(cell, "HCellControl::SetCellAlpha()");
  if (!c) return;
  // Switching alpha off keeps the last alpha_value. The cell's area doesn't change either way, so
  // one mark is enough.
  if (value == kAlphaOff) {
    c->state.alpha = false;
  } else {
    c->state.alpha = true;
    c->state.alpha_value = value;
  }
  MarkCellDirty(cell);
}

void HCellControl::SetCellSize(int32_t cell, int32_t width, int32_t height) {
  Cell* c = CheckedCell(cell, "HCellControl::SetCellSize()");
  if (!c) return;
  // The own size replaces the slot's in MarkCellDirty, so the area is marked at the size before
  // and at the size after.
  MarkCellDirty(cell);
  c->state.own_size = platform::Size{width, height};
  MarkCellDirty(cell);
}

void HCellControl::ClearCellSize(int32_t cell) {
  Cell* c = CheckedCell(cell, "HCellControl::ClearCellSize()");
  if (!c) return;
  MarkCellDirty(cell);
  c->state.own_size.reset();
  // The area at the slot's size is drawn anew as well.
  MarkCellDirty(cell);
}

void HCellControl::SetCellClip(int32_t cell, const Rect* r) {
  Cell* c = CheckedCell(cell, "HCellControl::SetCellClip()");
  if (!c) return;
  if (!r) {
    // Where the clip hid the cell it shows again.
    c->state.clip.reset();
    MarkCellDirty(cell);
    return;
  }
  MarkCellDirty(cell);
  // Stored with the origin already added: a left of 10 with the origin at 100 is kept as 110.
  c->state.clip = Rect{Clamp32(int64_t{r->left} + origin_x_), Clamp32(int64_t{r->top} + origin_y_),
                       Clamp32(int64_t{r->right} + origin_x_), Clamp32(int64_t{r->bottom} + origin_y_)};
  MarkCellDirty(cell);
}

// Marks the whole area of the cell, adding the slot's offset, the control's origin and the cell's
// position. The clip isn't looked at, so a clipped cell is marked in full.
void HCellControl::MarkCellDirty(int32_t cell) const {
  if (!g_dirty_rects || cell < 0 || cell >= CellCount()) return;
  const Cell& c = cells_[static_cast<size_t>(cell)];
  if (!c.picture) return;
  const int64_t x = int64_t{c.picture->offset_x} + origin_x_ + c.state.x;
  const int64_t y = int64_t{c.picture->offset_y} + origin_y_ + c.state.y;
  const int32_t w = c.state.own_size ? c.state.own_size->w : c.picture->width;
  const int32_t h = c.state.own_size ? c.state.own_size->h : c.picture->height;
  // Far outside the screen either way; the tracker takes 32-bit positions.
  const int64_t right = x + w, bottom = y + h;
  if (x > INT32_MAX || y > INT32_MAX || right < 0 || bottom < 0) return;
  // A start left of the screen is pulled to -1 while the right edge stays. A cell at -50 that is
  // 80 wide ends at 30, so it is marked from -1 with a width of 31.
  const int32_t x0 = static_cast<int32_t>(std::max<int64_t>(x, -1));
  const int32_t y0 = static_cast<int32_t>(std::max<int64_t>(y, -1));
  g_dirty_rects->Mark(x0, y0, Clamp32(right - x0), Clamp32(bottom - y0));
}

}  // namespace hestrel
