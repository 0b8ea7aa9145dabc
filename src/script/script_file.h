// The reader of a script or definition file. A file (or a built-in table of
// lines) is split once, when it loads, into numbered script lines, labels
// that point at script lines, and key definitions with numeric or string
// values; later reads never touch the file again.
//
// File syntax, shared by scripts and every definition file (Shift-JIS text):
//  - a line ends at CR LF only; a file line holds at most 99997 bytes (a
//    table line 99998): a longer line ends the reading there, dropping it and
//    every later line;
//  - a line is classified by its first byte: empty or ";" a comment; "#" a
//    numeric and "$" a string definition; ":" a label; anything else a script
//    line, numbered from 0 (those beginning with "@" are command lines);
//  - a definition is a key, "=" and values separated by ","; the key is the
//    first four bytes before "=" (NUL-padded, blanks count); numbers are read
//    by the fixed-point scanner, strings by ParseQuotedValue; all values of
//    one key, over all its lines, are one sequence in file order;
//  - a label's key is the first four bytes of its line (NUL-padded); it
//    points at the number of script lines stored before it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/fs/bytestream.h"
#include "script/value.h"
#include "script/variable_store.h"

namespace hestrel {

// The position of one script file: the path it was loaded under and its line
// cursor. In a save slot: a string record, then the line as an int32.
struct ScriptPosition {
  std::string path;
  int32_t line = 0;

  bool Write(platform::ByteStream& out) const;
  bool Read(platform::ByteStream& in);
};

class HScriptFile {
 public:
  // Lines delivered by FetchNextLine in one run: the 1000th call of a run
  // ends it.
  static constexpr int32_t kLinesPerRun = 999;
  static constexpr size_t kMaxFileLine = 99997;
  static constexpr size_t kMaxTableLine = 99998;

  HScriptFile();
  ~HScriptFile();
  HScriptFile(const HScriptFile&) = delete;
  HScriptFile& operator=(const HScriptFile&) = delete;

  // ---- Loading ----

  // Reads the file through the data-file object and parses it; false, with
  // the reader empty, when it cannot be read. A file whose lower-case
  // extension is "hsn" is registered with the already-read-line registry.
  bool Load(const std::string& path);
  // The same for a file image already in memory, loaded under path.
  bool LoadFromMemory(const std::string& path, std::string_view bytes);
  // A built-in table of lines, copied. The path becomes "__dummy__." + name,
  // the extension the name lower-cased, the folder empty; never registered.
  bool LoadFromLines(std::span<const char* const> lines, const std::string& name);
  // FreeLines then Reset: the reader is empty.
  void Clear();
  // Frees the lines and string values; the file is no longer registered.
  void FreeLines();
  // Empties every table, the path and the extension; the key search starts
  // over.
  void Reset();

  // ---- Lines ----

  // The interpreter's line source. Empties the argument list, then gives the
  // line at the cursor and advances, unless the file has finished, a yield
  // was requested or this is the 1000th call of the run (each of which ends
  // the run and starts a new count). A cursor below 0 gives the empty line.
  // With a registered file, *wasRead tells whether the line had been read
  // before (it is then marked read); otherwise it is false.
  bool FetchNextLine(std::string& line, bool* wasRead = nullptr);
  // Line n, or the empty line outside the lines; true when it is not empty.
  bool GetLine(int32_t n, std::string& out) const;
  // The first byte of the line at the cursor; 0 outside the lines.
  char PeekNextLineStart() const;
  int32_t GetLineCount() const { return static_cast<int32_t>(lines_.size()); }
  // Parses a command line into this file's command index and argument list,
  // evaluating the arguments with store. False when the line must not run.
  bool ExecuteCommandLine(const std::string& line, VariableStore& store);

  // ---- Labels ----

  // The line of the last label whose key is the first four bytes of name
  // (NUL-padded); 0 for the empty name, -1 when there is none.
  int32_t FindLabel(std::string_view name) const;
  // The cursor becomes FindLabel (name), -1 included.
  void JumpToLabel(std::string_view name);

  // ---- Positions ----

