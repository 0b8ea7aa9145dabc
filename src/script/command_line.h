// Command lines: "@", three capital letters, a blank and arguments separated
// by commas. A line is matched against its command's signature, each
// argument is scanned into tokens and evaluated (or kept as a variable
// reference for the small signature letters), and malformed lines are
// reported in the script error box. Lines are parsed every time they run.
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <string_view>

#include "script/value.h"
#include "script/variable_store.h"

namespace hestrel {

class CommandSignatureTable;

// Parses one command line against the engine's signature table. The command
// index is written once the three letters are capitals; the argument list is
// emptied and refilled with one value per argument once the command is known.
// Returns false when the line must not be run: the letters are not capitals,
// or the command has no signature.
bool ParseCommandLine(const std::string& line, int32_t& commandIndex,
                      std::deque<VariableReference>& arguments, VariableStore& store);
// The same against a given table.
bool ParseCommandLine(const std::string& line, int32_t& commandIndex,
                      std::deque<VariableReference>& arguments, VariableStore& store,
                      const CommandSignatureTable& table);

// Scans one argument from pos (a NUL-terminated text) and returns the
// position after it: past the "," or "}" that ends it, or at the end of the
// text. A value is evaluated (a lone "!" gives its expression-error box and
// the number 0); a reference is a variable name with an optional index in
// square brackets. The line is used only in error boxes.
const char* ScanArgument(VariableReference& out, const char* pos, VariableStore& store,
                         bool wantsReference, std::string_view line);

// The script error box: "スクリプト(" + line + the ending of each report.
void ReportScriptError(std::string_view line);      // ")に誤りがある."
void ReportExpressionError(std::string_view line);  // ")内の計算式に誤りがある."
void ReportCommandError(std::string_view line);     // ")のコマンドに誤りがある."

}  // namespace hestrel
