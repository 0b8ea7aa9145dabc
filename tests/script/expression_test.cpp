#include "script/expression.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "script/command_line.h"
#include "script/script_test_support.h"

namespace hestrel {
namespace {

using test_tools::ScriptTest;

class ExpressionTest : public ScriptTest {
 protected:
  // An argument in value mode, through the real tokenizer.
  VariableReference Eval(const std::string& text) {
    VariableReference v;
    ScanArgument(v, text.c_str(), store_, false, text);
    return v;
  }
};

TEST_F(ExpressionTest, NumericResults) {
  struct Case {
    const char* text;
    FixedPoint want;
  } cases[] = {
      {"1+2*3", 700000000},
      {"(1+2)*3", 900000000},
      {"2*(3+4)", 1400000000},
      {"10-(2+3)", 500000000},
      {"(2+3)*(4+5)", 4500000000},
      // The converter's own grouping, which scripts rely on.
      {"2*(3+4)^2", 19600000000},
      {"10-(2+3)*2", 1000000000},
      {"2*(3+4)-1", -100000000},
      {"2^3^2", 6400000000},
      {"7/2", 350000000},
      {"-7/2", -350000000},
      {"1/3", 33333333},
      {"7%2", 100000000},
      {"-7%2", -100000000},
      {"7\\2", 300000000},
      {"-7\\2", -300000000},
      {"1/0", 0},
      {"1%0", 0},
      {"1\\0", 0},
      {"0.5*0.5", 25000000},
      {"2^0.5", 141421356},
      {"2^(0-1)", 50000000},
      // The unary minus's 0 becomes the exponent: 2^0 is dropped, -1 stays.
      {"2^-1", -100000000},
      {"3>2", 100000000},
      {"3<2", 0},
      {"-5+1", -400000000},
      {"2*-3", -600000000},
      // Two operands without an operator: the second.
      {"1 2", 200000000},
      {"1==1", 100000000},
      {"1&2", 100000000},
      {"0|0", 0},
      // An element followed by "-": the "]" acts as ")", the minus is unary
      // and the element is dropped; "+" adds.
      {"#a[1]-2", -200000000},
      {"#a[1]+2", 700000000},
      {"#a", 0},
      {"", 0},
      // Beyond the 64-bit range: powers give 0, everything else wraps.
      {"(0-8)^0.5", 0},
      {"0^(0-1)", 0},
      {"10^30", 0},
      {"92233720368.54775807+0.00000001", std::numeric_limits<int64_t>::min()},
  };
  for (const Case& c : cases) {
    store_.numbers = {{"#a__", {0, 5 * kFixedOne}}};
    EXPECT_EQ(Eval(c.text), VariableReference::Number(c.want)) << c.text;
  }
  EXPECT_EQ(BoxCount(), 0u);
}

TEST_F(ExpressionTest, StringResults) {
  store_.strings = {{"$s__", {"x"}}};
  EXPECT_EQ(Eval("\"ab\"+\"cd\""), VariableReference::String("abcd"));
  EXPECT_EQ(Eval("$s+\"y\"+$s"), VariableReference::String("xyx"));
  // Equality of strings gives the raw 1, not 1.0.
  EXPECT_EQ(Eval("\"ab\"==\"ab\""), VariableReference::Number(1));
  EXPECT_EQ(Eval("\"ab\"==\"abc\""), VariableReference::Number(0));
  EXPECT_EQ(Eval("\"ab\"!=\"abc\""), VariableReference::Number(1));
  // Any other operator on a string gives the empty string.
  EXPECT_EQ(Eval("\"ab\"*2"), VariableReference::String(""));
  EXPECT_EQ(Eval("$s"), VariableReference::String("x"));

  EXPECT_EQ(Eval("$s=\"hello\""), VariableReference::String("hello"));
  EXPECT_EQ(store_.strings["$s__"][0], "hello");
  EXPECT_EQ(BoxCount(), 0u);
}

TEST_F(ExpressionTest, AssignmentAndIndex) {
  store_.numbers = {{"#a__", {0, 0, 0}}};
  EXPECT_EQ(Eval("#a[2]=4*2"), VariableReference::Number(8 * kFixedOne));
  EXPECT_EQ(store_.numbers["#a__"], (std::vector<FixedPoint>{0, 0, 8 * kFixedOne}));
  EXPECT_EQ(Eval("#a[1+1]+1"), VariableReference::Number(9 * kFixedOne));
}

TEST_F(ExpressionTest, OperandsAreReadRightFirstExceptForAndAndOr) {
  store_.numbers = {{"#a__", {kFixedOne}}, {"#b__", {2 * kFixedOne}}};
  EXPECT_EQ(Eval("#b-#a"), VariableReference::Number(kFixedOne));
  EXPECT_EQ(store_.log, (std::vector<std::string>{"get #a__[0]", "get #b__[0]"}));
  store_.log.clear();
  EXPECT_EQ(Eval("#a&#b"), VariableReference::Number(kFixedOne));
  EXPECT_EQ(store_.log, (std::vector<std::string>{"get #a__[0]", "get #b__[0]"}));
}

TEST_F(ExpressionTest, AndOrSkipOnlyTheReadOfTheRightOperand) {
  // #zz is undeclared: reading it would be reported.
  EXPECT_EQ(Eval("0&#zz"), VariableReference::Number(0));
  EXPECT_EQ(Eval("1|#zz"), VariableReference::Number(kFixedOne));
  EXPECT_TRUE(store_.log.empty());
  // An assignment inside the right operand has already run.
  store_.numbers = {{"#a__", {0}}};
  EXPECT_EQ(Eval("0&(#a=5)"), VariableReference::Number(0));
  EXPECT_EQ(store_.numbers["#a__"][0], 5 * kFixedOne);
  // Without the short cut, the undeclared read is reported by the store.
  store_.log.clear();
  EXPECT_EQ(Eval("1&#zz"), VariableReference::Number(0));
  EXPECT_EQ(store_.log, (std::vector<std::string>{"get #zz_[0]", "undeclared"}));
}

TEST_F(ExpressionTest, MissingOperandGivesOneBoxAndZero) {
  for (const char* text : {"1 +", "*2", "(1+2)*"}) {
    platform::ScopedPlatform fresh(platform::headless::MakeHeadless());
    EXPECT_EQ(Eval(text), VariableReference::Number(0)) << text;
    EXPECT_EQ(Boxes(text), "E") << text;
  }
}

TEST_F(ExpressionTest, MostNegativeValueByMinusOneWraps) {
  const FixedPoint min = std::numeric_limits<int64_t>::min();
  auto eval = [&](char op, FixedPoint l, FixedPoint r) {
    std::vector<VariableReference> tokens = {{"(", 0},
                                             VariableReference::Number(l),
                                             {std::string(1, op), 0},
                                             VariableReference::Number(r),
                                             {")", 0}};
    return EvaluateExpression(tokens, store_, "").number;
  };
  EXPECT_EQ(eval('%', min, -1), 0);
  // min / -1 is 2^63, which wraps to min; scaled by 1.0 (an even number) the
  // low 64 bits are 0.
  EXPECT_EQ(eval('\\', min, -1), 0);
  EXPECT_EQ(eval('/', min, -1), 0);
  EXPECT_EQ(eval('-', min, 1), std::numeric_limits<int64_t>::max());
  EXPECT_EQ(eval('*', min, 2 * kFixedOne), 0);
  EXPECT_EQ(eval('M', 0, min), min);
}

TEST_F(ExpressionTest, AnUnknownOperatorIsLoggedAndSkipped) {
  std::vector<VariableReference> tokens = {
      {"(", 0}, VariableReference::Number(kFixedOne), {"?", 0},
      VariableReference::Number(2 * kFixedOne), {")", 0}};
  EXPECT_EQ(EvaluateExpression(tokens, store_, ""), VariableReference::Number(2 * kFixedOne));
  EXPECT_EQ(platform::SjisToUtf8(platform::ErrorLog::Last()), "ありえない文字を内包した");
  EXPECT_EQ(BoxCount(), 0u);
}

TEST(PrecedenceTable, GivesEachOperatorItsLevel) {
  PrecedenceTable t;
  InitPrecedenceTable(t);
  const std::string ops = "`^M*/%\\+-<>GSEN&|=()";
  const int want[] = {1, 2, 3, 4, 4, 5, 5, 6, 6, 7, 7, 7, 7, 7, 7, 8, 8, 9, -20, 20};
  for (size_t i = 0; i < ops.size(); ++i) {
    EXPECT_EQ(t[static_cast<unsigned char>(ops[i])], want[i]) << ops[i];
  }
  int others = 0;
  for (int c = 0; c < 256; ++c) others += t[c] != 0;
  EXPECT_EQ(others, static_cast<int>(ops.size()));
}

TEST(FixedPointScanner, Table) {
  struct Case {
    const char* text;
    FixedPoint want;
  } cases[] = {
      {"12.5", 1250000000},   {".5", 50000000},     {"1.123456789", 112345678},
      {"3-", -300000000},     {"1.2.3", 1230000000}, {"", 0},
      {"   ", 0},             {"+7", 700000000},    {"1,5", 100000000},
      {"-0.00000001", -1},    {"a1b2", 1200000000}, {"5 -", -500000000},
  };
  for (const Case& c : cases) EXPECT_EQ(ParseFixedPoint(c.text), c.want) << c.text;
  // The in-place form stops at the ",".
  const char text[] = "2.5,x";
  FixedPoint v = 0;
  EXPECT_EQ(ScanFixedPoint(text, v), text + 3);
  EXPECT_EQ(v, 250000000);
}

// A double quote, n bytes "a" and the tail.
std::string Quoted(size_t n, const char* tail) {
  std::string text(1, '"');
  text.append(n, 'a');
  return text.append(tail);
}

TEST(UnquoteString, Table) {
  struct Case {
    std::string text, want;
  } cases[] = {
      {"\"abc\"", "abc"},
      {"x\"a\"\"b\"y\"c\"z", "a\"bc"},
      {"\"open", "open"},
      {"\"\"", ""},
      {"plain", ""},
      {"\"\x83\x5C\"", "\x83\x5C"},
      {"<COL=\"FFDEAD\">", "FFDEAD"},
      // 999 bytes at most, cut before the first character that does not fit.
      {Quoted(998, "\x83\x5C" "b\""), std::string(998, 'a')},
      {Quoted(999, "\"\"b\""), std::string(999, 'a')},
  };
  for (const Case& c : cases) EXPECT_EQ(UnquoteString(c.text), c.want) << c.text;
  EXPECT_EQ(UnquoteString("\"" + std::string(2000, 'a') + "\"").size(), 999u);
}

}  // namespace
}  // namespace hestrel
