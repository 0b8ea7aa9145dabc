/*
 * Pins down the byte layout of the string and integer-list records in save data, and how their
 * readers treat damaged input. Writers append to a MemoryStream and readers take records from its
 * current position, so records must be read back in the order they were written. The tests compare
 * exact bytes, run a mixed sequence there and back, and then feed in broken records, which must
 * fail and leave the output empty.
 */
#include "core/save_record.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace hestrel {
namespace {

using platform::MemoryStream;
using Bytes = std::vector<uint8_t>;

TEST(SaveRecord, GoldenBytes) {
  struct Case {
    const char* name;
    std::string text;
    Bytes bytes;
  };
  // A string's length is a little-endian int32 that counts the closing NUL: four bytes of text
  // give 5, and an empty string gives 1. The explicit size 5 is needed for the third case, as a
  // plain literal would stop at its inner NUL.
  const std::vector<Case> cases = {
      {"empty", "", {0x01, 0, 0, 0, 0x00}},
      // "ab" and the two bytes of a double-byte character, then the NUL.
      {"ab+sjis", "ab\x82\xa0", {0x05, 0, 0, 0, 'a', 'b', 0x82, 0xa0, 0x00}},
      // Only the bytes up to the first NUL are stored, with a length that agrees.
      {"embedded NUL", std::string("ab\0cd", 5), {0x03, 0, 0, 0, 'a', 'b', 0x00}},
  };
  for (const Case& c : cases) {
    MemoryStream out;
    ASSERT_TRUE(WriteStringRecord(c.text, out)) << c.name;
    EXPECT_EQ(out.Bytes(), c.bytes) << c.name;
  }

  MemoryStream list;
  ASSERT_TRUE(WriteIntVectorRecord({3, 7}, list));
  // A list has a count of values, not of bytes, followed by each value as a little-endian int32.
  EXPECT_EQ(list.Bytes(), (Bytes{0x02, 0, 0, 0, 0x03, 0, 0, 0, 0x07, 0, 0, 0}));

  MemoryStream negative;
  ASSERT_TRUE(WriteIntVectorRecord({-2}, negative));
  EXPECT_EQ(negative.Bytes(), (Bytes{0x01, 0, 0, 0, 0xFE, 0xFF, 0xFF, 0xFF}));
}

TEST(SaveRecord, RoundTripKeepsOrderAndPosition) {
  MemoryStream s;
  ASSERT_TRUE(WriteStringRecord("first", s));
  ASSERT_TRUE(WriteIntVectorRecord({1, -1, 0x7FFFFFFF, INT32_MIN}, s));
  ASSERT_TRUE(WriteIntVectorRecord({}, s));
  ASSERT_TRUE(WriteStringRecord("", s));
  ASSERT_TRUE(WriteStringRecord("\x83\x5c\x83\x74\x83\x67", s));  // ソフト
  // The five records take 10 + 20 + 4 + 5 + 11 = 50 bytes. Reading starts again at the front and
  // must end exactly there, or a reader has consumed too much or too little.
  s.Seek(0);

  std::string text;
  // Starts non-empty to show that reading replaces the old contents instead of appending to them.
  std::vector<int32_t> values = {99};
  ASSERT_TRUE(ReadStringRecord(text, s));
  EXPECT_EQ(text, "first");
  ASSERT_TRUE(ReadIntVectorRecord(values, s));
  EXPECT_EQ(values, (std::vector<int32_t>{1, -1, 0x7FFFFFFF, INT32_MIN}));
  ASSERT_TRUE(ReadIntVectorRecord(values, s));
  EXPECT_TRUE(values.empty());
  ASSERT_TRUE(ReadStringRecord(text, s));
  EXPECT_EQ(text, "");
  ASSERT_TRUE(ReadStringRecord(text, s));
  EXPECT_EQ(text, "\x83\x5c\x83\x74\x83\x67");
  EXPECT_EQ(s.Remaining(), 0u);
}

TEST(SaveRecord, ReaderKeepsBytesUpToTheFirstNul) {
  // The length 6 covers "ab", a NUL, "cd" and the final NUL. The text ends at the first NUL, but
  // the position must move past the full record, 4 + 6 = 10, so that a following record, here the
  // "x", is found in the right place.
  MemoryStream s(Bytes{0x06, 0, 0, 0, 'a', 'b', 0, 'c', 'd', 0, 'x'});
  std::string text;
  ASSERT_TRUE(ReadStringRecord(text, s));
  EXPECT_EQ(text, "ab");
  EXPECT_EQ(s.Position(), 10u);  // all six bytes consumed
}

TEST(SaveRecord, DamagedRecordsAreRejectedWithoutReadingPastTheEnd) {
  struct Case {
    const char* name;
    Bytes bytes;
    bool isString;
  };
  // Lengths and counts are checked against the bytes left before they are used. In the case
  // without a NUL, the length 2 covers just "ab"; the NUL after it lies outside the record and
  // doesn't count.
  const std::vector<Case> cases = {
      {"length 0", {0, 0, 0, 0, 'a', 0}, true},
      {"length -1", {0xFF, 0xFF, 0xFF, 0xFF, 'a', 0}, true},
      {"length 1000, 5 bytes left", {0xE8, 0x03, 0, 0, 'a', 'b', 'c', 'd', 0}, true},
      {"length past the end by one", {0x03, 0, 0, 0, 'a', 0}, true},
      {"no NUL in the L bytes", {0x02, 0, 0, 0, 'a', 'b', 0}, true},
      {"cut inside the length", {0x02, 0}, true},
      {"nothing at all", {}, true},
      {"count 0x7FFFFFFF", {0xFF, 0xFF, 0xFF, 0x7F, 1, 0, 0, 0}, false},
      {"count -1 (huge unsigned)", {0xFF, 0xFF, 0xFF, 0xFF, 1, 0, 0, 0}, false},
      {"count 2, one value", {0x02, 0, 0, 0, 1, 0, 0, 0}, false},
      {"cut inside a value", {0x01, 0, 0, 0, 1, 0}, false},
      {"cut inside the count", {0x01, 0, 0}, false},
  };
  for (const Case& c : cases) {
    MemoryStream s(c.bytes);
    bool ok;
    if (c.isString) {
      // Old contents show that a failed read clears its output, so a caller can't mistake a stale
      // value for a loaded one.
      std::string text = "old";
      ok = ReadStringRecord(text, s);
      EXPECT_TRUE(text.empty()) << c.name;
    } else {
      std::vector<int32_t> values = {5};
      ok = ReadIntVectorRecord(values, s);
      EXPECT_TRUE(values.empty()) << c.name;
    }
    EXPECT_FALSE(ok) << c.name;
    EXPECT_LE(s.Position(), c.bytes.size()) << c.name;
  }
}

}  // namespace
}  // namespace hestrel
