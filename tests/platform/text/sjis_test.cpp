#include "platform/text/sjis.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace hestrel::platform {
namespace {

using namespace std::string_literals;

TEST(Sjis, LeadBytesAreExactlyTheTwoRanges) {
  struct Case {
    unsigned char byte;
    bool lead;
  };
  const Case cases[] = {
      {0x00, false}, {0x5C, false}, {0x7F, false}, {0x80, false}, {0x81, true},
      {0x9F, true},  {0xA0, false}, {0xDF, false}, {0xE0, true},  {0xFC, true},
      {0xFD, false}, {0xFF, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "byte 0x" << std::hex << int(c.byte));
    EXPECT_EQ(IsLeadByte(c.byte), c.lead);
    EXPECT_EQ(IsLeadByte(static_cast<char>(c.byte)), c.lead);
  }
}

// The step lengths a scan takes through s, with each overload.
std::vector<size_t> StepsOf(std::string_view s) {
  std::vector<size_t> steps;
  for (size_t i = 0, n; (n = CharLength(s, i)) != 0; i += n) steps.push_back(n);
  return steps;
}
std::vector<size_t> StepsOf(const char* p) {
  std::vector<size_t> steps;
  for (size_t n; (n = CharLength(p)) != 0; p += n) steps.push_back(n);
  return steps;
}

TEST(Sjis, CharLengthKeepsPairsTogetherAndNeverStepsOverTheEnd) {
  struct Case {
    const char* what;
    std::string bytes;
    std::vector<size_t> viewSteps;
    std::vector<size_t> cStringSteps;  // stops at the first NUL
  };
  const Case cases[] = {
      // ソ is 0x83 0x5C: its trail byte is the backslash and must not be
      // taken for one; the real backslash after it is a character of its own.
      {"0x5C trail", "\x83\x5C\\x"s, {2, 1, 1}, {2, 1, 1}},
      {"lead byte at the end", "a\x83"s, {1, 1}, {1, 1}},
      {"lead byte followed by NUL", "\x83\0b"s, {1, 1, 1}, {1}},
      {"lone lead byte", "\x83"s, {1}, {1}},
      {"half-width kana are single", "\xB1\xDE\x82\xA0"s, {1, 1, 2}, {1, 1, 2}},
      {"empty", ""s, {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(StepsOf(std::string_view(c.bytes)), c.viewSteps);
    EXPECT_EQ(StepsOf(c.bytes.c_str()), c.cStringSteps);
  }
  EXPECT_EQ(CharLength(std::string_view("ab"), 2), 0u);
  EXPECT_EQ(CharLength(std::string_view("ab"), 7), 0u);
}

// "aソ表\能ｶﾞｷﾟｰ十 漢字、予①": ASCII, the 0x5C-trail characters ソ 表 能 十 予,
// a real backslash, half-width katakana with voiced marks and an NEC special.
const std::string kMixedSjis =
    "\x61\x83\x5C\x95\x5C\x5C\x94\x5C\xB6\xDE\xB7\xDF\xB0\x8F\x5C\x20\x8A\xBF\x8E\x9A\x81\x41"
    "\x97\x5C\x87\x40";
const std::string kMixedUtf8 = "aソ表\\能ｶﾞｷﾟｰ十 漢字、予①";
const std::u32string kMixedUtf32 = U"aソ表\\能ｶﾞｷﾟｰ十 漢字、予①";

TEST(Sjis, MixedTextRoundTripsThroughUtf8AndUtf32) {
  bool ok = false;
  EXPECT_EQ(SjisToUtf8(kMixedSjis, &ok), kMixedUtf8);
  EXPECT_TRUE(ok);
  ok = false;
  EXPECT_EQ(Utf8ToSjis(kMixedUtf8, &ok), kMixedSjis);
  EXPECT_TRUE(ok);
  ok = false;
  EXPECT_EQ(SjisToUtf32(kMixedSjis, &ok), kMixedUtf32);
  EXPECT_TRUE(ok);
  ok = false;
  EXPECT_EQ(Utf32ToSjis(kMixedUtf32, &ok), kMixedSjis);
  EXPECT_TRUE(ok);
}

TEST(Sjis, InvalidInputIsReplacedAndReported) {
  struct Case {
    const char* what;
    std::string sjis;
    std::string utf8;
    std::u32string utf32;
  };
  const Case fromSjis[] = {
      {"undefined single byte", "A\x80" "B"s, "A\uFFFDB", U"A\uFFFDB"},
      {"0xA0 and 0xFD", "\xA0\xFD"s, "\uFFFD\uFFFD", U"\uFFFD\uFFFD"},
      {"lead byte at the end", "A\x82"s, "A\uFFFD", U"A\uFFFD"},
      {"bad trail byte", "\x81\x20Z"s, "\uFFFD Z", U"\uFFFD Z"},
  };
  for (const Case& c : fromSjis) {
    SCOPED_TRACE(c.what);
    bool ok = true;
    EXPECT_EQ(SjisToUtf8(c.sjis, &ok), c.utf8);
    EXPECT_FALSE(ok);
    ok = true;
    EXPECT_EQ(SjisToUtf32(c.sjis, &ok), c.utf32);
    EXPECT_FALSE(ok);
  }

  bool ok = true;
  EXPECT_EQ(Utf8ToSjis("A\xED\x95\x9C" "B", &ok), "A?B");  // 한 has no CP932 code
  EXPECT_FALSE(ok);
  ok = true;
  EXPECT_EQ(Utf8ToSjis("A\xFF" "B", &ok), "A?B");  // not UTF-8
  EXPECT_FALSE(ok);
  ok = true;
  EXPECT_EQ(Utf32ToSjis(U"A\uD55CB", &ok), "A?B");
  EXPECT_FALSE(ok);
}

TEST(FullWidth, WidensEachSingleByteCharacter) {
  struct Case {
    const char* what;
    std::string in;
    std::string out;
  };
  const Case cases[] = {
      {"empty", ""s, ""s},
      {"space to U+3000", " "s, "\x81\x40"s},
      {"'!' to U+FF01", "!"s, "\x81\x49"s},
      {"'A' and 'z'", "Az"s, "\x82\x60\x82\x9A"s},
      {"'~' to U+FF5E", "~"s, "\x81\x60"s},
      {"digits", "0189"s, "\x82\x4F\x82\x50\x82\x57\x82\x58"s},
      // What glibc's CP932 gives for U+FF02, U+FF07, U+FF3C: the quotes go to
      // the IBM extension codes (not the NEC-selected 0xEEFC / 0xEEFB).
      {"'\"' to U+FF02", "\""s, "\xFA\x57"s},
      {"'\\'' to U+FF07", "'"s, "\xFA\x56"s},
      {"'\\\\' to U+FF3C", "\\"s, "\x81\x5F"s},
      {"kana アイウ", "\xB1\xB2\xB3"s, "\x83\x41\x83\x43\x83\x45"s},
      {"punctuation 。「」、・", "\xA1\xA2\xA3\xA4\xA5"s, "\x81\x42\x81\x75\x81\x76\x81\x41\x81\x45"s},
      {"ヲーンァッ", "\xA6\xB0\xDD\xA7\xAF"s, "\x83\x92\x81\x5B\x83\x93\x83\x40\x83\x62"s},
      // A voiced mark combines with the kana before it when a combined form exists.
      {"ｶﾞﾊﾟｳﾞﾄﾞﾎﾟﾊﾞ to ガパヴドポバ", "\xB6\xDE\xCA\xDF\xB3\xDE\xC4\xDE\xCE\xDF\xCA\xDE"s,
       "\x83\x4B\x83\x70\x83\x94\x83\x68\x83\x7C\x83\x6F"s},
      // Otherwise it stands alone as ゛ or ゜.
      {"ｱﾞｶﾟﾞﾟﾞﾞ to ア゛カ゜゛゜゛゛", "\xB1\xDE\xB6\xDF\xDE\xDF\xDE\xDE"s,
       "\x83\x41\x81\x4A\x83\x4A\x81\x4B\x81\x4A\x81\x4B\x81\x4A\x81\x4A"s},
      {"a mark after a letter", "A\xDE"s, "\x82\x60\x81\x4A"s},
      {"double-byte characters pass", "\x83\x5C" "A\x82\xA0"s, "\x83\x5C\x82\x60\x82\xA0"s},
      // Kept as they are, not re-encoded to the IBM code 0xFA57 of the same character.
      {"NEC-selected code kept", "\xEE\xFC"s, "\xEE\xFC"s},
      {"control bytes kept", "\t\n\r\x1F\x7F"s, "\t\n\r\x1F\x7F"s},
      {"controls between letters", "A\tB\0C"s, "\x82\x60\t\x82\x61\0\x82\x62"s},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string out = "stale";
    EXPECT_TRUE(ToFullWidth(c.in, out));
    EXPECT_EQ(out, c.out);
  }
}

TEST(FullWidth, CoversAllOfPrintableAsciiAndHalfWidthKatakana) {
  std::string ascii;
  std::u32string wide;
  for (char32_t c = 0x21; c <= 0x7E; ++c) {
    ascii.push_back(static_cast<char>(c));
    wide.push_back(0xFF01 + (c - 0x21));
  }
  std::string out;
  ASSERT_TRUE(ToFullWidth(ascii, out));
  EXPECT_EQ(SjisToUtf32(out), wide);

  std::string kana;
  for (int c = 0xA1; c <= 0xDF; ++c) kana.push_back(static_cast<char>(c));
  ASSERT_TRUE(ToFullWidth(kana, out));
  EXPECT_EQ(SjisToUtf8(out),
            "。「」、・ヲァィゥェォャュョッーアイウエオカキクケコサシスセソタチツテトナニヌネノ"
            "ハヒフヘホマミムメモヤユヨラリルレロワン゛゜");
}

TEST(FullWidth, RejectsTextThatIsNotShiftJis) {
  const std::string cases[] = {
      "\x80"s, "A\xA0"s, "\xFD"s, "\xFF"s,
      "A\x82"s,     // lead byte at the end
      "\x82\0"s,    // lead byte followed by NUL
      "\x81\x20"s,  // trail byte out of range
  };
  for (const std::string& in : cases) {
    SCOPED_TRACE(testing::PrintToString(in));
    std::string out;
    EXPECT_FALSE(ToFullWidth(in, out));
  }
}

}  // namespace
}  // namespace hestrel::platform
