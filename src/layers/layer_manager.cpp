#include "layers/layer_manager.h"

namespace hestrel {

HLayerManager* g_layers = nullptr;

void HLayer::SetText(const std::string&, HVar&, bool) {}

int32_t HLayerManager::FindLayerByKind(int32_t) { return -1; }

HLayer* HLayerManager::GetLayer(int32_t) { return nullptr; }

void HLayerManager::StartInput(int32_t) {}

bool HLayerManager::IsAnyLayerBusy() { return false; }

int32_t HLayerManager::GetSceneState() { return 0; }

bool HLayerManager::CanDraw() { return true; }

void HLayerManager::UnloadAll() {}

void HLayerManager::HideLayersUntilClick() {}

void HLayerManager::Draw() {}

void HLayerManager::RefreshIdle() {}

}  // namespace hestrel
