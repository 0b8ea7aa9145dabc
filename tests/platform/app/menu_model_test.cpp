/*
 * Builds small menu bars in memory and checks the entries they end up with, the choices they allow
 * and the revision they report. Outline flattens the entry tree into lines of text, so one
 * comparison covers order, nesting, ids and labels, but not the checked and enabled flags, which
 * are read from the entries or through CanChoose. Pop-ups are made before their items, because
 * InsertPopup returns the handle that AppendItem and AppendSeparator need. ShownText is tested
 * apart, on strings alone.
 */
#include "platform/app/menu_model.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace hestrel::platform {
namespace {

// The bar as one line per entry: "P text" for a pop-up, "C id text" for a
// command, "-" for a separator, items indented under their pop-up.
std::vector<std::string> Outline(const std::vector<MenuEntry>& entries, const std::string& indent = "") {
  std::vector<std::string> out;
  for (const MenuEntry& e : entries) {
    switch (e.kind) {
      case MenuEntry::kPopup: {
        out.push_back(indent + "P " + e.text);
        // Each level adds two blanks, so an item that landed on the bar instead of in a pop-up
        // would change the text.
        const auto inner = Outline(e.items, indent + "  ");
        out.insert(out.end(), inner.begin(), inner.end());
        break;
      }
      case MenuEntry::kCommand: out.push_back(indent + "C " + std::to_string(e.id) + " " + e.text); break;
      case MenuEntry::kSeparator: out.push_back(indent + "-"); break;
    }
  }
  return out;
}

TEST(MenuModel, NewBarHoldsOnlyThePlaceholder) {
  MenuModel bar;
  // The placeholder's text is empty, so its line ends in the blank after the id.
  EXPECT_EQ(Outline(bar.Bar()), std::vector<std::string>{"C 50099 "});
  EXPECT_TRUE(bar.CanChoose(IMenuBar::kPlaceholderId));
  EXPECT_FALSE(bar.IsWanted());
}

TEST(MenuModel, InsertsAtPositionsAndAppendsToTheRightPopup) {
  MenuModel bar;
  const int file = bar.InsertPopup(0, "File");
  const int help = bar.InsertPopup(99, "Help");  // past the end: at the end
  // The placeholder counts as a position: Help at 99 landed behind it, while View at 1 and Go at 2
  // push it along, which gives File, View, Go, placeholder, Help.
  const int view = bar.InsertPopup(1, "View");
  EXPECT_NE(file, help);
  EXPECT_NE(file, view);
  EXPECT_NE(help, view);
  bar.InsertBarCommand(2, 50060, "Go");
  bar.AppendItem(file, 50011, "Load");
  bar.AppendSeparator(file);
  bar.AppendItem(file, 50013, "Quit");
  // Handles are not positions: inserting View and Go moved Help along the bar, yet its handle
  // still reaches it.
  bar.AppendItem(help, 50051, "Help");
  bar.AppendItem(view, 50022, "Window");
  // An unknown handle adds nothing.
  bar.AppendItem(12345, 50001, "Lost");
  bar.AppendSeparator(-1);
  EXPECT_EQ(Outline(bar.Bar()), (std::vector<std::string>{
                                    "P File", "  C 50011 Load", "  -", "  C 50013 Quit",
                                    "P View", "  C 50022 Window", "C 50060 Go", "C 50099 ",
                                    "P Help", "  C 50051 Help"}));
}

TEST(MenuModel, RemoveCheckAndEnableReachEveryCommandWithTheId) {
  MenuModel bar;
  const int a = bar.InsertPopup(0, "A");
  const int b = bar.InsertPopup(1, "B");
  bar.AppendItem(a, 50033, "Skip");
  bar.AppendItem(b, 50033, "Skip again");
  bar.AppendItem(b, 50034, "Other");
  bar.InsertBarCommand(2, 50033, "Skip on the bar");

  bar.Check(50033, true);
  bar.Enable(50033, false);
  // The bar command is at index 2 because its insertion there pushed the placeholder to 3.
  for (const MenuEntry* e : {&bar.Bar()[0].items[0], &bar.Bar()[1].items[0], &bar.Bar()[2]}) {
    EXPECT_TRUE(e->checked) << e->text;
    EXPECT_FALSE(e->enabled) << e->text;
  }
  EXPECT_FALSE(bar.Bar()[1].items[1].checked);
  EXPECT_TRUE(bar.Bar()[1].items[1].enabled);
  // Find gives the first one in bar order.
  ASSERT_NE(bar.Find(50033), nullptr);
  EXPECT_EQ(bar.Find(50033)->text, "Skip");

  bar.RemoveItem(50033);
  // Pop-up A stays on the bar though its last item is gone.
  EXPECT_EQ(Outline(bar.Bar()),
            (std::vector<std::string>{"P A", "P B", "  C 50034 Other", "C 50099 "}));
  EXPECT_EQ(bar.Find(50033), nullptr);
}

TEST(MenuModel, CanChooseOnlyPresentEnabledCommands) {
  MenuModel bar;
  const int p = bar.InsertPopup(0, "P");
  bar.AppendItem(p, 50051, "Help");
  bar.AppendItem(p, 50052, "Home");
  bar.AppendSeparator(p);
  bar.Enable(50052, false);
  EXPECT_TRUE(bar.CanChoose(50051));
  EXPECT_FALSE(bar.CanChoose(50052));  // greyed
  EXPECT_FALSE(bar.CanChoose(50053));  // absent
  EXPECT_FALSE(bar.CanChoose(0));      // separators and pop-ups are no commands
  bar.Enable(50052, true);
  EXPECT_TRUE(bar.CanChoose(50052));
}

TEST(MenuModel, RevisionGrowsWithChangesOnly) {
  MenuModel bar;
  uint64_t r = bar.Revision();
  // A call also moves the baseline r forward, so an expectation covers only the changes since the
  // previous one.
  auto grew = [&] {
    const bool g = bar.Revision() > r;
    r = bar.Revision();
    return g;
  };
  const int p = bar.InsertPopup(0, "P");
  EXPECT_TRUE(grew());
  bar.AppendItem(p, 50033, "Skip");
  EXPECT_TRUE(grew());
  bar.Check(50033, true);
  EXPECT_TRUE(grew());
  bar.Check(50033, true);  // already so
  EXPECT_FALSE(grew());
  bar.Check(50077, true);  // unknown id
  EXPECT_FALSE(grew());
  bar.Enable(50033, false);
  EXPECT_TRUE(grew());
  bar.RemoveItem(50077);
  EXPECT_FALSE(grew());
  bar.RemoveItem(50033);
  EXPECT_TRUE(grew());
  // Redraw raises the revision though no entry changed.
  bar.Redraw();
  EXPECT_TRUE(grew());
}

TEST(MenuModel, ShownTextDropsMarksAndFindsTheMnemonic) {
  struct Case {
    const char* name;
    std::string text;
    std::string shown;
    // A byte index into the shown text, not a character count: two double-byte characters and a
    // bracket put V at 5. In "&&&X" the first pair shows as one byte, so X is at 1. Without a
    // mnemonic it is -1.
    int mnemonic;
  };
  const std::vector<Case> cases = {
      {"plain", "Quit", "Quit", -1},
      {"half-width kana then the mark", "\xCC\xA7\xB2\xD9(&F)", "\xCC\xA7\xB2\xD9(F)", 5},
      {"mark first", "&Load", "Load", 0},
      {"double mark shows one", "A&&B", "A&B", -1},
      {"double mark then a mark", "&&&X", "&X", 1},
      {"first mark wins", "&A&B", "AB", 0},
      {"lone mark at the end", "End&", "End", -1},
      {"mark on a double-byte character", "&\x82\xA0", "\x82\xA0", 0},
      // 0x26 after a lead byte is that character's second byte, not a mark.
      {"trail byte 0x26 is no mark", "\x81&X", "\x81&X", -1},
      // The 0x5C trail byte of 表 stays with its lead byte.
      {"trail byte 0x5C", "\x95\x5C\x8E\xA6(&V)", "\x95\x5C\x8E\xA6(V)", 5},
      {"empty", "", "", -1},
  };
  for (const Case& c : cases) {
    // 42 is no expected result in the table, so a call that leaves the index unwritten fails.
    int mnemonic = 42;
    EXPECT_EQ(MenuModel::ShownText(c.text, &mnemonic), c.shown) << c.name;
    EXPECT_EQ(mnemonic, c.mnemonic) << c.name;
  }
  EXPECT_EQ(MenuModel::ShownText("&Save"), "Save");  // the index is optional
}

}  // namespace
}  // namespace hestrel::platform
