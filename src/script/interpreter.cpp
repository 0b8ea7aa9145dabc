#include "script/interpreter.h"

#include "core/bgm_player.h"
#include "core/game_system.h"
#include "core/input_state.h"
#include "core/save_record.h"
#include "core/sound_effects.h"
#include "core/texts.h"
#include "core/voice_player.h"
#include "layers/layer_manager.h"
#include "platform/app/errlog.h"
#include "platform/fs/file.h"
#include "platform/text/sjis.h"

namespace hestrel {

ScriptInterpreter* g_script = nullptr;

namespace {

// Run when the game names no start script: the block game with its
// difficulty menu, and back to it after every game.
constexpr const char* kIdleScript[] = {":BGN", "@CIP 100", "@CJP \":BGN\""};

const VariableReference& NullArgument() {
  static const VariableReference none;
  return none;
}

// The longest head of text of at most limit bytes that ends on a character
// boundary.
size_t CutLength(const std::string& text, size_t limit) {
  if (text.size() <= limit) return text.size();
  size_t at = 0;
  while (at < limit) {
    const size_t n = platform::CharLength(text, at);
    if (n == 0 || at + n > limit) break;
    at += n;
  }
  return at;
}

}  // namespace

// ---- The wait record ----

bool ScriptWaitRecord::Write(platform::ByteStream& out) const {
  return WriteInt32(debug_mode, out) && WriteInt32(running, out) &&
         WriteInt32(remaining_time, out) && WriteInt32(click_wait, out);
}

bool ScriptWaitRecord::Read(platform::ByteStream& in) {
  ScriptWaitRecord read;
  if (!ReadInt32(read.debug_mode, in) || !ReadInt32(read.running, in) ||
      !ReadInt32(read.remaining_time, in) || !ReadInt32(read.click_wait, in)) {
    return false;
  }
  *this = read;
  return true;
}

// ---- Construction ----

ScriptInterpreter::ScriptInterpreter() {
  for (const std::span<const CommandRow> group : CommandGroups()) {
    for (const CommandRow& row : group) {
      const int32_t index = CommandIndex(row.letters[0], row.letters[1], row.letters[2]);
      if (index >= 0) handlers_[static_cast<size_t>(index)] = row.handler;
    }
  }
  variables_.DefineSystemVariables();
}

ScriptInterpreter::~ScriptInterpreter() {
  CloseAllFiles();
  if (g_script == this) g_script = nullptr;
}

// ---- The file stack ----

void ScriptInterpreter::SubLoad(const std::string& name) {
  auto file = std::make_unique<HScriptFile>();
  if (name.empty()) {
    file->LoadFromLines(kIdleScript, "hsn");
  } else {
    file->Load(name);
  }
  files_.push_back(std::move(file));
  variables_.CreateScope();
  wait_.running = 1;
}

void ScriptInterpreter::SubClose() {
  if (files_.size() < 2) {
    platform::ErrorLog::Out(kSubCloseTooMany);
    return;
  }
  files_.pop_back();
  variables_.DestroyScope();
}

bool ScriptInterpreter::ReplaceFile(const std::string& name) {
  if (files_.empty()) return false;
  variables_.Clear();
  // Lines already run in this step count against the new file's budget too.
  const int32_t runCount = files_.back() ? files_.back()->GetRunCount() : 0;
  files_.back() = std::make_unique<HScriptFile>();
  const bool loaded = files_.back()->Load(name);
  files_.back()->SetRunCount(runCount);
  return loaded;
}

void ScriptInterpreter::CloseAllFiles() {
  for (auto it = files_.rbegin(); it != files_.rend(); ++it) it->reset();
  variables_.DestroyAllScopes();
}

HScriptFile* ScriptInterpreter::TopFile() { return files_.empty() ? nullptr : files_.back().get(); }

// ---- The step ----

bool ScriptInterpreter::Step() {
  if (wait_.running == 0) return true;
  HGameSystem& game = *g_system;

  if (game.waiting_layer_kind >= 0) {
    if (g_layers && g_layers->IsAnyLayerBusy()) return true;
    game.waiting_layer_kind = -1;
  }

  const bool clickWait = wait_.click_wait != 0;
  const bool clicked = clickWait && g_input && g_input->IsDecidePushed();
  const bool timed = wait_.remaining_time > 0;
  bool timedOut = false;
  if (timed) {
    const int64_t left =
        static_cast<int64_t>(wait_.remaining_time) - game.frame_rate.GetLastFrameDuration();
    if (left <= 0) {
      wait_.remaining_time = 0;
      timedOut = true;
    } else {
      wait_.remaining_time = static_cast<int32_t>(left);
    }
  }
  if (clickWait && timed) {
    if (!clicked && !timedOut) return true;
    // A click in the frame in which the time runs out counts as a click.
    game.choice_value = clicked ? 1 : 0;
    wait_.remaining_time = 0;
    wait_.click_wait = 0;
  } else if (clickWait) {
    if (!clicked) return true;
    wait_.click_wait = 0;
  } else if (timed) {
    if (!timedOut) return true;
  }

  // The top file is looked up for every line: a jump to another file
  // continues there in the same frame.
  for (;;) {
    HScriptFile* top = TopFile();
    if (!top) break;
    bool wasRead = false;
    if (!top->FetchNextLine(line_, &wasRead)) break;
    line_.resize(CutLength(line_, kMaxLine));
    if (!line_.empty() && line_[0] == '@') {
      if (top->ExecuteCommandLine(line_, variables_)) {
        const int32_t index = top->GetCommandIndex();
        if (HasHandler(index)) handlers_[static_cast<size_t>(index)](*this);
      }
    } else {
      PutText(line_, variables_, wasRead);
    }
  }

  HScriptFile* top = TopFile();
  if (!top) return false;
  if (!top->IsFinished()) return true;
  if (files_.size() >= 2) {
    SubClose();
    return true;
  }
  return false;
}

void ScriptInterpreter::PutText(const std::string& line, HVar& variables, bool alreadyRead) {
  const int32_t k = g_layers ? g_layers->FindLayerByKind(HLayerManager::kKindMessage) : -1;
  if (k < 0) {
    platform::ErrorLog::Out(kNoMessageLayer);
    return;
  }
  if (HLayer* layer = g_layers->GetLayer(k)) layer->SetText(line, variables, alreadyRead);
  HScriptFile* top = TopFile();
  const char next = top ? top->PeekNextLineStart() : '\0';
  // The message is shown once its last line is in: the next line is a
  // command or there is none.
  if (next == '@' || next == '#' || next == '$' || next == '\0') {
    g_layers->StartInput(HLayerManager::kKindMessage);
    g_system->waiting_layer_kind = HLayerManager::kKindMessage;
    Yield();
  }
}

void ScriptInterpreter::WaitButton() {
  const int32_t k = g_layers ? g_layers->FindLayerByKind(HLayerManager::kKindButtons) : -1;
  if (k < 0) {
    platform::ErrorLog::Out(kNoButtonLayer);
    return;
  }
  g_layers->StartInput(HLayerManager::kKindButtons);
  g_system->waiting_layer_kind = HLayerManager::kKindButtons;
  Yield();
}

void ScriptInterpreter::WriteErrOutPut(const std::string& text) {
  HScriptFile* top = TopFile();
  const std::string head = (top ? top->GetPath() : std::string()) + "  : ";
  // The line, its line feed included, fits in kMaxDebugLine bytes.
  std::string line = head + text;
  line.resize(CutLength(line, kMaxDebugLine - 1));
  line += '\n';

  std::string path = g_system ? g_system->GetWritablePath(kDebugFile) : std::string();
  if (path.empty()) path = kDebugFile;
  platform::fs::File file;
  // The first write of a run starts the file afresh; later ones append.
  if (!file.Open(path, debug_file_written_ ? "a" : "w")) return;
  debug_file_written_ = true;
  file.Write(line.data(), line.size());
  file.Close();
}

void ScriptInterpreter::TakeSaveSnapshot() {
  save_positions_.clear();
  for (const auto& file : files_) {
    ScriptPosition position;
    if (file) file->TakePosition(position);
    save_positions_.push_back(position);
  }
  saved_wait_ = wait_;
  // The slot label shows the memo through "$_sm"; @LCA keeps the last one.
  if (g_system) variables_.SetString(VariableReference{"$_sm", 0}, g_system->save_memo);
  if (g_bgm) g_bgm->RememberState();
  if (g_voice) g_voice->RememberState();
  if (g_effects) g_effects->RememberState();
}

// ---- Arguments ----

const VariableReference& ScriptInterpreter::GetArg(size_t i) {
  HScriptFile* top = TopFile();
  if (!top || i >= top->Arguments().size()) return NullArgument();
  return top->Arguments()[i];
}

size_t ScriptInterpreter::GetArgCount() {
  HScriptFile* top = TopFile();
  return top ? top->Arguments().size() : 0;
}

std::string ScriptInterpreter::GetArgString(size_t i) {
  if (i >= GetArgCount()) return {};
  return variables_.GetString(GetArg(i));
}

FixedPoint ScriptInterpreter::GetArgNumber(size_t i) {
  if (i >= GetArgCount()) return 0;
  return variables_.GetNumber(GetArg(i));
}

int32_t ScriptInterpreter::GetArgInt(size_t i) {
  // Wraps to 32 bits as the integer argument of a command.
  return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(FixedToInt(GetArgNumber(i)))));
}

void ScriptInterpreter::Yield() {
  if (HScriptFile* top = TopFile()) top->RequestYield();
}

void ScriptInterpreter::StoreInt(size_t i, int64_t v) {
  if (i >= GetArgCount()) return;
  variables_.SetNumber(GetArg(i), IntToFixed(v));
}

}  // namespace hestrel
