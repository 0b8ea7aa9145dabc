// One numbered layer of the scene. A layer shows one definition object of a
// kind chosen by the loaded file's extension and draws it through a cell
// control. It is double-buffered: files load into a next set that stays
// unseen until it is shown, which swaps it with the shown set and destroys
// what was shown before. The layer's object operations go to the object of
// their kind, the next set's before the shown set's.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "layers/cell_control.h"
#include "layers/dialog_screen.h"
#include "layers/layer_object.h"

namespace hestrel {

class HHbtFile;
class HHtxFile;
class HVar;

// Object kinds, by extension.
enum HLayerKind : int32_t {
  kKindPicture = 0,  // any other extension: a picture or an image specification
  kKindHan = 1,
  kKindHbt = 2,
  kKindHtx = 3,
  kKindHpb = 4,
  kKindHdg = 5,
  kKindHst = 6,
  kKindHmp = 7,
  kKindCount = 8,
};
// The shown kind of a layer that shows nothing, and the next kind of a
// layer with nothing pending since its last showing.
inline constexpr int32_t kKindNone = -1;
inline constexpr int32_t kKindPending = -2;

// The kind of a file name, by its lower-case extension.
int32_t KindFromExtension(const std::string& fileName);
// The kind of a bare extension such as "han", compared whole.
int32_t KindFromExtensionName(const std::string& extension);

class HLayer {
 public:
  HLayer() = default;
  virtual ~HLayer();
  HLayer(const HLayer&) = delete;
  HLayer& operator=(const HLayer&) = delete;

  // ---- Loading, showing and unloading ----

  // Loads the file into the next set as an object of its kind, which the
  // next kind then names. Earlier loads stay in the set.
  void LoadLayerFile(const std::string& fileName);
  // Definition lines held in memory, as an object of the kind the name
  // gives (an animation set or static texts). The object's load result, or
  // non-zero when nothing was made.
  int32_t LoadFromLines(const std::string& name, std::span<const char* const> lines);
  // A dialog file straight into the shown set (the dialog screen's empty
  // layer), made by the dialog maker: the dialog's load result. Another
  // kind returns that kind and changes nothing; without a maker nothing is
  // made and the result is -1.
  int32_t LoadDialog(const std::string& fileName);
  void SetDialogChoiceReport(bool report);
  // The shown set's dialog; null when the layer shows none.
  HDialogObject* ShownDialog();
  // The shown set's message window; null when the layer shows none.
  HHtxFile* ShownMessageWindow();
  // Who makes the dialogs of every layer (the dialog window); empty: none.
  static void SetDialogMaker(HDialogMaker maker);
  // True once a maker is set.
  static bool CanMakeDialogs();
  void UnloadNext();
  // The next set becomes the shown one and the old shown set is destroyed;
  // nothing when nothing is pending.
  void ShowNext();
  void UnloadShown();

  int32_t ShownKind() const { return shown_kind_; }
  int32_t NextKind() const { return next_kind_; }
  HCellControl& ShownControl() { return controls_[shown_]; }
  HCellControl& NextControl() { return controls_[1 - shown_]; }

  // ---- Per frame and input (the shown set) ----

  void Update();
  void Draw();
  bool IsBusy();
  bool StartInput();
  void HoldInput();
  void ReleaseInput();
  void Show() { ShownControl().SetVisible(true); }
  void Hide() { ShownControl().SetVisible(false); }
  bool IsVisible() { return ShownControl().IsVisible(); }
  // The origin of the next set when something is loaded there, else of the
  // shown set when it shows something.
  void SetPosition(int32_t x, int32_t y);

  // ---- Object operations ----

  int32_t CreateCells(int32_t n);
  int32_t SetAnimationOffset(int32_t cell, int32_t dx, int32_t dy);
  void SetCellClip(int32_t cell, const platform::Rect* r);
  void SetCellAlpha(int32_t cell, int32_t value);
  void GetImageSize(int32_t& width, int32_t& height);
  void SetCgPixel(int32_t slot, int32_t x, int32_t y, platform::Pixel colour);
  platform::Pixel GetCgPixel(int32_t slot, int32_t x, int32_t y);
  int32_t FillCgRect(int32_t slot, int32_t left, int32_t top, int32_t right, int32_t bottom,
                     platform::Pixel colour);
  void CopyCgRect(int32_t sourceSlot, const platform::Rect* sourceRect, int32_t destinationSlot,
                  int32_t x, int32_t y);
  void GetCgSize(int32_t slot, int32_t& width, int32_t& height);
  void SetAnimation(int32_t cell, int32_t number);
  void QueueAnimation(int32_t cell, int32_t number);
  void StartAnimation(int32_t cell, int32_t number);
  void PlayAnimation(int32_t cell);
  void StopAnimation(int32_t cell);
  void PauseAnimation(int32_t cell);
  FixedPoint GetAnimationState(int32_t cell);
  int32_t SetButtonOn(int32_t button, bool on);
  void SetButtonEnabled(int32_t button, bool on);
  void SetButtonVisible(int32_t button, bool on);
  void SetButtonDecidable(int32_t button, bool on);
  void SetButtonReport(int32_t button, bool on);
  // Hands a text line to the message window (next or shown) or to a shown
  // dialog.
  virtual void SetText(const std::string& line, HVar& variables, bool alreadyRead);
  int32_t UpdateStaticTexts();
  void SetStaticText(int32_t item, const std::string& text);
  void SetStaticTextPosition(int32_t item, int32_t x, int32_t y);
  void SetStaticTextShow(int32_t item, bool show);
  void GetStaticTextSize(int32_t item, int32_t& width, int32_t& height);

  // The live objects of both sets, earlier ones of the same kind included.
  int32_t ObjectCount() const;

 private:
  struct Set {
    std::array<std::unique_ptr<HLayerObject>, kKindCount> objects;
    // Objects replaced by a later load of the same kind: unreachable, but
    // their cells stay in the set's control until the set is destroyed.
    std::vector<std::unique_ptr<HLayerObject>> earlier;
  };

  Set& ShownSet() { return sets_[shown_]; }
  Set& NextSet() { return sets_[1 - shown_]; }
  // Puts the object into the next set as that kind's and binds it.
  void AddToNext(int32_t kind, std::unique_ptr<HLayerObject> object);
  // A new object in the next set as the kind's.
  template <class Object>
  Object& NewObject(int32_t kind);
  // Deletes the set's objects and empties its control.
  void DestroySet(int index);
  // The object an operation of the kinds goes to: the next set's when the
  // next kind is one of them (tested in order), else the shown set's.
  HLayerObject* Target(std::initializer_list<int32_t> kinds);
  HLayerObject* Shown(int32_t kind);
  // The shown set's button file; null when the layer shows none.
  HHbtFile* ShownButtons();

  std::array<HCellControl, 2> controls_;
  std::array<Set, 2> sets_;
  int shown_ = 0;  // sets_ and controls_ index of the shown set
  int32_t shown_kind_ = kKindNone;
  int32_t next_kind_ = kKindNone;
};

}  // namespace hestrel
