// The layer manager: the stack of layers the scene is drawn from, the scene
// state (transitions, click waits, the save and load screens) and the input
// the script waits for. This is the part the script interpreter and the
// engine's frame reach; the layers themselves fill it in.
#pragma once

#include <cstdint>
#include <string>

namespace hestrel {

class HVar;

// One layer of the scene.
class HLayer {
 public:
  virtual ~HLayer() = default;
  // Hands a text line to the layer's message window, which collects it into
  // the message it shows next.
  virtual void SetText(const std::string& line, HVar& variables, bool alreadyRead);
};

class HLayerManager {
 public:
  // Layer kinds the script asks for: buttons and the message window.
  static constexpr int32_t kKindButtons = 2;
  static constexpr int32_t kKindMessage = 3;

  virtual ~HLayerManager() = default;

  // The index of the layer that serves kind, or -1 when there is none.
  virtual int32_t FindLayerByKind(int32_t kind);
  // The layer at index, or null.
  virtual HLayer* GetLayer(int32_t index);
  // Starts the input of kind: the message display or the button choice.
  virtual void StartInput(int32_t kind);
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
  // Hides the layers of the hide list until the next click.
  virtual void HideLayersUntilClick();
  // Draws the layers and presents the box of the screen that changed.
  virtual void Draw();
  // Presents the screen unchanged, without drawing.
  virtual void RefreshIdle();

 protected:
  // Ends the frame with nothing of the screen changed.
  void PresentUnchanged();
};

// The engine's layer manager, created by HGameSystem::Init.
extern HLayerManager* g_layers;

}  // namespace hestrel
