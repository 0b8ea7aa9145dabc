#include "script/data_table.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/texts.h"
#include "datafile/temp_game.h"
#include "platform/app/errlog.h"

namespace hestrel {
namespace {

constexpr FixedPoint k1 = kFixedOne;

// Number and string tables over several lines, a character table with a
// double-byte character ("■" 81 A1) and a repeated "#", and grid rows.
const char kGrid[] =
    "; tables\r\n"
    "#DT0=1,2.5\r\n"
    "#DT1=10,20\r\n"
    "#DT0=-3\r\n"
    "$DT5=\"a\",\"b\"\r\n"
    "$DT9=\"z\"\r\n"
    "$DVL=\".\",\"#x\"\r\n"
    "$DVL=\"\x81\xA1\x81\xA0\",\"@\",\"#\"\r\n"
    "#DVN=0,1\r\n"
    "#DVN=2.5,-1,9\r\n"
    ">#.#\r\n"
    "not a row >#\r\n"
    " >#\r\n"
    ">\r\n"
    ">\x81\xA1.\x81\xA0\r\n"  // "□" 81 A0 shares the lead byte of "■" only
    ">@?\x81#\r\n";           // a lead byte takes the "#" after it

class DataTable : public test_tools::TempGame {
 protected:
  void SetUp() override {
    TempGame::SetUp();
    platform::ErrorLog::Clear();
    Put("dt/grid.dat", kGrid);
  }
  void TearDown() override {
    platform::ErrorLog::Clear();
    TempGame::TearDown();
  }
  std::vector<FixedPoint> Numbers() {
    std::vector<FixedPoint> out;
    FixedPoint v = 0;
    while (table_.NextNumber(v)) out.push_back(v);
    return out;
  }
  std::vector<std::string> Strings() {
    std::vector<std::string> out;
    std::string s;
    while (table_.NextString(s)) out.push_back(s);
    return out;
  }
  std::vector<std::string> Unknowns(size_t count, const std::string& name) {
    return std::vector<std::string>(count, name + kUnknownGridCharacter);
  }

