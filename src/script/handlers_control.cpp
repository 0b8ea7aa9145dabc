// The script commands of control flow, waits, the block game, variables,
// random numbers, the "Game." settings keys, the data tables and debugging,
// and their group's table of command rows.
#include "core/game_system.h"
#include "core/ini_file.h"
#include "core/texts.h"
#include "platform/app/errlog.h"
#include "platform/app/msgbox.h"
#include "platform/platform.h"
#include "script/command_groups.h"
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

// ---- Control flow and waits ----

// The arguments were evaluated while the line was parsed; that is all.
void CmdCFM(ScriptInterpreter&) {}

void CmdCED(ScriptInterpreter& s) {
  if (HScriptFile* top = s.TopFile()) top->Finish();
}

// The file or label named by argument i into target; false, with the script
// error box for the line, when the line gives none or an empty one.
bool TargetArg(ScriptInterpreter& s, size_t i, std::string& target) {
  if (i < s.GetArgCount()) {
    target = s.GetArgString(i);
    if (!target.empty()) return true;
    // A value of another kind has had its boxes from the parser and the store.
    const VariableReference& arg = s.GetArg(i);
    if (!arg.IsString() && !arg.IsStringVariable()) return false;
  }
  ReportScriptError(s.CurrentLine());
  return false;
}

// @CJP and @CIF: a label of the top file or another file, named by
// argument i.
void JumpTo(ScriptInterpreter& s, size_t i) {
  std::string target;
  if (!TargetArg(s, i, target)) return;
  if (target[0] == ':') {
    if (HScriptFile* top = s.TopFile()) top->JumpToLabel(target);
  } else {
    s.ReplaceFile(target);
  }
}

void CmdCJP(ScriptInterpreter& s) { JumpTo(s, 0); }

// The condition is the whole fixed-point value: 0.5 is true.
void CmdCIF(ScriptInterpreter& s) {
  if (s.GetArgNumber(0) != 0) JumpTo(s, 1);
}

void CmdCWT(ScriptInterpreter& s) {
  s.Wait().remaining_time = s.GetArgInt(0);
  s.Yield();
}

void CmdCCW(ScriptInterpreter& s) {
  s.Wait().click_wait = 1;
  s.Yield();
}

void CmdCCT(ScriptInterpreter& s) {
  s.Wait().remaining_time = s.GetArgInt(0);
  s.Wait().click_wait = 1;
  s.Yield();
}

// Defined from the last argument to the first; a reference's index is the
// element count.
void CmdCDF(ScriptInterpreter& s) {
  for (size_t i = s.GetArgCount(); i-- > 0;) {
    const VariableReference& ref = s.GetArg(i);
    const int64_t index = FixedToInt(ref.number);
    s.Variables().Define(ref.tag, index >= 1 ? index : 1);
  }
}

// ---- The block game, the choice and the pending script switch ----

void CmdCIP(ScriptInterpreter& s) {
  g_system->BlockGameMode = s.GetArgInt(0);
  s.Yield();
}

void CmdCIS(ScriptInterpreter& s) { g_system->StageFolder = s.GetArgString(0); }

void CmdCIR(ScriptInterpreter& s) { s.StoreInt(0, g_system->BlockGameResult); }

void CmdCLS(ScriptInterpreter& s) { s.StoreInt(0, g_system->choice_value); }

void CmdCIT(ScriptInterpreter& s) {
  std::string script;
  if (!TargetArg(s, 0, script)) return;
  g_system->pending_switch = 1;
  g_system->pending_script = script;
}

void CmdCIE(ScriptInterpreter&) { g_system->pending_switch = 0; }

// The range and the result are unsigned 32-bit numbers: a range that is
// negative as a signed number gives large results.
void CmdFRD(ScriptInterpreter& s) {
  const uint32_t range = static_cast<uint32_t>(s.GetArgInt(1));
  const uint32_t r = range == 0 ? 0 : g_system->random.Next() % range;
  if (s.GetArgCount() > 0) {
    s.Variables().SetNumber(s.GetArg(0), IntToFixed(static_cast<int64_t>(r)));
  }
}

// ---- The settings file ----

