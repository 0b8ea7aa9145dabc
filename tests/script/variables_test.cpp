#include "script/variables.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/app/errlog.h"
#include "platform/headless/headless.h"
#include "platform/platform.h"
#include "script/command_line.h"
#include "script/script_test_support.h"

namespace hestrel {
namespace {

using platform::ErrorLog;
using platform::headless::HeadlessPlatform;

VariableReference Ref(const char* name, FixedPoint index = 0) { return {name, index}; }
VariableReference At(const char* name, int64_t index) { return {name, IntToFixed(index)}; }

// The texts of the boxes shown since the last call (UTF-8); every one must
// carry the script error caption.
class BoxReader {
 public:
  std::vector<std::string> Take() {
    std::vector<std::string> texts;
    const auto& records = Box().Records();
    for (size_t i = seen_; i < records.size(); ++i) {
      EXPECT_EQ(records[i].captionUtf8, "実行時エラー");
      texts.push_back(records[i].textUtf8);
    }
    seen_ = records.size();
    return texts;
  }

 private:
  static platform::headless::RecordingMessageBox& Box() {
    return static_cast<HeadlessPlatform&>(platform::Current()).recordingMessageBox();
  }
  size_t seen_ = 0;
};

using Texts = std::vector<std::string>;
std::string Undeclared(const std::string& name) {
  return "宣言されていない変数(" + name + ") にアクセスした.";
}
std::string OutOfRange(const std::string& name) {
  return "変数(" + name + ") の添え字が宣言された範囲を超えた.";
}
std::string Redefined(const std::string& name) {
  return "既に宣言されている変数(" + name + ") を宣言した.";
}
const char kMismatch[] = "型が一致しない.";

class VariablesTest : public ::testing::Test {
 protected:
  void SetUp() override { ErrorLog::Clear(); }
  void TearDown() override { ErrorLog::Clear(); }

  HeadlessPlatform& headless() { return static_cast<HeadlessPlatform&>(platform::Current()); }

