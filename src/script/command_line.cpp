#include "script/command_line.h"

#include <cstring>
#include <vector>

#include "core/game_system.h"
#include "core/texts.h"
#include "platform/app/msgbox.h"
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
// runs to the end of the line and gives no token. A string longer than a
// token keeps its head up to the last whole character that fits.
const char* ScanString(const char* p, std::vector<VariableReference>& tokens) {
  std::string tag(1, '"');
  bool full = false;
  const auto append = [&](const char* bytes, size_t n) {
    full = full || tag.size() + n > kMaxToken;
    if (!full) tag.append(bytes, n);
  };
  ++p;
  for (;;) {
    if (*p == '\0') return p;
    if (*p == '"') {
      if (p[1] != '"') break;
      append(p, 1);
      p += 2;
      continue;
    }
    const size_t n = SjisStep(p);
    append(p, n);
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

// How a scan of value tokens ended: at the end of the argument, at a lone
// "!" (an expression error) or at a byte that starts no token (a script
// error). Only a complete argument is evaluated.
enum class ScanEnd { kComplete, kLoneBang, kBadByte };

// Value tokens from p to the end of the argument, appended to tokens. Returns
// the position after the argument.
const char* ScanTokens(const char* p, std::vector<VariableReference>& tokens,
                       std::string_view line, ScanEnd& end) {
  end = ScanEnd::kComplete;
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
        end = ScanEnd::kLoneBang;
        return p + 1;
      } else {
        tokens.push_back(Operator(c));
        ++p;
      }
    } else {
      ReportScriptError(line);
      end = ScanEnd::kBadByte;
      return p + SjisStep(p);
    }
  }
}

// The result of a token list. A complete one is evaluated. After a lone "!"
// the argument is 0 of the kind the signature letter asks for (the empty
// string for "S"), so that its one expression-error box is all the line
// shows. After a bad byte it is the last token added.
VariableReference Result(const std::vector<VariableReference>& tokens, ScanEnd end,
                         VariableStore& store, std::string_view line, char letter) {
  switch (end) {
    case ScanEnd::kComplete: return EvaluateExpression(tokens, store, line);
    case ScanEnd::kLoneBang:
      return letter == 'S' ? VariableReference::String("") : VariableReference::Number(0);
    case ScanEnd::kBadByte: break;
  }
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
    ScanEnd end = ScanEnd::kComplete;
    p = ScanTokens(p, tokens, line, end);
    element = Result(tokens, end, store, line, 'N').number;
  }
  out = names > 0 ? VariableReference{name, element} : VariableReference::Number(0);
  return p;
}

// A value argument; letter is the signature letter that governs it (0 for
// none).
const char* ScanValue(VariableReference& out, const char* p, VariableStore& store,
                      std::string_view line, char letter) {
  std::vector<VariableReference> tokens{Operator('(')};
  ScanEnd end = ScanEnd::kComplete;
  p = ScanTokens(p, tokens, line, end);
  if (end == ScanEnd::kComplete) tokens.push_back(Operator(')'));
  out = Result(tokens, end, store, line, letter);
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
  return ScanValue(out, pos, store, line, 0);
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
    p = reference ? ScanReference(value, p, store, whole)
                  : ScanValue(value, p, store, whole, letter);
    if (!TagFits(letter, value)) ReportScriptError(whole);
    arguments.push_back(std::move(value));
  }
  return true;
}

}  // namespace hestrel
