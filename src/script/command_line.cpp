#include "script/command_line.h"

#include <cstring>
#include <vector>

#include "core/game_system.h"
#include "core/texts.h"
#include "platform/msgbox.h"
#include "script/command_table.h"
#include "script/expression.h"

namespace hestrel {

namespace {

// Longest token text (string, number or name) and longest number text.
constexpr size_t kMaxToken = 9999;
constexpr size_t kMaxNumber = 127;

void ShowScriptBox(std::string_view line, const char* ending) {
  std::string text = kScriptErrorPrefix;
  text.append(line);
  text += ending;
  platform::ErrorMessageBox(kScriptErrorCaption, text);
}

bool IsBlank(char c) { return c == ' ' || c == '\t'; }
bool IsNameByte(char c) { return c >= '_' && c <= 'z'; }  // "_", backquote, a-z
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

const char* SkipBlanks(const char* p) {
  while (IsBlank(*p)) ++p;
  return p;
}

VariableReference Operator(char op) { return {std::string(1, op), 0}; }

// A variable name at p ("#" or "$" and name bytes), padded with "_" to four
// bytes. A longer name is reported and kept as it is.
const char* ScanName(const char* p, std::string& name, std::string_view line) {
  name.assign(1, *p++);
  for (; IsNameByte(*p); ++p) {
    if (name.size() < kMaxToken) name.push_back(*p);
  }
  if (name.size() > 4) {
    ReportScriptError(line);
  } else {
    name.resize(4, '_');
  }
  return p;
}

// A string at the opening quote p. Inside, two double quotes stand for one
// and a single one closes the string. Without its closing quote the string
// runs to the end of the line and gives no token.
const char* ScanString(const char* p, std::vector<VariableReference>& tokens) {
  std::string tag(1, '"');
  ++p;
  for (;;) {
    if (*p == '\0') return p;
    if (*p == '"') {
      if (p[1] != '"') break;
      if (tag.size() < kMaxToken) tag.push_back('"');
      p += 2;
      continue;
    }
    const size_t n = SjisStep(p);
    if (tag.size() + n <= kMaxToken) tag.append(p, n);
    p += n;
  }
  tokens.push_back({std::move(tag), 0});
  return p + 1;
}

// A number: digits and "." (a number has no sign; "-" is an operator).
const char* ScanNumber(const char* p, std::vector<VariableReference>& tokens,
                       std::string_view line) {
  const char* start = p;
  bool point = false;
  for (; IsDigit(*p) || *p == '.'; ++p) {
    if (*p == '.') {
      if (point) ReportScriptError(line);
      point = true;
    }
  }
  const size_t length = static_cast<size_t>(p - start);
  tokens.push_back(VariableReference::Number(
      ParseFixedPoint(std::string_view(start, length < kMaxNumber ? length : kMaxNumber))));
  return p;
}

// Value tokens from p to the end of the argument, appended to tokens. Returns
// the position after the argument. `complete` is false when a lone "!" or a
// byte that starts no token ended the argument: it is then not evaluated.
const char* ScanTokens(const char* p, std::vector<VariableReference>& tokens,
                       std::string_view line, bool& complete) {
  complete = true;
  std::string name;
  for (;;) {
    p = SkipBlanks(p);
    const char c = *p;
    if (c == '\0') return p;
    if (c == ',' || c == '}') return p + 1;
    if (c == '"') {
      p = ScanString(p, tokens);
    } else if (IsDigit(c) || c == '.') {
      p = ScanNumber(p, tokens, line);
    } else if (c == '#' || c == '$') {
      p = ScanName(p, name, line);
      tokens.push_back({name, 0});
    } else if (c == '[') {
      tokens.push_back(Operator('`'));
      tokens.push_back(Operator('('));
      ++p;
    } else if (c == ']') {
      tokens.push_back(Operator(')'));
      ++p;
    } else if (std::strchr("+-*/\\%^&|()", c)) {
      tokens.push_back(Operator(c));
      ++p;
    } else if (c == '>' || c == '<' || c == '=' || c == '!') {
      if (p[1] == '=') {
        tokens.push_back(Operator(c == '>' ? 'G' : c == '<' ? 'S' : c == '=' ? 'E' : 'N'));
        p += 2;
      } else if (c == '!') {
        ReportExpressionError(line);
        complete = false;
        return p + 1;
      } else {
        tokens.push_back(Operator(c));
        ++p;
      }
    } else {
      ReportScriptError(line);
      complete = false;
      return p + SjisStep(p);
    }
  }
}

// The result of a token list: evaluated when complete, else the last token.
VariableReference Result(const std::vector<VariableReference>& tokens, bool complete,
                         VariableStore& store, std::string_view line) {
  if (complete) return EvaluateExpression(tokens, store, line);
  return tokens.back();
}

const char* ScanReference(VariableReference& out, const char* p, VariableStore& store,
                          std::string_view line) {
  std::string name, scanned;
  int names = 0;
  bool index = false;
  for (;;) {
    p = SkipBlanks(p);
    const char c = *p;
    if (c == '\0') break;
    if (c == ',' || c == '}') {
      ++p;
      break;
    }
    if (c == '#' || c == '$') {
      p = ScanName(p, scanned, line);
      name = scanned;
      ++names;
    } else if (c == '[') {
      ++p;
      index = true;
      break;
    } else {
      ReportScriptError(line);
      p += SjisStep(p);
    }
  }
  if (names != 1) ReportScriptError(line);

  FixedPoint element = 0;
  if (index) {
    // The rest is a value whose "]" closes the group opened here.
    std::vector<VariableReference> tokens{Operator('(')};
    bool complete = true;
    p = ScanTokens(p, tokens, line, complete);
    element = Result(tokens, complete, store, line).number;
  }
  out = names > 0 ? VariableReference{name, element} : VariableReference::Number(0);
  return p;
}

bool TagFits(char letter, const VariableReference& v) {
  const char k = v.Kind();
  switch (letter) {
    case 'N': return k == 'n';
    case 'S': return k == '"';
    case 'A': return k == 'n' || k == '"';
    case 'n': return k == '#';
    case 's': return k == '$';
    case 'a': return k == '#' || k == '$';
    default: return true;
  }
}

}  // namespace

void ReportScriptError(std::string_view line) { ShowScriptBox(line, kScriptErrorEnding); }
void ReportExpressionError(std::string_view line) { ShowScriptBox(line, kExpressionErrorEnding); }
void ReportCommandError(std::string_view line) { ShowScriptBox(line, kCommandErrorEnding); }

const char* ScanArgument(VariableReference& out, const char* pos, VariableStore& store,
                         bool wantsReference, std::string_view line) {
  if (wantsReference) return ScanReference(out, pos, store, line);
  std::vector<VariableReference> tokens{Operator('(')};
  bool complete = true;
  pos = ScanTokens(pos, tokens, line, complete);
  if (complete) tokens.push_back(Operator(')'));
  out = Result(tokens, complete, store, line);
  return pos;
}

bool ParseCommandLine(const std::string& line, int32_t& commandIndex,
                      std::deque<VariableReference>& arguments, VariableStore& store) {
  static const CommandSignatureTable kNone;
  return ParseCommandLine(line, commandIndex, arguments, store,
                          g_system ? g_system->command_signatures : kNone);
}

bool ParseCommandLine(const std::string& line, int32_t& commandIndex,
                      std::deque<VariableReference>& arguments, VariableStore& store,
                      const CommandSignatureTable& table) {
  // The line as a C string: an embedded NUL ends it.
  const char* text = line.c_str();
  const std::string_view whole(text);
  const size_t length = whole.size();

  // Bytes past the end of a short line count as the end of the line.
  const char fifth = length > 4 ? text[4] : '\0';
  if (text[0] != '@' || !(fifth == ' ' || fifth == '\t' || fifth == '\0')) {
    ReportScriptError(whole);
  }
  if (length < 4) {
    ReportCommandError(whole);
    return false;
  }
  const int32_t index = CommandIndex(text[1], text[2], text[3]);
  if (index < 0) {
    ReportCommandError(whole);
    return false;
  }
  commandIndex = index;
  const char* signature = table.Find(index);
  if (!signature) {
    ReportCommandError(whole);
    return false;
  }
  arguments.clear();
  const std::string_view sig(signature);
  if (sig.empty()) return true;

  // Arguments start at the sixth byte, or at the end of a shorter line.
  const char* p = text + (length > 5 ? 5 : length);
  for (size_t i = 0; *p != '\0'; ++i) {
    const char letter = SignatureLetter(sig, i);
    const bool reference = letter >= 'a' && letter <= 'z';
    VariableReference value;
    p = ScanArgument(value, p, store, reference, whole);
    if (!TagFits(letter, value)) ReportScriptError(whole);
    arguments.push_back(std::move(value));
  }
  return true;
}

}  // namespace hestrel
