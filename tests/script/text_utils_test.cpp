/*
 * Table-driven checks of parsers for numbers, colours and quoted values, and of helpers that take
 * paths apart. The parsers return a pointer to where they stopped, which the tests turn into a
 * byte count or the remaining text, and pass the value back through an out parameter. The path
 * helpers work on Shift-JIS strings.
 */
#include "script/text_utils.h"

#include <gtest/gtest.h>

#include <string>

namespace hestrel {
namespace {

TEST(ParseDecimalInt, SkipsBlanksBetweenDigitsAndStoresOnlyWhenADigitWasRead) {
  struct Case {
    const char* text;
    int32_t want;        // out after the call, starting from -7
    size_t stoppedAt;    // bytes read
  } cases[] = {
      {"123", 123, 3},  {" 1 2 3x", 123, 6}, {"42,5", 42, 2},
      {"x1", -7, 0},    {"", -7, 0},         {"   ", -7, 3},
  };
  for (const Case& c : cases) {
    // -7 marks an untouched result. Three blanks move the end on by 3 yet store nothing, so the
    // returned pointer alone does not tell whether a number was found.
    int32_t out = -7;
    const char* end = ParseDecimalInt(c.text, out);
    EXPECT_EQ(out, c.want) << c.text;
    EXPECT_EQ(static_cast<size_t>(end - c.text), c.stoppedAt) << c.text;
  }
}

TEST(ParseHexColour, SixDigitsInEitherOrder) {
  struct Case {
    const char* text;
    bool stored;
    uint32_t rgb, colorRef;
    size_t stoppedAt;
  } cases[] = {
      {"ff 00 80", true, 0xFF0080, 0x8000FF, 8},
      {"  FF0080", true, 0xFF0080, 0x8000FF, 8},
      {"f f 0 0 8 0;", true, 0xFF0080, 0x8000FF, 11},
      {"123456789", true, 0x123456, 0x563412, 6},  // stops after the third pair
      {"ff00", false, 0, 0, 4},
      {"ff00zz", false, 0, 0, 4},
      {"\tff0080", false, 0, 0, 0},  // a tab is not a blank
  };
  for (const Case& c : cases) {
    // Both calls read the same digits, but the second stores red in the low byte: FF0080 becomes
    // 0x8000FF. With fewer than three full pairs, 0xDEAD stays in place.
    uint32_t rgb = 0xDEAD, ref = 0xDEAD;
    const char* end = ParseHexRGB(c.text, rgb);
    ParseHexColorRef(c.text, ref);
    EXPECT_EQ(rgb, c.stored ? c.rgb : 0xDEAD) << c.text;
    EXPECT_EQ(ref, c.stored ? c.colorRef : 0xDEAD) << c.text;
    EXPECT_EQ(static_cast<size_t>(end - c.text), c.stoppedAt) << c.text;
  }
}

TEST(ParseQuotedValue, JoinsQuotedPiecesUpToAComma) {
  struct Case {
    std::string text, want, rest;
  } cases[] = {
      {"\"a\"\"b\"", "a\"b", ""},
      {"\"a,b\",c", "a,b", ",c"},
      {"noquotes,x", "", ",x"},
      {"\"x\" junk \"y\",z", "xy", ",z"},
      {"\"open, end", "open, end", ""},
      {"", "", ""},
  };
  for (const Case& c : cases) {
    std::string out = "old";
    // The returned pointer stands on the comma, not past it. An unclosed quote runs to the end of
    // the text and takes its comma along.
    const char* end = ParseQuotedValue(c.text.data(), c.text.data() + c.text.size(), out);
    EXPECT_EQ(out, c.want) << c.text;
    EXPECT_EQ(std::string(end, c.text.data() + c.text.size()), c.rest) << c.text;
  }
}

TEST(PathParts, StepOverDoubleByteCharacters) {
  struct Case {
    std::string path, folder, stripped, extension;
  } cases[] = {
      {"a.txt", "", "a.", "txt"},
      {"data.d\\Anim.HAN", "data.d\\", "data.d\\Anim.", "han"},
      {"dir.x\\name", "dir.x\\", "dir.", ""},
      {"a\\b/c.Hsn", "a\\b/", "a\\b/c.", "hsn"},
      {"name", "", "name", ""},
      // 0x95 0x5C is one character whose trail byte is a backslash.
      {"dir\\\x95\x5C.TXT", "dir\\", "dir\\\x95\x5C.", "txt"},
      {"\x95\x5C", "", "\x95\x5C", ""},
      {"\x83\x5C\\a.\x83\x41" "B", "\x83\x5C\\", "\x83\x5C\\a.", "\x83\x41" "b"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(GetFolderPart(c.path), c.folder) << c.path;
    EXPECT_EQ(StripExtension(c.path), c.stripped) << c.path;
    // Only single-byte letters are lowered: in 0x83 0x41 the trail byte equals 'A' and must stay,
    // while the B after it becomes b.
    EXPECT_EQ(GetLowerExtension(c.path), c.extension) << c.path;
  }
}

}  // namespace
}  // namespace hestrel