// Numbers are written and read as their fixed-point values, unscaled.
void CmdFWN(ScriptInterpreter& s) {
  const std::string key = s.GetArgString(0);
  if (WritableKey(key)) HIniFile::WriteNumber(SettingsPath(), GameKey(key), s.GetArgNumber(1));
}

void CmdFWS(ScriptInterpreter& s) {
  const std::string key = s.GetArgString(0);
  if (WritableKey(key)) HIniFile::WriteString(SettingsPath(), GameKey(key), s.GetArgString(1));
}

// A key the file lacks leaves the variable as it is.
void CmdFRN(ScriptInterpreter& s) {
  FixedPoint value = 0;
  if (HIniFile::ReadNumber(SettingsPath(), GameKey(s.GetArgString(0)), value) &&
      s.GetArgCount() > 1) {
    s.Variables().SetNumber(s.GetArg(1), value);
  }
}

void CmdFRS(ScriptInterpreter& s) {
  std::string value;
  if (HIniFile::ReadString(SettingsPath(), GameKey(s.GetArgString(0)), value) &&
      s.GetArgCount() > 1) {
    s.Variables().SetString(s.GetArg(1), value);
  }
}

// ---- The data tables ----

void CmdFRA(ScriptInterpreter& s) {
  std::vector<FixedPoint> values;
  s.DataTables().TranslateArray(s.GetArgString(0), values);
  if (s.GetArgCount() > 1) s.Variables().SetNumberArray(s.GetArg(1), values);
}

void CmdFDF(ScriptInterpreter& s) { s.DataTables().SelectTable(s.GetArgString(0), s.GetArgInt(1)); }

// The kind of all the values is the kind of the first variable; a variable
// of the other kind gets the store's kind error.
void CmdFDN(ScriptInterpreter& s) {
  const size_t count = s.GetArgCount();
  if (count == 0) return;
  const bool numbers = s.GetArg(0).IsNumericVariable();
  for (size_t i = 0; i < count; ++i) {
    if (numbers) {
      FixedPoint value = 0;
      s.DataTables().NextNumber(value);
      s.Variables().SetNumber(s.GetArg(i), value);
    } else {
      std::string value;
      s.DataTables().NextString(value);
      s.Variables().SetString(s.GetArg(i), value);
    }
  }
}

// ---- Debugging ----

void CmdEMD(ScriptInterpreter& s) { s.Wait().debug_mode = 1; }

void CmdEBP(ScriptInterpreter& s) {
  if (s.Wait().debug_mode == 0) return;
  platform::MbFlags flags;
  flags.systemModal = true;
  platform::Current().messageBox->Show(kBreakpointText, kPauseCaption, platform::MbButtons::kOk,
                                       flags);
}

// A string as it is; a number in the default format with its minus sign.
void CmdEOP(ScriptInterpreter& s) {
  if (s.Wait().debug_mode == 0) return;
  const VariableReference& value = s.GetArg(0);
  if (value.IsString()) {
    s.WriteErrOutPut(std::string(value.Text()));
  } else {
    HNumConvert format;
    format.SetFormat("M");
    s.WriteErrOutPut(format.DoubleToStr(s.GetArgNumber(0)));
  }
}

constexpr CommandRow kControlCommands[] = {
    {"CFM", CmdCFM}, {"CED", CmdCED}, {"CJP", CmdCJP}, {"CDF", CmdCDF}, {"CIF", CmdCIF},
    {"CWT", CmdCWT}, {"CCW", CmdCCW}, {"CCT", CmdCCT}, {"CIT", CmdCIT}, {"CIE", CmdCIE},
    {"CIP", CmdCIP}, {"CIS", CmdCIS}, {"CIR", CmdCIR}, {"CLS", CmdCLS}, {"FRD", CmdFRD},
    {"FWN", CmdFWN}, {"FWS", CmdFWS}, {"FRN", CmdFRN}, {"FRS", CmdFRS}, {"FRA", CmdFRA},
    {"FDF", CmdFDF}, {"FDN", CmdFDN}, {"EMD", CmdEMD}, {"EBP", CmdEBP}, {"EOP", CmdEOP},
};

}  // namespace

std::span<const CommandRow> ControlCommands() { return kControlCommands; }

}  // namespace hestrel
