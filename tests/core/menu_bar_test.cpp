/*
 * Checks how a menu definition, built in or read from a game file, becomes the window's menu bar,
 * and how the engine's commands then act on that bar. HMenuBar::Load fills a flat list of texts
 * and numbers, and Build turns that list into nested pop-ups on the platform's recording bar,
 * where an item's command id is 50000 plus its number. The command tests build the full menu
 * first, then call the engine and look at the recorded checks, grey states, opened targets,
 * message boxes and error log. Each test gets its own headless platform, so Load has to come
 * before Build within the test itself.
 */
#include "core/menu_bar.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "core/game_system.h"
#include "datafile/temp_game.h"
#include "platform/app/errlog.h"
#include "platform/headless/headless.h"
#include "platform/headless/headless_menu.h"
#include "platform/text/sjis.h"

namespace hestrel {
namespace {

using platform::MenuEntry;
using platform::headless::RecordingMenuBar;
using platform::headless::RecordingShell;

// (UTF-8 text, number), in the order of the definition.
using ItemList = std::vector<std::pair<std::string, int32_t>>;

// The structure is carried by the text alone: an entry without a leading dot opens a top-level
// menu, a dotted one belongs to the menu above it, and a lone "." is a separator. Pop-ups and
// separators have number 0. Item 33 is the one HasSkipItem looks for, so this list must keep it.
const ItemList kFullMenu = {
    {"ﾌｧｲﾙ(&F)", 0},          {".ﾛｰﾄﾞ(&L)", 11},          {".ｾｰﾌﾞ(&L)", 12},
    {".", 0},                 {".終了(&Q)", 13},          {"画面表示(&V)", 0},
    {".ｳｨﾝﾄﾞｳ(&W)", 22},      {".ﾌﾙｽｸﾘｰﾝ(&F)", 23},       {"文字表示(&M)", 0},
    {".表示速度(&S)...", 31}, {".ﾌｫﾝﾄ(&F)...", 32},       {".", 0},
    {".既読ﾒｯｾｰｼﾞをｽｷｯﾌﾟ(&P)", 33}, {".ﾒｯｾｰｼﾞの早送り(&N)", 34}, {".ﾒｯｾｰｼﾞの巻戻し(&R)", 35},
    {"ｻｳﾝﾄﾞ(&S)", 0},         {".ﾎﾞﾘｭｰﾑ(&V)...", 41},     {".CD再生ﾄﾞﾗｲﾌﾞ(&D)", 42},
    {"ﾍﾙﾌﾟ(&H)", 0},          {".ﾍﾙﾌﾟ(&H)", 51},          {".", 0},
    {".ﾎｰﾑﾍﾟｰｼﾞを表示(&U)", 52}, {".ﾊﾞｰｼﾞｮﾝ情報(&U)", 53}, {".", 0},
    {".ｼｽﾃﾑのﾊﾞｰｼﾞｮﾝ(&S)", 54},
};

// The same numbers as in the full list, with loading, saving, the text display menu and the home
// page left out. As 33 is absent, HasSkipItem is false for this menu.
const ItemList kReducedMenu = {
    {"ﾌｧｲﾙ(&F)", 0},     {".終了(&Q)", 13},      {"画面表示(&V)", 0},    {".ｳｨﾝﾄﾞｳ(&W)", 22},
    {".ﾌﾙｽｸﾘｰﾝ(&F)", 23}, {"ｻｳﾝﾄﾞ(&S)", 0},      {".ﾎﾞﾘｭｰﾑ(&V)...", 41}, {".CD再生ﾄﾞﾗｲﾌﾞ(&D)", 42},
    {"ﾍﾙﾌﾟ(&H)", 0},     {".ﾍﾙﾌﾟ(&H)", 51},      {".", 0},               {".ﾊﾞｰｼﾞｮﾝ情報(&U)", 53},
    {".ｼｽﾃﾑのﾊﾞｰｼﾞｮﾝ(&S)", 54},
};

// Expected texts are written in UTF-8 here but HMenuBar holds Shift-JIS, so they are converted
// before comparing. A text that can't be converted fails the test at this point and names itself,
// instead of showing up later as a puzzling mismatch.
std::string Sjis(const std::string& utf8) {
  bool ok = false;
  std::string s = platform::Utf8ToSjis(utf8, &ok);
  EXPECT_TRUE(ok) << utf8;
  return s;
}

// The bar in UTF-8, one line per entry: "P text", "C id text" or "-", items
// indented under their pop-up.
std::vector<std::string> Outline(const std::vector<MenuEntry>& entries, const std::string& indent = "") {
  std::vector<std::string> out;
  // Works depth first: a pop-up's own line is pushed before the lines of its items, so the outline
  // reads in the order of the bar. The kind that is neither pop-up nor command is written as the
  // separator, without id or text.
  for (const MenuEntry& e : entries) {
    const std::string text = platform::SjisToUtf8(e.text);
    if (e.kind == MenuEntry::kPopup) {
      out.push_back(indent + "P " + text);
      // Each level adds two spaces, so an item that landed under the wrong pop-up, or at top
      // level, changes the outline even when its text and id are right.
      const auto inner = Outline(e.items, indent + "  ");
      out.insert(out.end(), inner.begin(), inner.end());
    } else if (e.kind == MenuEntry::kCommand) {
      out.push_back(indent + "C " + std::to_string(e.id) + " " + text);
    } else {
      out.push_back(indent + "-");
    }
  }
  return out;
}

// A fresh headless platform with its recording bar and shell.
class MenuTest : public test_tools::TempGame {
 protected:
  // Both accessors look the recorder up through scope_ on each call and dereference it unchecked,
  // so they can't be used once a test has reset the menu bar.
  RecordingMenuBar& Bar() { return *platform::headless::RecordingMenuBarOf(scope_.get()); }
  RecordingShell& Shell() { return *platform::headless::RecordingShellOf(scope_.get()); }
  // The definition file's lines joined with CR LF.
  void PutDefinition(const std::string& name, const std::vector<std::string>& lines) {
    std::string bytes;
    // The last line gets its CR LF too, so a definition ends with a complete line.
    for (const std::string& line : lines) bytes += line + "\r\n";
    Put(name, bytes);
  }

