#include "layers/layer_manager.h"

#include <algorithm>
#include <utility>

#include "core/game_system.h"
#include "core/input_state.h"
#include "core/texts.h"
#include "layers/dirty_rects.h"
#include "layers/transition_patterns.h"
#include "platform/app/errlog.h"
#include "platform/graphics/screen.h"

namespace hestrel {

HLayerManager* g_layers = nullptr;

namespace {

void HoldScript() {
  if (g_system) g_system->HoldScript();
}

void ReleaseScript() {
  if (g_system) g_system->ReleaseScript();
}

void HideCursorImage() {
  if (g_system) g_system->HideCursorImage();
}

void ShowCursorImage() {
  if (g_system) g_system->ShowCursorImage();
}

// A step of 0 or less would never reach the full level.
int32_t StepOf(int32_t step) { return std::max(step, 1); }

// The level raised by step, up to the full level.
int32_t Raise(int32_t level, int32_t step) { return std::min(level + step, HLayerManager::kFullLevel); }

}  // namespace

// The table holds the 71 transition patterns and the six flashes and shakes;
// every other entry stays empty.
HLayerManager::HLayerManager() {
  role_layers_.fill(-1);
  for (int32_t entry = 1; entry < kEffectCount; ++entry) SetEffect(entry, TransitionPatternFor(entry));
}

// The layers go first, top down, while the tracker their cells mark still
// exists.
HLayerManager::~HLayerManager() {
  while (!layers_.empty()) layers_.pop_back();
}

HLayer* HLayerManager::GetLayer(int32_t index) {
  if (index < 0) return nullptr;
  if (index > kMaxLayer) {
    platform::ErrorLog::Out("HLayerManager::GetLayer() %d", index);
    return nullptr;
  }
  return MakeLayer(index);
}

HLayer* HLayerManager::MakeLayer(int32_t index) {
  if (index >= LayerCount()) layers_.resize(static_cast<size_t>(index) + 1);
  auto& layer = layers_[static_cast<size_t>(index)];
  if (!layer) layer = std::make_unique<HLayer>();
  return layer.get();
}

HLayer* HLayerManager::FindLayer(int32_t index) const {
  return index >= 0 && index < LayerCount() ? layers_[static_cast<size_t>(index)].get() : nullptr;
}

void HLayerManager::SetRoleLayer(int32_t kind, int32_t layer) {
  if (kind >= 0 && kind < kRoleCount) role_layers_[static_cast<size_t>(kind)] = layer;
}

int32_t HLayerManager::FindLayerByKind(int32_t kind) {
  if (kind >= 0 && kind < kRoleCount) {
    const int32_t n = role_layers_[static_cast<size_t>(kind)];
    const HLayer* role = FindLayer(n);
    if (role && role->ShownKind() == kind) return n;
  }
  for (int32_t n = LayerCount() - 1; n >= 0; --n) {
    const HLayer* layer = FindLayer(n);
    if (layer && layer->ShownKind() == kind) return n;
  }
  return -1;
}

bool HLayerManager::StartInput(int32_t kind) {
  HLayer* layer = FindLayer(FindLayerByKind(kind));
  return layer ? layer->StartInput() : false;
}

bool HLayerManager::IsAnyLayerBusy() {
  for (const auto& layer : layers_) {
    if (layer && layer->IsBusy()) return true;
  }
  return false;
}

int32_t HLayerManager::GetSceneState() { return scene_state_; }

bool HLayerManager::CanDraw() {
  return !(g_system && g_system->screen && g_system->screen->IsMenuBarWanted());
}

void HLayerManager::UnloadAll() {
  for (const auto& layer : layers_) {
    if (layer) layer->UnloadNext();
  }
}

// ---- The layer loops ----

void HLayerManager::UpdateAll() {
  for (auto it = layers_.rbegin(); it != layers_.rend(); ++it) {
    if (*it) (*it)->Update();
  }
}

void HLayerManager::DrawAll() {
  for (const auto& layer : layers_) {
    if (layer) layer->Draw();
  }
}

void HLayerManager::ShowAll() {
  for (const auto& layer : layers_) {
    if (layer) layer->ShowNext();
  }
}

void HLayerManager::HoldAll() {
  for (const auto& layer : layers_) {
    if (layer) layer->HoldInput();
  }
}

void HLayerManager::ReleaseAll() {
  for (const auto& layer : layers_) {
    if (layer) layer->ReleaseInput();
  }
}

// ---- Effects and planes ----

void HLayerManager::SetTransitionEffect(int32_t effect, int32_t step) {
  transition_effect_ = effect;
  transition_step_ = StepOf(step);
}

void HLayerManager::SetSaveLoadEffect(int32_t effect, int32_t step) {
  dialog_effect_ = effect;
  dialog_step_ = StepOf(step);
}

void HLayerManager::SetFlashEffect(int32_t effect, int32_t step) {
  flash_effect_ = effect;
  flash_step_ = StepOf(step);
}

void HLayerManager::SetEffect(int32_t entry, HEffectPattern pattern) {
  if (entry >= 0 && entry < kEffectCount) effects_[static_cast<size_t>(entry)] = pattern;
}

HEffectPattern HLayerManager::Effect(int32_t entry) const {
  // Entry 0 is the cut; numbers beyond the table have no pattern.
  return entry > 0 && entry < kEffectCount ? effects_[static_cast<size_t>(entry)] : nullptr;
}

bool HLayerManager::CreatePlanes(bool both) {
  const int32_t w = g_system ? g_system->screen_width : 0;
  const int32_t h = g_system ? g_system->screen_height : 0;
  if (plane_a_.CreateAndClear(w, h) == 0 && (!both || plane_b_.CreateAndClear(w, h) == 0)) return true;
  // The effect then becomes a cut: the game goes on without it.
  platform::ErrorLog::Out("HLayerManager::CreatePlanes() %d", w);
  ReleasePlanes();
  return false;
}

void HLayerManager::ReleasePlanes() {
  plane_a_.Release();
  plane_b_.Release();
}

void HLayerManager::Capture(platform::CDIBPlane32& plane) {
  UpdateAll();
  DrawAll();
  if (g_screen_surface) plane.Blt(*g_screen_surface, 0, 0);
}

void HLayerManager::ShowPlaneA() {
  if (g_screen_surface) g_screen_surface->Blt(plane_a_, 0, 0);
}

void HLayerManager::TransitionFrame(HEffectPattern pattern, int32_t step) {
  level_ = Raise(level_, step);
  ShowPlaneA();
  if (pattern && g_screen_surface) pattern(*g_screen_surface, plane_b_, 0, 0, level_, 0, 255, nullptr);
}

void HLayerManager::PresentWhole() {
  if (g_system && g_system->screen) g_system->screen->Present();
}

void HLayerManager::MarkWholeScreen() {
  if (g_dirty_rects && g_system) g_dirty_rects->Mark(0, 0, g_system->screen_width, g_system->screen_height);
}

// ---- Starting the states ----

void HLayerManager::StartTransition() {
  if (scene_state_ > 0) return;
  if (transition_effect_ <= 0 || !Effect(transition_effect_) || !CreatePlanes(true)) {
    ShowAll();
    scene_state_ = kNormal;
    return;
  }
  // The captured pictures must not hold the cursor.
  HideCursorImage();
  Capture(plane_a_);
  ShowAll();
  Capture(plane_b_);
  ShowCursorImage();
  // The old picture stays on the screen until the first transition frame.
  ShowPlaneA();
  scene_state_ = kTransition;
  level_ = 0;
  HoldScript();
}

void HLayerManager::StartFlash() {
  if (scene_state_ > 0 || flash_effect_ <= 0 || !Effect(kFlashBase + flash_effect_)) return;
  DrawAll();
  PresentWhole();
  if (!CreatePlanes(false)) return;
  if (g_screen_surface) plane_a_.Blt(*g_screen_surface, 0, 0);
  scene_state_ = kFlash;
  flash_level_ = 0;
  HoldScript();
}

void HLayerManager::HideLayersUntilClick() {
  if (scene_state_ > 0 || hide_list_.empty()) return;
  hidden_list_.clear();
  for (const int32_t n : hide_list_) {
    HLayer* layer = FindLayer(n);
    if (!layer) continue;
    if (layer->IsVisible()) hidden_list_.push_back(n);
    layer->Hide();
  }
  // Every layer is drawn again everywhere, so the hidden ones really go.
  MarkWholeScreen();
  scene_state_ = kClickWait;
  HoldScript();
}

// ---- The dialog screen ----

int32_t HLayerManager::DialogLayerNumber() const {
  const int32_t top = LayerCount() - 1;
  if (top < 0) return 0;
  const HLayer* layer = FindLayer(top);
  if (!layer || layer->ShownKind() < 0) return top;
  // The dialog's own layer may lie one above the highest a script can use.
  return std::min(top + 1, kMaxLayer + 1);
}

HLayer* HLayerManager::GetDialogLayer() { return MakeLayer(DialogLayerNumber()); }

void HLayerManager::UnloadTopLayer() {
  HLayer* layer = FindLayer(dialog_layer_);
  if (!layer) layer = FindLayer(LayerCount() - 1);
  if (layer) layer->UnloadShown();
  dialog_layer_ = -1;
}

void HLayerManager::LoadDialogScreen(const std::string& dialogFile, const std::vector<std::string>& lines,
                                     HVar& variables, bool report) {
  dialog_layer_ = DialogLayerNumber();
  HLayer* layer = MakeLayer(dialog_layer_);
  layer->LoadDialog(dialogFile);
  layer->SetDialogChoiceReport(report);
  for (const std::string& line : lines) layer->SetText(line, variables, false);
}

void HLayerManager::OpenSaveLoadScreen(const std::string& dialogFile, const std::vector<std::string>& lines,
                                       HVar& variables, int32_t purpose, bool report) {
  if (scene_state_ > 0) return;
  // A choice left from an earlier screen must not act on this one.
  if (g_system) g_system->last_chosen_button = -2;
  HoldScript();
  // Before the dialog's layer is made, so that the dialog is not held.
  HoldAll();
  dialog_purpose_ = purpose;
  if (dialog_effect_ <= 0 || !Effect(dialog_effect_) || !CreatePlanes(true)) {
    LoadDialogScreen(dialogFile, lines, variables, report);
    UpdateAll();
    DrawAll();
    RunDialogScreen();
    return;
  }
  HideCursorImage();
  Capture(plane_a_);
  LoadDialogScreen(dialogFile, lines, variables, report);
  Capture(plane_b_);
  ShowCursorImage();
  ShowPlaneA();
  scene_state_ = kIntoDialog;
  level_ = 0;
  HoldScript();  // released when the transition into the screen ends
}

void HLayerManager::RunDialogScreen() {
  scene_state_ = kDialogRunning;
  if (HLayer* layer = FindLayer(dialog_layer_)) layer->StartInput();
  // A dialog that never came or has nothing to show would hold the script
  // for ever.
  if (!IsDialogBusy()) CloseDialogAtOnce();
}

bool HLayerManager::IsDialogBusy() {
  HLayer* layer = FindLayer(dialog_layer_);
  return layer && layer->ShownDialog() && layer->IsBusy();
}

void HLayerManager::CloseDialogAtOnce() {
  UnloadTopLayer();
  UpdateAll();
  DrawAll();
  scene_state_ = kDialogClosed;
  ReleaseAll();
}

void HLayerManager::CloseSaveLoadScreen() {
  if (scene_state_ != kDialogRunning) return;
  if (dialog_effect_ <= 0 || !Effect(dialog_effect_) || !CreatePlanes(true)) {
    CloseDialogAtOnce();
    return;
  }
  HideCursorImage();
  Capture(plane_a_);
  UnloadTopLayer();
  Capture(plane_b_);
  ShowCursorImage();
  ShowPlaneA();
  scene_state_ = kOutOfDialog;
  level_ = 0;
  HoldScript();  // released when the transition out of the screen ends
  ReleaseAll();
}

void HLayerManager::ResetAll() {
  UnloadAll();
  ShowAll();
  scene_state_ = kNormal;
  ReleasePlanes();
  dialog_layer_ = -1;
  if (g_screen_surface) g_screen_surface->Clear();
}

// ---- The frame ----

void HLayerManager::Draw() {
  switch (scene_state_) {
    case kNormal: DrawNormal(); break;
    case kTransition: DrawTransition(); break;
    case kFlash: DrawFlash(); break;
    case kClickWait: DrawClickWait(); break;
    case kIntoDialog:
    case kOutOfDialog: DrawDialogTransition(); break;
    case kDialogRunning:
      if (!IsDialogBusy()) {
        // The frame ends here; the one-shot requests stay for the next.
        CloseSaveLoadScreen();
        PresentUnchanged();
        return;
      }
      DrawNormal();
      break;
    case kDialogClosed: DrawDialogClosed(); break;
    default: break;
  }
  // The message windows read these during this frame's update.
  if (g_system) g_system->rewind_request = g_system->message_skip_request = false;
}

void HLayerManager::DrawNormal() {
  UpdateAll();
  DrawAll();
  platform::Rect box{0, 0, 0, 0};
  if (g_dirty_rects) {
    box = g_dirty_rects->GetBoundingBox();
    g_dirty_rects->Clear();
  }
  if (box.right > 0 && g_system && g_system->screen) {
    g_system->screen->Present(&box);
  } else {
    PresentUnchanged();
  }
}

void HLayerManager::DrawTransition() {
  TransitionFrame(Effect(transition_effect_), transition_step_);
  if (level_ == kFullLevel) {
    scene_state_ = kNormal;
    ReleasePlanes();
    ReleaseScript();
  }
  PresentWhole();
}

void HLayerManager::DrawFlash() {
  flash_level_ = Raise(flash_level_, flash_step_);
  const HEffectPattern pattern = flash_effect_ > 0 ? Effect(kFlashBase + flash_effect_) : nullptr;
  if (pattern && g_screen_surface) pattern(*g_screen_surface, plane_a_, 0, 0, flash_level_, 0, 255, nullptr);
  if (flash_level_ == kFullLevel) {
    scene_state_ = kNormal;
    ReleasePlanes();
    ReleaseScript();
  }
  PresentWhole();
}

void HLayerManager::DrawClickWait() {
  // No update runs: animations, buttons and message windows stand still.
  if (g_input && (g_input->IsDecidePushed() || g_input->IsCancelPushed())) {
    for (const int32_t n : hidden_list_) {
      if (HLayer* layer = FindLayer(n)) layer->Show();
    }
    MarkWholeScreen();
    scene_state_ = kNormal;
    ReleaseScript();
  }
  // The tracker keeps its marks, so every frame of the wait draws it all.
  DrawAll();
  PresentWhole();
}

void HLayerManager::DrawDialogTransition() {
  TransitionFrame(Effect(dialog_effect_), dialog_step_);
  if (level_ == kFullLevel) {
    ReleasePlanes();
    ReleaseScript();
    if (scene_state_ == kIntoDialog) {
      RunDialogScreen();
    } else {
      scene_state_ = kDialogClosed;
    }
  }
  PresentWhole();
}

void HLayerManager::DrawDialogClosed() {
  // Neither updated nor drawn. The state is 0 before the action, so that
  // the overwrite question can open a dialog screen of its own.
  const int32_t code = g_system ? g_system->last_chosen_button : -1;
  scene_state_ = kNormal;
  switch (dialog_purpose_) {
    case kSaveScreen:
      if (code >= kFirstSlotCode && save_slots_) {
        pending_slot_ = code - (kFirstSlotCode - 1);
        if (save_slots_->SlotExists(pending_slot_)) {
          save_slots_->ShowTwoChoice(kOverwriteQuestionText, kYesText, kNoText, kOverwriteQuestion);
        } else {
          save_slots_->SaveSlot(pending_slot_);
        }
      }
      break;
    case kLoadScreen:
      if (code >= kFirstSlotCode && save_slots_) save_slots_->LoadSlot(code - (kFirstSlotCode - 1));
      break;
    case kOverwriteQuestion:
      if (code == kFirstSlotCode && save_slots_) save_slots_->SaveSlot(pending_slot_);
      break;
    default: break;
  }
  ReleaseScript();
  PresentUnchanged();
}

void HLayerManager::RefreshIdle() { PresentUnchanged(); }

void HLayerManager::PresentUnchanged() {
  if (!g_system || !g_system->screen) return;
  const platform::Rect nothing{0, 0, 0, 0};
  g_system->screen->Present(&nothing);
}

}  // namespace hestrel
