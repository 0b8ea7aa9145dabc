// The script commands of control flow, waits, the block game, variables,
// random numbers, the "Game." settings keys, the data tables and debugging.
#include "core/game_system.h"
#include "core/ini_file.h"
#include "core/texts.h"
#include "platform/app/errlog.h"
#include "platform/app/msgbox.h"
#include "platform/platform.h"
#include "script/command_line.h"
#include "script/interpreter.h"
#include "script/num_convert.h"

namespace hestrel {

namespace {

// The settings key of a script key.
std::string GameKey(const std::string& key) { return "Game." + key; }

// An empty script key would write the line "Game.=": it is refused as the
// settings file refuses a key holding "=".
bool WritableKey(const std::string& key) {
  if (!key.empty()) return true;
  platform::ErrorLog::Out("HIniFile::WriteString " + GameKey(key));
  return false;
}

const std::string& SettingsPath() { return g_system->settings_path; }

}  // namespace

void ScriptInterpreter::RegisterControlHandlers() {
  Register("CFM", &ScriptInterpreter::CmdCFM);
  Register("CED", &ScriptInterpreter::CmdCED);
  Register("CJP", &ScriptInterpreter::CmdCJP);
  Register("CDF", &ScriptInterpreter::CmdCDF);
  Register("CIF", &ScriptInterpreter::CmdCIF);
  Register("CWT", &ScriptInterpreter::CmdCWT);
  Register("CCW", &ScriptInterpreter::CmdCCW);
  Register("CCT", &ScriptInterpreter::CmdCCT);
  Register("CIT", &ScriptInterpreter::CmdCIT);
  Register("CIE", &ScriptInterpreter::CmdCIE);
  Register("CIP", &ScriptInterpreter::CmdCIP);
  Register("CIS", &ScriptInterpreter::CmdCIS);
  Register("CIR", &ScriptInterpreter::CmdCIR);
  Register("CLS", &ScriptInterpreter::CmdCLS);
  Register("FRD", &ScriptInterpreter::CmdFRD);
  Register("FWN", &ScriptInterpreter::CmdFWN);
  Register("FWS", &ScriptInterpreter::CmdFWS);
  Register("FRN", &ScriptInterpreter::CmdFRN);
  Register("FRS", &ScriptInterpreter::CmdFRS);
  Register("FRA", &ScriptInterpreter::CmdFRA);
  Register("FDF", &ScriptInterpreter::CmdFDF);
  Register("FDN", &ScriptInterpreter::CmdFDN);
  Register("EMD", &ScriptInterpreter::CmdEMD);
  Register("EBP", &ScriptInterpreter::CmdEBP);
  Register("EOP", &ScriptInterpreter::CmdEOP);
}

// ---- Control flow and waits ----

// The arguments were evaluated while the line was parsed; that is all.
void ScriptInterpreter::CmdCFM() {}

void ScriptInterpreter::CmdCED() {
  if (HScriptFile* top = TopFile()) top->Finish();
}

bool ScriptInterpreter::TargetArg(size_t i, std::string& target) {
  if (i < GetArgCount()) {
    target = GetArgString(i);
    if (!target.empty()) return true;
    // A value of another kind has had its boxes from the parser and the store.
    const VariableReference& arg = GetArg(i);
    if (!arg.IsString() && !arg.IsStringVariable()) return false;
  }
  ReportScriptError(line_);
  return false;
}

void ScriptInterpreter::JumpTo(size_t i) {
  std::string target;
  if (!TargetArg(i, target)) return;
  if (target[0] == ':') {
    if (HScriptFile* top = TopFile()) top->JumpToLabel(target);
  } else {
    ReplaceFile(target);
  }
}

void ScriptInterpreter::CmdCJP() { JumpTo(0); }

// The condition is the whole fixed-point value: 0.5 is true.
void ScriptInterpreter::CmdCIF() {
  if (GetArgNumber(0) != 0) JumpTo(1);
}

void ScriptInterpreter::CmdCWT() {
  wait_.remaining_time = GetArgInt(0);
  Yield();
}

void ScriptInterpreter::CmdCCW() {
  wait_.click_wait = 1;
  Yield();
}

void ScriptInterpreter::CmdCCT() {
  wait_.remaining_time = GetArgInt(0);
  wait_.click_wait = 1;
  Yield();
}

// Defined from the last argument to the first; a reference's index is the
// element count.
void ScriptInterpreter::CmdCDF() {
  for (size_t i = GetArgCount(); i-- > 0;) {
    const VariableReference& ref = GetArg(i);
    const int64_t index = FixedToInt(ref.number);
    variables_.Define(ref.tag, index >= 1 ? index : 1);
  }
}

// ---- The block game, the choice and the pending script switch ----

void ScriptInterpreter::CmdCIP() {
  g_system->BlockGameMode = GetArgInt(0);
  Yield();
}

void ScriptInterpreter::CmdCIS() { g_system->StageFolder = GetArgString(0); }

void ScriptInterpreter::CmdCIR() { StoreInt(0, g_system->BlockGameResult); }

void ScriptInterpreter::CmdCLS() { StoreInt(0, g_system->choice_value); }

void ScriptInterpreter::CmdCIT() {
  std::string script;
  if (!TargetArg(0, script)) return;
  g_system->pending_switch = 1;
  g_system->pending_script = script;
}

void ScriptInterpreter::CmdCIE() { g_system->pending_switch = 0; }

// The range and the result are unsigned 32-bit numbers: a range that is
// negative as a signed number gives large results.
void ScriptInterpreter::CmdFRD() {
  const uint32_t range = static_cast<uint32_t>(GetArgInt(1));
  const uint32_t r = range == 0 ? 0 : g_system->random.Next() % range;
  if (GetArgCount() > 0) variables_.SetNumber(GetArg(0), IntToFixed(static_cast<int64_t>(r)));
}

// ---- The settings file ----

// Numbers are written and read as their fixed-point values, unscaled.
void ScriptInterpreter::CmdFWN() {
  const std::string key = GetArgString(0);
  if (WritableKey(key)) HIniFile::WriteNumber(SettingsPath(), GameKey(key), GetArgNumber(1));
}

void ScriptInterpreter::CmdFWS() {
  const std::string key = GetArgString(0);
  if (WritableKey(key)) HIniFile::WriteString(SettingsPath(), GameKey(key), GetArgString(1));
}

// A key the file lacks leaves the variable as it is.
void ScriptInterpreter::CmdFRN() {
  FixedPoint value = 0;
  if (HIniFile::ReadNumber(SettingsPath(), GameKey(GetArgString(0)), value) && GetArgCount() > 1) {
    variables_.SetNumber(GetArg(1), value);
  }
}

void ScriptInterpreter::CmdFRS() {
  std::string value;
  if (HIniFile::ReadString(SettingsPath(), GameKey(GetArgString(0)), value) && GetArgCount() > 1) {
    variables_.SetString(GetArg(1), value);
  }
}

// ---- The data tables ----

void ScriptInterpreter::CmdFRA() {
  std::vector<FixedPoint> values;
  data_tables_.TranslateArray(GetArgString(0), values);
  if (GetArgCount() > 1) variables_.SetNumberArray(GetArg(1), values);
}

void ScriptInterpreter::CmdFDF() { data_tables_.SelectTable(GetArgString(0), GetArgInt(1)); }

// The kind of all the values is the kind of the first variable; a variable
// of the other kind gets the store's kind error.
void ScriptInterpreter::CmdFDN() {
  const size_t count = GetArgCount();
  if (count == 0) return;
  const bool numbers = GetArg(0).IsNumericVariable();
  for (size_t i = 0; i < count; ++i) {
    if (numbers) {
      FixedPoint value = 0;
      data_tables_.NextNumber(value);
      variables_.SetNumber(GetArg(i), value);
    } else {
      std::string value;
      data_tables_.NextString(value);
      variables_.SetString(GetArg(i), value);
    }
  }
}

// ---- Debugging ----

void ScriptInterpreter::CmdEMD() { wait_.debug_mode = 1; }

void ScriptInterpreter::CmdEBP() {
  if (wait_.debug_mode == 0) return;
  platform::MbFlags flags;
  flags.systemModal = true;
  platform::Current().messageBox->Show(kBreakpointText, kPauseCaption, platform::MbButtons::kOk,
                                       flags);
}

// A string as it is; a number in the default format with its minus sign.
void ScriptInterpreter::CmdEOP() {
  if (wait_.debug_mode == 0) return;
  const VariableReference& value = GetArg(0);
  if (value.IsString()) {
    WriteErrOutPut(std::string(value.Text()));
  } else {
    HNumConvert format;
    format.SetFormat("M");
    WriteErrOutPut(format.DoubleToStr(GetArgNumber(0)));
  }
}

}  // namespace hestrel