  std::string GetPath() const { return path_; }
  std::string GetFolder() const { return folder_; }
  std::string GetExtension() const { return extension_; }
  void TakePosition(ScriptPosition& position) const;
  // Loads the position's path, then sets the cursor whether or not the load
  // succeeded. Returns the load's result.
  bool RestorePosition(const ScriptPosition& position);

  // ---- Keys ----

  // Selects the key of the first four bytes of key (NUL-padded); its first
  // byte is the kind ("#" numbers, "$" strings); reading starts at its first
  // value. Selecting a key ends the sequence being read.
  void SelectKey(std::string_view key);
  // The next value of the selected key: true when there was one. For a key
  // of the other kind, out takes the default but the position still moves.
  bool NextNumber(FixedPoint& out, FixedPoint defaultValue);
  bool NextString(std::string& out, std::string_view defaultValue);
  // The key's first value, or the default.
  bool GetNumber(std::string_view key, FixedPoint& out, FixedPoint defaultValue);
  bool GetString(std::string_view key, std::string& out, std::string_view defaultValue);
  // The next out.size() values of the selected key. 0: all read. 1: none
  // was left. -1: some but not all were left; the first missing element
  // becomes the default (later ones are kept) and the error log receives
  // path + " の定義行 " + key + " の引数の個数が不正.".
  int32_t ReadNumbers(std::span<FixedPoint> out);
  int32_t ReadStrings(std::span<std::string> out);

  // ---- Run state, for the interpreter ----

  int32_t GetCursor() const { return cursor_; }
  // Ends the current run of fetches at the next FetchNextLine.
  void RequestYield() { yield_ = true; }
  bool IsYieldRequested() const { return yield_; }
  bool IsFinished() const { return finished_; }
  // Ends the file: the next fetch gives no line.
  void Finish() { finished_ = true; }
  // The command of the command line last parsed (0 to 17575).
  int32_t GetCommandIndex() const { return command_index_; }
  // The arguments of the command line last parsed, emptied at every fetch.
  std::deque<VariableReference>& Arguments() { return arguments_; }
  const std::deque<VariableReference>& Arguments() const { return arguments_; }
  // Fetches counted in the current run. When the interpreter replaces the
  // top file within a step it hands the count to the new reader, so that the
  // budget holds for the step and not per file.
  int32_t GetRunCount() const { return run_count_; }
  void SetRunCount(int32_t count) { run_count_ = count; }
  // The file's index in the already-read-line registry; -1 when it is not
  // registered.
  int32_t GetPassedFileIndex() const { return passed_index_; }

 private:
  // Splits the image into lines and stores each; stops at an over-long line.
  void ParseImage(const char* data, size_t size);
  void ParseTable(std::span<const char* const> lines);
  // Classifies one line of text_ (cut at an embedded NUL by the caller) and
  // stores it.
  void AddLine(const char* text, size_t length);
  void AddDefinition(const char* text, size_t length);
  void FinishParse();
  // Finds the next entry of the selected key from the search position; -1
  // when there is none (the position then moves to the end).
  int32_t NextEntry();
  void LogValueCount() const;
  std::string_view LineAt(int32_t n) const;

  std::deque<VariableReference> arguments_;
  int32_t cursor_ = 0;
  bool yield_ = false;
  bool finished_ = false;
  int32_t command_index_ = 0;
  int32_t run_count_ = 0;
  int32_t passed_index_ = -1;

  // Definitions: one entry per value in file order.
  std::vector<uint32_t> keys_;
  std::vector<int32_t> value_index_;
  std::vector<FixedPoint> numbers_;
  std::vector<std::string> strings_;
  // The text the lines are cut from: a copy of the file image, or the lines
  // of a table one after another; and where each script line lies in it.
  std::string text_;
  struct LineSpan {
    uint32_t begin;  // a data file is shorter than 4 GiB
    uint32_t length;
  };
  std::vector<LineSpan> lines_;
  struct Label {
    uint32_t key;
    int32_t line;
  };
  std::vector<Label> labels_;

  std::string path_;
  std::string extension_;
  std::string folder_;

  // Key search state.
  int32_t search_position_ = 0;
  uint32_t selected_key_ = 0;
  char selected_kind_ = '#';
};

}  // namespace hestrel
