// The layer manager: the numbered layers the scene is drawn from, the role
// slots that tell the script which layer holds the message window or the
// buttons, and the frame: every layer updated from the top down, drawn from
// the bottom up inside the marked tiles, and the box that changed presented.
// Around the normal frame it runs the scene's other states: the transition
// from the old picture to the new one, the flash or shake over a frozen
// picture, the click wait that hides chosen layers, and the dialog screen
// (the save and load screens, the overwrite question, the script's dialogs),
// each holding the script while it runs. The screen-sized planes exist only
// while an effect runs. The script interpreter and the engine's frame reach
// the layers here.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "layers/dialog_screen.h"
#include "layers/effect_pattern.h"
#include "layers/layer.h"
#include "platform/graphics/surface.h"

namespace hestrel {

class HLayerManager {
 public:
  // Layer kinds the script asks for: buttons and the message window.
  static constexpr int32_t kKindButtons = kKindHbt;
  static constexpr int32_t kKindMessage = kKindHtx;
  // The highest layer number; a larger one is refused like a negative one.
  static constexpr int32_t kMaxLayer = 1023;
  static constexpr int32_t kRoleCount = 10;
  // Effect table entries: e for transition e, kFlashBase + e for flash or
  // shake e.
  static constexpr int32_t kEffectCount = 110;
  static constexpr int32_t kFlashBase = 100;
  // The level at which an effect is complete, and the step a fresh manager
  // takes (two frames).
  static constexpr int32_t kFullLevel = 256;
  static constexpr int32_t kDefaultStep = 255;

  // Scene states.
  enum SceneState : int32_t {
    kNormal = 0,
    kTransition = 1,
    kFlash = 2,
    kClickWait = 3,
    kIntoDialog = 4,
    kOutOfDialog = 5,
    kDialogRunning = 6,
    kDialogClosed = 7,
  };
  // What a closed dialog screen does.
  enum DialogPurpose : int32_t { kPlainDialog = 0, kSaveScreen = 1, kLoadScreen = 2, kOverwriteQuestion = 3 };
  // The choice code of save slot 1; code c stands for slot c - 99.
  static constexpr int32_t kFirstSlotCode = 100;

  // The effect table comes filled: the transition patterns in entries 1..71,
  // the flashes and shakes in 101..106.
  HLayerManager();
  virtual ~HLayerManager();
  HLayerManager(const HLayerManager&) = delete;
  HLayerManager& operator=(const HLayerManager&) = delete;

  // The layer, made on first use; null for a number below 0 or above
  // kMaxLayer (logged).
  virtual HLayer* GetLayer(int32_t index);
  // Entries in the layer array: the highest number made + 1.
  int32_t LayerCount() const { return static_cast<int32_t>(layers_.size()); }
  // The layer if it exists, without making it.
  HLayer* FindLayer(int32_t index) const;

  // The preferred layer of kind k (0 <= k < kRoleCount).
  void SetRoleLayer(int32_t kind, int32_t layer);
  // The role layer of kind when it shows that kind, else the highest layer
  // showing it, else -1.
  virtual int32_t FindLayerByKind(int32_t kind);
  // Starts the input of kind on its layer: the message display or the
  // button choice. False when no layer shows the kind.
  virtual bool StartInput(int32_t kind);
  // True while some layer still shows a message or waits for a choice.
  virtual bool IsAnyLayerBusy();
  // 0 when the scene is idle: no transition, click wait or save and load
  // screen.
  virtual int32_t GetSceneState();
  // False while the frame must not be drawn: the menu bar is wanted over a
  // full-screen picture.
  virtual bool CanDraw();
  // Drops every layer's loaded but not yet shown set.
  virtual void UnloadAll();
  // Shows every layer's next set, in state 0 only. Without a transition
  // effect (or with an effect number that has no pattern) a cut: the new
  // sets are drawn through the marked tiles of the next frame, and the
  // script is not held. With one, the old and the new picture are captured
  // and the transition runs while the script is held.
  void StartTransition();
  // The effect number (0 or less: a cut) and the level added per frame of
  // scene transitions, of the transitions into and out of the dialog screen,
  // and of flashes and shakes. A step of 0 or less is taken as 1, so every
  // effect ends.
  void SetTransitionEffect(int32_t effect, int32_t step);
  void SetSaveLoadEffect(int32_t effect, int32_t step);
  void SetFlashEffect(int32_t effect, int32_t step);
  int32_t TransitionStep() const { return transition_step_; }
  int32_t SaveLoadStep() const { return dialog_step_; }
  int32_t FlashStep() const { return flash_step_; }
  // Freezes the screen and runs the flash or shake over it, in state 0 and
  // with a flash effect that has a pattern only.
  void StartFlash();
  // Puts the pattern into entry (0 <= entry < kEffectCount); null empties it.
  void SetEffect(int32_t entry, HEffectPattern pattern);

  // The layers that the click wait hides, replacing the list.
  void SetHideList(std::vector<int32_t> layers) { hide_list_ = std::move(layers); }
  const std::vector<int32_t>& HideList() const { return hide_list_; }
  // Those the last click wait actually hid.
  const std::vector<int32_t>& HiddenList() const { return hidden_list_; }
  // Hides the layers of the hide list until the next decide or cancel
  // press, holding the script; in state 0 and with a list only.
  virtual void HideLayersUntilClick();

