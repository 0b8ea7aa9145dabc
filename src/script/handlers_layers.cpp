// The script commands of the layers: loading a file into a layer's next set
// (with a position), unloading next sets, showing every next set, the role
// layers of the message window and the buttons, and the layers the hide
// command hides. A layer is addressed by number through the layer manager,
// which makes it on first use; a negative or too large number does nothing.
// The group's table of command rows closes the file.
#include <cstdint>
#include <vector>

#include "layers/layer_manager.h"
#include "script/command_groups.h"
#include "script/interpreter.h"

namespace hestrel {

namespace {

HLayer* Layer(ScriptInterpreter& s) { return g_layers ? g_layers->GetLayer(s.GetArgInt(0)) : nullptr; }

// @LLD layer, file
void CmdLLD(ScriptInterpreter& s) {
  if (HLayer* layer = Layer(s)) layer->LoadLayerFile(s.GetArgString(1));
}

// @LLP layer, x, y, file: the file is loaded before the layer's object is
// placed, so the position goes to the set it went into.
void CmdLLP(ScriptInterpreter& s) {
  HLayer* layer = Layer(s);
  if (!layer) return;
  layer->LoadLayerFile(s.GetArgString(3));
  layer->SetPosition(s.GetArgInt(1), s.GetArgInt(2));
}

// @LCL layer
void CmdLCL(ScriptInterpreter& s) {
  if (HLayer* layer = Layer(s)) layer->UnloadNext();
}

// @LDA
void CmdLDA(ScriptInterpreter&) {
  if (g_layers) g_layers->UnloadAll();
}

// @LUD: the next line runs in the next frame, after the new sets are drawn.
void CmdLUD(ScriptInterpreter& s) {
  if (g_layers) g_layers->StartTransition();
  s.Yield();
}

// @LTT layer: the preferred message-window layer.
void CmdLTT(ScriptInterpreter& s) {
  if (g_layers) g_layers->SetRoleLayer(HLayerManager::kKindMessage, s.GetArgInt(0));
}

// @LTB layer: the preferred button layer.
void CmdLTB(ScriptInterpreter& s) {
  if (g_layers) g_layers->SetRoleLayer(HLayerManager::kKindButtons, s.GetArgInt(0));
}

// @LSH layers...: the list holds them from the last to the first; none
// empties it.
void CmdLSH(ScriptInterpreter& s) {
  std::vector<int32_t> layers;
  for (size_t i = s.GetArgCount(); i > 0; --i) layers.push_back(s.GetArgInt(i - 1));
  if (g_layers) g_layers->SetHideList(std::move(layers));
}

constexpr CommandRow kLayerCommands[] = {
    {"LLD", CmdLLD}, {"LLP", CmdLLP}, {"LCL", CmdLCL}, {"LDA", CmdLDA}, {"LUD", CmdLUD},
    {"LTT", CmdLTT}, {"LTB", CmdLTB}, {"LSH", CmdLSH},
};

}  // namespace

std::span<const CommandRow> LayerCommands() { return kLayerCommands; }

}  // namespace hestrel
