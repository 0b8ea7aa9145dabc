// The script interpreter: runs the game's script a frame at a time. It owns
// the stack of script files (the top one runs), the script's variables, the
// wait state that commands set and the step settles, the data-table file of
// the data commands and the dispatch table of the command handlers, indexed
// by the three letters of a command and filled from the command groups.
// Command lines are parsed by the top file and dispatched through the table;
// every other line is text for the message window.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/fs/bytestream.h"
#include "script/command_groups.h"
#include "script/command_table.h"
#include "script/data_table.h"
#include "script/script_file.h"
#include "script/value.h"
#include "script/variables.h"

namespace hestrel {

// The wait state of the script. In a save slot: four int32, in the order
// debug mode, running, remaining time, click wait.
struct ScriptWaitRecord {
  int32_t running = 0;         // 1 while lines may run; 0 while the busy count holds the script
  int32_t remaining_time = 0;  // milliseconds left of a timed wait
  int32_t click_wait = 0;      // non-zero while the script waits for a decide press
  int32_t debug_mode = 0;      // non-zero after @EMD

  bool Write(platform::ByteStream& out) const;
  bool Read(platform::ByteStream& in);
  bool operator==(const ScriptWaitRecord&) const = default;
};

class ScriptInterpreter {
 public:
  static constexpr int32_t kHandlerCount = CommandSignatureTable::kSize;
  // Lines run in one step at most, over all the files the step passes
  // through, so that a script without a wait never freezes the window.
  static constexpr int32_t kLinesPerStep = HScriptFile::kLinesPerRun;
  // The longest line the step runs; the rest of a longer line is cut off.
  static constexpr size_t kMaxLine = 9999;
  // The longest line written to the debug output, its line feed included.
  static constexpr size_t kMaxDebugLine = 255;
  static constexpr char kDebugFile[] = "ErrOutPut.txt";

  ScriptInterpreter();
  ~ScriptInterpreter();
  ScriptInterpreter(const ScriptInterpreter&) = delete;
  ScriptInterpreter& operator=(const ScriptInterpreter&) = delete;

  // ---- The file stack ----

  // Pushes a script file with a local scope of its own and lets the script
  // run. An empty name runs the built-in idle script (the block game with its
  // difficulty menu, again and again). A file that cannot be read stays on
  // the stack without lines and ends at the next step.
  void SubLoad(const std::string& name);
  // Removes the top file and its scope; logs and does nothing with fewer
  // than two files.
  void SubClose();
  // Empties the top local scope and puts the named file in the top file's
  // place; false when it cannot be read (an empty file is then on top).
  bool ReplaceFile(const std::string& name);
  // Deletes every file (the entries stay, null) and every local scope.
  void CloseAllFiles();

  // One frame of the script; false once the last file has ended.
  bool Step();

  // The text path of one text line, and the button wait of @BSW.
  void PutText(const std::string& line, HVar& variables, bool alreadyRead);
  void WaitButton();
  // Appends "path  : text" to the debug output file; the first write of a
  // run empties the file.
  void WriteErrOutPut(const std::string& text);

  // The save point: copies of the stack's positions and of the wait record,
  // "$_sm" := the engine's save memo, and the players' states remembered.
  void TakeSaveSnapshot();
  // Ends the timed and the click wait of the wait record, for a script
  // switch: the new script does not wait on what the old one asked for.
  void ClearWaits() {
    wait_.remaining_time = 0;
    wait_.click_wait = 0;
  }

  // ---- State ----

  HScriptFile* TopFile();
  size_t FileCount() const { return files_.size(); }
  HScriptFile* File(size_t i) { return i < files_.size() ? files_[i].get() : nullptr; }
  const ScriptWaitRecord& SavedWait() const { return saved_wait_; }
  const std::vector<ScriptPosition>& SavePositions() const { return save_positions_; }
  // True when a handler is registered for the command index.
  bool HasHandler(int32_t index) const {
    return index >= 0 && index < kHandlerCount && handlers_[static_cast<size_t>(index)] != nullptr;
  }

  // ---- The handler interface ----
  // What the command handlers of the groups (script/command_groups.h) use,
  // besides the interpreter's own operations above (TopFile, ReplaceFile,
  // WaitButton, WriteErrOutPut, TakeSaveSnapshot). Arguments are those of
  // the command line being run, counted from 0 in the top file's argument
  // list.

  // Argument i as a string; "" when the line has fewer.
  std::string GetArgString(size_t i);
  // The integer part, truncated toward zero and wrapped to 32 bits; 0 when
  // the line has fewer.
  int32_t GetArgInt(size_t i);
  // The full fixed-point value; 0 when the line has fewer.
  FixedPoint GetArgNumber(size_t i);
  // The argument as the line gave it (a reference stays a reference); a
  // null reference when the line has fewer.
  const VariableReference& GetArg(size_t i);
  size_t GetArgCount();
  // Sets the number variable of argument i to the integer v.
  void StoreInt(size_t i, int64_t v);
  // The top file yields: the step's line loop ends for this frame.
  void Yield();
  // The line being run, for the script error box.
  const std::string& CurrentLine() const { return line_; }
  HVar& Variables() { return variables_; }
  ScriptWaitRecord& Wait() { return wait_; }
  HDataTableFile& DataTables() { return data_tables_; }

 private:
  std::vector<std::unique_ptr<HScriptFile>> files_;
  std::vector<ScriptPosition> save_positions_;
  HVar variables_;
  ScriptWaitRecord wait_;
  ScriptWaitRecord saved_wait_;
  HDataTableFile data_tables_;
  std::array<CommandHandler, kHandlerCount> handlers_{};
  bool debug_file_written_ = false;
  std::string line_;
};

// The engine's interpreter, created by HGameSystem::Init.
extern ScriptInterpreter* g_script;

}  // namespace hestrel
