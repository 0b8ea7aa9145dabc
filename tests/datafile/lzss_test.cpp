// The LZSS unpacker: round trips through the test packer, hand-made streams
// for the ring's start, overlapping matches and the stop inside a match, and
// packed data that runs out. Every output and input buffer has exactly the
// size it needs, so the sanitizer build catches any access past them.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "datafile/archive.h"
#include "datafile/pack_tools.h"

namespace hestrel {
namespace {

struct Unpacked {
  int result;
  std::string out;
};

// Unpacks from a copy of packed of exactly its size into exactly size bytes.
Unpacked Unpack(const std::string& packed, size_t size) {
  auto in = std::make_unique<uint8_t[]>(packed.size());
  std::memcpy(in.get(), packed.data(), packed.size());
  auto out = std::make_unique<uint8_t[]>(size);
  const int result = LzssDecode(in.get(), packed.size(), out.get(), size);
  return {result, std::string(reinterpret_cast<const char*>(out.get()), size)};
}

std::string Picture(int w, int h) {
  std::string s;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const bool flat = (x / 16 + y / 16) % 3 == 0;
      s.push_back(static_cast<char>(flat ? 0x40 : x));
      s.push_back(static_cast<char>(flat ? 0x80 : y));
      s.push_back(static_cast<char>(flat ? 0xC0 : x ^ y));
      s.push_back(static_cast<char>(x < w / 2 ? 0xFF : 0));
    }
  return s;
}

TEST(Lzss, RoundTrips) {
  std::mt19937 rng(7);
  std::string noise(65536, '\0');
  for (char& c : noise) c = static_cast<char>(rng());
  std::string period4096;  // matches exactly one window back
  for (int i = 0; i < 3 * 4096; ++i) period4096.push_back(static_cast<char>((i % 4096) * 7 % 251));
  std::string text;
  while (text.size() < 30000) text += "The quick brown fox jumps over the lazy dog " + std::to_string(text.size() % 97);
  struct Row {
    const char* what;
    std::string data;
  };
  const Row rows[] = {
      {"one byte", "x"},
      {"three bytes", "abc"},
      {"zeros from the ring's start", std::string(100, '\0')},
      {"a long run", std::string(10000, 'x')},
      {"text", text},
      {"noise", noise},
      {"a picture", Picture(128, 96)},
      {"a period of the whole window", period4096},
      {"zeros past the ring's start", std::string(5000, '\0') + "tail" + std::string(5000, '\0')},
  };
  for (const Row& r : rows) {
    const std::string packed = test_tools::LzssPack(r.data);
    const Unpacked u = Unpack(packed, r.data.size());
    EXPECT_EQ(u.result, 0) << r.what;
    EXPECT_EQ(u.out, r.data) << r.what;
  }
}

TEST(Lzss, HandMadeStreams) {
  // 4078 = 0xFEE: b0 = 0xEE, b1 = 0xF0 | (length - 3).
  const std::string ab = std::string("\x03" "ab" "\xEE\xF3", 5);  // a, b, then 6 from where a went
  struct Row {
    const char* what;
    std::string packed;
    size_t size;
    int result;
    std::string out;
  };
  const Row rows[] = {
      {"ring position 0 holds zeros, not spaces", std::string("\x00\x00\x00", 3), 3, 0,
       std::string(3, '\0')},
      {"a match copies what it has just written", ab, 8, 0, "abababab"},
      {"the size is reached inside a match", ab, 5, 0, "ababa"},
      {"the size is reached in the first item", ab, 1, 0, "a"},
      {"no flag byte is read once the size is out", "\xFF" "12345678", 8, 0, "12345678"},
      {"a size of 0 writes nothing", "\xFF" "1", 0, 1, ""},
      {"no packed bytes", "", 4, 2, ""},
      {"a literal missing", "\x01", 1, 2, ""},
      {"half a match", std::string("\x00\xEE", 2), 3, 2, ""},
      {"the stream ends before the size", ab, 9, 2, ""},
  };
  for (const Row& r : rows) {
    const Unpacked u = Unpack(r.packed, r.size);
    EXPECT_EQ(u.result, r.result) << r.what;
    if (r.result == 0) {
      EXPECT_EQ(u.out, r.out) << r.what;
    }
  }
}

TEST(Lzss, EveryTruncationRunsOut) {
  std::string data = Picture(24, 24) + std::string(300, 'z');
  const std::string packed = test_tools::LzssPack(data);
  ASSERT_LT(packed.size(), data.size());
  for (size_t n = 0; n < packed.size(); ++n)
    ASSERT_EQ(Unpack(packed.substr(0, n), data.size()).result, 2) << "cut at " << n;
}

// Arbitrary streams unpack as the step-by-step ring unpacker does.
TEST(Lzss, AgreesWithTheRingOnArbitraryStreams) {
  std::mt19937 rng(11);
  for (int round = 0; round < 3000; ++round) {
    std::string packed(rng() % 400, '\0');
    for (char& c : packed) c = static_cast<char>(rng() % 4 ? rng() : 0);
    const size_t size = rng() % 3000;
    std::string want;
    const int wantResult = test_tools::LzssUnpackWithRing(packed, size, want);
    const Unpacked u = Unpack(packed, size);
    ASSERT_EQ(u.result, wantResult) << "round " << round;
    if (wantResult == 0) {
      ASSERT_EQ(u.out, want) << "round " << round;
    }
  }
}

}  // namespace
}  // namespace hestrel
