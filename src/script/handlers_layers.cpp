// The script commands of the layers: loading a file into a layer's next set
// (with a position), unloading next sets, and showing every next set at
// once; the button wait and the buttons' state changes. A layer is
// addressed by number through the layer manager, which makes it on first
// use; a negative or too large number does nothing. The group's table of
// command rows closes the file.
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

// @BSW: the button layer waits for a choice, and the script with it.
void CmdBSW(ScriptInterpreter& s) { s.WaitButton(); }

// @BCO, @BCE, @BCH, @BCN, @BCR layer, button, flag: a state change of a
// button of the layer's button file (a result is not used). Every argument
// is read before the layer is looked up.
template <auto Change>
void ButtonChange(ScriptInterpreter& s) {
  const int32_t layer = s.GetArgInt(0), button = s.GetArgInt(1);
  const bool flag = s.GetArgInt(2) != 0;
  if (HLayer* l = g_layers ? g_layers->GetLayer(layer) : nullptr) (l->*Change)(button, flag);
}

constexpr CommandRow kLayerCommands[] = {
    {"LLD", CmdLLD}, {"LLP", CmdLLP}, {"LCL", CmdLCL}, {"LDA", CmdLDA}, {"LUD", CmdLUD},
    {"BSW", CmdBSW},
    {"BCO", ButtonChange<&HLayer::SetButtonOn>},
    {"BCE", ButtonChange<&HLayer::SetButtonEnabled>},
    {"BCH", ButtonChange<&HLayer::SetButtonVisible>},
    {"BCN", ButtonChange<&HLayer::SetButtonDecidable>},
    {"BCR", ButtonChange<&HLayer::SetButtonReport>},
};

}  // namespace

std::span<const CommandRow> LayerCommands() { return kLayerCommands; }

}  // namespace hestrel
