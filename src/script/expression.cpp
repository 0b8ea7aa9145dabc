/*
 * Evaluates the token list of one script argument. EvaluateExpression first reorders the infix
 * tokens into a postfix queue by operator precedence, then runs the queue on a stack, where Apply
 * combines two operands at a time. Variables travel as references and are read from the store only
 * when an operator or the final result needs their value, which is what lets an assignment write
 * to its left side. UnquoteString stands apart and works on raw text.
 */
#include "script/expression.h"

#include <cmath>

#include "core/texts.h"
#include "platform/app/errlog.h"
#include "script/command_line.h"

namespace hestrel {

namespace {

const PrecedenceTable& Precedences() {
  static const PrecedenceTable table = [] {
    PrecedenceTable t;
    InitPrecedenceTable(t);
    return t;
  }();
  return table;
}

int Precedence(const PrecedenceTable& table, char op) {
  return table[static_cast<unsigned char>(op)];
}

// These four kinds are reserved for operands. Any other kind is taken as an operator character, so
// no operator may use one of them.
bool IsOperand(const VariableReference& token) {
  const char k = token.Kind();
  return k == 'n' || k == '"' || k == '#' || k == '$';
}

// Operand reads: tokens give their own value, variables go to the store.
FixedPoint NumberOf(const VariableReference& v, VariableStore& store) {
  return v.IsNumber() ? v.number : store.GetNumber(v);
}
std::string StringOf(const VariableReference& v, VariableStore& store) {
  return v.IsString() ? std::string(v.Text()) : store.GetString(v);
}

VariableReference Truth(bool b) { return VariableReference::Number(b ? kFixedOne : 0); }

// "^": the power in double precision; a result that is not a finite number
// within the 64-bit range gives 0.
FixedPoint Power(FixedPoint l, FixedPoint r) {
  // Values are scaled by 1e8, so 2 ^ 3 becomes 8 and is stored as 800000000. The upper bound below
  // is exclusive because 2^63 itself does not fit, while -2^63 does.
  const double p = std::pow(static_cast<double>(l) / 1e8, static_cast<double>(r) / 1e8) * 1e8;
  if (!std::isfinite(p) || p < -0x1p63 || p >= 0x1p63) return 0;
  return static_cast<FixedPoint>(p);
}

VariableReference Apply(char op, const VariableReference& L, const VariableReference& R,
                        VariableStore& store) {
  // Indexing adds to the element number and keeps the name: element 0 with index 2 becomes element
  // 2. The result is still a reference, so "=" can store into it.
  if (op == '`') return {L.tag, WrapAdd(L.number, NumberOf(R, store))};

  // The left operand alone decides between string and number handling. Operators that strings lack
  // give the empty string.
  if (L.IsString() || L.IsStringVariable()) {
    switch (op) {
      case '+': {
        const std::string r = StringOf(R, store);
        std::string joined = StringOf(L, store);
        joined += r;
        return VariableReference::String(joined);
      }
      case '=': {
        const std::string r = StringOf(R, store);
        store.SetString(L, r);
        return VariableReference::String(r);
      }
      case 'E':
      case 'N': {
        const std::string r = StringOf(R, store);
        const bool equal = StringOf(L, store) == r;
        // The raw 1, not 1.0.
        return VariableReference::Number((op == 'E') == equal ? 1 : 0);
      }
      default:
        return VariableReference::String("");
    }
  }

  switch (op) {
    case '=': {
      const FixedPoint r = NumberOf(R, store);
      store.SetNumber(L, r);
      return VariableReference::Number(r);
    }
    case '&': {
      // Both operands were computed before Apply ran, so an assignment inside the right one has
      // already happened. Only the final read of R is skipped.
      if (NumberOf(L, store) == 0) return Truth(false);
      return Truth(NumberOf(R, store) != 0);
    }
    case '|': {
      if (NumberOf(L, store) != 0) return Truth(true);
      return Truth(NumberOf(R, store) != 0);
    }
    // L is just the 0 put in by EvaluateExpression to give the unary minus two operands.
    case 'M':
      return VariableReference::Number(WrapNeg(NumberOf(R, store)));
    default:
      break;
  }

  const FixedPoint r = NumberOf(R, store);
  const FixedPoint l = NumberOf(L, store);
  FixedPoint v = 0;
  switch (op) {
    case '+': v = WrapAdd(l, r); break;
    case '-': v = WrapSub(l, r); break;
    case '*': v = FixedMul(l, r); break;
    case '/': v = FixedDiv(l, r); break;
    // The most negative value by -1 wraps (the remainder is 0).
    case '%': v = r == 0 || r == -1 ? 0 : l % r; break;
    case '\\': v = r == 0 ? 0 : WrapMul(Wrap128(static_cast<__int128>(l) / r), kFixedOne); break;
    case '^': v = Power(l, r); break;
    case '<': return Truth(l < r);
    case '>': return Truth(l > r);
    case 'G': return Truth(l >= r);
    case 'S': return Truth(l <= r);
    case 'E': return Truth(l == r);
    case 'N': return Truth(l != r);
    default: break;
  }
  return VariableReference::Number(v);
}

// One entry of the postfix queue: an operand (a token of the input, or the
// 0 put before a unary minus) or an operator character.
struct PostfixItem {
  // Borrowed from the token list or from a static zero, so the tokens must outlive the queue. Null
  // marks an operator.
  const VariableReference* operand;
  char op;
};

}  // namespace

// Lower numbers bind tighter, and 0 marks an unknown operator. "*" binds tighter than "%", so 7 %
// 2 * 3 is 7 % 6 = 1. "&" and "|" share a level and run left to right.
void InitPrecedenceTable(PrecedenceTable& table) {
  table.fill(0);
  auto set = [&](const char* ops, int8_t p) {
    for (; *ops; ++ops) table[static_cast<unsigned char>(*ops)] = p;
  };
  set("`", 1);
  set("^", 2);
  set("M", 3);
  set("*/", 4);
  set("%\\", 5);
  set("+-", 6);
  set("<>GSEN", 7);
  set("&|", 8);
  set("=", 9);
  set("(", -20);
  set(")", 20);
}

// The list must end with ")", as ScanValue arranges. An operand is queued only when a later
// operator arrives, so a bare 5 would give 0, while ( 5 ) gives 5.
VariableReference EvaluateExpression(const std::vector<VariableReference>& tokens,
                                     VariableStore& store, std::string_view line) {
  static const VariableReference kZero = VariableReference::Number(0);
  const PrecedenceTable& prec = Precedences();

  // Infix to postfix.
  std::vector<PostfixItem> postfix;
  postfix.reserve(tokens.size() + 4);
  std::vector<char> ops;
  ops.reserve(16);
  const VariableReference* pending = nullptr;
  for (const VariableReference& token : tokens) {
    if (IsOperand(token)) {
      pending = &token;  // a second operand replaces the first
      continue;
    }
    char op = token.Kind();
    if (op != '(') {
      if (pending) {
        postfix.push_back({pending, 0});
      } else if (op == '-') {
        postfix.push_back({&kZero, 0});
        // "M" has its own level, looser than "^": -2 ^ 2 is queued as 0 2 2 ^ M and gives -4.
        op = 'M';
      }
      pending = nullptr;
    }
    while (!ops.empty()) {
      // An equal level does not stop the loop, so operators of one level group from the left: 2 ^
      // 3 ^ 2 is 64.
      if (Precedence(prec, op) < Precedence(prec, ops.back())) break;
      if (ops.back() == '(') {
        ops.pop_back();
        break;
      }
      postfix.push_back({nullptr, ops.back()});
      ops.pop_back();
    }
    if (op != ')') ops.push_back(op);
  }
  // Operators left on the stack, and an operand no operator took, are dropped.

  // Evaluation.
  std::vector<VariableReference> stack;
  stack.reserve(postfix.size());
  for (const PostfixItem& item : postfix) {
    if (item.operand) {
      stack.push_back(*item.operand);
      continue;
    }
    if (Precedence(prec, item.op) == 0) {
      platform::ErrorLog::Out(kUnknownOperator);
      continue;
    }
    // For example, ( 1 + ) leaves one operand for "+". Assignments already carried out are not
    // undone.
    if (stack.size() < 2) {
      ReportExpressionError(line);
      return VariableReference::Number(0);
    }
    VariableReference right = std::move(stack.back());
    stack.pop_back();
    VariableReference left = std::move(stack.back());
    stack.pop_back();
    stack.push_back(Apply(item.op, left, right, store));
  }
  // An empty argument queues nothing and counts as 0.
  if (stack.empty()) return VariableReference::Number(0);

  const VariableReference& top = stack.back();
  // A reference left on top is read here, so the caller receives a value and never a variable.
  if (top.IsStringVariable()) return VariableReference::String(store.GetString(top));
  if (top.IsNumericVariable()) return VariableReference::Number(store.GetNumber(top));
  return top;
}

// Joins the quoted parts and drops the text between them; a doubled quote inside a part gives one
// quote. A part left open runs to the end of the text.
std::string UnquoteString(std::string_view text) {
  constexpr size_t kLimit = 999;
  std::string out;
  bool inside = false;
  for (size_t i = 0; i < text.size() && text[i] != '\0';) {
    const size_t n = platform::CharLength(text, i);
    if (n == 1 && text[i] == '"') {
      if (!inside) {
        inside = true;
      } else if (i + 1 < text.size() && text[i + 1] == '"') {
        if (out.size() == kLimit) break;
        out.push_back('"');
        i += 2;
        continue;
      } else {
        inside = false;
      }
    } else if (inside) {
      // The result is a head of the text: it ends before the first
      // character that does not fit.
      if (out.size() + n > kLimit) break;
      out.append(text.substr(i, n));
    }
    i += n;
  }
  return out;
}

}  // namespace hestrel
