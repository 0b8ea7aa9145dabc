// The layer manager: the numbered layers the scene is drawn from, the role
// slots that tell the script which layer holds the message window or the
// buttons, and the frame: every layer updated from the top down, drawn from
// the bottom up inside the marked tiles, and the box that changed presented.
// The script interpreter and the engine's frame reach the layers here.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "layers/layer.h"

namespace hestrel {

class HLayerManager {
 public:
  // Layer kinds the script asks for: buttons and the message window.
  static constexpr int32_t kKindButtons = kKindHbt;
  static constexpr int32_t kKindMessage = kKindHtx;
  // The highest layer number; a larger one is refused like a negative one.
  static constexpr int32_t kMaxLayer = 1023;
  static constexpr int32_t kRoleCount = 10;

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
  // Shows every layer's next set. A cut: the new sets are drawn through the
  // marked tiles of the next frame, and the script is not held.
  void StartTransition();
  // Hides the layers of the hide list until the next click.
  virtual void HideLayersUntilClick();
  // One frame: every layer updated, drawn inside the marked tiles, the box
  // that changed presented; then the one-shot rewind and skip requests end.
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

  std::array<int32_t, kRoleCount> role_layers_;
  int32_t scene_state_ = 0;
  std::vector<std::unique_ptr<HLayer>> layers_;
};

// The engine's layer manager, created by HGameSystem::Init.
extern HLayerManager* g_layers;

}  // namespace hestrel
