// Line breaking, line metrics and the tokens of the text control, measured
// with the headless box font (a double-byte glyph is size x size, a
// single-byte one size / 2 wide).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/game_system.h"
#include "platform/app/errlog.h"
#include "text/text_control.h"
#include "text/text_rig.h"

namespace hestrel {
namespace {

using test_tools::Short;

const std::string kA = "\x82\xA0";      // あ
const std::string kOpen = "\x81\x75";   // 「
const std::string kClose = "\x81\x76";  // 」

std::string Times(const std::string& s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

// The lines of a laid-out text: the x of each line's first glyph, ":" and its
// glyphs, lines joined by " | ".
std::string LinesOf(const HTextControl& c) {
  // A line stores only its end, the index after its last item, so the start is carried over from
  // the line before. Tags are skipped. A line without glyphs keeps x at -1 and prints as "-1:",
  // which also keeps the output non-empty, so the next line still gets its separator.
  std::string out;
  int32_t start = 0;
  for (const HTextControl::Line& line : c.Lines()) {
    if (!out.empty()) out += " | ";
    std::string glyphs;
    int32_t x = -1;
    for (int32_t i = start; i < line.end; ++i) {
      const HTextItem& it = c.Items()[static_cast<size_t>(i)];
      if (it.is_tag) continue;
      if (x < 0) x = it.x;
      glyphs += it.Glyph();
    }
    out += std::to_string(x) + ":" + glyphs;
    start = line.end;
  }
  return out;
}

// The limit is the width less the right indent: 200 - 28 = 172 holds six glyphs of 28. A closing
// bracket may not start a line, so one bracket stays past the limit, while two take the sixth
// glyph down with them. An opening bracket may not end a line: it would fit at 168, but goes down
// with the glyph that does not. A glyph wider than the limit still gets a line, so breaking always
// moves forward.
TEST(LineBreaking, Cases) {
  test_tools::TextRig rig;
  const std::string b = "\x82\xA2", c3 = "\x82\xA4";  // い, う
  struct Case {
    const char* what;
    std::string text;
    // Given to the text area, with the right indent still to come off. In the <P> case 300 leaves
    // 272, and a first indent of 40 leaves room for eight glyphs; the line after it starts at 0
    // and has room for more.
    int width;
    // Only the first glyph's x is shown. Two centred glyphs start at 72, since 72 + 56 + 72 = 200.
    // Right alignment puts the left edge of the line's last item at 172, and a <BR> counts as that
    // item, so the glyph before it stands 28 further left, at 144.
    std::string lines;
  } cases[] = {
      {"ten glyphs of 28 at 200", Times(kA, 10), 200, "0:" + Times(kA, 6) + " | 0:" + Times(kA, 4)},
      {"no right indent", "<RIGHTINDENT=0>" + Times(kA, 10), 200, "0:" + Times(kA, 7) + " | 0:" + Times(kA, 3)},
      {"no automatic breaks", "<NORETURN>" + Times(kA, 10), 200, "0:" + Times(kA, 10)},
      {"a closing bracket stays past the limit", Times(kA, 6) + kClose + b, 200,
       "0:" + Times(kA, 6) + kClose + " | 0:" + b},
      {"two closing brackets take the glyph before", Times(kA, 6) + kClose + kClose + b, 200,
       "0:" + Times(kA, 5) + " | 0:" + kA + kClose + kClose + b},
      {"an opening bracket goes down", Times(kA, 5) + kOpen + b + c3, 200,
       "0:" + Times(kA, 5) + " | 0:" + kOpen + b + c3},
      {"a bracket at the end of the text", Times(kA, 6) + kClose, 200, "0:" + Times(kA, 6) + kClose},
      {"tab stops", "<TABWIDTH=100>" + kA + b + "\t" + c3 + "<TAB><TAB>" + kA, 400,
       "0:" + kA + b + c3 + kA},
      {"BR in a first line keeps the first indent", "<FIRSTINDENT=40>" + kA + b + "<BR>" + c3, 400,
       "40:" + kA + b + " | 40:" + c3},
      {"P starts a first line again", "<FIRSTINDENT=40>" + Times(kA, 10) + "<P>" + b, 300,
       "40:" + Times(kA, 8) + " | 0:" + kA + kA + " | 40:" + b},
      {"BR with the default indents", "abc<BR>def", 400, "0:abc | 0:def"},
      {"auto-indent", "<AUTOINDENT=\"" + kOpen + "\">" + kOpen + Times(kA, 8) + kClose + "<P>" + b, 200,
       "0:" + kOpen + Times(kA, 5) + " | 28:" + kA + kA + kA + kClose + " | 0:" + b},
      {"auto-indent after BR", "<AUTOINDENT=\"" + kOpen + "\">" + kOpen + "abc<BR>def" + kClose, 400,
       "0:" + kOpen + "abc | 0:def" + kClose},
      {"centred", "<ALIGN=center>" + kA + kA, 200, "72:" + kA + kA},
      {"right-aligned by the last glyph's left edge", "<ALIGN=right>" + kA + kA, 200, "144:" + kA + kA},
      {"right-aligned line ending in BR", "<ALIGN=right>" + kA + "<BR>" + kA, 200, "144:" + kA + " | 172:" + kA},
      // Widths below include the right indent of 28.
      {"a glyph wider than the line", kA + b + c3, 28 + 20, "0:" + kA + " | 0:" + b + " | 0:" + c3},
      {"an opening bracket before an overflowing glyph", kOpen + kA, 28 + 28,
       "0:" + kOpen + " | 0:" + kA},
      {"a line of tags before a glyph wider than the line", "<B>" + kA, 28 + 20, "-1: | 0:" + kA},
      {"an empty text", "", 200, "-1:"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    HTextControl t;
    // The area comes before the text: the lines are read right after SetText, with no layout call
    // in between.
    t.SetTextArea(0, 0, c.width, 100);
    t.SetText(c.text, nullptr, false);
    EXPECT_EQ(LinesOf(t), c.lines);
  }
}

// Stops are the multiples of the tab width, and a tab goes to the next one beyond x: 56 moves to
// 100, 112 to 200, and a tab that starts on the stop at 100 moves on to 200. With the default
// width or a negative one, x stays where the glyph before ended, at 28.
TEST(LineBreaking, TabsMoveToTheNextStopAndAZeroWidthLeavesX) {
  test_tools::TextRig rig;
  struct Case {
    std::string text;
    int32_t x;  // of the last glyph
  } cases[] = {
      {"<TABWIDTH=100>" + kA + kA + "<TAB>c", 100},
      {"<TABWIDTH=100><TAB><TAB>c", 200},
      {"<TABWIDTH=100>" + Times(kA, 4) + "<TAB>c", 200},
      {kA + "<TAB>c", 28},
      {"<TABWIDTH=-5>" + kA + "<TAB>c", 28},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    HTextControl t;
    t.SetTextArea(0, 0, 600, 100);
    t.SetText(c.text, nullptr, false);
    // Each text ends in "c", so the last item's x is the position the tabs led to.
    EXPECT_EQ(t.Items().back().x, c.x);
  }
}

// Glyphs stand on a common bottom edge and y counts down from the top of the line: size 20 on a
// line of 28 gives 8. BASELINE=4 lifts the following glyph to -4 without making the line higher. A
// line with only a tab has height 0 but keeps its feed.
TEST(LineMetrics, FeedHeightAndBaseline) {
  test_tools::TextRig rig;
  struct Case {
    std::string text;
    int defaultFeed;
    int32_t height, feed;
    std::vector<int32_t> ys;  // of the glyphs
  } cases[] = {
      {kA, 1, 28, 1, {0}},
      {"<FEED=10>" + kA, 20, 28, 10, {0}},        // before any glyph: set outright
      {kA + "<FEED=10>", 20, 28, 20, {0}},        // later: only raises
      {kA + "<FEED=30>", 20, 28, 30, {0}},
      {kA + "<BASELINE=4>" + kA, 1, 28, 1, {0, -4}},
      {"<SIZE=20>" + kA + "<SIZE=28>" + kA, 1, 28, 1, {8, 0}},
      {"<TAB>", 1, 0, 1, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    HTextControl t;
    // Set before the text, because a block takes its starting feed from the default format.
    t.DefaultParagraphFormat().feed = c.defaultFeed;
    t.SetTextArea(0, 0, 600, 100);
    t.SetText(c.text, nullptr, false);
    ASSERT_EQ(t.Lines().size(), 1u);
    EXPECT_EQ(t.Lines()[0].height, c.height);
    EXPECT_EQ(t.Lines()[0].feed, c.feed);
    std::vector<int32_t> ys;
    for (const HTextItem& it : t.Items()) {
      if (!it.is_tag) ys.push_back(it.y);
    }
    EXPECT_EQ(ys, c.ys);
  }
}

// Format tags such as <B> give no token of their own, while waits and other commands do. A line
// end appears only between two lines of a block; the last line is closed by the block end alone.
// An empty block still gives its block end, and the end token comes once, after all blocks.
TEST(Tokens, Sequences) {
  test_tools::TextRig rig;
  struct Case {
    std::vector<std::string> blocks;
    int width;
    std::string tokens;
  } cases[] = {
      {{"ab"}, 200, "ab|$"},
      {{"ab<C>"}, 200, "ab<70>|$"},
      {{"ab<B>"}, 200, "ab|$"},
      {{"ab", "cd"}, 200, "ab|cd|$"},
      {{"ab", "", "cd"}, 200, "ab||cd|$"},
      {{""}, 200, "|$"},
      {{"<WAIT=5>a<N>"}, 200, "<71>a<66>|$"},
      {{Times(kA, 8)}, 200, Times(kA, 6) + "/" + kA + kA + "|$"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tokens);
    HTextControl t;
    t.SetTextArea(0, 0, c.width, 100);
    for (const std::string& b : c.blocks) t.SetText(b, nullptr, false);
    // Only a first block with text must leave the control non-empty. For an empty text either
    // answer is accepted.
    EXPECT_FALSE(t.IsEmpty() && !c.blocks[0].empty());
    t.MakeTokens(false);
    // Making the tokens uses up the items, so the control counts as empty although its tokens are
    // still to be handed out.
    EXPECT_TRUE(t.IsEmpty());
    EXPECT_EQ(Short(t.Tokens()), c.tokens);
  }
}

TEST(Tokens, CarryTheirFormatsPositionsAndLines) {
  test_tools::TextRig rig;
  HGameSystem system;
  system.text_layout_value = 2;
  HGameSystem* before = g_system;
  // Puts a local system behind the global pointer, so that the draw mode expected in the tokens is
  // known to be 2.
  g_system = &system;
  HTextControl t;
  t.SetTextArea(0, 0, 200, 100);
  t.SetText("a<B><SIZE=20>b<C>", nullptr, false);
  t.SetText("<ALIGN=right>c", nullptr, false);
  t.MakeTokens(false);
  // Restored before the first ASSERT. A failing ASSERT leaves the function at once, and the
  // pointer would then still refer to the local object.
  g_system = before;
  const auto& k = t.Tokens();
  // Fixes the indexes used below: 0 and 1 are the glyphs of the first block, 2 its command, 3 its
  // end, 4 the glyph "c", 5 the second block end and 6 the end token.
  ASSERT_EQ(Short(k), "ab<70>|c|$");
  EXPECT_EQ(k[0].char_format.glyph_x, 0);
  EXPECT_EQ(k[0].char_format.draw_mode, 2);
  EXPECT_EQ(k[0].char_format.bold, 0);
  EXPECT_EQ(k[0].line_head, 1);
  // Half of 28, the width of the single-byte "a" at the default size.
  EXPECT_EQ(k[1].char_format.glyph_x, 14);
  EXPECT_EQ(k[1].char_format.glyph_y, 8);  // 20 high on a line of 28
  EXPECT_EQ(k[1].char_format.bold, 1);
  EXPECT_EQ(k[1].char_format.size, 20);
  EXPECT_EQ(k[1].line_head, 0);
  // The height of the whole line, set by the "a" of 28, and not that of this glyph.
  EXPECT_EQ(k[1].line_height, 28);
  EXPECT_EQ(k[2].tag_id, kTagC);
  EXPECT_EQ(k[2].char_format.glyph_x, 24);  // the command's place: after b
  EXPECT_EQ(k[3].char_format.bold, 1);      // the block end is a copy of the last token
  // The next block starts from the default formats, with its own paragraph.
  EXPECT_EQ(k[4].char_format.bold, 0);
  EXPECT_EQ(k[4].paragraph_format.align, 2);
  // The area of 200 less the right indent of 28. It is the left edge of "c" that lands there, so
  // its width of 14 does not come off.
  EXPECT_EQ(k[4].char_format.glyph_x, 172 - 0);
  EXPECT_EQ(k[0].paragraph_format.align, 0);
  // The end token has its formats reset.
  EXPECT_EQ(k[6].char_format, HCharFormat{});
  EXPECT_EQ(k[6].paragraph_format, HParagraphFormat{});
}

TEST(Tokens, NextHandsOutTheEndAgainAndPeekGivesAResetToken) {
  test_tools::TextRig rig;
  platform::ErrorLog::Clear();
  HTextControl t;
  t.Next(false);  // nothing to hand out
  EXPECT_EQ(platform::ErrorLog::History(), std::vector<std::string>{"HTextControl::Next"});
  EXPECT_EQ(t.CurrentToken().kind, HTextToken::kReset);
  t.SetTextArea(0, 0, 200, 100);
  t.SetText("ab", nullptr, false);
  std::string seen;
  // The text has four tokens: two glyphs, the block end and the end. The two calls beyond them
  // give the end token again.
  for (int i = 0; i < 6; ++i) {
    t.Next(false);
    seen += Short(t.CurrentToken());
  }
  EXPECT_EQ(seen, "ab|$$$");
  // Peeking does not move on: after the last token it shows the same end token.
  EXPECT_EQ(t.PeekToken().kind, HTextToken::kEnd);
  // A block added now waits for the tokens to be cleared.
  t.SetText("c", nullptr, false);
  t.Next(false);
  // The tokens made earlier stay in force, so the call repeats their end and does not reach the
  // new block.
  EXPECT_EQ(Short(t.CurrentToken()), "$");
  t.ClearTokens();
  EXPECT_EQ(t.CurrentToken().kind, HTextToken::kReset);
  EXPECT_EQ(t.PeekToken().kind, HTextToken::kReset);
  EXPECT_TRUE(t.IsEmpty());
}

TEST(Tokens, RecordingReachesTheHistory) {
  test_tools::TextRig rig;
  HTextControl t;
  t.SetTextArea(0, 0, 200, 100);
  t.SetText("ab", nullptr, false);
  t.Next(false);
  t.Next(false);
  // Calls with false leave the history as it was, both its count and its live position.
  EXPECT_EQ(rig.history.Count(), 1);  // only the end token of a fresh history
  EXPECT_EQ(rig.history.LivePosition(), 0);
  // Without this the next call would hand out the old end token again instead of making tokens
  // from the new block.
  t.ClearTokens();
  t.SetText("cd", nullptr, false);
  t.Next(true);
  // The first recording call enters all four tokens of the text at once: "c", "d", the block end
  // and the end. After that, each recording call moves the live position on by one.
  EXPECT_EQ(rig.history.Count(), 1 + 4);
  EXPECT_EQ(rig.history.LivePosition(), 1);
  t.Next(true);
  EXPECT_EQ(rig.history.LivePosition(), 2);
  // Index 0 is the end token the history started with, so the new tokens take 1 to 4.
  EXPECT_EQ(Short(rig.history.At(4)), "$");
}

// The argument of GetBlockEnd is a number of blocks: 0 gives 0, 1 gives the 8 items of the first
// block, and a number past the last block gives the total of 9. The four lines end at 6, 8, 8 and
// 9, and GetViewLine finds the first line that reaches the end of that many blocks.
TEST(Tokens, ViewLinesAndEnds) {
  test_tools::TextRig rig;
  HTextControl t;
  t.SetTextArea(0, 0, 200, 100);
  t.SetText(Times(kA, 8), nullptr, false);  // two lines
  t.SetText("", nullptr, false);
  t.SetText("b", nullptr, false);
  EXPECT_EQ(t.GetBlockEnd(0), 0);
  EXPECT_EQ(t.GetBlockEnd(1), 8);
  EXPECT_EQ(t.GetBlockEnd(9), 9);
  EXPECT_EQ(t.GetLineEnd(1), 6);
  EXPECT_EQ(t.GetViewLine(0), 0);
  EXPECT_EQ(t.GetViewLine(1), 1);
  EXPECT_EQ(t.GetViewLine(2), 1);  // the empty block's line shares the end: the first one
  EXPECT_EQ(t.GetViewLine(3), 3);
}

}  // namespace
}  // namespace hestrel
