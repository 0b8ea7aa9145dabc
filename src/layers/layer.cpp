/*
 * Turns a file name into a kind number, builds the matching object on the next set's control, and
 * later flips one index to put that set on screen. The same index picks both the set and its
 * control, so the two stay paired through a flip. Loading records the kind in next_kind_, ShowNext
 * moves it to shown_kind_, and these two numbers decide which object a call reaches. Per-frame and
 * input calls look at the shown set, while script operations go through Target, which looks at the
 * next set first. LoadDialog is the exception among the loaders, as it builds straight into the
 * shown set.
 */
#include "layers/layer.h"

#include <algorithm>
#include <cctype>
#include <utility>

#include "layers/han_file.h"
#include "layers/hbt_file.h"
#include "script/text_utils.h"
#include "text/hst_file.h"
#include "text/htx_file.h"

namespace hestrel {

namespace {

// Indexed by HLayerKind, so the order must follow the enum; the empty first entry is the picture
// kind, which has no extension of its own.
constexpr const char* kExtensions[kKindCount] = {"", "han", "hbt", "htx", "hpb", "hdg", "hst", "hmp"};

// One maker shared by all layers. As a function-local static it is constructed on first use, so a
// maker can be set at any point of start-up.
HDialogMaker& DialogMaker() {
  static HDialogMaker maker;
  return maker;
}

}  // namespace

// Ignores case and compares the whole string: "HBT" gives 2, while "png", "hbtx" and an empty
// string match nothing and fall through to 0, the picture kind. There is no failure result.
int32_t KindFromExtensionName(const std::string& extension) {
  std::string lower = extension;
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  for (int32_t kind = kKindHan; kind < kKindCount; ++kind) {
    if (lower == kExtensions[kind]) return kind;
  }
  return kKindPicture;
}

int32_t KindFromExtension(const std::string& fileName) {
  return KindFromExtensionName(GetLowerExtension(fileName));
}

// Empties both sets while the controls are still alive, since the objects were built on them; the
// unseen set goes first.
HLayer::~HLayer() {
  DestroySet(1 - shown_);
  DestroySet(shown_);
}

// Leaves shown_kind_ and next_kind_ alone, so each caller other than the destructor must set the
// kind itself; a stale kind would lead Target to an empty slot. The objects go before the cells
// and pictures of their control.
void HLayer::DestroySet(int index) {
  Set& set = sets_[static_cast<size_t>(index)];
  HCellControl& control = controls_[static_cast<size_t>(index)];
  // The control must not point into a deleted object.
  control.SetDefinitionScript(nullptr);
  set.earlier.clear();
  for (auto& object : set.objects) object.reset();
  control.RemoveAllCells();  // marks what the cells covered
  control.RemoveAllCgs();
  control.Reset();
}

// A second load of the same kind parks the first object in earlier instead of deleting it. The
// control's definition script then follows the newest object, whatever its kind.
void HLayer::AddToNext(int32_t kind, std::unique_ptr<HLayerObject> object) {
  Set& set = NextSet();
  auto& slot = set.objects[static_cast<size_t>(kind)];
  if (slot) set.earlier.push_back(std::move(slot));
  slot = std::move(object);
  NextControl().SetDefinitionScript(&slot->Script());
}

// The object is registered and its script bound before the caller loads anything into it. The
// returned reference stays valid because moving the unique_ptr does not move the object.
template <class Object>
Object& HLayer::NewObject(int32_t kind) {
  auto made = std::make_unique<Object>(NextControl());
  Object& object = *made;
  AddToNext(kind, std::move(made));
  return object;
}

// The kind is recorded even when no branch below makes an object: after a ".hmp" name next_kind_
// is 7 with an empty slot, and ShowNext would still swap. When two kinds are loaded in turn, both
// objects stay in the set, but next_kind_ names the later one.
void HLayer::LoadLayerFile(const std::string& fileName) {
  const int32_t kind = KindFromExtension(fileName);
  next_kind_ = kind;
  // Progress bars and maps come with their objects; a dialog is loaded
  // only by LoadDialog.
  if (kind == kKindPicture) {
    // The name is an image specification: options and boxes work here.
    NewObject<HHanFile>(kind).LoadPlainImage(fileName);
  } else if (kind == kKindHan) {
    NewObject<HHanFile>(kind).Load(fileName);
  } else if (kind == kKindHst) {
    NewObject<HHstFile>(kind).Load(fileName);
  } else if (kind == kKindHbt) {
    NewObject<HHbtFile>(kind).Load(fileName);
  } else if (kind == kKindHtx) {
    NewObject<HHtxFile>(kind).Load(fileName);
  }
}

// The name is a bare extension such as "han", not a file name. For other kinds the result is 1 and
// next_kind_ keeps its value, so a pending load is not disturbed.
int32_t HLayer::LoadFromLines(const std::string& name, std::span<const char* const> lines) {
  const int32_t kind = KindFromExtensionName(name);
  if (kind == kKindHan) {
    next_kind_ = kind;
    return NewObject<HHanFile>(kind).LoadFromLines(lines);
  }
  if (kind == kKindHst) {
    next_kind_ = kind;
    return NewObject<HHstFile>(kind).LoadFromLines(lines);
  }
  return 1;
}

void HLayer::SetDialogMaker(HDialogMaker maker) { DialogMaker() = std::move(maker); }

bool HLayer::CanMakeDialogs() { return static_cast<bool>(DialogMaker()); }

// For a ".han" name the result is 1, that kind's number. The early returns come before any change
// to the set, so a missing maker or a null dialog leaves the shown object in place.
int32_t HLayer::LoadDialog(const std::string& fileName) {
  const int32_t kind = KindFromExtension(fileName);
  if (kind != kKindHdg) return kind;
  if (!DialogMaker()) return -1;
  std::unique_ptr<HDialogObject> made = DialogMaker()(ShownControl());
  if (!made) return -1;
  // Taken before the move below, because the slot holds the base type and Load is called through
  // the dialog type.
  HDialogObject& dialog = *made;
  Set& set = ShownSet();
  auto& slot = set.objects[kKindHdg];
  if (slot) set.earlier.push_back(std::move(slot));
  slot = std::move(made);
  ShownControl().SetDefinitionScript(&dialog.Script());
  // Set before Load runs, so the layer counts as showing a dialog whatever Load returns.
  shown_kind_ = kKindHdg;
  return dialog.Load(fileName);
}

void HLayer::SetDialogChoiceReport(bool report) {
  if (HDialogObject* dialog = ShownDialog()) dialog->SetChoiceReport(report);
}

HDialogObject* HLayer::ShownDialog() {
  // Only LoadDialog puts an object of this kind into a set.
  return static_cast<HDialogObject*>(Shown(kKindHdg));
}

// Leaves kKindNone, not kKindPending, so the following ShowNext does swap and brings in the empty
// set. That is how a layer is cleared: unload the next set, then show it.
void HLayer::UnloadNext() {
  DestroySet(1 - shown_);
  next_kind_ = kKindNone;
}

// With shown_ at 0 and a pending kind of 1, shown_ becomes 1, shown_kind_ becomes 1 and set 0 is
// destroyed. A second call then finds kKindPending and returns, so the picture survives repeated
// calls. A next kind of kKindNone is not pending in this sense: it swaps in an empty set.
void HLayer::ShowNext() {
  if (next_kind_ == kKindPending) return;
  // The sets trade places with their controls; nothing is copied.
  shown_ = 1 - shown_;
  shown_kind_ = next_kind_;
  next_kind_ = kKindPending;
  // shown_ has already flipped, so this index is the set that was on screen until now; it is also
  // the one the next load fills.
  DestroySet(1 - shown_);
  // A set loaded in an earlier frame had its marks cleared then: what it
  // shows is drawn now.
  HCellControl& control = ShownControl();
  for (int32_t i = 0; i < control.CellCount(); ++i) control.MarkCellDirty(i);
}

// The next set and its kind are untouched, so a file waiting there can still be shown.
void HLayer::UnloadShown() {
  DestroySet(shown_);
  shown_kind_ = kKindNone;
}

void HLayer::Update() {
  // The window's own step comes before its control's, so a button decided
  // in this frame reaches the window in the next.
  if (HHtxFile* window = ShownMessageWindow()) window->Update(1);
  if (HDialogObject* dialog = ShownDialog()) dialog->FrameStep();
  ShownControl().Update(1);
}

void HLayer::Draw() { ShownControl().Draw(); }

// shown_kind_ holds a single kind, so at most one of these pointers is set and their order does
// not matter. Pictures and animation sets are never busy.
bool HLayer::IsBusy() {
  if (HHbtFile* buttons = ShownButtons()) return buttons->IsBusy();
  if (HHtxFile* window = ShownMessageWindow()) return window->IsDisplaying();
  if (HDialogObject* dialog = ShownDialog()) return dialog->IsDisplaying();
  return false;
}

// False when the shown kind takes no input; the int results of the window and the dialog are
// reduced to zero or non-zero.
bool HLayer::StartInput() {
  if (HHbtFile* buttons = ShownButtons()) return buttons->StartInput();
  if (HHtxFile* window = ShownMessageWindow()) return window->StartDisplay() != 0;
  if (HDialogObject* dialog = ShownDialog()) return dialog->StartDisplay() != 0;
  return false;
}

// Must be balanced by ReleaseInput. The layer manager holds all layers before the dialog's object
// is made and releases them after it is unloaded, so the dialog gets neither call.
void HLayer::HoldInput() {
  if (HHbtFile* buttons = ShownButtons()) buttons->HoldInput();
  if (HHtxFile* window = ShownMessageWindow()) window->HoldInput();
  if (HDialogObject* dialog = ShownDialog()) dialog->HoldInput();
}

void HLayer::ReleaseInput() {
  if (HHbtFile* buttons = ShownButtons()) buttons->ReleaseInput();
  if (HHtxFile* window = ShownMessageWindow()) window->ReleaseInput();
  if (HDialogObject* dialog = ShownDialog()) dialog->ReleaseInput();
}

// Testing for 0 or more rejects both kKindNone and kKindPending, and still accepts a picture,
// whose kind is 0.
void HLayer::SetPosition(int32_t x, int32_t y) {
  if (next_kind_ >= 0) {
    NextControl().SetOrigin(x, y);
  } else if (shown_kind_ >= 0) {
    ShownControl().SetOrigin(x, y);
  }
}

int32_t HLayer::ObjectCount() const {
  int32_t n = 0;
  for (const Set& set : sets_) {
    n += static_cast<int32_t>(set.earlier.size());
    for (const auto& object : set.objects) n += object != nullptr;
  }
  return n;
}

// ---- Object operations ----

HLayerObject* HLayer::Target(std::initializer_list<int32_t> kinds) {
  for (int32_t kind : kinds) {
    if (next_kind_ == kind) return NextSet().objects[static_cast<size_t>(kind)].get();
  }
  for (int32_t kind : kinds) {
    if (shown_kind_ == kind) return ShownSet().objects[static_cast<size_t>(kind)].get();
  }
  return nullptr;
}

// The comparison comes before the indexing, so the negative kinds never reach the array.
HLayerObject* HLayer::Shown(int32_t kind) {
  return shown_kind_ == kind ? ShownSet().objects[static_cast<size_t>(kind)].get() : nullptr;
}

HHbtFile* HLayer::ShownButtons() {
  // Only LoadLayerFile puts an object of this kind into a set.
  return static_cast<HHbtFile*>(Shown(kKindHbt));
}

HHtxFile* HLayer::ShownMessageWindow() {
  // Only LoadLayerFile puts an object of this kind into a set.
  return static_cast<HHtxFile*>(Shown(kKindHtx));
}

// Without a target the result is 1. A plain picture is also held in an HHanFile, but under
// kKindPicture, so this and the other kKindHan operations do not reach it.
int32_t HLayer::CreateCells(int32_t n) {
  HLayerObject* o = Target({kKindHan});
  return o ? o->CreateCells(n) : 1;
}

int32_t HLayer::SetAnimationOffset(int32_t cell, int32_t dx, int32_t dy) {
  HLayerObject* o = Target({kKindHan});
  return o ? o->SetAnimationOffset(cell, dx, dy) : 1;
}

void HLayer::SetCellClip(int32_t cell, const platform::Rect* r) {
  if (HLayerObject* o = Target({kKindHan})) o->SetCellClip(cell, r);
}

void HLayer::SetCellAlpha(int32_t cell, int32_t value) {
  if (HLayerObject* o = Target({kKindHan})) o->SetCellAlpha(cell, value);
}

// Without a target both arguments keep the caller's values, so they should be initialised
// beforehand; GetCgSize and GetStaticTextSize behave the same way.
void HLayer::GetImageSize(int32_t& width, int32_t& height) {
  if (HLayerObject* o = Target({kKindPicture})) o->GetImageSize(width, height);
}

void HLayer::SetCgPixel(int32_t slot, int32_t x, int32_t y, platform::Pixel colour) {
  if (HLayerObject* o = Target({kKindHan})) o->SetCgPixel(slot, x, y, colour);
}

platform::Pixel HLayer::GetCgPixel(int32_t slot, int32_t x, int32_t y) {
  HLayerObject* o = Target({kKindHan});
  return o ? o->GetCgPixel(slot, x, y) : 0;
}

int32_t HLayer::FillCgRect(int32_t slot, int32_t left, int32_t top, int32_t right, int32_t bottom,
                           platform::Pixel colour) {
  HLayerObject* o = Target({kKindHan});
  return o ? o->FillCgRect(slot, left, top, right, bottom, colour) : 1;
}

void HLayer::CopyCgRect(int32_t sourceSlot, const platform::Rect* sourceRect, int32_t destinationSlot,
                        int32_t x, int32_t y) {
  if (HLayerObject* o = Target({kKindHan})) o->CopyCgRect(sourceSlot, sourceRect, destinationSlot, x, y);
}

void HLayer::GetCgSize(int32_t slot, int32_t& width, int32_t& height) {
  if (HLayerObject* o = Target({kKindHan})) o->GetCgSize(slot, width, height);
}

void HLayer::SetAnimation(int32_t cell, int32_t number) {
  if (HLayerObject* o = Target({kKindHan, kKindHmp})) o->SetAnimation(cell, number);
}

void HLayer::QueueAnimation(int32_t cell, int32_t number) {
  if (HLayerObject* o = Target({kKindHan, kKindHmp})) o->QueueAnimation(cell, number);
}

// Both steps use one look-up, so the number is set and played on the same object.
void HLayer::StartAnimation(int32_t cell, int32_t number) {
  if (HLayerObject* o = Target({kKindHan, kKindHmp})) {
    o->SetAnimation(cell, number);
    o->PlayAnimation(cell);
  }
}

void HLayer::PlayAnimation(int32_t cell) {
  if (HLayerObject* o = Target({kKindHan, kKindHmp})) o->PlayAnimation(cell);
}

void HLayer::StopAnimation(int32_t cell) {
  if (HLayerObject* o = Target({kKindHan, kKindHmp})) o->StopAnimation(cell);
}

void HLayer::PauseAnimation(int32_t cell) {
  if (HLayerObject* o = Target({kKindHan, kKindHmp})) o->PauseAnimation(cell);
}

FixedPoint HLayer::GetAnimationState(int32_t cell) {
  HLayerObject* o = Target({kKindHan, kKindHmp});
  return o ? o->GetAnimationState(cell) : -1;
}

// Without a button file as target the result is 2, which differs from the 0 that HHbtFile
// documents for its own.
int32_t HLayer::SetButtonOn(int32_t button, bool on) {
  HLayerObject* o = Target({kKindHbt});
  return o ? o->SetButtonOn(button, on) : 2;
}

void HLayer::SetButtonEnabled(int32_t button, bool on) {
  if (HLayerObject* o = Target({kKindHbt})) o->SetButtonEnabled(button, on);
}

void HLayer::SetButtonVisible(int32_t button, bool on) {
  if (HLayerObject* o = Target({kKindHbt})) o->SetButtonVisible(button, on);
}

void HLayer::SetButtonDecidable(int32_t button, bool on) {
  if (HLayerObject* o = Target({kKindHbt})) o->SetButtonDecidable(button, on);
}

void HLayer::SetButtonReport(int32_t button, bool on) {
  if (HLayerObject* o = Target({kKindHbt})) o->SetButtonReport(button, on);
}

// The fallback asks for the shown dialog alone, since LoadDialog never fills the next set. A
// message window waiting in the next set takes the line even while a dialog is shown.
void HLayer::SetText(const std::string& line, HVar& variables, bool alreadyRead) {
  HLayerObject* o = Target({kKindHtx});
  if (!o) o = Shown(kKindHdg);
  if (o) o->SetText(line, variables, alreadyRead);
}

// The result is 6 when neither set offers static texts.
int32_t HLayer::UpdateStaticTexts() {
  HLayerObject* o = Target({kKindHst});
  return o ? o->UpdateStaticTexts() : 6;
}

void HLayer::SetStaticText(int32_t item, const std::string& text) {
  if (HLayerObject* o = Target({kKindHst})) o->SetStaticText(item, text);
}

void HLayer::SetStaticTextPosition(int32_t item, int32_t x, int32_t y) {
  if (HLayerObject* o = Target({kKindHst})) o->SetStaticTextPosition(item, x, y);
}

void HLayer::SetStaticTextShow(int32_t item, bool show) {
  if (HLayerObject* o = Target({kKindHst})) o->SetStaticTextShow(item, show);
}

void HLayer::GetStaticTextSize(int32_t item, int32_t& width, int32_t& height) {
  if (HLayerObject* o = Target({kKindHst})) o->GetStaticTextSize(item, width, height);
}

}  // namespace hestrel
