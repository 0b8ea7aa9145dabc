// Alpha images and the picture load by name: pixels, alpha flag and colour
// key from every place a picture can lie, and damaged headers.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "datafile/archive.h"
#include "datafile/pack_tools.h"
#include "datafile/temp_game.h"
#include "datafile/yga.h"
#include "platform/graphics/picture.h"

namespace hestrel {
namespace {

using platform::CDIBPlane32;
using test_tools::ArchiveEntry;
using test_tools::BuildArchive;
using test_tools::BuildYga;
using test_tools::PixelBytes;
using test_tools::TempGame;
using test_tools::YgaHeader;

// Copies Width() x Height() words from GetPixels() in memory order, which takes the rows to lie
// one after another without gaps. The cast widens the product before it is multiplied.
std::vector<uint32_t> PixelsOf(const CDIBPlane32& s) {
  return std::vector<uint32_t>(s.GetPixels(), s.GetPixels() + size_t(s.Width()) * s.Height());
}

// The 2 x 1 picture: bytes 10 20 30 80 (blue, green, red, alpha) and a
// transparent black pixel.
const std::vector<uint32_t> kTwo = {0x80302010, 0x00000000};

// Puts the four tag bytes in front as they are and scrambles only the content. The cast to uint8_t
// keeps bytes from 0x80 up from turning negative where char is signed.
std::string Tagged(const std::string& content) {
  std::string out = "YPK1";
  for (char c : content) out.push_back(static_cast<char>(ScrambleByte(static_cast<uint8_t>(c))));
  return out;
}

// A 24-bit BMP of 2 x 1 pixels: (0x10, 0x20, 0x30) and (0x40, 0x50, 0x60) as
// blue, green, red.
std::string TwoPixelBmp() {
  std::string s = "BM";
  // The file size: 14 bytes of file header, 40 of info header and 8 of pixels, 62 in all. The
  // pixels start at 54.
  test_tools::PutU32(s, 14 + 40 + 8);
  test_tools::PutU32(s, 0);
  test_tools::PutU32(s, 14 + 40);
  for (uint32_t v : {40u, 2u, 1u}) test_tools::PutU32(s, v);
  // The length is given because the literal holds zero bytes, at the first of which a plain
  // conversion to std::string would stop.
  s += std::string("\x01\x00\x18\x00", 4);  // one plane, 24 bits
  for (int i = 0; i < 6; ++i) test_tools::PutU32(s, 0);
  // Two pixels take 6 bytes; BMP rows are padded to a multiple of 4, hence the two zeros.
  s += std::string("\x10\x20\x30\x40\x50\x60\x00\x00", 8);
  return s;
}

using PictureLoad = TempGame;

TEST_F(PictureLoad, AlphaImageFromEveryPlace) {
  const std::string raw = BuildYga(2, 1, kTwo, false);
  const std::string packed = BuildYga(2, 1, kTwo, true);
  ASSERT_NE(raw, packed);
  Put("PIC.YGA", raw);
  Put("p.yga", packed);
  // The tag goes around the finished image, so a reader has to undo the scrambling before it can
  // see the header and unpack the pixels.
  Put("t.yga", Tagged(packed));
  Put("a.dat", BuildArchive("yanepack", {{"raw.yga", raw}}));
  Put("b.dat", BuildArchive("yanepkEx", {{"Packed.YGA", packed, true}}));  // unpacked twice
  struct Row {
    std::string name;
    bool byName;  // through LoadPictureFile
  };
  // The part before the slash is the archive's name without ".dat", and the rest is the member.
  // Either slash is used, and the letter case differs from the stored names in several rows.
  const Row rows[] = {
      {"PIC.YGA", false}, {"pic.yga", true},       {"PIC.YGA", true},      {"p.yga", false},
      {"t.yga", true},    {"a\\raw.yga", true}, {"b\\packed.yga", false}, {"B/PACKED.yga", true},
  };
  for (const Row& r : rows) {
    CDIBPlane32 s;
    // A fill colour other than 0, so that the transparent second pixel cannot pass merely because
    // the surface was filled.
    s.SetFillColor(0xFF123456);
    ASSERT_EQ(r.byName ? LoadPictureFile(s, r.name) : LoadYGA(s, r.name), 0) << r.name;
    EXPECT_EQ(s.Width(), 2) << r.name;
    EXPECT_EQ(s.Height(), 1) << r.name;
    EXPECT_EQ(PixelsOf(s), kTwo) << r.name;
    EXPECT_TRUE(s.HasAlpha()) << r.name;
    // The key equals the first pixel, 0x80302010, without its alpha byte.
    EXPECT_EQ(s.GetColorKey(), 0x302010u) << r.name;
  }
  CDIBPlane32 s;
  EXPECT_EQ(LoadYGA(s, "none.yga"), 1);
  EXPECT_EQ(LoadPictureFile(s, "none.yga"), 1);
  EXPECT_TRUE(s.IsEmpty());
}

TEST_F(PictureLoad, OtherPicturesThroughTheDecoders) {
  const std::string bmp = TwoPixelBmp();
  Put("a.bmp", bmp);
  Put("data.dat", BuildArchive("yanepkEx", {{"b.BMP", bmp, true}}));
  Put("t.bmp", Tagged(bmp));
  Put("bad.bmp", "not a picture");
  Put("bmp.yga", bmp);  // the extension decides: read as an alpha image
  for (const char* name : {"a.bmp", "data\\b.bmp", "t.bmp"}) {
    CDIBPlane32 s;
    // Set beforehand, so the check below shows that loading a picture without alpha clears the
    // flag.
    s.SetAlphaFlag(true);
    ASSERT_EQ(LoadPictureFile(s, name), 0) << name;
    EXPECT_EQ(PixelsOf(s), (std::vector<uint32_t>{0x00302010, 0x00605040})) << name;
    EXPECT_FALSE(s.HasAlpha()) << name;
    EXPECT_EQ(s.GetColorKey(), 0x302010u) << name;
  }
  CDIBPlane32 s;
  // A surface with a size of its own shows that neither failed load below replaces it.
  ASSERT_EQ(s.CreateAndClear(3, 3), 0);
  EXPECT_EQ(LoadPictureFile(s, "missing.bmp"), 1);
  EXPECT_EQ(LoadPictureFile(s, "bad.bmp"), 2);
  EXPECT_EQ(s.Width(), 3);
  CDIBPlane32 y;
  // Read as an alpha image header, the width at offset 4 is made of the upper half of the file
  // size 62 and two zero bytes, so it is 0.
  EXPECT_NE(LoadPictureFile(y, "bmp.yga"), 0);
}

TEST(AlphaImage, HeadersAndPixelLengths) {
  const std::string twoBytes = PixelBytes(kTwo);
  // Seven bytes: 0F 10 20 30 80 F2 F1. The flag byte marks four literals, then a match of 4 at
  // ring position 0xFF2, which takes the ring's initial zeros.
  const std::string packedTwo = test_tools::LzssPack(twoBytes);
  // Result 1 leaves the surface alone, 2 releases it, and 3 leaves it at the new size with every
  // pixel 0.
  struct Row {
    const char* what;
    std::string file;
    int result;
    int w, h;                      // the surface afterwards (0 x 0: released)
    std::vector<uint32_t> pixels;  // when w x h is small
  };
  const std::vector<uint32_t> untouched(9, 0xFF123456);
  // The stream cut to 3 bytes still holds two literals, yet no part of them reaches the pixels.
  // Raw data cut to 6 bytes keeps its first pixel and has zeros for the second. The overflowing
  // size needs 2^34 bytes, which is 0 in 32 bits.
  const std::vector<Row> rows = {
      {"a 10-byte file", std::string(10, '\0'), 1, 3, 3, untouched},
      {"a header cut by a byte", YgaHeader(2, 1, 0, 8).substr(0, 23), 1, 3, 3, untouched},
      {"width 0", YgaHeader(0, 1, 0, 0), 2, 0, 0, {}},
      {"height below 0", YgaHeader(1, -1, 0, 0), 2, 0, 0, {}},
      {"a side past the picture size cap", YgaHeader(platform::kMaxPictureSide + 1, 1, 0, 0), 2, 0, 0, {}},
      {"a long side the other decoders take", YgaHeader(20000, 1, 0, 0), 0, 20000, 1,
       std::vector<uint32_t>(20000, 0)},
      {"a size whose byte count overflows", YgaHeader(0x40000000, 4, 0, 0), 2, 0, 0, {}},
      {"too many pixels for a surface", YgaHeader(16384, 16384, 0, 0), 2, 0, 0, {}},
      {"packed with length 0", YgaHeader(2, 1, 1, 0) + packedTwo, 3, 2, 1, {0, 0}},
      {"packed data that runs out", YgaHeader(2, 1, 1, 8) + packedTwo.substr(0, 3), 3, 2, 1, {0, 0}},
      {"any non-zero packed flag", YgaHeader(2, 1, 0x100, 8) + packedTwo, 0, 2, 1, kTwo},
      {"raw length 0 is transparent", YgaHeader(2, 1, 0, 0) + twoBytes, 0, 2, 1, {0, 0}},
      {"header only", YgaHeader(1, 1, 0, 4), 0, 1, 1, {0}},
      {"raw length above the picture", YgaHeader(2, 1, 0, 100) + twoBytes + "extra bytes", 0, 2, 1, kTwo},
      {"raw length below the picture", YgaHeader(2, 1, 0, 4) + twoBytes, 0, 2, 1, {kTwo[0], 0}},
      {"raw pixels past the data", YgaHeader(2, 1, 0, 8) + twoBytes.substr(0, 6), 0, 2, 1,
       {kTwo[0], 0}},
      {"packed length above the picture", YgaHeader(1, 1, 1, 8) + packedTwo, 0, 1, 1, {kTwo[0]}},
  };
  for (const Row& r : rows) {
    CDIBPlane32 s;
    s.SetFillColor(0xFF123456);
    ASSERT_EQ(s.CreateAndClear(3, 3), 0);
    // A heap copy of exactly the file's size, without the string's closing NUL, lets a memory
    // checker notice a read past the end.
    auto bytes = std::make_unique<uint8_t[]>(r.file.size());
    std::memcpy(bytes.get(), r.file.data(), r.file.size());
    EXPECT_EQ(DecodeYGA(s, bytes.get(), r.file.size()), r.result) << r.what;
    EXPECT_EQ(s.Width(), r.w) << r.what;
    EXPECT_EQ(s.Height(), r.h) << r.what;
    if (r.w > 0) {
      EXPECT_EQ(PixelsOf(s), r.pixels) << r.what;
    } else {
      EXPECT_TRUE(s.IsEmpty()) << r.what;
    }
  }
}

}  // namespace
}  // namespace hestrel
