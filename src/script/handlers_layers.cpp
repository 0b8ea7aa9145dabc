// The script commands of the layers: loading a file into a layer's next set
// (with a position), unloading next sets, showing every next set at once or
// through a transition, the flashes and shakes, the script's dialogs and
// their transition, the save points, the static texts and the cell
// animations of a layer, the button wait and the buttons' state changes,
// the role layers of the message window and the buttons, and the layers the
// hide command hides. A layer is addressed by number through the layer
// manager, which makes it on first use; a negative or too large number does
// nothing. The group's table of command rows closes the file.
#include <cstdint>
#include <string>
#include <vector>

#include "core/game_system.h"
#include "layers/layer_manager.h"
#include "platform/app/errlog.h"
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

// @LUD: the next line runs in the next frame, after the new sets are drawn,
// or once the transition set by @LUT has run.
void CmdLUD(ScriptInterpreter& s) {
  if (g_layers) g_layers->StartTransition();
  s.Yield();
}

// @LUT effect, step: the pattern of the scene transitions (0: a cut) and
// the level it gains a frame. The manager settles steps and numbers that
// have no effect.
void CmdLUT(ScriptInterpreter& s) {
  const int32_t effect = s.GetArgInt(0), step = s.GetArgInt(1);
  if (g_layers) g_layers->SetTransitionEffect(effect, step);
}

// @LEF effect, step: the flash or shake runs over the frozen screen; the
// next line runs once it has ended.
void CmdLEF(ScriptInterpreter& s) {
  const int32_t effect = s.GetArgInt(0), step = s.GetArgInt(1);
  if (g_layers) {
    g_layers->SetFlashEffect(effect, step);
    g_layers->StartFlash();
  }
  s.Yield();
}

// @LDT effect, step: the transition into and out of the dialog screen.
void CmdLDT(ScriptInterpreter& s) {
  const int32_t effect = s.GetArgInt(0), step = s.GetArgInt(1);
  if (g_layers) g_layers->SetSaveLoadEffect(effect, step);
}

// @LDG file, lines...: the script's own dialog, with no slot action when it
// closes; its choice is reported to the script. Until the dialog window
// exists the screen closes at once as cancelled (-2).
void CmdLDG(ScriptInterpreter& s) {
  const std::string file = s.GetArgString(0);
  std::vector<std::string> lines;
  for (size_t i = 1; i < s.GetArgCount(); ++i) lines.push_back(s.GetArgString(i));
  if (!HLayer::CanMakeDialogs()) platform::ErrorLog::Out("@LDG " + file + ": dialogs are not built yet");
  if (g_layers) g_layers->OpenSaveLoadScreen(file, lines, s.Variables(), HLayerManager::kPlainDialog, true);
  s.Yield();
}

// @LCA and @LCS memo: the save point, always on a scene without loaded next
// sets; @LCS gives it a new memo, @LCA keeps the last one.
void CmdLCA(ScriptInterpreter& s) {
  if (g_layers) g_layers->UnloadAll();
  s.TakeSaveSnapshot();
}

void CmdLCS(ScriptInterpreter& s) {
  if (g_layers) g_layers->UnloadAll();
  if (g_system) g_system->save_memo = s.GetArgString(0);
  s.TakeSaveSnapshot();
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

// ---- Cell animation ----
// The layer's next set when it holds an animation set (or a map), else its
// shown set; @AHC and @ALC reach animation sets only. The integers are read
// before the layer is looked up.

// @AHC layer, count: the cells, when the layer's control has none.
void CmdAHC(ScriptInterpreter& s) {
  const int32_t count = s.GetArgInt(1);
  if (HLayer* layer = Layer(s)) layer->CreateCells(count);
}

// @APT layer, cell, animation: set and played at once.
void CmdAPT(ScriptInterpreter& s) {
  const int32_t cell = s.GetArgInt(1), number = s.GetArgInt(2);
  if (HLayer* layer = Layer(s)) layer->StartAnimation(cell, number);
}

// @APE layer, cell, animation: after the running one, or at once.
void CmdAPE(ScriptInterpreter& s) {
  const int32_t cell = s.GetArgInt(1), number = s.GetArgInt(2);
  if (HLayer* layer = Layer(s)) layer->QueueAnimation(cell, number);
}

// @ALC layer, cell, x, y
void CmdALC(ScriptInterpreter& s) {
  const int32_t cell = s.GetArgInt(1), x = s.GetArgInt(2), y = s.GetArgInt(3);
  if (HLayer* layer = Layer(s)) layer->SetAnimationOffset(cell, x, y);
}

// @APL, @AST and @APS layer, cell
void CmdAPL(ScriptInterpreter& s) {
  const int32_t cell = s.GetArgInt(1);
  if (HLayer* layer = Layer(s)) layer->PlayAnimation(cell);
}

void CmdAST(ScriptInterpreter& s) {
  const int32_t cell = s.GetArgInt(1);
  if (HLayer* layer = Layer(s)) layer->StopAnimation(cell);
}

void CmdAPS(ScriptInterpreter& s) {
  const int32_t cell = s.GetArgInt(1);
  if (HLayer* layer = Layer(s)) layer->PauseAnimation(cell);
}

// @ASV layer, cell, variable: the state value stored raw, not as an
// integer; raw -1 when there is no animation.
void CmdASV(ScriptInterpreter& s) {
  const int32_t cell = s.GetArgInt(1);
  HLayer* layer = Layer(s);
  if (layer && s.GetArgCount() > 2) s.Variables().SetNumber(s.GetArg(2), layer->GetAnimationState(cell));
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
    {"LUT", CmdLUT}, {"LEF", CmdLEF}, {"LDT", CmdLDT}, {"LDG", CmdLDG}, {"LCA", CmdLCA},
    {"LCS", CmdLCS},
    {"TUD", CmdTUD}, {"TCT", CmdTCT}, {"TCP", CmdTCP}, {"TCV", CmdTCV},
    {"AHC", CmdAHC}, {"APT", CmdAPT}, {"APE", CmdAPE}, {"ALC", CmdALC}, {"APL", CmdAPL},
    {"AST", CmdAST}, {"APS", CmdAPS}, {"ASV", CmdASV},
    {"LTT", CmdLTT}, {"LTB", CmdLTB}, {"LSH", CmdLSH},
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
