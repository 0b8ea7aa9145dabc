#include "script/command_line.h"

#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "platform/graphics/screen.h"
#include "script/command_table.h"
#include "script/script_test_support.h"

namespace hestrel {
namespace {

using test_tools::ScriptTest;

VariableReference N(double v) { return VariableReference::Number(static_cast<FixedPoint>(v * 1e8)); }
VariableReference Str(const std::string& s) { return VariableReference::String(s); }
VariableReference Ref(const std::string& name, double index = 0) {
  return {name, static_cast<FixedPoint>(index * 1e8)};
}
VariableReference Op(char c) { return {std::string(1, c), 0}; }

TEST(CommandSignatureTable, HoldsTheEightySevenCommandsAtTheirIndexes) {
  CommandSignatureTable table;
  EXPECT_EQ(table.Find(CommandIndex('C', 'I', 'F')), nullptr);  // empty until built
  table.Build();
  EXPECT_EQ(table.Count(), 87u);
  EXPECT_EQ(CommandIndex('C', 'I', 'F'), 1565);
  EXPECT_STREQ(table.Find(1565), "NS");
  ASSERT_NE(table.Find(CommandIndex('S', 'E', 'A')), nullptr);
  EXPECT_STREQ(table.Find(CommandIndex('S', 'E', 'A')), "");
  EXPECT_STREQ(table.Find(CommandIndex('C', 'F', 'M')), "A.");
  EXPECT_STREQ(table.Find(CommandIndex('A', 'D', 'A')), "NNNNN");
  EXPECT_EQ(table.Find(CommandIndex('A', 'B', 'C')), nullptr);
  EXPECT_EQ(table.Find(-1), nullptr);
  EXPECT_EQ(table.Find(CommandSignatureTable::kSize), nullptr);
  EXPECT_EQ(CommandIndex('c', 'I', 'F'), -1);
  table.Clear();
  EXPECT_EQ(table.Count(), 0u);
}

TEST(CommandSignatureTable, TheEngineBuildsItAtInitAndEmptiesItAtShutdown) {
  HGameSystem game;
  EXPECT_FALSE(game.command_signatures.IsBuilt());
  platform::CDIBDraw screen;
  game.Init(&screen, nullptr, nullptr, nullptr);
  EXPECT_EQ(game.command_signatures.Count(), 87u);
  game.Shutdown();
  EXPECT_EQ(game.command_signatures.Count(), 0u);
}

TEST(CommandSignatureTable, SignatureLetterRepeatsTheLetterBeforeAPoint) {
  struct Case {
    const char* signature;
    size_t i;
    char want;
  } cases[] = {
      {"NS", 0, 'N'}, {"NS", 1, 'S'}, {"NS", 2, 0},   {"a.", 0, 'a'}, {"a.", 1, 'a'},
      {"a.", 7, 'a'}, {"S.", 3, 'S'}, {"", 0, 0},     {"NNn", 2, 'n'}, {"NNn", 3, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SignatureLetter(c.signature, c.i), c.want) << c.signature << " " << c.i;
  }
}

class ParseCommandLineTest : public ScriptTest {};

TEST_F(ParseCommandLineTest, TableOfCommandLines) {
  struct Case {
    std::string line;
    bool run;
    const char* command;  // the command index written, or null when left alone
    std::vector<VariableReference> args;
    const char* boxes;
  } cases[] = {
      // Letters outside A-Z and commands without a signature are not run.
      {"@cif 1,\"x\"", false, nullptr, {}, "C"},
      {"@C1F 1", false, nullptr, {}, "C"},
      {"@ABC 1", false, "ABC", {}, "C"},
      {"@C", false, nullptr, {}, "C"},
      {"@", false, nullptr, {}, "C"},
      // The empty signature ignores the rest of the line without a message.
      {"@SEA whatever ! ?", true, "SEA", {}, ""},
      {"@CLR", true, "CLR", {}, ""},
      // A line of four or five bytes has no arguments.
      {"@CWT", true, "CWT", {}, ""},
      {"@CWT ", true, "CWT", {}, ""},
      {"@CWT\t5", true, "CWT", {N(5)}, ""},
      // A malformed start is reported and parsing goes on from the sixth byte.
      {"#CWT 5", true, "CWT", {N(5)}, "S"},
      {"@SES12", true, "SES", {N(2)}, "S"},
      // Values and kinds.
      {"@SEF 1, 2 ,3", true, "SEF", {N(1), N(2), N(3)}, ""},
      {"@SES \"abc\"", true, "SES", {Str("abc")}, "S"},
      {"@CIS 5", true, "CIS", {N(5)}, "S"},
      {"@EOP \"s\"", true, "EOP", {Str("s")}, ""},
      {"@CIS \"a,b\"", true, "CIS", {Str("a,b")}, ""},
      {"@CIS \"a}b\"", true, "CIS", {Str("a}b")}, ""},
      {"@CIF 1,\":L\"", true, "CIF", {N(1), Str(":L")}, ""},
      {"@SEF 1,", true, "SEF", {N(1)}, ""},
      {"@SEF ,", true, "SEF", {N(0)}, ""},
      {"@SEF 1, ", true, "SEF", {N(1), N(0)}, ""},
      // "}" ends an argument as "," does.
      {"@SEF 5}6", true, "SEF", {N(5), N(6)}, ""},
      // "=" alone assigns, "==" compares; ">=" "<=" "!=" likewise.
      {"@CWT #a=3", true, "CWT", {N(3)}, ""},
      {"@CWT 3==3", true, "CWT", {N(1)}, ""},
      {"@CWT 3!=3", true, "CWT", {N(0)}, ""},
      {"@CWT 3>=4,3<=4", true, "CWT", {N(0), N(1)}, ""},
      // A lone "!" ends the argument after it with its one box: the value is
      // 0 of the kind the signature letter asks for, and the next argument
      // starts on the byte after the "!".
      {"@SEF !5", true, "SEF", {N(0), N(5)}, "E"},
      {"@FWN \"bang\",!5", true, "FWN", {Str("bang"), N(0), N(5)}, "E"},
      {"@FWS \"k\",1+!", true, "FWS", {Str("k"), Str("")}, "E"},
      {"@EOP !", true, "EOP", {N(0)}, "E"},
      {"@CIR #a[!]", true, "CIR", {Ref("#a__"), N(0)}, "E"},
      // Any other byte ends the argument after it, unevaluated.
      {"@CWT 5?", true, "CWT", {N(5)}, "S"},
      {"@SEF ?5", true, "SEF", {Op('('), N(5)}, "SS"},
      // The argument after it starts on the "," that followed the bad byte.
      {"@SEF 1+?,7", true, "SEF", {Op('+'), N(0), N(7)}, "SS"},
      // A bad double-byte character ends the argument after both bytes: its
      // trail byte "]" is not read as a token.
      {"@SEF 1\x83]", true, "SEF", {N(1)}, "S"},
      // A second point in a number.
      {"@CWT 1.2.3", true, "CWT", {N(12.3)}, "S"},
      // Names are "_", backquote and a-z, padded with "_" to four bytes.
      {"@CIR #a", true, "CIR", {Ref("#a__")}, ""},
      {"@CIR #", true, "CIR", {Ref("#___")}, ""},
      {"@CIR #_`z", true, "CIR", {Ref("#_`z")}, ""},
      {"@CIR #abcd", true, "CIR", {Ref("#abcd")}, "S"},
      {"@CIR #a[2+1]", true, "CIR", {Ref("#a__", 3)}, ""},
      {"@CIR  #a [ 1 ] ", true, "CIR", {Ref("#a__", 1)}, ""},
      {"@CIR #a1", true, "CIR", {Ref("#a__")}, "S"},
      {"@CIR #a#b", true, "CIR", {Ref("#b__")}, "S"},
      {"@CIR $s", true, "CIR", {Ref("$s__")}, "S"},
      {"@CIR 5", true, "CIR", {N(0)}, "SSS"},
      {"@FDN #a,$b,#c,$d,#e", true, "FDN",
       {Ref("#a__"), Ref("$b__"), Ref("#c__"), Ref("$d__"), Ref("#e__")}, ""},
      {"@FDN 1", true, "FDN", {N(0)}, "SSS"},
      // In a value, a digit ends a name: the number replaces the name.
      {"@CWT #a1", true, "CWT", {N(1)}, ""},
      {"@FRD #a,2", true, "FRD", {Ref("#a__"), N(2)}, ""},
      // Quoted strings: "" inside quotes is one quote; an unclosed string
      // gives no token.
      {"@CJP \"\"", true, "CJP", {Str("")}, ""},
      {"@CJP \"\"\"\"", true, "CJP", {Str("\"")}, ""},
      {"@CJP \"a\"\"b\"", true, "CJP", {Str("a\"b")}, ""},
      {"@CJP \"x\"\"\"", true, "CJP", {Str("x\"")}, ""},
      {"@CJP \"say \"\"hi\"\"\",2", true, "CJP", {Str("say \"hi\""), N(2)}, ""},
      {"@CJP \"abc", true, "CJP", {N(0)}, "S"},
      {"@CJP \"\x83\x5C\x81\x40\"", true, "CJP", {Str("\x83\x5C\x81\x40")}, ""},
      // A string longer than a token (9999 bytes, the quote included) keeps
      // its head up to the last whole character that fits.
      {"@CJP \"" + std::string(9997, 'a') + "\x83\x5C" + "bc\"\"\"", true, "CJP",
       {Str(std::string(9997, 'a'))}, ""},
      // An operator without two operands.
      {"@CWT 1 +", true, "CWT", {N(0)}, "E"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    platform::ScopedPlatform fresh(platform::headless::MakeHeadless());
    store_.numbers = {{"#a__", {0, 0, 0}}};

    int32_t index = 4242;
    std::deque<VariableReference> args{Str("stale")};
    const bool run = ParseCommandLine(c.line, index, args, store_);
    EXPECT_EQ(run, c.run);
    EXPECT_EQ(index, c.command ? CommandIndex(c.command[0], c.command[1], c.command[2]) : 4242);
    if (c.run) {
      EXPECT_EQ(std::vector<VariableReference>(args.begin(), args.end()), c.args);
    } else {
      EXPECT_EQ(args.size(), 1u) << "the list is left alone for a line that is not run";
    }
    EXPECT_EQ(Boxes(c.line), c.boxes);
  }
}

TEST_F(ParseCommandLineTest, ArgumentsAreEvaluatedOnEveryParse) {
  store_.numbers = {{"#a__", {0}}};
  int32_t index = 0;
  std::deque<VariableReference> args;
  for (int i = 1; i <= 3; ++i) {
    ASSERT_TRUE(ParseCommandLine("@CFM #a=#a+1", index, args, store_));
    ASSERT_EQ(args.size(), 1u);
    EXPECT_EQ(args[0], N(i));
  }
  EXPECT_EQ(store_.numbers["#a__"][0], 3 * kFixedOne);
}

TEST_F(ParseCommandLineTest, WithoutAnEngineTableNoCommandIsKnown) {
  g_system = nullptr;
  int32_t index = 0;
  std::deque<VariableReference> args;
  EXPECT_FALSE(ParseCommandLine("@CWT 1", index, args, store_));
  EXPECT_EQ(Boxes("@CWT 1"), "C");
}

TEST_F(ParseCommandLineTest, ScanArgumentEndsABraceReference) {
  // The text control's use: a reference in braces ends at "}".
  const std::string text = "{#a[1]}rest";
  store_.numbers = {{"#a__", {0, 7 * kFixedOne}}};
  VariableReference v;
  const char* end = ScanArgument(v, text.c_str() + 1, store_, false, text);
  EXPECT_STREQ(end, "rest");
  EXPECT_EQ(v, N(7));
  end = ScanArgument(v, text.c_str() + 1, store_, true, text);
  EXPECT_STREQ(end, "rest");
  EXPECT_EQ(v, Ref("#a__", 1));
  EXPECT_EQ(BoxCount(), 0u);
}

}  // namespace
}  // namespace hestrel
