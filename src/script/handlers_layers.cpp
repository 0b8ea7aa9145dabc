// The script commands of the layers: loading a file into a layer's next set
// (with a position), unloading next sets, and showing every next set at
// once. A layer is addressed by number through the layer manager, which
// makes it on first use; a negative or too large number does nothing. The
// group's table of command rows closes the file.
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

// ---- Static-text cells (the layer holds a .hst object) ----

// @TUD layer: the texts are formatted again with the current variables; the
// next line runs in the next frame, after they are drawn.
void CmdTUD(ScriptInterpreter& s) {
  if (HLayer* layer = Layer(s)) layer->UpdateStaticTexts();
  s.Yield();
}

// @TCT layer, item, text
void CmdTCT(ScriptInterpreter& s) {
  if (HLayer* layer = Layer(s)) layer->SetStaticText(s.GetArgInt(1), s.GetArgString(2));
}

// @TCP layer, item, x, y
void CmdTCP(ScriptInterpreter& s) {
  if (HLayer* layer = Layer(s)) layer->SetStaticTextPosition(s.GetArgInt(1), s.GetArgInt(2), s.GetArgInt(3));
}

// @TCV layer, item, show
void CmdTCV(ScriptInterpreter& s) {
  if (HLayer* layer = Layer(s)) layer->SetStaticTextShow(s.GetArgInt(1), s.GetArgInt(2) != 0);
}

constexpr CommandRow kLayerCommands[] = {
    {"LLD", CmdLLD}, {"LLP", CmdLLP}, {"LCL", CmdLCL}, {"LDA", CmdLDA}, {"LUD", CmdLUD},
    {"TUD", CmdTUD}, {"TCT", CmdTCT}, {"TCP", CmdTCP}, {"TCV", CmdTCV},
};

}  // namespace

std::span<const CommandRow> LayerCommands() { return kLayerCommands; }

}  // namespace hestrel
