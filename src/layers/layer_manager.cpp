#include "layers/layer_manager.h"

#include "core/game_system.h"
#include "layers/dirty_rects.h"
#include "platform/app/errlog.h"
#include "platform/graphics/screen.h"

namespace hestrel {

HLayerManager* g_layers = nullptr;

HLayerManager::HLayerManager() { role_layers_.fill(-1); }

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

void HLayerManager::StartTransition() {
  if (scene_state_ > 0) return;
  ShowAll();
  scene_state_ = 0;
}

void HLayerManager::HideLayersUntilClick() {}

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

void HLayerManager::Draw() {
  if (scene_state_ == 0) {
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
  // The message windows read these during this frame's update.
  if (g_system) g_system->rewind_request = g_system->message_skip_request = false;
}

void HLayerManager::RefreshIdle() { PresentUnchanged(); }

void HLayerManager::PresentUnchanged() {
  if (!g_system || !g_system->screen) return;
  const platform::Rect nothing{0, 0, 0, 0};
  g_system->screen->Present(&nothing);
}

}  // namespace hestrel
