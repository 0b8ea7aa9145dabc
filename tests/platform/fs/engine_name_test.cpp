// The engine-name walks, above all on names whose double-byte characters end
// in the byte of "\" and names that end in a lone lead byte.
#include "platform/fs/engine_name.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace hestrel::platform {
namespace {

// 表 and ソ have 0x5C ('\') as their trail byte, ア has 0x41 ('A').
const std::string kHyo = "\x95\x5C";
const std::string kSo = "\x83\x5C";
const std::string kA = "\x83\x41";

constexpr size_t kNone = std::string::npos;

TEST(EngineName, PartsOfNames) {
  struct Case {
    std::string name, folder, last, extension, lowerExtension;
    size_t lastDot;
    bool endsWithSeparator;
    std::optional<std::string> parent;
  };
  const Case cases[] = {
      {"G:\\folder\\name.Ext", "G:\\folder\\", "name.Ext", "Ext", "ext", 14, false, "G:\\folder\\"},
      {"G:\\folder\\", "G:\\folder\\", "", "", "", kNone, true, "G:\\"},
      {"G:\\a\\b\\", "G:\\a\\b\\", "", "", "", kNone, true, "G:\\a\\"},
      {"G:\\", "G:\\", "", "", "", kNone, true, std::nullopt},
      {"\\", "\\", "", "", "", kNone, true, std::nullopt},
      {"name.txt", "", "name.txt", "txt", "txt", 4, false, ""},
      {"", "", "", "", "", kNone, false, ""},
      {"a/b\\c.Hsn", "a/b\\", "c.Hsn", "Hsn", "hsn", 5, false, "a/b\\"},
      {"a.b.HSE", "", "a.b.HSE", "HSE", "hse", 3, false, ""},
      {"name.", "", "name.", "", "", 4, false, ""},
      // A dot in a folder is no extension of the name.
      {"dir.x\\name", "dir.x\\", "name", "", "", 3, false, "dir.x\\"},
      // 表 ends in 0x5C and is one character, never a separator.
      {kHyo, "", kHyo, "", "", kNone, false, ""},
      {"G:\\" + kHyo, "G:\\", kHyo, "", "", kNone, false, "G:\\"},
      {"G:\\" + kHyo + "\\", "G:\\" + kHyo + "\\", "", "", "", kNone, true, "G:\\"},
      {kSo + "\\a." + kA + "B", kSo + "\\", "a." + kA + "B", kA + "B", kA + "b", 4, false,
       kSo + "\\"},
      {"dir\\" + kHyo + ".TXT", "dir\\", kHyo + ".TXT", "TXT", "txt", 6, false, "dir\\"},
      // A lead byte at the very end stands alone; it does not take the end.
      {"a\\b.TX\x95", "a\\", "b.TX\x95", "TX\x95", "tx\x95", 3, false, "a\\"},
      {"a\\\x95", "a\\", "\x95", "", "", kNone, false, "a\\"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.name));
    const EngineName n(c.name);
    EXPECT_EQ(n.Text(), c.name);
    EXPECT_EQ(n.Folder(), c.folder);
    EXPECT_EQ(n.LastComponent(), c.last);
    EXPECT_EQ(n.Extension(), c.extension);
    EXPECT_EQ(n.HasExtension(), c.lastDot != kNone && c.lastDot >= c.folder.size());
    EXPECT_EQ(n.LowerExtension(), c.lowerExtension);
    EXPECT_EQ(n.LastDot(), c.lastDot);
    EXPECT_EQ(n.EndsWithSeparator(), c.endsWithSeparator);
    const std::optional<std::string_view> parent = n.Parent();
    EXPECT_EQ(parent.has_value(), c.parent.has_value());
    if (parent && c.parent) {
      EXPECT_EQ(*parent, *c.parent);
    }
  }
}

TEST(EngineName, FindSeparatorStepsOverTrailBytes) {
  struct Case {
    std::string name;
    size_t from, found;
  } cases[] = {
      {kHyo + "\\x", 0, 2}, {kSo + kHyo, 0, kNone}, {"a\\b/c", 2, 3},
      {"a\\b", 2, kNone},   {"\x95", 0, kNone},      {"", 0, kNone},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.name));
    EXPECT_EQ(FindSeparator(c.name, c.from), c.found);
  }
}

TEST(EngineName, JoinAddsASeparatorOnlyWhereNoneEndsTheFolder) {
  struct Case {
    std::string folder, name, joined;
  } cases[] = {
      {"W:\\HSK", "a.ini", "W:\\HSK\\a.ini"},
      {"W:\\HSK\\", "a.ini", "W:\\HSK\\a.ini"},
      {"a/", "b", "a/b"},
      {"", "b", "b"},
      {"G:\\" + kHyo, "b", "G:\\" + kHyo + "\\b"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.folder));
    EXPECT_EQ(JoinName(c.folder, c.name), c.joined);
  }
}

TEST(EngineName, CaseFoldsSingleByteLettersOnly) {
  struct Case {
    std::string a, b;
    bool equal;
  } cases[] = {
      {"Data\\BG01.bmp", "DATA\\bg01.BMP", true},
      {"a", "ab", false},
      {kA + "B", kA + "b", true},
      // 0x83 0x61 is another character than ア: trail bytes match exactly.
      {kA, "\x83\x61", false},
      {kHyo + "X", kHyo + "x", true},
      {"\x95", "\x95", true},
      // Only letters fold, not the bytes 0x20 away from other signs.
      {"[", "{", false},
      {"@", "`", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.a) + " " + testing::PrintToString(c.b));
    EXPECT_EQ(EqualNoCase(c.a, c.b), c.equal);
    EXPECT_EQ(EqualNoCase(c.b, c.a), c.equal);
  }

  struct Lower {
    std::string in, out;
  } lowers[] = {
      {"ABC.TXT", "abc.txt"},
      {kA + "B", kA + "b"},
      {kHyo + "A", kHyo + "a"},
      {"Z\x95", "z\x95"},
  };
  for (const Lower& l : lowers) {
    std::string s = l.in;
    LowerAscii(s);
    EXPECT_EQ(s, l.out) << testing::PrintToString(l.in);
  }
}

}  // namespace
}  // namespace hestrel::platform