  // Installs a fresh headless platform for each test, so redraw counts and opened targets start at
  // zero. It is a member of the derived class and is therefore destroyed before the temporary game
  // folder's own members.
  platform::ScopedPlatform scope_{platform::headless::MakeHeadless()};
};

TEST_F(MenuTest, BuiltInMenusAreTheirTextsAndNumbersByteForByte) {
  struct Case {
    const char* name;
    const ItemList* items;
    bool skipItem;
  };
  // ":Normal" selects the full built-in menu and an empty name the reduced one; neither reads a
  // file. The cases hold pointers to the namespace-level lists, which outlive the loop.
  for (const Case& c : {Case{":Normal", &kFullMenu, true}, Case{"", &kReducedMenu, false}}) {
    HMenuBar menu;
    menu.Load(c.name);
    // A size mismatch ends the test here, because the loop below indexes the menu's items by the
    // expected list's length.
    ASSERT_EQ(menu.Items().size(), c.items->size()) << c.name;
    for (size_t i = 0; i < c.items->size(); ++i) {
      EXPECT_EQ(menu.Items()[i].text, Sjis((*c.items)[i].first)) << c.name << " item " << i;
      EXPECT_EQ(menu.Items()[i].number, (*c.items)[i].second) << c.name << " item " << i;
    }
    EXPECT_EQ(menu.HasSkipItem(), c.skipItem) << c.name;
    EXPECT_EQ(menu.Description(), "") << c.name;
  }
  // A new menu holds the reduced one.
  EXPECT_EQ(HMenuBar().Items().size(), kReducedMenu.size());
}

TEST_F(MenuTest, FullMenuBuildsItsPopupsAroundThePlaceholderAndRemovesIt) {
  HMenuBar menu;
  menu.Load(":Normal");
  menu.Build();
  EXPECT_EQ(Outline(Bar().Bar()),
            (std::vector<std::string>{
                "P ﾌｧｲﾙ(&F)", "  C 50011 ﾛｰﾄﾞ(&L)", "  C 50012 ｾｰﾌﾞ(&L)", "  -", "  C 50013 終了(&Q)",
                "P 画面表示(&V)", "  C 50022 ｳｨﾝﾄﾞｳ(&W)", "  C 50023 ﾌﾙｽｸﾘｰﾝ(&F)",
                "P 文字表示(&M)", "  C 50031 表示速度(&S)...", "  C 50032 ﾌｫﾝﾄ(&F)...", "  -",
                "  C 50033 既読ﾒｯｾｰｼﾞをｽｷｯﾌﾟ(&P)", "  C 50034 ﾒｯｾｰｼﾞの早送り(&N)",
                "  C 50035 ﾒｯｾｰｼﾞの巻戻し(&R)",
                "P ｻｳﾝﾄﾞ(&S)", "  C 50041 ﾎﾞﾘｭｰﾑ(&V)...", "  C 50042 CD再生ﾄﾞﾗｲﾌﾞ(&D)",
                "P ﾍﾙﾌﾟ(&H)", "  C 50051 ﾍﾙﾌﾟ(&H)", "  -", "  C 50052 ﾎｰﾑﾍﾟｰｼﾞを表示(&U)",
                "  C 50053 ﾊﾞｰｼﾞｮﾝ情報(&U)", "  -", "  C 50054 ｼｽﾃﾑのﾊﾞｰｼﾞｮﾝ(&S)"}));
  // Build puts a placeholder entry on the bar while it works; finding none afterwards shows it was
  // taken off again.
  EXPECT_EQ(Bar().Find(platform::IMenuBar::kPlaceholderId), nullptr);
  // One redraw for the whole build, not one per entry.
  EXPECT_EQ(Bar().Redraws(), 1);
}

TEST_F(MenuTest, ReducedMenuBuildsItsFourPopups) {
  HMenuBar menu;
  menu.Load("");
  menu.Build();
  EXPECT_EQ(Outline(Bar().Bar()),
            (std::vector<std::string>{
                "P ﾌｧｲﾙ(&F)", "  C 50013 終了(&Q)", "P 画面表示(&V)", "  C 50022 ｳｨﾝﾄﾞｳ(&W)",
                "  C 50023 ﾌﾙｽｸﾘｰﾝ(&F)", "P ｻｳﾝﾄﾞ(&S)", "  C 50041 ﾎﾞﾘｭｰﾑ(&V)...",
                "  C 50042 CD再生ﾄﾞﾗｲﾌﾞ(&D)", "P ﾍﾙﾌﾟ(&H)", "  C 50051 ﾍﾙﾌﾟ(&H)", "  -",
                "  C 50053 ﾊﾞｰｼﾞｮﾝ情報(&U)", "  C 50054 ｼｽﾃﾑのﾊﾞｰｼﾞｮﾝ(&S)"}));
}

TEST_F(MenuTest, GameDefinitionFileBuildsAsWritten) {
  // The nine texts are spread over two $MNS lines, which append to one list, while #MNF gives
  // eight numbers matched by position: .Orphan 5, Game 0, .Start 61, "." 0, .Stop 62, Quit 13,
  // More 0, .Late 33. Nothing is left for .Later, so it gets 0.
  PutDefinition("menu/game.hmn",
                {"; a game's own menu",
                 "$MND=\"my menu\"",
                 "$MNS=\".Orphan\",\"Game\",\".Start\",\".\",\".Stop\"",
                 "$MNS=\"Quit\",\"More\",\".Late\",\".Later\"",
                 "#MNF=5,0,61,0,62,13,0,33"});
  HMenuBar menu;
  // The name uses a backslash, as a game would write it, and still finds the file put at
  // menu/game.hmn.
  menu.Load("menu\\game.hmn");
  EXPECT_EQ(menu.Description(), "my menu");
  ASSERT_EQ(menu.Items().size(), 9u);
  EXPECT_EQ(menu.Items()[0].number, 5);   // kept, but never shown
  EXPECT_EQ(menu.Items()[8].number, 0);   // past the numbers
  EXPECT_TRUE(menu.HasSkipItem());        // "Late" is 33
  menu.Build();
  // "Quit" has no dotted items after it, so it becomes a plain command on the bar itself, whereas
  // "Game" and "More" become pop-ups. "Later", with number 0, still becomes a command, with id
  // 50000.
  EXPECT_EQ(Outline(Bar().Bar()),
            (std::vector<std::string>{"P Game", "  C 50061 Start", "  -", "  C 50062 Stop",
                                      "C 50013 Quit", "P More", "  C 50033 Late",
                                      "  C 50000 Later"}));
  // "Orphan" is dotted but comes before the first top-level text, so there is no pop-up to hold it
  // and its id 50005 never reaches the bar.
  EXPECT_EQ(Bar().Find(50005), nullptr);

  // Loading again starts over: the built-in full menu, then a file without
  // the skip item.
  menu.Load(":Normal");
  EXPECT_TRUE(menu.HasSkipItem());
  // Two texts against four numbers: "Only" takes 0 and ".One" takes 61. Both 33s lie past the last
  // item, so they must not switch the skip item on, nor may the one from the full menu loaded just
  // before linger.
  PutDefinition("plain.hmn", {"$MNS=\"Only\",\".One\"", "#MNF=0,61,33,33"});
  menu.Load("plain.hmn");
  EXPECT_FALSE(menu.HasSkipItem());  // numbers past the last item are not read
  EXPECT_EQ(menu.Description(), "");
  ASSERT_EQ(menu.Items().size(), 2u);
}

TEST_F(MenuTest, GameItemsNumbered99OutliveThePlaceholder) {
  // Number 99 gives id 50099, used here once inside a pop-up and once at top level. Taking the
  // placeholder off after the build must not take either of these with it, even though they share
  // one id.
  PutDefinition("menu.hmn", {"$MNS=\"Game\",\".Ninety-nine\",\".Stop\",\"Bar\"", "#MNF=0,99,13,99"});
  HMenuBar menu;
  menu.Load("menu.hmn");
  menu.Build();
  EXPECT_EQ(Outline(Bar().Bar()), (std::vector<std::string>{"P Game", "  C 50099 Ninety-nine",
                                                            "  C 50013 Stop", "C 50099 Bar"}));
  EXPECT_TRUE(Bar().CanChoose(50099));
}

TEST_F(MenuTest, ManyTopLevelMenusAndLongTextsBuild) {
  // Both definition lines are grown side by side so texts and numbers stay paired: menu i adds
  // "Menu<i>" with 0 and ".Item" with 60 + i, so i = 11 gives number 71 and id 50071. The comma
  // goes before each pair except the first.
  std::string strings = "$MNS=", numbers = "#MNF=";
  for (int i = 0; i < 12; ++i) {
    strings += (i ? "," : "") + std::string("\"Menu") + std::to_string(i) + "\",\".Item\"";
    numbers += (i ? "," : "") + std::string("0,") + std::to_string(60 + i);
  }
  // A 400-character text must come through the definition parser and the build unshortened; its
  // leading dot is syntax and is not part of the text on the bar.
  const std::string longText(400, 'x');
  strings += ",\"Long\",\"." + longText + "\"";
  numbers += ",0,90";
  PutDefinition("big.hmn", {strings, numbers});
  HMenuBar menu;
  menu.Load("big.hmn");
  menu.Build();
  // Twelve numbered menus and "Long". The check stops the test on a mismatch because the loop
  // indexes the bar directly.
  ASSERT_EQ(Bar().Bar().size(), 13u);
  for (int i = 0; i < 12; ++i) {
    EXPECT_EQ(Bar().Bar()[i].text, "Menu" + std::to_string(i));
    ASSERT_EQ(Bar().Bar()[i].items.size(), 1u);
    EXPECT_EQ(Bar().Bar()[i].items[0].id, 50060 + i);
  }
  ASSERT_NE(Bar().Find(50090), nullptr);
  EXPECT_EQ(Bar().Find(50090)->text, longText);
}

TEST_F(MenuTest, MissingDefinitionFileGivesAnEmptyBar) {
  HMenuBar menu;
  // A file that can't be found leaves the list empty; Load does not fall back to the reduced menu
  // that a new HMenuBar starts with.
  menu.Load("nothing.hmn");
  EXPECT_TRUE(menu.Items().empty());
  EXPECT_FALSE(menu.HasSkipItem());
  menu.Build();
  EXPECT_TRUE(Bar().Bar().empty());  // the placeholder is gone too
  EXPECT_EQ(Bar().Redraws(), 1);
}

TEST_F(MenuTest, BuildWithoutAMenuBarDoesNothing) {
  // Takes the bar away before anything uses it, so Build and the engine's menu calls each meet a
  // platform without one.
  scope_.get().menuBar.reset();
  HMenuBar menu;
  menu.Load(":Normal");
  menu.Build();  // must not crash
  HGameSystem game;
  game.skip_read_text = true;
  game.UpdateMenuChecks(true);
  // The engine records the mark as shown even with no bar to draw it on, so its own state stays in
  // step with the flag.
  EXPECT_TRUE(game.shown_skip_mark);
  game.EnableHelpMenuItems(true, true);
}

// ---- The menu's commands on the engine ----

class MenuCommandTest : public MenuTest {
 protected:
  void SetUp() override {
    MenuTest::SetUp();
    // The HMenuBar can be a local: Build has copied the entries to the platform's bar, which is
    // what the engine's commands act on later. The log is cleared last so that each test counts
    // its own messages.
    HMenuBar menu;
    menu.Load(":Normal");
    menu.Build();
    platform::ErrorLog::Clear();
  }
  // Also false when the id isn't on the bar, so a false result alone doesn't prove that the item
  // exists.
  bool Checked(int id) { return Bar().Find(id) && Bar().Find(id)->checked; }

