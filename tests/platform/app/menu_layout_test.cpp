// The menu bar's layout and navigation rules, with no backend: where the
// entries and pop-up items are drawn and where keys, letters and the mouse
// lead in an open menu.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/app/menu_layout.h"
#include "platform/app/menu_model.h"
#include "platform/app/test_menu.h"

namespace hestrel::platform {
namespace {

using namespace test_menu;
using Key = MenuTracker::Key;

TEST(MenuLayout, EntriesRunAlongTheStripAndPopupsHangBelowIt) {
  MenuModel m;
  BuildTestMenu(m);
  ASSERT_EQ(m.Bar().size(), 5u);
  // The numbers are the text height 18, the strip height 22 and the display width 640.
  // EightPerByte measures 8 pixels for each UTF-8 byte, which makes the expected positions below
  // exact.
  const MenuLayout l = LayOutMenu(m.Bar(), EightPerByte, 18, 22, 640);
  ASSERT_EQ(l.tops.size(), 5u);

  // "File(F)" is 7 bytes: 56 pixels of text and 7 either side.
  const MenuBox& file = l.tops[0].box;
  EXPECT_EQ(file.x0, 0);
  EXPECT_EQ(file.x1, 70);
  EXPECT_EQ(file.y0, 0);
  EXPECT_EQ(file.y1, 22);
  EXPECT_EQ(l.tops[1].box.x0, 70) << "each entry starts where the one before ends";
  EXPECT_EQ(l.tops[0].label.text, "File(F)");
  EXPECT_EQ(l.tops[0].label.x, 7);
  // (22 - 18) / 2 = 2.
  EXPECT_EQ(l.tops[0].label.y, 2) << "the text centred in the strip";
  EXPECT_TRUE(l.tops[4].box.Empty()) << "the placeholder has no text and is not drawn";

  // The underline sits under the mnemonic: "File(" before it, "F" itself.
  EXPECT_EQ(l.tops[0].label.underlineX0, 40);
  // Underline positions count from the start of the label, not of the strip: "File(" is 5 bytes,
  // so 40 to 48, with the label's own x of 7 left out.
  EXPECT_EQ(l.tops[0].label.underlineX1, 48);
  // The key is held in lower case although the label shows a capital F.
  EXPECT_EQ(l.tops[0].label.key, 'f');

  // File's pop-up: below the strip from the entry's left, items stacked, the
  // separator thinner than an item.
  const MenuLayout::Top& popup = l.tops[0];
  EXPECT_EQ(popup.popup.x0, 0);
  EXPECT_EQ(popup.popup.y0, 22);
  ASSERT_EQ(popup.items.size(), 4u);
  for (size_t i = 1; i < popup.items.size(); ++i) {
    EXPECT_EQ(popup.items[i].box.y0, popup.items[i - 1].box.y1) << i;
  }
  // Heights are only compared with each other and with the 18 pixels of text, so the padding of an
  // item can change without breaking the test.
  const float itemHeight = popup.items[0].box.y1 - popup.items[0].box.y0;
  const float separatorHeight = popup.items[2].box.y1 - popup.items[2].box.y0;
  EXPECT_GE(itemHeight, 18);
  EXPECT_LT(separatorHeight, itemHeight);
  // The pop-up's frame goes on a little below its last item.
  EXPECT_GT(popup.popup.y1, popup.items[3].box.y1);
  EXPECT_GT(popup.items[0].label.x, popup.items[0].box.x0) << "room for the check mark";

  // Hits: entries, items, and nothing on the rest of the strip or the placeholder.
  auto [fx, fy] = Centre(file);
  EXPECT_EQ(l.TopAt(fx, fy), 0);
  // One pixel past the last drawn entry. The placeholder follows there in the list, but its empty
  // box must not catch the hit.
  EXPECT_EQ(l.TopAt(l.tops[3].box.x1 + 1, 5), -1);
  // Below the 22 pixels of the strip no entry is hit, even when x is within one.
  EXPECT_EQ(l.TopAt(fx, 30), -1);
  auto [qx, qy] = Centre(popup.items[3].box);
  EXPECT_EQ(l.ItemAt(0, qx, qy), 3);
  // y = 5 lies in the strip, above the pop-up. The next two look below the items of another pop-up
  // and ask for entry 7 of a bar with five, which must give -1 rather than index past the end.
  EXPECT_EQ(l.ItemAt(0, qx, 5), -1);
  EXPECT_EQ(l.ItemAt(1, qx, qy + 200), -1);
  EXPECT_EQ(l.ItemAt(7, qx, qy), -1);
}

TEST(MenuLayout, PopupStaysOnTheDisplayAndTextsComeFromShiftJis) {
  MenuModel m;
  // "終了(&Q)" and "A&&B"
  const int p = m.InsertPopup(0, "\x8f\x49\x97\xb9(&Q)");
  // A doubled ampersand stands for a literal one and marks no mnemonic, so this item has key 0 and
  // an underline of no width.
  m.AppendItem(p, 1, "A&&B");
  const MenuLayout l = LayOutMenu(m.Bar(), EightPerByte, 18, 22, 60);
  EXPECT_EQ(l.tops[0].label.text, "終了(Q)");
  // Two kanji of three UTF-8 bytes each and "(" come before the mnemonic.
  EXPECT_EQ(l.tops[0].label.underlineX0, 56);
  EXPECT_EQ(l.tops[0].label.underlineX1, 64);
  EXPECT_EQ(l.tops[0].label.key, 'q');
  EXPECT_EQ(l.tops[0].items[0].label.text, "A&B");
  EXPECT_EQ(l.tops[0].items[0].label.key, 0);
  EXPECT_EQ(l.tops[0].items[0].label.underlineX1, l.tops[0].items[0].label.underlineX0);
  // Wider than the display: it starts at its left edge instead.
  EXPECT_EQ(l.tops[0].popup.x0, 0);

  MenuModel wide;
  wide.InsertPopup(0, "&Edit");
  const int last = wide.InsertPopup(1, "&Help");
  wide.AppendItem(last, 1, "&About");
  const MenuLayout w = LayOutMenu(wide.Bar(), EightPerByte, 18, 22, 150);
  // "Edit" is 4 bytes: 32 pixels of text and 7 either side give 46, where "Help" begins. Its
  // pop-up would begin there too, but is too wide for the 104 pixels left of the 150.
  EXPECT_EQ(w.tops[1].box.x0, 46);
  EXPECT_EQ(w.tops[1].popup.x1, 150) << "moved left to end at the display's edge";
}

// One step of the player's: a key, a letter or the mouse.
using Step = std::function<MenuTracker::Result(MenuTracker&, const MenuLayout&)>;

// Keys do not depend on where things are drawn, so the step ignores the layout; it takes one only
// to share the Step signature with the mouse steps.
Step Press(Key k) {
  return [k](MenuTracker& t, const MenuLayout&) { return t.OnKey(k); };
}
Step Type(char c) {
  return [c](MenuTracker& t, const MenuLayout&) { return t.OnChar(c); };
}
// Mouse steps at the centre of a top-level entry (item -1) or of an item.
enum class Mouse { kMove, kDown, kUp };
// The arguments are captured by value because the step runs long after this call has returned. The
// point is worked out from the layout at that time, and the pop-up aimed at need not be open.
Step At(Mouse what, int top, int item = -1) {
  return [=](MenuTracker& t, const MenuLayout& l) {
    const MenuLayout::Top& tp = l.tops[static_cast<size_t>(top)];
    auto [x, y] = Centre(item < 0 ? tp.box : tp.items[static_cast<size_t>(item)].box);
    if (what == Mouse::kMove) return t.OnMouseMove(x, y);
    return what == Mouse::kDown ? t.OnMouseDown(x, y) : t.OnMouseUp(x, y);
  };
}
// The point (600, 300) is far below the strip and clear of the pop-ups that the cases open on the
// 640 pixel wide display.
Step Outside(Mouse what) {
  return [=](MenuTracker& t, const MenuLayout&) {
    if (what == Mouse::kMove) return t.OnMouseMove(600, 300);
    return what == Mouse::kDown ? t.OnMouseDown(600, 300) : t.OnMouseUp(600, 300);
  };
}

TEST(MenuTracker, KeysLettersAndTheMouseLeadToCommands) {
  MenuModel m;
  BuildTestMenu(m);
  const MenuLayout l = LayOutMenu(m.Bar(), EightPerByte, 18, 22, 640);
  // kBar begins as the Alt key does, with the first entry highlighted; kNone begins with nothing
  // highlighted, as when the mouse opens the menu.
  enum Start { kBar, kNone };
  struct Case {
    const char* name;
    Start start;
    std::vector<Step> steps;
    bool done;
    // -1 when the menu closes without a choice or is still open.
    int command;
    // Each is -1 for none. Closing by a click outside, by Alt or by choosing an item does not
    // reset them, so such cases expect the position the menu closed at.
    int top, open, item;  // the state after the last step
  };
  // In the test menu, entry 0 holds kLoad, kLock, a separator and kQuit as items 0 to 3, the first
  // two sharing the letter l. Entry 1 has a greyed item 1 with the letter f, entry 2 is the
  // command kGo with no pop-up, and entry 4 is the placeholder. So Enter, Down, Down goes from
  // item 0 to 1 and then over the separator to 3, and Left from entry 0 passes 4 and lands on 3.
  const Case cases[] = {
      {"Alt highlights the first entry", kBar, {}, false, -1, 0, -1, -1},
      {"Enter drops the pop-up with its first item, Enter chooses it", kBar,
       {Press(Key::kEnter), Press(Key::kEnter)}, true, kLoad, 0, 0, 0},
      {"Right moves the dropped pop-up along", kBar,
       {Press(Key::kDown), Press(Key::kRight)}, false, -1, 1, 1, 0},
      {"Left wraps past the placeholder, nothing dropped", kBar, {Press(Key::kLeft)}, false, -1, 3,
       -1, -1},
      {"Down skips the separator and wraps", kBar,
       {Press(Key::kEnter), Press(Key::kDown), Press(Key::kDown)}, false, -1, 0, 0, 3},
      {"Down past the last item comes to the first", kBar,
       {Press(Key::kEnter), Press(Key::kUp), Press(Key::kDown)}, false, -1, 0, 0, 0},
      {"Up on the bar drops the pop-up at its last item", kBar, {Press(Key::kUp)}, false, -1, 0, 0,
       3},
      {"A greyed item is not chosen by Enter", kBar,
       {Press(Key::kRight), Press(Key::kDown), Press(Key::kDown), Press(Key::kEnter)}, false, -1,
       1, 1, 1},
      {"A greyed item's letter only highlights it", kBar,
       {Press(Key::kRight), Press(Key::kEnter), Type('f')}, false, -1, 1, 1, 1},
      {"A letter two items share moves between them", kBar,
       {Press(Key::kEnter), Type('l')}, false, -1, 0, 0, 1},
      {"... and back to the first", kBar, {Press(Key::kEnter), Type('l'), Type('l')}, false, -1,
       0, 0, 0},
      {"A letter of one item chooses it", kBar, {Press(Key::kEnter), Type('q')}, true, kQuit, 0, 0,
       3},
      {"An unknown letter does nothing", kBar, {Press(Key::kEnter), Type('z')}, false, -1, 0, 0, 0},
      {"Escape takes the pop-up up", kBar, {Press(Key::kEnter), Press(Key::kEscape)}, false, -1, 0,
       -1, -1},
      {"Escape on the bar leaves", kBar,
       {Press(Key::kEnter), Press(Key::kEscape), Press(Key::kEscape)}, true, -1, 0, -1, -1},
      {"Alt or F10 leaves at once", kBar, {Press(Key::kEnter), Press(Key::kMenuKey)}, true, -1, 0,
       0, 0},
      {"Enter on a command of the bar chooses it", kBar,
       {Press(Key::kRight), Press(Key::kRight), Press(Key::kEnter)}, true, kGo, 2, -1, -1},
      {"A letter on the bar drops its pop-up", kBar, {Type('v')}, false, -1, 1, 1, 0},
      {"A letter on the bar chooses its command", kBar, {Type('g')}, true, kGo, 2, -1, -1},
      {"A click drops a pop-up with nothing highlighted", kNone, {At(Mouse::kDown, 1)}, false, -1,
       1, 1, -1},
      {"Moving onto another entry drops its pop-up", kNone,
       {At(Mouse::kDown, 1), At(Mouse::kMove, 0), At(Mouse::kMove, 0, 3)}, false, -1, 0, 0, 3},
      {"Releasing over an item chooses it", kNone,
       {At(Mouse::kDown, 0), At(Mouse::kUp, 0), At(Mouse::kDown, 0, 3), At(Mouse::kUp, 0, 3)},
       true, kQuit, 0, 0, 3},
      {"Dragging from the entry to an item chooses it", kNone,
       {At(Mouse::kDown, 0), At(Mouse::kMove, 0, 1), At(Mouse::kUp, 0, 1)}, true, kLock, 0, 0, 1},
      {"The separator is no item", kNone,
       {At(Mouse::kDown, 0), At(Mouse::kMove, 0, 2), At(Mouse::kUp, 0, 2)}, false, -1, 0, 0, -1},
      {"Releasing over a greyed item chooses nothing", kNone,
       {At(Mouse::kDown, 1), At(Mouse::kUp, 1, 1)}, false, -1, 1, 1, 1},
      {"Moving off the pop-up drops the item highlight", kNone,
       {At(Mouse::kDown, 0), At(Mouse::kMove, 0, 1), Outside(Mouse::kMove)}, false, -1, 0, 0, -1},
      {"A click outside closes the menu", kNone, {At(Mouse::kDown, 0), Outside(Mouse::kDown)}, true,
       -1, 0, 0, -1},
      {"A click on the open entry closes the menu", kNone,
       {At(Mouse::kDown, 0), At(Mouse::kUp, 0), At(Mouse::kDown, 0)}, true, -1, 0, 0, -1},
      {"A click on a command of the bar chooses it", kNone,
       {At(Mouse::kDown, 0), At(Mouse::kDown, 2)}, true, kGo, 2, -1, -1},
  };
  for (const Case& c : cases) {
    // All the state the cases compare is in the tracker, so a fresh one per case is enough while
    // the menu and its layout are shared.
    MenuTracker t(m.Bar(), l);
    if (c.start == kBar) t.StartAtBar();
    // The first case has no steps and compares this value as it stands, so a default Result has to
    // mean not done and no command.
    MenuTracker::Result r;
    for (const Step& step : c.steps) {
      // A menu that closes early would make the remaining steps meaningless. Being fatal, this
      // check ends the whole test, and the cases after it do not run.
      ASSERT_FALSE(r.done) << c.name << ": a step after the menu closed";
      r = step(t, l);
    }
    EXPECT_EQ(r.done, c.done) << c.name;
    EXPECT_EQ(r.command, c.command) << c.name;
    EXPECT_EQ(t.Top(), c.top) << c.name;
    EXPECT_EQ(t.OpenPopup(), c.open) << c.name;
    EXPECT_EQ(t.Item(), c.item) << c.name;
  }
}

TEST(MenuTracker, AltWithALetterStartsAtThatEntry) {
  MenuModel m;
  BuildTestMenu(m);
  const MenuLayout l = LayOutMenu(m.Bar(), EightPerByte, 18, 22, 640);
  {
    MenuTracker t(m.Bar(), l);
    // Gives the same state as highlighting the bar and then typing v: the pop-up is down with its
    // first item highlighted.
    const MenuTracker::Result r = t.StartWithMnemonic('v');
    EXPECT_FALSE(r.done);
    EXPECT_EQ(t.OpenPopup(), 1);
    EXPECT_EQ(t.Item(), 0);
  }
  {
    MenuTracker t(m.Bar(), l);
    // The entry is a command without a pop-up, so the start itself already finishes the menu, and
    // the caller has to look at the result before sending any further step.
    const MenuTracker::Result r = t.StartWithMnemonic('g');
    EXPECT_TRUE(r.done);
    EXPECT_EQ(r.command, kGo);
  }
  {
    MenuTracker t(m.Bar(), l);
    // An unknown letter ends the menu here, whereas the same letter typed into an open menu leaves
    // it open. Only the command of -1 tells this end from a choice.
    const MenuTracker::Result r = t.StartWithMnemonic('z');
    EXPECT_TRUE(r.done) << "no entry has the letter";
    EXPECT_EQ(r.command, -1);
    EXPECT_EQ(t.Top(), -1);
  }
}

}  // namespace
}  // namespace hestrel::platform