  // Opens the dialog screen, in state 0 only: every layer's input held, the
  // dialog loaded on the dialog layer with the text lines, and the script
  // held until it has closed and its purpose has been acted on.
  void OpenSaveLoadScreen(const std::string& dialogFile, const std::vector<std::string>& lines, HVar& variables,
                          int32_t purpose, bool report);
  // Closes the running dialog screen (state 6 only), through the transition
  // out of it when one is set.
  void CloseSaveLoadScreen();
  // The layer a dialog screen's dialog goes on: the topmost layer when it
  // does not exist yet or shows nothing, else a new one above it (which may
  // be one above kMaxLayer). Layer 0 when there are none.
  HLayer* GetDialogLayer();
  // Empties the dialog screen's layer: the one its dialog was loaded on
  // (the topmost in every normal case), else the topmost layer.
  void UnloadTopLayer();
  // Where the closed save and load screens save and load; null: nowhere.
  void SetSaveSlots(HSaveSlots* slots) { save_slots_ = slots; }
  // True while a plane exists: from the start of an effect to its end.
  bool HasPlanes() const { return !plane_a_.IsEmpty() || !plane_b_.IsEmpty(); }

  // Every layer emptied, the scene back to state 0 with any planes
  // released, and the screen filled with its fill colour. The busy count is
  // left to the caller (a load restores it).
  void ResetAll();
  // One frame of the scene state. The normal one: every layer updated,
  // drawn inside the marked tiles, the box that changed presented. The
  // effects and the click wait present the whole screen. Then the one-shot
  // rewind and skip requests end.
  virtual void Draw();
  // Presents the screen unchanged, without drawing.
  virtual void RefreshIdle();

 protected:
  // Ends the frame with nothing of the screen changed.
  void PresentUnchanged();

 private:
  void UpdateAll();
  void DrawAll();
  void ShowAll();
  void HoldAll();
  void ReleaseAll();
  // The layer, made when missing, without the cap.
  HLayer* MakeLayer(int32_t index);
  // The number of the layer GetDialogLayer gives.
  int32_t DialogLayerNumber() const;

  // One frame of a scene state; the normal frame serves the running dialog
  // screen too.
  void DrawNormal();
  void DrawTransition();
  void DrawFlash();
  void DrawClickWait();
  void DrawDialogTransition();
  void DrawDialogClosed();

  // The pattern of an effect table entry; null outside the table or empty.
  HEffectPattern Effect(int32_t entry) const;
  // Plane A, and plane B when both is set, at the screen size and cleared;
  // false (and no plane) when they cannot be made.
  bool CreatePlanes(bool both);
  void ReleasePlanes();
  // Update all, draw all, and the screen copied into the plane; the tracker
  // keeps its marks.
  void Capture(platform::CDIBPlane32& plane);
  // Copies plane A whole onto the screen.
  void ShowPlaneA();
  // Raises level by step up to kFullLevel, puts the old picture on the
  // screen and draws the new one through the pattern over it.
  void TransitionFrame(HEffectPattern pattern, int32_t step);
  void PresentWhole();
  // Marks the whole screen, so that every layer is drawn again everywhere.
  void MarkWholeScreen();
  // Loads the dialog onto the dialog layer with its texts.
  void LoadDialogScreen(const std::string& dialogFile, const std::vector<std::string>& lines, HVar& variables,
                        bool report);
  // State 6 and the dialog's display; a dialog that is not there or not
  // displaying after its start closes the screen at once.
  void RunDialogScreen();
  // The dialog screen's own layer without the effect out of it, then state 7.
  void CloseDialogAtOnce();
  // The dialog object of the dialog screen's layer and whether it displays.
  bool IsDialogBusy();

  std::array<int32_t, kRoleCount> role_layers_;
  std::vector<int32_t> hide_list_;
  std::vector<int32_t> hidden_list_;
  int32_t scene_state_ = kNormal;
  int32_t transition_effect_ = 0;
  int32_t transition_step_ = kDefaultStep;
  int32_t level_ = 0;
  int32_t dialog_effect_ = 0;
  int32_t dialog_step_ = kDefaultStep;
  int32_t flash_effect_ = 0;
  int32_t flash_step_ = kDefaultStep;
  int32_t flash_level_ = 0;
  int32_t dialog_purpose_ = kPlainDialog;
  int32_t pending_slot_ = 0;
  // The layer the open dialog screen's dialog was loaded on; -1 when none.
  int32_t dialog_layer_ = -1;
  platform::CDIBPlane32 plane_a_;
  platform::CDIBPlane32 plane_b_;
  std::array<HEffectPattern, kEffectCount> effects_{};
  HSaveSlots* save_slots_ = nullptr;
  std::vector<std::unique_ptr<HLayer>> layers_;
};

// The engine's layer manager, created by HGameSystem::Init.
extern HLayerManager* g_layers;

}  // namespace hestrel