  HGameSystem game_;
};

TEST_F(MenuCommandTest, SkipMarkFollowsTheFlag) {
  game_.skip_read_text = true;
  game_.UpdateMenuChecks(true);
  EXPECT_TRUE(Checked(50033));
  EXPECT_TRUE(game_.shown_skip_mark);

  // The toggle flips the flag and updates the bar itself; no separate UpdateMenuChecks call is
  // needed.
  game_.TogglePassedSkip();
  EXPECT_FALSE(game_.skip_read_text);
  EXPECT_FALSE(Checked(50033));

  // The flag changed elsewhere (the script or the settings): the next
  // unforced update shows it.
  game_.skip_read_text = true;
  game_.UpdateMenuChecks(false);
  EXPECT_TRUE(Checked(50033));
  EXPECT_TRUE(game_.shown_skip_mark);

  // Unforced with nothing to change leaves the bar alone; forced sets it.
  Bar().Check(50033, false);
  // The unforced update compares skip_read_text with shown_skip_mark, not with the bar. Both are
  // true here, so the check removed behind the engine's back stays off until the forced update
  // below.
  game_.UpdateMenuChecks(false);
  EXPECT_FALSE(Checked(50033));
  game_.UpdateMenuChecks(true);
  EXPECT_TRUE(Checked(50033));
}

TEST_F(MenuCommandTest, HelpItemsGreyWithoutAHelpFileOrAnOpenableHomePage) {
  struct Case {
    bool helpFound;
    const char* homePage;
    bool help, homePageItem;
  };
  // In the last case the second argument is true, since the address isn't empty, yet the item must
  // be grey. The engine therefore also tests whether the address may be opened, beyond what the
  // caller passes.
  for (const Case& c : {Case{true, "https://example.org", true, true},
                        Case{false, "https://example.org", false, true},
                        Case{true, "", true, false},
                        Case{true, "file:///etc/passwd", true, false}}) {
    game_.home_page = c.homePage;
    game_.EnableHelpMenuItems(c.helpFound, !game_.home_page.empty());
    EXPECT_EQ(Bar().CanChoose(50051), c.help) << c.helpFound << " " << c.homePage;
    EXPECT_EQ(Bar().CanChoose(50052), c.homePageItem) << c.helpFound << " " << c.homePage;
  }
}

TEST_F(MenuCommandTest, HomePageOpensOnlyWebAddresses) {
  struct Case {
    std::string address;  // Shift-JIS
    bool opens;
  };
  // The scheme is accepted in either letter case and double-byte characters may appear in the
  // path, but other schemes, a single slash, a leading space and spaces or control characters
  // within the address are refused. The double-byte space literal is split before "b" because a
  // hex escape would otherwise swallow that letter as another digit.
  const std::vector<Case> cases = {
      {"https://example.org", true},
      {"http://x.y/a?b=c", true},
      {"HTTPS://EXAMPLE.ORG/", true},
      {"https://example.org/\x83\x51\x81\x5B\x83\x80", true},  // /ゲーム
      {"/usr/bin/xterm", false},
      {"file:///etc/passwd", false},
      {"-x", false},
      {"", false},
      {"https://a b", false},
      {"https://a\nb", false},
      {"https://a\tb", false},
      {"https://a\x7F", false},
      {"https://a\x81\x40" "b", false},  // an ideographic space
      {" https://example.org", false},
      {"javascript:alert(1)", false},
      {"https:/x", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.address);
    EXPECT_EQ(IsOpenableHomePage(c.address), c.opens);
    // Opened targets pile up over the cases, so each case compares with the count before its call.
    // The error log is cleared instead, which lets a refusal be checked as exactly one entry.
    const size_t before = Shell().Targets().size();
    platform::ErrorLog::Clear();
    game_.home_page = c.address;
    game_.OpenHomepage();
    if (c.opens) {
      ASSERT_EQ(Shell().Targets().size(), before + 1);
      // The shell receives UTF-8, while home_page holds Shift-JIS.
      EXPECT_EQ(Shell().Targets().back(), platform::SjisToUtf8(c.address));
      EXPECT_TRUE(platform::ErrorLog::History().empty());
    } else {
      EXPECT_EQ(Shell().Targets().size(), before);
      ASSERT_EQ(platform::ErrorLog::History().size(), 1u);
      EXPECT_NE(platform::ErrorLog::Last().find("refused"), std::string::npos);
    }
  }
}

TEST_F(MenuCommandTest, HelpFileOpensByItsAbsoluteHostPath) {
  Put("Block.htm", "<html></html>");
  // The engine's name differs in case, as a Windows-made game folder may.
  game_.help_path = "G:\\Block.HTM";
  game_.help_kind = HGameSystem::kHelpHtm;
  game_.OpenHelp();
  ASSERT_EQ(Shell().Targets().size(), 1u);
  const std::string target = Shell().Targets()[0];
  EXPECT_TRUE(std::filesystem::path(target).is_absolute()) << target;
  // Compares the files themselves, so the check holds even if the two paths are spelled
  // differently. The file name check that follows shows that the case found on disk is passed on,
  // not the engine's "Block.HTM".
  EXPECT_TRUE(std::filesystem::equivalent(target, Host("game/Block.htm"))) << target;
  EXPECT_EQ(std::filesystem::path(target).filename(), "Block.htm");

  // Without a help file, or with the Windows help viewer's kind, nothing
  // opens; the latter says why.
  game_.help_kind = HGameSystem::kHelpNone;
  game_.help_path.clear();
  game_.OpenHelp();
  game_.help_kind = HGameSystem::kHelpHlp;
  game_.help_path = "G:\\Block.HLP";
  game_.OpenHelp();
  // Still the one target from the first call, so neither of the two later calls opened anything.
  EXPECT_EQ(Shell().Targets().size(), 1u);
  EXPECT_EQ(platform::ErrorLog::Last(), "help viewer not available");
}

TEST_F(MenuCommandTest, HelpFileOnARelativeDriveRootStillOpensAbsolute) {
  Put("Block.txt", "help");
  const std::string cwd = std::filesystem::current_path().string();
  // The drive root set next is relative and resolves against the working directory, so the test
  // moves into the temporary folder first.
  std::filesystem::current_path(base_);
  platform::fs::SetDriveRoot('G', "game");
  game_.help_path = "G:\\Block.txt";
  game_.help_kind = HGameSystem::kHelpTxt;
  game_.OpenHelp();
  // Restored before the assertions, since a failed ASSERT leaves the test at once and later tests
  // would then run in the wrong directory. It also means a relative target would no longer resolve
  // from here.
  std::filesystem::current_path(cwd);
  ASSERT_EQ(Shell().Targets().size(), 1u);
  EXPECT_EQ(Shell().Targets()[0].front(), '/');
  EXPECT_TRUE(std::filesystem::equivalent(Shell().Targets()[0], Host("game/Block.txt")));
}

TEST_F(MenuCommandTest, SystemVersionBoxNamesTheRuntime) {
  // The cast holds because the fixture's platform comes from MakeHeadless.
  auto& box = static_cast<platform::headless::HeadlessPlatform&>(scope_.get()).recordingMessageBox();
  game_.ShowSystemVersion();
  ASSERT_EQ(box.Records().size(), 1u);
  EXPECT_EQ(box.Records()[0].captionUtf8, "システムバージョン");
  EXPECT_EQ(box.Records()[0].textUtf8, "Hestrel 0.1");
  EXPECT_EQ(box.Records()[0].buttons, platform::MbButtons::kOk);
}

}  // namespace
}  // namespace hestrel
