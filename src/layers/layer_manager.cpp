#include "layers/layer_manager.h"

#include "core/game_system.h"
#include "platform/graphics/screen.h"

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

// No layer draws into the screen yet, so a frame changes nothing of it: the
// frame is presented with an empty changed box and the window keeps what it
// shows.
void HLayerManager::Draw() { PresentUnchanged(); }

void HLayerManager::RefreshIdle() { PresentUnchanged(); }

void HLayerManager::PresentUnchanged() {
  if (!g_system || !g_system->screen) return;
  const platform::Rect nothing{0, 0, 0, 0};
  g_system->screen->Present(&nothing);
}

}  // namespace hestrel
