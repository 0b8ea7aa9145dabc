// The tag language: items of a text, tag values, references in braces, the
// paragraph step of a block and the format-only parse.
#include <gtest/gtest.h>

#include <string>

#include "core/texts.h"
#include "platform/app/errlog.h"
#include "script/variables.h"
#include "text/text_control.h"
#include "text/text_rig.h"

namespace hestrel {
namespace {

using platform::ErrorLog;
using test_tools::Short;

const std::string kSo = "\x83\x5C";   // ソ: trail byte "\"
const std::string kBo = "\x83\x7B";   // ボ: trail byte "{"
const std::string kMa = "\x83\x7D";   // マ: trail byte "}"
const std::string kKaA = "\x83\x41";  // ア: trail byte "A"

// Counts lines equal to the text as a whole, not lines that contain it. Other lines in the log do
// not affect the result, so a count of 1 does not mean the log is otherwise empty.
int Count(const std::vector<std::string>& log, const std::string& text) {
  int n = 0;
  for (const std::string& line : log) n += line == text;
  return n;
}

// Parses with no variable store and returns the items in their short form. That form leaves out
// zero values and empty strings, so "<11>" is a SIZE tag whose value is 0 and "<30>" a COL tag
// that got no string.
std::string ItemsOf(const std::string& text) {
  HTextControl c;
  c.Parse(text);
  return Short(c.Items());
}

TEST(TagLanguage, TextsBecomeItems) {
  struct Case {
    std::string text, items;
    const char* log;  // the one log line expected, or null
  } cases[] = {
      {"<LT>B<GT>", "<B>", nullptr},
      {"<LV>#abc<GV>", "{#abc}", nullptr},
      {"<#><$><@><;><?>", "#$@;?", nullptr},
      {"< B >x", "<12>x", nullptr},                   // blanks go from names
      {"<b>x", ">x", kTagUnknown},                     // names are case-sensitive
      {"<>", ">", kTagUnknown},
      {"<B=1>x", "=1>x", kTagValueNotWanted},          // the rest is read as glyphs
      {"ab<SIZE=24", "ab", kTagUnexpectedEnd},
      {"ab<SI", "ab", kTagUnexpectedEnd},
      {"<SIZE=24.9>", "<11:24>", nullptr},
      {"<SIZE=-0.5>", "<11>", nullptr},
      {"<SIZE>12>x", "<11:12>x", nullptr},             // a value without "="
      {"<SHADOW=-2,3>", "<28:-2,3>", nullptr},
      {"<SHADOW=4>", "<28:4>", nullptr},
      {"<SHADOW=,5>", "<28:0,5>", nullptr},
      {"<ALIGN=CENTER>", "<45:1>", nullptr},
      {"<ALIGN=Right>", "<45:2>", nullptr},
      {"<ALIGN=\"center\">", "<45>", nullptr},         // keywords keep their quotes
      {"<COL=\"FF0000\">", "<30:'FF0000'>", nullptr},
      {"<COL=FF0000>", "<30>", nullptr},               // unquoted: no string
      {"<V=\"a>b\">c", "<80:'a>b'>c", nullptr},        // ">" inside quotes
      {"<AUTOINDENT=\"" + kSo + "\">", "<49:'" + kSo + "'>", nullptr},
      {"a\tb", "a<36>b", nullptr},
      {kSo + "<B>", kSo + "<12>", nullptr},
      {kKaA + "<I>", kKaA + "<14>", nullptr},
      {"a\x82", "a\x82", nullptr},                     // a lone lead byte at the end
      {"<SIZE=30000000000>", "<11:100000000>", nullptr},  // kept within range
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // The log is shared by the whole program, so lines of the case before would otherwise count
    // against this one.
    ErrorLog::Clear();
    EXPECT_EQ(ItemsOf(c.text), c.items);
    const auto log = ErrorLog::History();
    if (c.log) {
      // Compares the whole history, so a second line fails the case as surely as a wrong one.
      EXPECT_EQ(log, std::vector<std::string>{c.log});
    } else {
      // The streamed part is evaluated only when the check fails. The log then has at least one
      // line, so front() has something to return.
      EXPECT_TRUE(log.empty()) << log.front();
    }
  }
}

// Every tag of the table by its name, with the value its kind takes, and
// written with the value its kind does not take.
TEST(TagLanguage, EveryTagOfTheTable) {
  for (int32_t id = 0; id < kTextTagCount; ++id) {
    const std::string name = TextTagTable[id];
    // Some ids may have no name in the table. They cannot be written as a tag and are passed over.
    if (name.empty()) continue;
    SCOPED_TRACE(name);
    ErrorLog::Clear();
    HTextControl c;
    // Builds the expected short form from the number, while the parsed text uses the name. The
    // comparison therefore ties each name to its id as well as to its values.
    auto tag = [id](const std::string& values) {
      std::string s = "<";
      s += std::to_string(id);
      s += values;
      s += ">";
      return s;
    };
    switch (TagValueKind[id]) {
      case 0:
        c.Parse("<" + name + ">");
        // The ids below 10 stand for a character and become a plain glyph instead of a tag item.
        // The id is the index into the string: 0 gives "<", 2 gives "#" and 9 gives the blank.
        if (id < 10) {
          EXPECT_EQ(Short(c.Items()), std::string(1, "<>#$@;{}? "[id]));
        } else {
          EXPECT_EQ(Short(c.Items()), tag(""));
        }
        // Removes the item of the first parse, so that the next comparison sees only what the
        // second parse leaves.
        c.ClearItems();
        c.Parse("<" + name + "=1>");
        EXPECT_EQ(Short(c.Items()), "=1>");
        EXPECT_EQ(Count(ErrorLog::History(), kTagValueNotWanted), 1);
        break;
      case 1:
        // Covers both spellings of a number in one text: after "=", and after a first ">" with a
        // second one closing the tag. The second value is negative to show that the sign is read
        // in that form too.
        c.Parse("<" + name + "=7><" + name + ">-3>");
        EXPECT_EQ(Short(c.Items()), tag(":7") + tag(":-3"));
        break;
      case 2:
        c.Parse("<" + name + "=7,8>");
        EXPECT_EQ(Short(c.Items()), tag(":7,8"));
        break;
      case 3:
        c.Parse("<" + name + "=right>");
        EXPECT_EQ(Short(c.Items()), tag(":2"));
        break;
      default:
        // A doubled quote inside a quoted value stands for one quote and does not end the value,
        // so "ab""c" is read as ab"c.
        c.Parse("<" + name + "=\"ab\"\"c\">");
        EXPECT_EQ(Short(c.Items()), tag(":'ab\"c'"));
        break;
    }
    // Kind 0 is left out because its second parse logs a line on purpose. The other kinds were
    // given a value that fits them and must log nothing.
    if (TagValueKind[id] != 0) {
      EXPECT_TRUE(ErrorLog::History().empty());
    }
  }
}

// The digits are read in pairs, and the first pair goes into the lowest byte: "12AB9c" gives 0x12,
// then 0xAB << 8, then 0x9C << 16, together 0x009CAB12. A bad or incomplete pair counts as 0 and
// logs one line, so "12345" keeps two pairs and logs once, while an empty text logs three times.
// Digits after the sixth are ignored.
TEST(TagLanguage, ParseColorHex) {
  struct Case {
    std::string text;
    uint32_t colour;
    int logs;
  } cases[] = {
      {"FF0000", 0x000000FF, 0}, {"00ff00", 0x0000FF00, 0}, {"0000FF", 0x00FF0000, 0},
      {"12AB9c", 0x009CAB12, 0}, {"F", 0, 3},             {"", 0, 3},
      {"gg0000", 0, 1},          {"12345", 0x00003412, 1}, {"FF00FF00", 0x00FF00FF, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    ErrorLog::Clear();
    EXPECT_EQ(ParseColorHex(c.text), c.colour);
    EXPECT_EQ(Count(ErrorLog::History(), kColorError), c.logs);
  }
}

class References : public ::testing::Test {
 protected:
  void SetUp() override {
    vars_.DefineSystemVariables();
    vars_.DefineGame("#sco", 2);
    vars_.DefineGame("$nam", 2);
    // Numbers are stored in fixed point, and so are array indexes. The element written here with
    // index kFixedOne is the one a text reads as {$nam[1]}.
    vars_.SetNumber({"#sco", 0}, 12 * kFixedOne);
    vars_.SetString({"$nam", 0}, "Taro");
    vars_.SetString({"$nam", kFixedOne}, "<B>x");
    // Starts each test with an empty log, whatever the setup above wrote to it.
    ErrorLog::Clear();
  }
  std::string Glyphs(const std::string& text) {
    HTextControl c;
    // Goes through SetText instead of Parse because the references need a store to be looked up
    // in.
    c.SetText(text, &vars_, false);
    return Short(c.Items());
  }
  test_tools::TextRig rig_;
  HVar vars_;
};

TEST_F(References, AreReplacedByTheirValues) {
  struct Case {
    std::string text, items;
  } cases[] = {
      {"{#sco}", "12"},
      {"[{$nam}]", "[Taro]"},
      {"\"{$nam}\"", "\"{$nam}\""},                 // between quotes: kept as written
      {"\"a\" {$nam}", "\"a\" Taro"},               // the quotes closed before it
      {"{#sco:I4F0}|{#sco}", "0012|12"},            // a format, then the default again
      {"{$nam:T6R}", "  Taro"},
      {"{$nam[1]}", "<12>x"},                       // tags of a value are read
      {kBo + "{#sco}" + kMa, kBo + "12" + kMa},     // trail bytes are no braces
      {"{\"}\"}", "}"},                             // "}" inside quotes
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(Glyphs(c.text), c.items);
  }
  // The log is not cleared between the cases, so this one check covers the whole table.
  EXPECT_TRUE(ErrorLog::History().empty());
}

TEST_F(References, AMissingBraceTakesTheRestAndIsLogged) {
  EXPECT_EQ(Glyphs("a{#sco"), "a12");
  EXPECT_EQ(ErrorLog::History(), std::vector<std::string>{kReferenceUnexpectedEnd});
}

TEST_F(References, TheBlockNumberIsSetBeforeEachBlock) {
  HTextControl c;
  // Both texts go into the same control and their items add up: the first block reads 0 and the
  // second 1, which gives "01".
  c.SetText("{#_lc}", &vars_, false);
  c.SetText("{#_lc}", &vars_, false);
  EXPECT_EQ(Short(c.Items()), "01");
}

TEST_F(References, WithoutAStoreTheyStayAsWritten) {
  HTextControl c;
  c.Parse("<SIZE=20>{#sco}{$nam}");
  EXPECT_EQ(Short(c.Items()), "<11:20>{#sco}{$nam}");
  // The text holds two references, yet one log line is expected for the whole parse.
  EXPECT_EQ(ErrorLog::History().size(), 1u);
}

TEST_F(References, ExpandTextIgnoresQuotesAndStartsFresh) {
  HTextControl c;
  c.SetText("{#sco:I5}", &vars_, false);  // the control's formatter keeps nothing either
  // The result is text, not items: the tag stays as written for a later parse, and the reference
  // between quotes is replaced, which SetText would not do.
  EXPECT_EQ(HTextControl::ExpandText("\"{#sco}\"<B>{$nam}", &vars_), "\"12\"<B>Taro");
  // The format I3F0 holds for its own reference only: "012" followed by a plain "12".
  EXPECT_EQ(HTextControl::ExpandText("{#sco:I3F0}{#sco}", &vars_), "01212");
}

TEST_F(References, LongTextsAreCutWithOneLogLine) {
  const std::string longValue(1500, 'x');
  HTextControl c;
  c.Parse("<V=\"" + longValue + "\">");
  // Stops the test here if there is no item, since the next line reads the first one.
  ASSERT_EQ(c.Items().size(), 1u);
  EXPECT_EQ(c.Items()[0].string_value.size(), 999u - 1 - 1);  // name "V", the opening quote
  EXPECT_EQ(ErrorLog::History().size(), 1u);
  ErrorLog::Clear();
  // The filler alone is longer than the limit, so the reference after it lies beyond the cut and
  // adds nothing to the size.
  const std::string expanded = HTextControl::ExpandText(std::string(30000, 'y') + "{#sco}", &vars_);
  EXPECT_EQ(expanded.size(), 19999u);
  EXPECT_EQ(ErrorLog::History().size(), 1u);
}

// A block's paragraph tags count wherever they stand, even after its glyphs, and the last of a
// kind wins. The right indent is 28, the default glyph size, unless a tag sets it or </WORDRAP>
// makes it 0. With no first indent given, the left indent is used for it. AUTOLINEWAIT 1 adds tag
// 70 at the end of the block and 2 adds tag 66, unless the block already ends in either of them;
// with 3 nothing is added.
TEST(ParagraphStep, TagsOfABlockAndTheResolvedIndents) {
  test_tools::TextRig rig;
  struct Case {
    std::string text;
    int align, right, first;
    std::string lastItem;
  } cases[] = {
      {"abc<ALIGN=right>", 2, 28, 0, "<45:2>"},
      {"<ALIGN=center>abc<ALIGN=left>", 0, 28, 0, "<45>"},
      {"<AUTOLINEWAIT=1>abc", 0, 28, 0, "<70>"},
      {"<AUTOLINEWAIT=2>abc", 0, 28, 0, "<66>"},
      {"<AUTOLINEWAIT=1>abc<N>", 0, 28, 0, "<66>"},
      {"<AUTOLINEWAIT=2>abc<C>", 0, 28, 0, "<70>"},
      {"<AUTOLINEWAIT=3>abc", 0, 28, 0, "c"},
      {"<AUTOLINEWAIT=1>", 0, 28, 0, "<70>"},
      {"/<WORDRAP>/<LEFTINDENT=10>", 0, 28, 10, "<46:10>"},
      {"</WORDRAP>a", 0, 0, 0, "a"},
      {"<RIGHTINDENT=5><FIRSTINDENT=7>a", 0, 5, 7, "a"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    HTextControl t;
    t.SetText(c.text, nullptr, true);
    ASSERT_EQ(t.Paragraphs().size(), 1u);
    const HParagraphFormat& p = t.Paragraphs()[0];
    EXPECT_EQ(p.align, c.align);
    EXPECT_EQ(p.right_indent, c.right);
    EXPECT_EQ(p.first_indent, c.first);
    EXPECT_EQ(p.already_read, 1);
    EXPECT_EQ(Short(t.Items().back()), c.lastItem);
    // A block end is the index after the block's last item, and it takes in a wait tag that the
    // paragraph step has added.
    EXPECT_EQ(t.BlockEnds().back(), static_cast<int32_t>(t.Items().size()));
  }
}

TEST(ParagraphStep, BlocksStartFromTheDefaultFormats) {
  test_tools::TextRig rig;
  HTextControl t;
  t.DefaultParagraphFormat().align = 1;
  t.DefaultCharFormat().size = 20;
  t.SetText("a", nullptr, false);
  t.SetText("<ALIGN=right>b", nullptr, false);
  // Read after the second block was added: its ALIGN tag has changed neither the first block's
  // paragraph nor the default.
  EXPECT_EQ(t.Paragraphs()[0].align, 1);
  EXPECT_EQ(t.Paragraphs()[0].right_indent, 20);  // the default size
  EXPECT_EQ(t.Paragraphs()[1].align, 2);
}

TEST(ParseFormatOnly, TheSaveDialogsFormat) {
  HTextControl t;
  HCharFormat& cf = t.DefaultCharFormat();
  HParagraphFormat& pf = t.DefaultParagraphFormat();
  cf.colour = 0x123456;
  pf.align = 2;
  // The control's own default formats are passed in, so the results are written straight into
  // them. Tags after the glyphs count as well: ALIGN and BASELINE follow "ab" and still take
  // effect.
  t.ParseFormatOnly("<FONT=0><SIZE=20><TRACK=-3><FEED=0><S>ab<ALIGN=center><BASELINE=2><C>", cf, pf);
  EXPECT_EQ(cf.font, 0);
  EXPECT_EQ(cf.size, 20);
  EXPECT_EQ(cf.shadow, 1);
  EXPECT_EQ(cf.colour, 0x00FFFFFFu);  // reset before the tags
  EXPECT_EQ(pf.track, -3);
  EXPECT_EQ(pf.feed, 0);
  EXPECT_EQ(pf.baseline, 2);
  EXPECT_EQ(pf.align, 1);
  // The glyphs and the <C> of the text leave no item and no block behind.
  EXPECT_TRUE(t.IsEmpty());
  EXPECT_TRUE(t.BlockEnds().empty());
}

}  // namespace
}  // namespace hestrel
