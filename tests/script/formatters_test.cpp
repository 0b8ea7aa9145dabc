#include <gtest/gtest.h>

#include <string>

#include "platform/app/errlog.h"
#include "script/num_convert.h"
#include "script/str_convert.h"

namespace hestrel {
namespace {

constexpr FixedPoint F(double v) { return static_cast<FixedPoint>(v * 1e8 + (v < 0 ? -0.5 : 0.5)); }

TEST(HNumConvert, FormatTable) {
  struct Case {
    const char* format;
    FixedPoint value;
    std::string want;
  } cases[] = {
      {"I2F0", F(5), "05"},
      {"I2F0", F(12), "12"},
      {"I2F ", F(1), " 1"},
      {"i2f0", F(5), "05"},
      {"D2", F(3.14159), "3.14"},
      {"D2", F(2.005), "2.01"},
      {"C", F(1234567), "1,234,567"},
      {"", F(2.5), "2.5"},
      {"", F(3), "3"},
      {"", F(-2.5), "2.5"},  // without M a negative value has no sign
      {"M", F(-2.5), "-2.5"},
      {"AD0", F(7), "7."},
      {"ND2", F(1.5), "150"},
      {"", 0, "0"},
      {"Z", 0, "\x81\x7D" "0"},  // ±0
      {"S", 0, " 0"},
      {"PS", 0, " 0"},
      {"P", F(3), "+3"},
      {"PZM", F(-3), "-3"},
      {"", F(123456789), "123456789"},
      {"", F(0.00000001), "0.00000001"},
      {"", F(1.10000000), "1.1"},
      {"D9", F(1.5), "1.50000000"},
      {"I12F0", F(1), "000000001"},
      // The magnitude is capped before rounding; a carry out of the ninth
      // integer digit keeps the largest value with the decimals asked for.
      {"", INT64_MAX, "999999999.99999999"},
      {"M", INT64_MIN, "-999999999.99999999"},
      {"D0", 99999999999999999, "999999999"},
      {"D2", INT64_MAX, "999999999.99"},
      {"D3RD", F(1.2349), "1.234"},
      {"D3RU", F(1.2341), "1.235"},
      {"D3", F(1.2349), "1.235"},
      {"D3RO", F(1.2344), "1.234"},
      {"D0M", F(-2.5), "-3"},
      {"RM", F(-1), "-1"},  // R takes only O, D or U
      {"L0G100", F(-5), "0"},
      {"L0G100", F(250), "100"},
      {"L-1.5M", F(-7), "-1.5"},
      {"I5F0C", F(42), "000042"},
      {"I9C", F(42), "         42"},
      {"C", F(1000), "1,000"},
      {"I3F\x81\x40", F(7), "\x81\x40\x81\x40" "7"},
      // Full width covers the sign and the point: －１２．５
      {"WM", F(-12.5), "\x81\x7C\x82\x50\x82\x51\x81\x44\x82\x54"},
  };
  HNumConvert conv;
  for (const Case& c : cases) {
    conv.SetFormat(c.format);
    EXPECT_EQ(conv.DoubleToStr(c.value), c.want) << c.format << " " << c.value;
  }
}

TEST(HNumConvert, EachFormatStartsFromTheDefaults) {
  HNumConvert conv;
  conv.SetFormatString("MI3F0");
  EXPECT_EQ(conv.DoubleToStr(F(-2.5)), "-002.5");
  conv.SetFormat("D1");
  EXPECT_EQ(conv.DoubleToStr(F(-2.5)), "2.5");
  conv.SetFormat("M");
  conv.RestoreDefaultFormat();
  EXPECT_EQ(conv.DoubleToStr(F(-2.5)), "2.5");
}

TEST(HNumConvert, FormatsThatCannotBeReadOrWidened) {
  platform::ErrorLog::Clear();
  HNumConvert conv;
  // A trailing F with only a lead byte stops the reading; letters before it
  // still count.
  conv.SetFormat("M" "F\x81");
  EXPECT_EQ(platform::ErrorLog::Last(), "HNumConvert::SetFormat");
  EXPECT_EQ(conv.DoubleToStr(F(-1)), "-1");
  // A fill without a full-width form: the half-width text is kept.
  conv.SetFormat("WI2F\x85\x40");
  EXPECT_EQ(conv.DoubleToStr(F(1)), "\x85\x40" "1");
  EXPECT_EQ(platform::ErrorLog::Last(), "HNumConvert::DoubleToStr");
  platform::ErrorLog::Clear();
}

TEST(HStrConvert, FormatTable) {
  struct Case {
    const char* format;
    std::string text, want;
  } cases[] = {
      {"T6", "ab", "ab    "},
      {"T6R", "ab", "    ab"},
      {"T7C", "ab", "  ab   "},
      {"t6r", "ab", "    ab"},
      {"O3", "abcde", "abc"},
      {"O3", "\x82\xA0xyz", "\x82\xA0x"},
      {"O2", "\x82\xA0xyz", "\x82\xA0"},
      {"O1", "\x82\xA0xyz", ""},  // a double-byte character is never split
      {"T2", "abc", "abc"},       // T pads and never cuts
      {"T3", "abc", "abc"},
      {"O3", "abc", "abc"},
      {"O5", "abc", "abc"},
      {"", "abc", "abc"},
      {"T4F*", "a", "a***"},
      {"T4F", "a", "a   "},  // F at the end is a blank
      {"T4RF0", "7", "0007"},
      // A double-byte fill with an odd padding: one blank at the end, or at
      // the start for right alignment.
      {"T5F\x81\x40", "ab", "ab\x81\x40 "},
      {"T5RF\x81\x40", "ab", " \x81\x40" "ab"},
      {"T7CF\x81\x40", "ab", "\x81\x40" "ab\x81\x40 "},
      {"T6F\x81\x40", "ab", "ab\x81\x40\x81\x40"},
      // W first, and lengths count the full-width bytes.
      {"WT6", "ab", "\x82\x81\x82\x82  "},
      {"WO4", "abc", "\x82\x81\x82\x82\x82\x83"},  // the cut only when below the old length
      {"WO3", "abcd", "\x82\x81"},
  };
  HStrConvert conv;
  for (const Case& c : cases) {
    conv.SetFormat(c.format);
    EXPECT_EQ(conv.StrToStr(c.text), c.want) << c.format << " " << c.text;
  }
}

TEST(HStrConvert, WidthIsCappedAndFailuresAreLogged) {
  platform::ErrorLog::Clear();
  HStrConvert conv;
  conv.SetFormat("T2000000000");
  EXPECT_EQ(conv.CurrentFormat().totalWidth, HStrConvert::kMaxTotalWidth);
  EXPECT_EQ(conv.StrToStr("a").size(), 20000u);
  conv.SetFormat("O2000000000");
  EXPECT_EQ(conv.StrToStr("abc"), "abc");

  conv.SetFormat("R" "F\x81");
  EXPECT_EQ(platform::ErrorLog::Last(), "HStrConvert::SetFormat");
  EXPECT_EQ(conv.StrToStr("ab"), "ab");
  // A text that cannot be widened becomes empty.
  conv.SetFormat("WT3");
  EXPECT_EQ(conv.StrToStr("\x85\x40"), "   ");
  EXPECT_EQ(platform::ErrorLog::Last(), "HStrConvert::StrToStr");

  conv.SetFormat("T6");
  conv.RestoreDefaultFormat();
  EXPECT_EQ(conv.StrToStr("ab"), "ab");
  platform::ErrorLog::Clear();
}

}  // namespace
}  // namespace hestrel
