// The message history: recording, capacity, rewinding by whole messages and
// the replay through a text control.
#include "text/msg_history.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/app/errlog.h"
#include "text/text_rig.h"

namespace hestrel {
namespace {

using test_tools::Short;

HTextToken Glyph(char g) {
  HTextToken t;
  t.kind = HTextToken::kGlyph;
  t.char_format.glyph.assign(1, g);
  return t;
}

HTextToken Command(int32_t tag) {
  HTextToken t;
  t.kind = HTextToken::kCommand;
  t.tag_id = tag;
  return t;
}

HTextToken Kind(int32_t kind) {
  HTextToken t;
  t.kind = kind;
  return t;
}

// end, A, N, B, block end, end, C, command C, block end, end at 0 to 9:
// two displays, the first paged once, the live one waiting at its C.
void TwoDisplays(HMsgHistory& h) {
  for (const HTextToken& t : {Glyph('A'), Command(kTagN), Glyph('B'), Kind(HTextToken::kBlockEnd),
                              EndToken(), Glyph('C'), Command(kTagC), Kind(HTextToken::kBlockEnd),
                              EndToken()}) {
    h.AddToken(t);
  }
  for (int i = 0; i < 7; ++i) h.Advance();
}

std::string Read(HMsgHistory& h, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += Short(h.ReadNext());
  return out;
}

TEST(MessageHistory, StartsWithOneEndToken) {
  HMsgHistory h;
  EXPECT_EQ(h.Count(), 1);
  EXPECT_EQ(h.At(0).kind, HTextToken::kEnd);
  EXPECT_EQ(h.LivePosition(), 0);
  EXPECT_FALSE(h.IsBrowsing());
}

TEST(MessageHistory, MessageStarts) {
  HMsgHistory h;
  TwoDisplays(h);
  ASSERT_EQ(h.LivePosition(), 7);
  EXPECT_EQ(h.MessageStart(4), 3);  // a block end: the search starts before it
  EXPECT_EQ(h.MessageStart(6), 6);
  EXPECT_EQ(h.MessageStart(2), 1);  // on a boundary: back over it
  EXPECT_EQ(h.MessageStart(1), 1);
  EXPECT_EQ(h.MessageStart(0), -1);
  EXPECT_EQ(h.MessageStart(-3), -1);
  EXPECT_EQ(h.MessageStart(99), 6);
}

TEST(MessageHistory, BackRewindsByWholeMessages) {
  HMsgHistory h;
  TwoDisplays(h);
  ASSERT_TRUE(h.Back());
  EXPECT_EQ(h.LivePosition(), 6);
  EXPECT_EQ(h.BrowsePosition(), 3);
  EXPECT_EQ(h.ReadPosition(), 3);
  EXPECT_TRUE(h.IsBrowsing());
  EXPECT_EQ(Read(h, 3), "B|$");
  // Again, while browsing: the first message.
  ASSERT_TRUE(h.Back());
  EXPECT_EQ(h.ReadPosition(), 1);
  EXPECT_EQ(Read(h, 2), "A<66>");
  // Nothing before the first message: nothing changes.
  EXPECT_FALSE(h.Back());
  EXPECT_EQ(h.ReadPosition(), 3);
  // The replay catches up with the live display and browsing ends.
  for (int i = 0; i < 6; ++i) h.Advance();
  EXPECT_FALSE(h.IsBrowsing());
}

TEST(MessageHistory, ARewindInsideTheFirstMessageReplaysItFromItsStart) {
  HMsgHistory h;
  for (const HTextToken& t : {Glyph('A'), Glyph('B'), Kind(HTextToken::kBlockEnd), EndToken()}) {
    h.AddToken(t);
  }
  h.Advance();
  h.Advance();  // at B
  ASSERT_TRUE(h.Back());
  EXPECT_EQ(h.LivePosition(), 1);
  EXPECT_EQ(h.ReadPosition(), 1);
  EXPECT_FALSE(h.IsBrowsing());
  EXPECT_EQ(Read(h, 4), "AB|$");
}

TEST(MessageHistory, NothingToRewindLeavesEveryPositionAlone) {
  for (bool clearedMidDisplay : {false, true}) {
    SCOPED_TRACE(clearedMidDisplay);
    HMsgHistory h;
    if (clearedMidDisplay) {
      TwoDisplays(h);
      h.Clear();
      h.AddToken(Glyph('D'));
      h.Advance();
    }
    const int32_t live = h.LivePosition();
    EXPECT_FALSE(h.Back());
    EXPECT_EQ(h.LivePosition(), live);
    EXPECT_EQ(h.ReadPosition(), 0);
    EXPECT_GE(h.BrowsePosition(), 0);
    EXPECT_FALSE(h.IsBrowsing());
  }
  // Reading past the tokens gives end tokens and stays there.
  HMsgHistory h;
  h.ReadNext();
  EXPECT_FALSE(h.HasUnread());
  EXPECT_EQ(h.ReadNext(), EndToken());
  EXPECT_EQ(h.ReadPosition(), 1);
}

TEST(MessageHistory, CapacityDropsTheOldestWhileTheLivePositionIsAboveZero) {
  HMsgHistory h;
  for (int i = 1; i < HMsgHistory::kCapacity; ++i) h.AddToken(Glyph('x'));
  ASSERT_EQ(h.Count(), HMsgHistory::kCapacity);
  for (int i = 0; i < 100; ++i) h.Advance();
  h.AddToken(Glyph('y'));
  EXPECT_EQ(h.Count(), HMsgHistory::kCapacity);
  EXPECT_EQ(h.LivePosition(), 99);
  EXPECT_EQ(Short(h.At(h.Count() - 1)), "y");
  // A replay's positions move down with the tokens, never below 0.
  HMsgHistory g;
  TwoDisplays(g);
  ASSERT_TRUE(g.Back());  // read at 3
  for (int i = 10; i < HMsgHistory::kCapacity + 2; ++i) g.AddToken(Glyph('x'));
  EXPECT_EQ(g.LivePosition(), 4);
  EXPECT_EQ(g.ReadPosition(), 1);
  EXPECT_EQ(Short(g.ReadNext()), "B");
  // One display longer than the capacity keeps growing at live position 0.
  HMsgHistory f;
  for (int i = 0; i < HMsgHistory::kCapacity + 10; ++i) f.AddToken(Glyph('x'));
  EXPECT_EQ(f.Count(), HMsgHistory::kCapacity + 11);
}

TEST(MessageHistory, AnotherAreaStartsANewHistory) {
  HMsgHistory h;
  h.SetArea(10, 20, 300, 100);
  TwoDisplays(h);
  h.SetArea(10, 20, 300, 100);
  EXPECT_EQ(h.Count(), 10);
  h.SetArea(10, 20, 300, 101);
  EXPECT_EQ(h.Count(), 1);
  EXPECT_EQ(h.LivePosition(), 0);
}

TEST(MessageHistory, MoveContinualHistoryNeedsARecordedPosition) {
  platform::ErrorLog::Clear();
  HMsgHistory h;
  h.MoveContinualHistory();
  EXPECT_EQ(platform::ErrorLog::History(), std::vector<std::string>{"HMsgHistory::MoveContinualHistory"});
  TwoDisplays(h);
  h.Back();
  h.MoveContinualHistory();
  EXPECT_FALSE(h.IsBrowsing());
  EXPECT_EQ(h.ReadPosition(), 6);
}

// Through a text control, as the message window rewinds and returns.
TEST(MessageHistory, TheControlReplaysRecordedMessages) {
  test_tools::TextRig rig;
  HTextControl t;
  t.SetTextArea(0, 0, 400, 100);
  t.SetText("A<N>B", nullptr, false);
  for (int i = 0; i < 5; ++i) t.Next(true);  // A N B | $
  t.ClearTokens();
  t.SetText("C<C>", nullptr, false);
  t.Next(true);
  t.Next(true);  // at the C wait
  ASSERT_EQ(Short(rig.history.At(7)), "<70>");
  t.HistoryBack();
  EXPECT_EQ(Short(t.Tokens()), "B|$");
  EXPECT_TRUE(rig.history.IsBrowsing());
  t.HistoryToLatest();
  EXPECT_EQ(Short(t.Tokens()), "C<70>|$");
  EXPECT_FALSE(rig.history.IsBrowsing());
  // With nothing left to read, a reload gives nothing and ends browsing.
  t.HistoryBack();
  while (rig.history.HasUnread()) rig.history.ReadNext();
  t.ReloadFromHistory();
  EXPECT_TRUE(t.Tokens().empty());
  EXPECT_FALSE(rig.history.IsBrowsing());
}

TEST(MessageHistory, AFreshHistoryReloadsNothing) {
  test_tools::TextRig rig;
  HTextControl t;
  t.SetTextArea(0, 0, 400, 100);
  t.SetText("ab", nullptr, false);
  t.MakeTokens(false);
  t.HistoryBack();
  EXPECT_EQ(Short(t.Tokens()), "ab|$");  // untouched: nothing was rewound
}

}  // namespace
}  // namespace hestrel