  HDataTableFile table_;
};

TEST_F(DataTable, TablesReadTheirValuesInFileOrder) {
  struct Case {
    int table;
    std::vector<FixedPoint> numbers;
    std::vector<std::string> strings;
  };
  const std::vector<Case> cases = {
      {0, {1 * k1, 25 * k1 / 10, -3 * k1}, {}},
      {1, {10 * k1, 20 * k1}, {}},
      {3, {}, {}},  // no such key
      {5, {}, {"a", "b"}},
      {9, {}, {"z"}},
      {6, {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.table);
    table_.SelectTable("dt\\grid.dat", c.table);
    if (c.table < 5) {
      EXPECT_EQ(Numbers(), c.numbers);
      FixedPoint v = 7;
      EXPECT_FALSE(table_.NextNumber(v));
      EXPECT_EQ(v, 0);
    } else {
      EXPECT_EQ(Strings(), c.strings);
      std::string s = "old";
      EXPECT_FALSE(table_.NextString(s));
      EXPECT_EQ(s, "");
    }
  }
}

TEST_F(DataTable, TheSameNameIsNotReadAgainAndReselectsFromTheStart) {
  table_.SelectTable("dt\\grid.dat", 1);
  FixedPoint v = 0;
  ASSERT_TRUE(table_.NextNumber(v));
  EXPECT_EQ(v, 10 * k1);

  Put("dt/grid.dat", "#DT1=99\r\n>#\r\n");
  table_.SelectTable("dt\\grid.dat", 1);
  EXPECT_EQ(Numbers(), (std::vector<FixedPoint>{10 * k1, 20 * k1}));

  // A table outside 0..9 leaves the reading where it was.
  for (int outside : {10, -1}) {
    SCOPED_TRACE(outside);
    table_.SelectTable("dt\\grid.dat", 1);
    ASSERT_TRUE(table_.NextNumber(v));
    table_.SelectTable("dt\\grid.dat", outside);
    ASSERT_TRUE(table_.NextNumber(v));
    EXPECT_EQ(v, 20 * k1);
  }

  // The translation shares the file loaded for the tables.
  std::vector<FixedPoint> grid;
  table_.TranslateArray("dt\\grid.dat", grid);
  EXPECT_EQ(grid.size(), 6u);

  // Another name loads its file; coming back reads the new contents.
  table_.SelectTable("dt\\other.dat", 1);
  EXPECT_EQ(Numbers(), (std::vector<FixedPoint>{}));
  table_.SelectTable("dt\\grid.dat", 1);
  EXPECT_EQ(Numbers(), (std::vector<FixedPoint>{99 * k1}));
}

TEST_F(DataTable, GridRowsAreTranslatedThroughTheCharacterTable) {
  std::vector<FixedPoint> out = {42};
  table_.TranslateArray("dt\\grid.dat", out);
  EXPECT_EQ(out, (std::vector<FixedPoint>{
                     1 * k1, 0, 1 * k1,  // >#.#
                     25 * k1 / 10, 0,    // ■ . and the unknown □
                     -1 * k1,            // @, the unknown ? and the unknown pair 81 "#"
                 }));
  EXPECT_EQ(platform::ErrorLog::History(), Unknowns(3, "dt\\grid.dat"));

  // Translating again gives the same rows: the key readings start over.
  table_.TranslateArray("dt\\grid.dat", out);
  EXPECT_EQ(out.size(), 6u);
}

TEST_F(DataTable, CharactersWithoutANumberAreWorthZero) {
  Put("short.dat", "$DVL=\".\",\"#\",\"\",\"+\"\r\n#DVN=5,6,7\r\n>#.+\r\n>\r\n>.#\r\n");
  std::vector<FixedPoint> out;
  table_.TranslateArray("short.dat", out);
  // The empty string holds its place (7) but matches nothing.
  EXPECT_EQ(out, (std::vector<FixedPoint>{6 * k1, 5 * k1, 0, 5 * k1, 6 * k1}));
  EXPECT_TRUE(platform::ErrorLog::History().empty());
}

TEST_F(DataTable, LongRowsAreCutAtTheirFirst999Bytes) {
  std::string file = "$DVL=\".\",\"#\",\"\x81\xA1\"\r\n#DVN=0,1,2\r\n>";
  file.append(1200, '#');
  file += "\r\n>";
  // The double-byte character straddles the cut: its lead byte is the
  // 999th byte of the row and its trail byte is cut off, so what is left is
  // an unknown one-byte character, and the walk ends there.
  file.append(997, '.');
  file += "\x81\xA1#\r\n";
  Put("long.dat", file);
  std::vector<FixedPoint> out;
  table_.TranslateArray("long.dat", out);
  ASSERT_EQ(out.size(), 998u + 997u);
  EXPECT_EQ(out[997], k1);
  EXPECT_EQ(out[998], 0);
  EXPECT_EQ(out.back(), 0);
  EXPECT_EQ(platform::ErrorLog::History(), Unknowns(1, "long.dat"));
}

TEST_F(DataTable, AFileThatCannotBeReadGivesNothing) {
  table_.SelectTable("missing.dat", 0);
  FixedPoint v = 7;
  EXPECT_FALSE(table_.NextNumber(v));
  EXPECT_EQ(v, 0);
  table_.SelectTable("missing.dat", 5);
  std::string s = "old";
  EXPECT_FALSE(table_.NextString(s));
  EXPECT_EQ(s, "");
  std::vector<FixedPoint> out = {1, 2};
  table_.TranslateArray("missing.dat", out);
  EXPECT_TRUE(out.empty());

  // The failed name is remembered: the file is not looked for again until
  // another name has been loaded.
  Put("missing.dat", "#DT0=4\r\n");
  table_.SelectTable("missing.dat", 0);
  EXPECT_FALSE(table_.NextNumber(v));
  table_.SelectTable("dt\\grid.dat", 0);
  table_.SelectTable("missing.dat", 0);
  EXPECT_EQ(Numbers(), (std::vector<FixedPoint>{4 * k1}));
}

}  // namespace
}  // namespace hestrel
