#include "layers/layer_manager.h"

#include "core/game_system.h"
#include "platform/screen.h"

namespace hestrel {

HLayerManager* g_layers = nullptr;

void HLayer::SetText(const std::string&, HVar&, bool) {}

int32_t HLayerManager::FindLayerByKind(int32_t) { return -1; }

HLayer* HLayerManager::GetLayer(int32_t) { return nullptr; }

void HLayerManager::StartInput(int32_t) {}

bool HLayerManager::IsAnyLayerBusy() { return false; }

int32_t HLayerManager::GetSceneState() { return 0; }

bool HLayerManager::CanDraw() {
  return !(g_system && g_system->screen && g_system->screen->IsMenuBarWanted());
}

void HLayerManager::UnloadAll() {}

void HLayerManager::HideLayersUntilClick() {}

void HLayerManager::Draw() {}

void HLayerManager::RefreshIdle() {}

}  // namespace hestrel