  platform::ScopedPlatform platform_{platform::headless::MakeHeadless()};
  BoxReader boxes_;
};

// One interpreter-like store: the game, the wide and two local scopes, each
// with its own "#a__" of a different length, so that every fall-through
// shows in the value read.
class LookupTest : public VariablesTest {
 protected:
  void SetUp() override {
    VariablesTest::SetUp();
    vars_.DefineSystemVariables();
    vars_.DefineGame("#a__", 10);
    vars_.DefineGame("#g__", 1);
    vars_.DefineWide("#a__", 6);
    vars_.DefineWide("#w__", 1);
    vars_.DefineWide("$w__", 1);
    vars_.CreateScope();
    vars_.Define("#o__", 1);
    vars_.Define("$o__", 1);
    vars_.CreateScope();
    vars_.Define("#a__", 3);
    vars_.Define("$s__", 2);
    vars_.SetNumber(At("#a__", 7), 70 * kFixedOne);   // game
    vars_.SetNumber(At("#a__", 5), 50 * kFixedOne);   // wide
    vars_.SetNumber(At("#a__", 0), 10 * kFixedOne);   // current local
    vars_.SetNumber(At("#a__", 2), 12 * kFixedOne);   // current local
    vars_.SetNumber(At("#g__", 0), 7 * kFixedOne);
    vars_.SetNumber(At("#w__", 0), 2 * kFixedOne);
    vars_.SetString(At("$s__", 1), "inner");
    vars_.SetString(At("$w__", 0), "wide");
    // Only the out-of-range writes above may have shown boxes.
    ASSERT_EQ(boxes_.Take(), (Texts{OutOfRange("#a__"), OutOfRange("#a__"), OutOfRange("#a__")}));
  }
  HVar vars_;
};

TEST_F(LookupTest, NumericReads) {
  struct Case {
    VariableReference ref;
    FixedPoint want;
    Texts boxes;
  } cases[] = {
      {At("#a__", 2), 12 * kFixedOne, {}},
      {Ref("#a__", 290000000), 12 * kFixedOne, {}},  // 2.9 is element 2
      {Ref("#a__", -50000000), 10 * kFixedOne, {}},  // -0.5 is element 0
      {At("#a__", 1), 0, {}},
      // Out of the local range: the box, then the wide scope's element.
      {At("#a__", 5), 50 * kFixedOne, {OutOfRange("#a__")}},
      {At("#a__", 7), 70 * kFixedOne, {OutOfRange("#a__"), OutOfRange("#a__")}},
      {At("#a__", 12), 0,
       {OutOfRange("#a__"), OutOfRange("#a__"), OutOfRange("#a__"), Undeclared("#a__")}},
      {At("#a__", -1), 0,
       {OutOfRange("#a__"), OutOfRange("#a__"), OutOfRange("#a__"), Undeclared("#a__")}},
      // The enclosing local scope is never searched.
      {At("#o__", 0), 0, {Undeclared("#o__")}},
      {At("#w__", 0), 2 * kFixedOne, {}},
      {At("#g__", 0), 7 * kFixedOne, {}},
      {At("#zz_", 0), 0, {Undeclared("#zz_")}},
      {VariableReference::Number(-3 * kFixedOne), -3 * kFixedOne, {}},
      {At("$s__", 1), 0, {kMismatch}},
      {VariableReference::String("5"), 0, {kMismatch}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(vars_.GetNumber(c.ref), c.want) << c.ref.tag << " " << c.ref.number;
    EXPECT_EQ(boxes_.Take(), c.boxes) << c.ref.tag << " " << c.ref.number;
  }
}

TEST_F(LookupTest, StringReads) {
  struct Case {
    VariableReference ref;
    std::string want;
    Texts boxes;
  } cases[] = {
      {At("$s__", 1), "inner", {}},
      {At("$s__", 0), "", {}},
      {At("$s__", 2), "", {OutOfRange("$s__"), Undeclared("$s__")}},
      {At("$w__", 0), "wide", {}},
      {At("$o__", 0), "", {Undeclared("$o__")}},
      {At("$_sm", 0), "", {}},
      {VariableReference::String("text"), "text", {}},
      {At("#a__", 0), "", {kMismatch}},
      {VariableReference::Number(kFixedOne), "", {kMismatch}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(vars_.GetString(c.ref), c.want) << c.ref.tag;
    EXPECT_EQ(boxes_.Take(), c.boxes) << c.ref.tag;
  }
}

TEST_F(LookupTest, WritesGoToTheFirstScopeInRangeAndReportLikeReads) {
  vars_.SetNumber(At("#a__", 1), 11 * kFixedOne);
  vars_.SetNumber(At("#a__", 4), 44 * kFixedOne);  // past the local range: the wide scope
  vars_.SetNumber(At("#a__", 40), kFixedOne);
  EXPECT_EQ(boxes_.Take(), (Texts{OutOfRange("#a__"), OutOfRange("#a__"), OutOfRange("#a__"),
                                  OutOfRange("#a__"), Undeclared("#a__")}));
  EXPECT_EQ(vars_.GetNumber(At("#a__", 1)), 11 * kFixedOne);
  EXPECT_EQ(vars_.WideScope()->Find(VariableKey("#a__"))->numbers[4], 44 * kFixedOne);
  EXPECT_EQ(vars_.GameScope()->Find(VariableKey("#a__"))->numbers[4], 0);

  vars_.SetNumber(At("$s__", 0), kFixedOne);
  vars_.SetNumber(VariableReference::Number(0), kFixedOne);
  vars_.SetString(At("#a__", 0), "x");
  vars_.SetString(VariableReference::String("x"), "y");
  vars_.SetString(At("$o__", 0), "x");
  EXPECT_EQ(boxes_.Take(), (Texts{kMismatch, kMismatch, kMismatch, kMismatch, Undeclared("$o__")}));
  EXPECT_EQ(vars_.GetNumber(At("#a__", 0)), 10 * kFixedOne);
  EXPECT_EQ(vars_.GetString(At("$s__", 0)), "");
}

TEST_F(LookupTest, PoppingTheCurrentScopeUncoversTheEnclosingOne) {
  vars_.DestroyScope();
  EXPECT_EQ(vars_.GetNumber(At("#o__", 0)), 0);
  EXPECT_EQ(vars_.GetNumber(At("#a__", 5)), 50 * kFixedOne);  // the wide one now
  EXPECT_TRUE(boxes_.Take().empty());
  vars_.Clear();
  EXPECT_EQ(vars_.GetNumber(At("#o__", 0)), 0);
  EXPECT_EQ(boxes_.Take(), (Texts{Undeclared("#o__")}));
  vars_.CreateScope();
  vars_.DestroyAllScopes();
  EXPECT_EQ(vars_.LocalScopeCount(), 0u);
  EXPECT_EQ(vars_.GetNumber(At("#a__", 5)), 50 * kFixedOne);
  // The system scopes are made once: a second call keeps their content.
  vars_.DefineSystemVariables();
  EXPECT_EQ(vars_.GetNumber(At("#g__", 0)), 7 * kFixedOne);
  EXPECT_TRUE(boxes_.Take().empty());
}

TEST_F(VariablesTest, Declarations) {
  HVar vars;
  vars.CreateScope();
  vars.Define("#a__", 3);
  vars.SetNumber(At("#a__", 2), 5 * kFixedOne);
  // A second declaration: the box, and the first one's count and values stay.
  vars.Define("#a__", 8);
  EXPECT_EQ(boxes_.Take(), (Texts{Redefined("#a__")}));
  EXPECT_EQ(vars.GetNumber(At("#a__", 2)), 5 * kFixedOne);
  EXPECT_EQ(vars.GetNumber(At("#a__", 3)), 0);
  EXPECT_EQ(boxes_.Take(), (Texts{OutOfRange("#a__"), Undeclared("#a__")}));

  vars.Define("$t__", 2);
  EXPECT_EQ(vars.GetString(At("$t__", 1)), "");
  EXPECT_TRUE(boxes_.Take().empty());

  // Neither "#" nor "$": logged, and a record with no elements.
  vars.Define("x___", 4);
  EXPECT_EQ(ErrorLog::Last(), "HScope::Define x___");

  // The element cap: a larger count declares nothing, the limit itself is taken.
  vars.Define("#big", kMaxVariableElements + 1);
  EXPECT_EQ(ErrorLog::Last(), "HVar::Define 1000001");
  EXPECT_EQ(boxes_.Take(), (Texts{"変数(#big) の要素数 1000001 は上限 1000000 を超える."}));
  vars.Define("#neg", -1);
  EXPECT_EQ(ErrorLog::Last(), "HVar::Define -1");
  vars.Define("#big", 2);  // not a second declaration
  vars.Define("#max", kMaxVariableElements);
  EXPECT_TRUE(boxes_.Take().empty());

  // The record order is the declaration order; the key keeps the bytes in text order.
  vars.DefineSystemVariables();
  vars.DefineGame("#abc", 1);
  const auto& game = vars.GameScope()->Records();
  ASSERT_EQ(game.size(), 11u);
  const char* order[] = {"#_y_", "#_yy", "#_mm", "#_dd", "#_h_", "#_m_",
                         "#_s_", "#_lc", "#_sn", "$_sm", "#abc"};
  for (size_t i = 0; i < game.size(); ++i) {
    EXPECT_EQ(std::memcmp(&game[i].key, order[i], 4), 0) << order[i];
  }
  EXPECT_EQ(game[9].strings.size(), 1u);
  EXPECT_TRUE(game[9].numbers.empty());
}

TEST_F(VariablesTest, DeclarationsOverTheRunsTotalDeclareNothing) {
  // Every store of the run shares the cap, whatever it holds already.
  const int64_t start = ElementTally::Total();
  HVar script;
  script.CreateScope();
  int64_t left = kMaxTotalVariableElements - start;
  for (char c = 'a'; left > 0; ++c) {
    const int64_t n = left < kMaxVariableElements ? left : kMaxVariableElements;
    script.Define(std::string("#f") + c + "_", n);
    left -= n;
  }
  ASSERT_EQ(ElementTally::Total(), kMaxTotalVariableElements);
  EXPECT_TRUE(boxes_.Take().empty());

  // Full: the next declaration, in this store or a cell's, is refused with
  // its name and count, and declares nothing.
  HVar cell;
  cell.CreateScope();
  script.Define("#one", 1);
  cell.Define("$two", 2);
  EXPECT_EQ(boxes_.Take(),
            (Texts{"変数(#one) の要素数 1 で全変数の要素数が上限 4000000 を超える.",
                   "変数($two) の要素数 2 で全変数の要素数が上限 4000000 を超える."}));
  EXPECT_EQ(script.GetNumber(Ref("#one")), 0);
  EXPECT_EQ(boxes_.Take(), (Texts{Undeclared("#one")}));

  // Scopes that move as the stack grows hand their count over; a scope that
  // goes gives its elements back.
  for (int i = 0; i < 20; ++i) script.CreateScope();
  EXPECT_EQ(ElementTally::Total(), kMaxTotalVariableElements);
  script.DestroyAllScopes();
  EXPECT_EQ(ElementTally::Total(), start);
  cell.Define("$two", 2);
  EXPECT_TRUE(boxes_.Take().empty());
  EXPECT_EQ(ElementTally::Total(), start + 2);
  // A copy of a scope holds its elements too, while it lives.
  HScope scope;
  scope.Define("#x__", 5);
  {
    const HScope copy = scope;
    EXPECT_EQ(ElementTally::Total(), start + 12);
  }
  scope.Clear();
  EXPECT_EQ(ElementTally::Total(), start + 2);
}

TEST_F(VariablesTest, MissingScopeOperationsLogTheirName) {
  HVar vars;
  struct Case {
    void (*call)(HVar&);
    const char* log;
  } cases[] = {
      {[](HVar& v) { v.Define("#a__", 1); }, "HVar::Define"},
      {[](HVar& v) { v.DefineWide("#a__", 1); }, "HVar::DefineWide"},
      {[](HVar& v) { v.DefineGame("#a__", 1); }, "HVar::DefineGame"},
      {[](HVar& v) { v.DestroyScope(); }, "HVar::DestroyScope"},
      {[](HVar& v) { v.Clear(); }, "HVar::Clear"},
  };
  for (const auto& c : cases) {
    ErrorLog::Clear();
    c.call(vars);
    EXPECT_EQ(ErrorLog::History(), (std::vector<std::string>{c.log}));
  }
  EXPECT_FALSE(vars.HasSystemScopes());
  EXPECT_EQ(vars.LocalScopeCount(), 0u);
  vars.CreateScope();
  EXPECT_EQ(vars.GetNumber(At("#a__", 0)), 0);
  EXPECT_EQ(boxes_.Take(), (Texts{Undeclared("#a__")}));
}

TEST_F(VariablesTest, CellStoreSeesOnlyItsCurrentScope) {
  HVar interpreter;
  interpreter.DefineSystemVariables();
  interpreter.DefineWide("#w__", 1);
  HVar cell;
  cell.CreateScope();
  cell.Define("#c__", 1);
  cell.CreateScope();
  EXPECT_FALSE(cell.HasSystemScopes());
  for (const char* name : {"#w__", "#c__", "#_mm"}) {
    EXPECT_EQ(cell.GetNumber(At(name, 0)), 0);
    EXPECT_EQ(boxes_.Take(), (Texts{Undeclared(name)}));
  }
}

TEST_F(VariablesTest, DateAndTimeAreRefreshedByNumericReadsOfSystemNames) {
  HVar vars;
  vars.DefineSystemVariables();
  vars.DefineGame("#day", 1);
  auto game = [&](const char* name) {
    return vars.GameScope()->Find(VariableKey(name))->numbers[0];
  };
  headless().fakeClock().SetLocalTime({2003, 3, 9, 14, 5, 7});
  EXPECT_EQ(vars.GetNumber(At("#_mm", 0)), 300000000);
  EXPECT_EQ(vars.GetNumber(At("#_yy", 0)), 200300000000);
  EXPECT_EQ(game("#_y_"), 300000000);

  // "#_lc" is no date variable but its read refreshes all seven.
  headless().fakeClock().SetLocalTime({2010, 12, 31, 23, 59, 58});
  EXPECT_EQ(vars.GetNumber(At("#_lc", 0)), 0);
  const std::pair<const char*, FixedPoint> want[] = {
      {"#_y_", 10 * kFixedOne}, {"#_yy", 2010 * kFixedOne}, {"#_mm", 12 * kFixedOne},
      {"#_dd", 31 * kFixedOne}, {"#_h_", 23 * kFixedOne},   {"#_m_", 59 * kFixedOne},
      {"#_s_", 58 * kFixedOne}};
  for (const auto& [name, value] : want) EXPECT_EQ(game(name), value) << name;

  // Writes, string reads and other names leave them alone.
  headless().fakeClock().SetLocalTime({2020, 1, 2, 3, 4, 5});
  vars.SetNumber(At("#_sn", 0), 4 * kFixedOne);
  vars.GetString(At("$_sm", 0));
  vars.GetNumber(At("#day", 0));
  EXPECT_EQ(game("#_yy"), 2010 * kFixedOne);
  EXPECT_EQ(vars.GetNumber(At("#_sn", 0)), 4 * kFixedOne);
  EXPECT_EQ(game("#_yy"), 2020 * kFixedOne);
  EXPECT_TRUE(boxes_.Take().empty());
}

TEST_F(VariablesTest, SetNumberArray) {
  const std::vector<FixedPoint> five = {1, 2, 3, 4, 5};
  struct Case {
    int64_t start;
    std::vector<FixedPoint> want;
  } cases[] = {
      {0, {1, 2, 3}},
      {1, {0, 1, 2}},
      {-2, {3, 4, 5}},
      {-5, {0, 0, 0}},
      {3, {0, 0, 0}},  // past the end: nothing, and no box
  };
  for (const auto& c : cases) {
    HVar vars;
    vars.CreateScope();
    vars.Define("#a__", 3);
    vars.SetNumberArray(At("#a__", c.start), five);
    std::vector<FixedPoint> got;
    for (int64_t i = 0; i < 3; ++i) got.push_back(vars.GetNumber(At("#a__", i)));
    EXPECT_EQ(got, c.want) << c.start;
  }
  EXPECT_TRUE(boxes_.Take().empty());

  // The first scope in lookup order that has the name takes it, even when
  // none of its elements is in range.
  HVar vars;
  vars.DefineSystemVariables();
  vars.DefineWide("#a__", 3);
  vars.CreateScope();
  vars.Define("#a__", 1);
  vars.Define("$s__", 1);
  vars.SetNumberArray(At("#a__", 1), five);
  EXPECT_EQ(vars.WideScope()->Find(VariableKey("#a__"))->numbers, (std::vector<FixedPoint>{0, 0, 0}));
  EXPECT_TRUE(boxes_.Take().empty());
  vars.SetNumberArray(At("$s__", 0), five);
  vars.SetNumberArray(VariableReference::Number(0), five);
  vars.SetNumberArray(At("#zz_", 0), five);
  EXPECT_EQ(boxes_.Take(), (Texts{kMismatch, kMismatch, Undeclared("#zz_")}));
}

TEST(IsNumericValue, TagsOfNumbersAndOfStringNames) {
  EXPECT_TRUE(IsNumericValue(VariableReference::Number(0)));
  EXPECT_FALSE(IsNumericValue(VariableReference::String("1")));
  // The "$" tag counts as numeric too; only an unevaluated token can carry it.
  EXPECT_TRUE(IsNumericValue(Ref("$s__")));
  EXPECT_FALSE(IsNumericValue(Ref("#a__")));
  EXPECT_FALSE(IsNumericValue(Ref("")));
}

// The evaluator on the real store.
class EvaluatorOnStoreTest : public test_tools::ScriptTest {
 protected:
  VariableReference Eval(const std::string& text) {
    VariableReference v;
    ScanArgument(v, text.c_str(), vars_, false, text);
    return v;
  }
  static platform::headless::FakeClock& headless_clock() {
    return static_cast<HeadlessPlatform&>(platform::Current()).fakeClock();
  }
  HVar vars_;
  BoxReader boxes_;
};

TEST_F(EvaluatorOnStoreTest, ReadsAndWritesVariables) {
  vars_.DefineSystemVariables();
  vars_.DefineWide("#w__", 1);
  vars_.CreateScope();
  vars_.Define("#a__", 3);
  vars_.Define("$s__", 1);
  headless_clock().SetLocalTime({2003, 3, 9, 14, 5, 7});

  EXPECT_EQ(Eval("#a[2]=4*2"), VariableReference::Number(8 * kFixedOne));
  EXPECT_EQ(Eval("#w=#a[1+1]"), VariableReference::Number(8 * kFixedOne));
  EXPECT_EQ(vars_.GetNumber(At("#w__", 0)), 8 * kFixedOne);
  EXPECT_EQ(Eval("#w*2+#a[2]"), VariableReference::Number(24 * kFixedOne));
  EXPECT_EQ(Eval("$s=\"ab\"+\"c\""), VariableReference::String("abc"));
  EXPECT_EQ(Eval("$s+$s"), VariableReference::String("abcabc"));
  EXPECT_EQ(Eval("#_yy*100+#_mm"), VariableReference::Number(200303 * kFixedOne));
  EXPECT_TRUE(boxes_.Take().empty());

  // The store's boxes, then the evaluator's value for the failed read.
  EXPECT_EQ(Eval("#zz+1"), VariableReference::Number(kFixedOne));
  EXPECT_EQ(Eval("#a[3]"), VariableReference::Number(0));
  EXPECT_EQ(boxes_.Take(), (Texts{Undeclared("#zz_"), OutOfRange("#a__"), Undeclared("#a__")}));
  // The short cut never reads the right operand.
  EXPECT_EQ(Eval("0&#zz"), VariableReference::Number(0));
  EXPECT_TRUE(boxes_.Take().empty());
}

}  // namespace
}  // namespace hestrel
