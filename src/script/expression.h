// The expression evaluator of command arguments: a token list in infix order
// is turned into postfix order with a table of precedences and evaluated on
// fixed-point numbers and strings, reading and writing variables through the
// variable store.
//
// Operators (a smaller precedence binds tighter): backquote (element index)
// 1, "^" 2, "M" (unary minus) 3, "*" "/" 4, "%" "\" 5, "+" "-" 6,
// "<" ">" "G" (>=) "S" (<=) "E" (==) "N" (!=) 7, "&" "|" 8, "=" (assignment)
// 9, "(" -20, ")" 20.
//
// The converter is deliberately the system's own and game scripts depend on
// its results: an operator that meets "(" on top of the stack removes it, a
// "-" after ")" is a unary minus, and operands left below the top of the
// stack are dropped. So 2*(3+4)^2 is 196, 10-(2+3)*2 is 10 and 2*(3+4)-1
// is -1.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "script/value.h"
#include "script/variable_store.h"

namespace hestrel {

using PrecedenceTable = std::array<int8_t, 256>;

// Fills the table: the precedence of each operator character, 0 for every
// other character.
void InitPrecedenceTable(PrecedenceTable& table);

// The value of an expression. The line is used only in the error box of an
// operator that lacks an operand (the expression then gives the number 0). A
// numeric or string variable at the top of the stack gives its element.
VariableReference EvaluateExpression(const std::vector<VariableReference>& tokens,
                                     VariableStore& store, std::string_view line);

// The quoted parts of a text, joined: outside double quotes every byte is
// skipped; inside, two double quotes in a row stand for one and a single one
// ends the part. A part without its closing quote runs to the end. At most
// 999 bytes: a longer result ends before the first character that does not
// fit, so it is always a head of the whole one.
std::string UnquoteString(std::string_view text);

}  // namespace hestrel
