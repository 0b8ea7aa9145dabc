/*
 * Feeds pictures built in memory to DecodePicture and compares the outcome with expected pixels or
 * error texts. The writers for BMP, JPEG, GIF, PNG and TGA produce the bytes; Decode turns a
 * decoded picture into a Grid, and Show turns a grid into text so that a mismatch prints readable
 * rows. The damage cases start from good files and cut them or patch header fields at fixed
 * offsets. The last part checks the size cap shared with CDIBPlane32 and decodes in a forked child
 * with little address space, so that running out of memory cannot touch the test process.
 */
#include "platform/graphics/picture.h"

#include <gif_lib.h>
#include <gtest/gtest.h>
#include <jpeglib.h>
#include <stb_image_write.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <iostream>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "platform/graphics/bmp_writer.h"
#include "platform/graphics/surface.h"

namespace hestrel::platform {
namespace {

using test_tools::Bytes;
using test_tools::Grid;
using test_tools::Put16;
using test_tools::Put32;
using test_tools::Bmp;
using test_tools::WriteBmp;

// Palette colours; entry 0 is deliberately not black, so that "black" in an
// expectation really is the colour used for pixels a file does not define.
constexpr uint32_t A = 0x102030, B = 0xA0B0C0, C = 0x405060, D = 0xFFEE00, K = 0x000000;

// Closes each row with a slash, so the shape of the grid takes part in the comparison as well as
// its colours: one row of A and B becomes "102030 A0B0C0 / ".
std::string Show(const Grid& grid) {
  std::string s;
  for (const auto& row : grid) {
    for (uint32_t p : row) {
      // Large enough for a pixel whose top byte is set: eight hex digits, the space and the
      // terminator take 10 bytes.
      char buf[12];
      std::snprintf(buf, sizeof buf, "%06X ", p);
      s += buf;
    }
    s += "/ ";
  }
  return s;
}

// Decodes bytes that must decode, checking what holds for every picture:
// pitch = width and a clear alpha byte.
Grid Decode(const Bytes& bytes, std::string_view extension = "") {
  DecodedPicture pic;
  std::string error;
  // EXPECT rather than ASSERT, because the fatal form returns without a value and cannot be used
  // in a function that returns a Grid.
  EXPECT_TRUE(DecodePicture(bytes.data(), bytes.size(), extension, pic, &error)) << error;
  EXPECT_EQ(pic.pixels.size(), static_cast<size_t>(pic.width) * pic.height);
  Grid grid(pic.height, std::vector<uint32_t>(pic.width));
  size_t with_alpha = 0;
  for (int y = 0; y < pic.height; ++y) {
    for (int x = 0; x < pic.width; ++x) {
      uint32_t p = pic.pixels[static_cast<size_t>(y) * pic.width + x];
      // Counts the offending pixels and reports them once below, instead of raising a failure for
      // each pixel of a large picture.
      with_alpha += (p >> 24) != 0;
      grid[y][x] = p;
    }
  }
  EXPECT_EQ(with_alpha, 0u);
  return grid;
}

// Overwrites four bytes in little-endian order, as BMP header fields are stored. The buffer must
// already reach at + 4.
void Patch32(Bytes& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}
// The same for PNG header fields, which are big-endian: 8193 becomes 00 00 20 01.
void Patch32BigEndian(Bytes& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (24 - 8 * i));
}

// ---------------------------------------------------------------- BMP

struct BmpCase {
  // Also serves as the suffix of the test name, so it must be unique within the suite and made of
  // characters GoogleTest accepts there.
  const char* name;
  Bmp bmp;
  Grid expected;
};

// GoogleTest picks this up by overload and prints the case name instead of the raw bytes of the
// struct.
void PrintTo(const BmpCase& c, std::ostream* os) { *os << c.name; }

class BmpDecode : public ::testing::TestWithParam<BmpCase> {};

// No extension is passed, so the decoder has to recognise the BMP from its content alone.
TEST_P(BmpDecode, GivesThePixelGrid) {
  EXPECT_EQ(Show(Decode(WriteBmp(GetParam().bmp))), Show(GetParam().expected));
}

// The OS/2 core header has no field for the number of colours, so a 4-bit file must carry all 2^4
// = 16 entries. The twelve after A to D are black.
std::vector<uint32_t> Palette16() {
  std::vector<uint32_t> p = {A, B, C, D};
  p.resize(16, 0);
  return p;
}

// Narrow channels are scaled to the full 8 bits. In 555, 0x4210 holds 16 of 31 in each channel,
// which gives 0x84. In 565, 0x8410 holds 32 of 63 in green, which gives 0x82, hence 0x848284. A
// 10-bit 0x200 is 512 of 1023 and gives 0x80. In the Rle8 stream, the delta 0, 2, 0, 1 keeps
// column 3 and moves up one row, so the single D lands at the right end of the top row.
INSTANTIATE_TEST_SUITE_P(
    Picture, BmpDecode,
    ::testing::Values(
        // 1 bit: palette size 2^bits, bits across a byte boundary, row padding
        BmpCase{"Bits1", {.width = 10, .height = 2, .bpp = 1, .palette = {A, B},
                          .values = {{1, 0, 0, 0, 0, 0, 0, 1, 1, 0}, {0, 1, 1, 1, 1, 1, 1, 0, 0, 1}}},
                {{B, A, A, A, A, A, A, B, B, A}, {A, B, B, B, B, B, B, A, A, B}}},
        // biClrUsed shortens the palette; indexes past it are black
        BmpCase{"Bits4ShortPalette", {.width = 3, .height = 2, .bpp = 4, .palette = {A, B, C},
                                      .colours_used = 3, .values = {{0, 1, 2}, {3, 15, 1}}},
                {{A, B, C}, {K, K, B}}},
        BmpCase{"Bits8", {.width = 3, .height = 2, .bpp = 8, .palette = {A, B, C, D}, .colours_used = 4,
                          .values = {{3, 2, 1}, {0, 200, 3}}},
                {{D, C, B}, {A, K, D}}},
        BmpCase{"Bits8TopDown", {.width = 3, .height = -2, .bpp = 8, .palette = {A, B, C, D},
                                 .colours_used = 4, .values = {{3, 2, 1}, {0, 1, 3}}},
                {{D, C, B}, {A, B, D}}},
        // 16 bit default is 555; the top bit is unused
        BmpCase{"Bits16Default555", {.width = 3, .height = 2, .bpp = 16,
                                     .values = {{0xFC00, 0x03E0, 0x001F}, {0x7FFF, 0x4210, 0x0000}}},
                {{0xFF0000, 0x00FF00, 0x0000FF}, {0xFFFFFF, 0x848484, 0x000000}}},
        BmpCase{"Bits16Bitfields565", {.width = 3, .height = 2, .bpp = 16, .compression = 3,
                                       .masks = {0xF800, 0x07E0, 0x001F},
                                       .values = {{0xF800, 0x07E0, 0x001F}, {0xFFFF, 0x8410, 0x0000}}},
                {{0xFF0000, 0x00FF00, 0x0000FF}, {0xFFFFFF, 0x848284, 0x000000}}},
        BmpCase{"Bits16V4Masks565", {.header = 108, .width = 3, .height = 2, .bpp = 16, .compression = 3,
                                     .masks = {0xF800, 0x07E0, 0x001F},
                                     .values = {{0xF800, 0x07E0, 0x001F}, {0xFFFF, 0x8410, 0x0000}}},
                {{0xFF0000, 0x00FF00, 0x0000FF}, {0xFFFFFF, 0x848284, 0x000000}}},
        // 9 bytes a row, padded to 12
        BmpCase{"Bits24OddWidth", {.width = 3, .height = 2, .bpp = 24,
                                   .values = {{0x123456, 0xABCDEF, 0x000001}, {0xFF0000, 0x00FF00, 0x0000FF}}},
                {{0x123456, 0xABCDEF, 0x000001}, {0xFF0000, 0x00FF00, 0x0000FF}}},
        // default 32 bit is BGRX: the fourth byte never reaches the pixel
        BmpCase{"Bits32Default", {.width = 2, .height = 2, .bpp = 32,
                                  .values = {{0xFF123456, 0x80ABCDEF}, {0x00000000, 0x01FFFFFF}}},
                {{0x123456, 0xABCDEF}, {0x000000, 0xFFFFFF}}},
        BmpCase{"Bits32BitfieldsRgbx", {.width = 2, .height = 1, .bpp = 32, .compression = 3,
                                        .masks = {0x000000FF, 0x0000FF00, 0x00FF0000},
                                        .values = {{0xFF563412, 0x00FFFFFF}}},
                {{0x123456, 0xFFFFFF}}},
        // V5 header, 10 bit channels scaled to 8, top-down
        BmpCase{"Bits32V5TenBitTopDown", {.header = 124, .width = 1, .height = -2, .bpp = 32,
                                          .compression = 3, .masks = {0x3FF00000, 0x000FFC00, 0x000003FF},
                                          .values = {{0x3FF00000 | 0x200 << 10}, {0x000003FF}}},
                {{0xFF8000}, {0x0000FF}}},
        BmpCase{"CoreHeader4", {.header = 12, .width = 3, .height = 2, .bpp = 4, .palette = Palette16(),
                                .values = {{0, 1, 2}, {3, 2, 1}}},
                {{A, B, C}, {D, C, B}}},
        BmpCase{"CoreHeader24", {.header = 12, .width = 3, .height = 2, .bpp = 24,
                                 .values = {{0x123456, 0xABCDEF, 0x000001}, {0xFF0000, 0x00FF00, 0x0000FF}}},
                {{0x123456, 0xABCDEF, 0x000001}, {0xFF0000, 0x00FF00, 0x0000FF}}},
        // Bottom row: a run of 5 clipped to the width of 4. Next row: an odd
        // absolute run (padded) then a delta up one row, one pixel, end of
        // bitmap. Pixels never written are black.
        BmpCase{"Rle8", {.width = 4, .height = 3, .bpp = 8, .compression = 1, .palette = {A, B, C, D},
                         .raw = {5, 1, 0, 0, 0, 3, 2, 3, 1, 0, 0, 2, 0, 1, 1, 3, 0, 1}},
                {{K, K, K, D}, {C, D, B, K}, {B, B, B, B}}},
        // Bottom row: a run of alternating nibbles. Next row: an absolute run
        // of 5 nibbles in 3 bytes plus a pad byte. End of bitmap leaves the
        // top row black.
        BmpCase{"Rle4", {.width = 5, .height = 3, .bpp = 4, .compression = 2, .palette = {A, B, C, D},
                         .raw = {5, 0x12, 0, 0, 0, 5, 0x32, 0x10, 0x30, 0, 0, 1}},
                {{K, K, K, K, K}, {D, C, B, A, D}, {B, C, B, C, B}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PictureBmp, HonoursThePixelOffset) {
  Bmp bmp{.width = 2, .height = 1, .bpp = 8, .palette = {A, B}, .colours_used = 2, .values = {{1, 0}}};
  Bytes file = WriteBmp(bmp);
  // File header, info header and two palette entries of four bytes each: the pixels start at byte
  // 62.
  const size_t offset = 14 + 40 + 8;
  // The gap is filled with index 1, so a decoder that ignored the offset field and read from byte
  // 62 would give B, B instead of B, A.
  file.insert(file.begin() + offset, {1, 1, 1, 1});  // a gap before the pixels
  // The field at byte 10 holds the distance from the start of the file to the pixels, now 66.
  Patch32(file, 10, offset + 4);
  EXPECT_EQ(Show(Decode(file)), Show({{B, A}}));
}

TEST(PictureBmp, LastRowMayLackItsPaddingButNotItsPixels) {
  Bytes file = WriteBmp({.width = 3, .height = 2, .bpp = 24, .values = {{1, 2, 3}, {4, 5, 6}}});
  Bytes unpadded(file.begin(), file.end() - 3);  // 9 pixel bytes + 3 padding in the last row
  EXPECT_EQ(Show(Decode(unpadded)), Show({{1, 2, 3}, {4, 5, 6}}));
  DecodedPicture pic;
  std::string error;
  // Four bytes take the padding and one byte of a pixel. Rows are stored bottom-up, so that pixel
  // is the last of the top row, 0x000003, and the lost byte is a zero: filling the gap with zeros
  // would look right, but the decoder must still refuse.
  EXPECT_FALSE(DecodePicture(file.data(), file.size() - 4, "bmp", pic, &error));
  EXPECT_EQ(error, "truncated BMP pixel data");
}

// ---------------------------------------------------------------- JPEG

struct JpegSpec {
  J_COLOR_SPACE input = JCS_RGB;
  // Has to agree with the input space: 1 for grey, 3 for RGB, 4 for CMYK.
  int components = 3;
  std::array<uint8_t, 4> sample{};  // the flat colour, as input samples
  J_COLOR_SPACE stored = JCS_UNKNOWN;  // colour space in the file; UNKNOWN: libjpeg's default
  bool progressive = false;
  // Takes effect only with four components; WriteJpeg leaves the marker out otherwise.
  bool adobe_marker = true;
  int width = 13, height = 7;  // not a whole number of blocks
  bool pattern = false;        // a busy pattern instead of the flat colour
};

// Compresses the described picture into memory with libjpeg. The order of calls matters: the
// defaults depend on the input colour space, the settings after them override the defaults, and
// jpeg_start_compress fixes everything before the first row is written.
Bytes WriteJpeg(const JpegSpec& spec) {
  jpeg_compress_struct cinfo{};
  jpeg_error_mgr jerr{};
  // Comes before jpeg_create_compress, which already reports its own errors through this handler.
  cinfo.err = jpeg_std_error(&jerr);
  jpeg_create_compress(&cinfo);
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  // With a null buffer the library allocates one and enlarges it as needed. The pointer and size
  // are final only after jpeg_finish_compress.
  jpeg_mem_dest(&cinfo, &buffer, &size);
  cinfo.image_width = spec.width;
  cinfo.image_height = spec.height;
  cinfo.input_components = spec.components;
  cinfo.in_color_space = spec.input;
  jpeg_set_defaults(&cinfo);
  if (spec.stored != JCS_UNKNOWN) jpeg_set_colorspace(&cinfo, spec.stored);
  // jpeg_set_colorspace sets this flag itself for CMYK and YCCK, so the assignment must follow it;
  // otherwise PlainCmyk would carry the marker after all.
  cinfo.write_Adobe_marker = spec.adobe_marker && spec.components == 4;
  jpeg_set_quality(&cinfo, 95, TRUE);
  if (spec.progressive) jpeg_simple_progression(&cinfo);
  jpeg_start_compress(&cinfo, TRUE);
  std::vector<uint8_t> row(static_cast<size_t>(spec.width) * spec.components);
  // jpeg_write_scanlines advances next_scanline, which is what ends the loop.
  while (cinfo.next_scanline < cinfo.image_height) {
    for (int x = 0; x < spec.width; ++x) {
      for (int c = 0; c < spec.components; ++c) {
        // The cast keeps the low eight bits, which makes neighbouring samples jump: in the first
        // row, component 0 at x = 1 is 37 * 7 = 259, stored as 3.
        row[x * spec.components + c] =
            spec.pattern ? static_cast<uint8_t>((x * 37 + cinfo.next_scanline * 91 + c * 50) * 7) : spec.sample[c];
      }
    }
    JSAMPROW rows[1] = {row.data()};
    jpeg_write_scanlines(&cinfo, rows, 1);
  }
  jpeg_finish_compress(&cinfo);
  jpeg_destroy_compress(&cinfo);
  Bytes out(buffer, buffer + size);
  // The output buffer belongs to the caller and is not released by jpeg_destroy_compress, so it is
  // freed here once its bytes are copied.
  std::free(buffer);
  return out;
}

struct JpegCase {
  const char* name;
  JpegSpec spec;
  // The one colour, as 0xRRGGBB, that all pixels should have.
  uint32_t expected;
};

void PrintTo(const JpegCase& c, std::ostream* os) { *os << c.name; }

class JpegDecode : public ::testing::TestWithParam<JpegCase> {};

TEST_P(JpegDecode, GivesTheFlatColourWithinTolerance) {
  const JpegCase& c = GetParam();
  Grid grid = Decode(WriteJpeg(c.spec), "jpg");
  // The default size of JpegSpec, which the cases do not change. These checks are fatal because
  // grid[0] must exist for the next line.
  ASSERT_EQ(grid.size(), 7u);
  ASSERT_EQ(grid[0].size(), 13u);
  int worst = 0;
  for (const auto& row : grid) {
    for (uint32_t p : row) {
      for (int shift : {0, 8, 16}) {
        worst = std::max(worst, std::abs(static_cast<int>((p >> shift) & 0xFF) -
                                         static_cast<int>((c.expected >> shift) & 0xFF)));
      }
    }
  }
  // JPEG is lossy, and colour conversion and quantisation round the samples, so each channel may
  // be off by up to 4 levels. Taking the worst difference keeps a failure to one message.
  EXPECT_LE(worst, 4) << Show(grid);
}

// For CMYK, 0xCC2952 is (204, 41, 82): ink (0, 204, 153, 51), or the same
// stored inverted (255, 51, 102, 204) as Adobe writers do.
INSTANTIATE_TEST_SUITE_P(
    Picture, JpegDecode,
    ::testing::Values(
        JpegCase{"Baseline", {.sample = {0x30, 0x80, 0xC0}}, 0x3080C0},
        JpegCase{"Progressive", {.sample = {0x30, 0x80, 0xC0}, .progressive = true}, 0x3080C0},
        JpegCase{"Grayscale", {.input = JCS_GRAYSCALE, .components = 1, .sample = {0x77}}, 0x777777},
        JpegCase{"AdobeInvertedCmyk",
                 {.input = JCS_CMYK, .components = 4, .sample = {255, 51, 102, 204}, .stored = JCS_CMYK}, 0xCC2952},
        JpegCase{"AdobeYcck",
                 {.input = JCS_CMYK, .components = 4, .sample = {255, 51, 102, 204}, .stored = JCS_YCCK}, 0xCC2952},
        JpegCase{"PlainCmyk",
                 {.input = JCS_CMYK, .components = 4, .sample = {0, 204, 153, 51}, .stored = JCS_CMYK,
                  .adobe_marker = false},
                 0xCC2952}),
    [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------- GIF

struct GifImage {
  // The position is relative to the GIF screen and the image may reach past its edges.
  int left = 0, top = 0, width = 0, height = 0;
  bool interlace = false;
  std::vector<uint32_t> local{};  // local colour map, power-of-two size; empty: none
  // The palette index marked transparent; a negative value writes no graphics control extension.
  int transparent = -1;
  std::vector<std::vector<uint8_t>> rows{};  // top-down
};

// Output callback for giflib. UserData is the pointer given to EGifOpen, here the byte vector, and
// the returned count tells the library that everything was written.
int WriteToBytes(GifFileType* gif, const GifByteType* data, int n) {
  static_cast<Bytes*>(gif->UserData)->insert(static_cast<Bytes*>(gif->UserData)->end(), data, data + n);
  return n;
}

// Splits each 0xRRGGBB value into a giflib colour. GifMakeMapObject accepts only a power-of-two
// number of colours and copies them, so the local vector may go away; the caller frees the map
// with GifFreeMapObject.
ColorMapObject* MakeMap(const std::vector<uint32_t>& colours) {
  std::vector<GifColorType> c;
  for (uint32_t v : colours) {
    c.push_back({static_cast<GifByteType>(v >> 16), static_cast<GifByteType>(v >> 8), static_cast<GifByteType>(v)});
  }
  return GifMakeMapObject(static_cast<int>(c.size()), c.data());
}

// Writes the screen descriptor, then for each image an optional transparency extension, its
// descriptor and its lines. The rows of an image are given top-down even when it is interlaced;
// the reordering happens here.
Bytes WriteGif(int width, int height, int background, const std::vector<uint32_t>& global,
               const std::vector<GifImage>& images) {
  Bytes out;
  int err = 0;
  GifFileType* gif = EGifOpen(&out, WriteToBytes, &err);
  // Selects GIF89a, the version that has the graphics control extension. The signature goes out
  // with the screen descriptor, so this has to come first.
  EGifSetGifVersion(gif, true);
  ColorMapObject* map = MakeMap(global);
  EXPECT_EQ(EGifPutScreenDesc(gif, width, height, 8, background, map), GIF_OK);
  // The encoder keeps its own copy of the map, so this one can be freed at once; the same holds
  // for the local map below.
  GifFreeMapObject(map);
  for (const GifImage& im : images) {
    // A graphics control extension applies to the image that follows it, so it is written before
    // the image descriptor.
    if (im.transparent >= 0) {
      GraphicsControlBlock gcb{};
      gcb.TransparentColor = im.transparent;
      GifByteType ext[4];
      EGifGCBToExtension(&gcb, ext);
      EXPECT_EQ(EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, 4, ext), GIF_OK);
    }
    ColorMapObject* local = im.local.empty() ? nullptr : MakeMap(im.local);
    EXPECT_EQ(EGifPutImageDesc(gif, im.left, im.top, im.width, im.height, im.interlace, local), GIF_OK);
    if (local) GifFreeMapObject(local);
    std::vector<int> order;  // stored line order
    if (im.interlace) {
      // The four interlace passes of GIF. For 10 rows the stored order is 0, 8, then 4, then 2, 6,
      // then 1, 3, 5, 7, 9.
      const int start[4] = {0, 4, 2, 1}, step[4] = {8, 8, 4, 2};
      for (int pass = 0; pass < 4; ++pass)
        for (int y = start[pass]; y < im.height; y += step[pass]) order.push_back(y);
    } else {
      for (int y = 0; y < im.height; ++y) order.push_back(y);
    }
    for (int y : order) {
      std::vector<GifPixelType> line(im.rows[y].begin(), im.rows[y].end());
      EXPECT_EQ(EGifPutLine(gif, line.data(), im.width), GIF_OK);
    }
  }
  // Closing writes the trailer, so the bytes are a complete GIF only after this call.
  EXPECT_EQ(EGifCloseFile(gif, &err), GIF_OK);
  return out;
}

TEST(PictureGif, FirstImageOnTheScreenKeepsItsTransparentColour) {
  // Screen 5x4 in background colour D; the first image at (1,1) uses its
  // local map, and index 1 (transparent) still shows its colour. The second
  // image would cover everything and must not appear.
  const uint32_t l0 = 0x111111, l1 = 0x222222, l2 = 0x333333, l3 = 0x444444;
  // Background index 3 picks D from the global map. The image covers columns 1 to 3 of rows 1 and
  // 2, so a border of D remains on all four sides.
  Bytes gif = WriteGif(5, 4, 3, {A, B, C, D},
                       {{.left = 1, .top = 1, .width = 3, .height = 2, .local = {l0, l1, l2, l3},
                         .transparent = 1, .rows = {{0, 1, 2}, {1, 3, 0}}},
                        // (a local map here too: giflib's encoder leaks a local map that
                        // is followed by an image without one)
                        {.width = 5, .height = 4, .local = {A, B, C, D},
                         .rows = std::vector<std::vector<uint8_t>>(4, {0, 0, 0, 0, 0})}});
  EXPECT_EQ(Show(Decode(gif)), Show({{D, D, D, D, D}, {D, l0, l1, l2, D}, {D, l1, l3, l0, D}, {D, D, D, D, D}}));
}

TEST(PictureGif, InterlacedRowsComeBackInOrder) {
  std::vector<uint32_t> global(16);
  // Sixteen distinct colours without carry between channels: the largest is 0xA0B0C0. Each row
  // uses its own index, so a row left in stored order shows up as the wrong colour.
  for (int i = 0; i < 16; ++i) global[i] = 0x0A0B0C * (i + 1);
  GifImage im{.width = 2, .height = 10, .interlace = true};
  Grid expected;
  for (int y = 0; y < 10; ++y) {
    im.rows.push_back({static_cast<uint8_t>(y), static_cast<uint8_t>(y)});
    expected.push_back({global[y], global[y]});
  }
  EXPECT_EQ(Show(Decode(WriteGif(2, 10, 0, global, {im}))), Show(expected));
}

TEST(PictureGif, ImageReachingPastTheScreenIsClipped) {
  // The image starts in the last column and last row of a 3 x 2 screen, so only its first pixel,
  // index 1, is visible; the rest of the screen keeps background colour A.
  Bytes gif = WriteGif(3, 2, 0, {A, B, C, D},
                       {{.left = 2, .top = 1, .width = 3, .height = 2, .rows = {{1, 2, 3}, {3, 3, 3}}}});
  EXPECT_EQ(Show(Decode(gif)), Show({{A, A, A}, {A, A, B}}));
}

// ---------------------------------------------------------------- PNG, TGA

void AppendTo(void* context, void* data, int size) {
  // The context is the output vector handed to stb. The writer may call back several times for one
  // picture, so the data is appended.
  auto* out = static_cast<Bytes*>(context);
  out->insert(out->end(), static_cast<uint8_t*>(data), static_cast<uint8_t*>(data) + size);
}

// Six pixels in R, G, B, A order, 3 wide and 2 high. Their alpha ranges from 0 to 0xFF, so a
// decoder that blended or cleared by alpha would change some colours.
const std::vector<uint8_t> kRgba = {0x12, 0x34, 0x56, 0xFF, 0xAB, 0xCD, 0xEF, 0x00, 0xFF, 0xFF, 0xFF, 0x80,
                                    0x00, 0x00, 0x00, 0x01, 0x01, 0x02, 0x03, 0xFF, 0x80, 0x00, 0x80, 0x10};
// The same six pixels without alpha; both tables have to change together.
const Grid kRgbaGrid = {{0x123456, 0xABCDEF, 0xFFFFFF}, {0x000000, 0x010203, 0x800080}};

// Keeps three of every four bytes, so the input length must be a multiple of 4.
Bytes Rgb(const std::vector<uint8_t>& rgba) {
  Bytes rgb;
  for (size_t i = 0; i < rgba.size(); i += 4) rgb.insert(rgb.end(), rgba.begin() + i, rgba.begin() + i + 3);
  return rgb;
}

Bytes WritePng(int channels) {
  Bytes out;
  Bytes pixels = channels == 4 ? kRgba : Rgb(kRgba);
  // The last argument is the row stride in bytes: 12 for four channels, 9 for three.
  EXPECT_TRUE(stbi_write_png_to_func(AppendTo, &out, 3, 2, channels, pixels.data(), 3 * channels));
  return out;
}

Bytes WriteTga(bool rle) {
  Bytes out;
  // The RLE switch is a global variable of stb, so it is put back afterwards; otherwise the
  // setting would leak into later writes.
  const int saved = stbi_write_tga_with_rle;
  stbi_write_tga_with_rle = rle;
  EXPECT_TRUE(stbi_write_tga_to_func(AppendTo, &out, 3, 2, 3, Rgb(kRgba).data()));
  stbi_write_tga_with_rle = saved;
  return out;
}

// An uncompressed 32-bit TGA header, rows top-down; the pixels follow.
Bytes TgaHeader(uint16_t width, uint16_t height) {
  // Type 2 is uncompressed true colour; the zeros mean no identification text, no colour map and
  // an origin of 0. With the size, depth and descriptor bytes the header comes to 18 bytes.
  Bytes b = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  Put16(b, width);
  Put16(b, height);
  b.push_back(32);
  b.push_back(0x28);  // top-down, 8 alpha bits
  return b;
}

TEST(PicturePng, ColoursSurviveAndAlphaIsDropped) {
  EXPECT_EQ(Show(Decode(WritePng(4))), Show(kRgbaGrid));  // alpha varies per pixel
  EXPECT_EQ(Show(Decode(WritePng(3))), Show(kRgbaGrid));
}

// This TGA data has no leading signature to recognise, so the extension decides. It matches in any
// case, but only as a whole word without the dot.
TEST(PictureTga, DecodesOnlyUnderTheTgaExtension) {
  for (bool rle : {false, true}) {
    SCOPED_TRACE(rle ? "rle" : "raw");
    Bytes tga = WriteTga(rle);
    for (const char* ext : {"tga", "TGA", "Tga"}) EXPECT_EQ(Show(Decode(tga, ext)), Show(kRgbaGrid)) << ext;
    for (const char* ext : {"", "bmp", ".tga", "tgax"}) {
      DecodedPicture pic;
      std::string error;
      EXPECT_FALSE(DecodePicture(tga.data(), tga.size(), ext, pic, &error)) << ext;
      EXPECT_EQ(error, "unknown picture format") << ext;
    }
  }
}

// A known signature wins over the extension, even over tga, which selects a decoder only for
// content that is not recognised.
TEST(Picture, ContentDecidesNotTheExtension) {
  Bytes bmp = WriteBmp({.width = 1, .height = 1, .bpp = 24, .values = {{0x123456}}});
  EXPECT_EQ(Show(Decode(bmp, "jpg")), Show({{0x123456}}));
  EXPECT_EQ(Show(Decode(bmp, "tga")), Show({{0x123456}}));
  EXPECT_EQ(Show(Decode(WritePng(3), "tga")), Show(kRgbaGrid));
}

// ---------------------------------------------------------------- damage

struct Damaged {
  std::string name;
  Bytes bytes;
  // Mostly empty; "tga" sends the bytes to the TGA decoder, which is not reached without it.
  std::string extension;
  std::string reason;  // expected within the error text
};

// Works on a copy, so the good file can be reused for other cases. The size must not exceed the
// input, because resize would then append zeros.
Bytes Cut(Bytes b, size_t size) {
  b.resize(size);
  return b;
}

// Copies without the terminator and stops at the first zero byte, so it suits only signatures that
// contain none.
Bytes Text(const char* s) { return Bytes(s, s + std::strlen(s)); }

// Offset of the byte after a JPEG marker.
size_t After(const Bytes& b, uint8_t marker) {
  // Returns the first match, and the bound keeps the second byte of the pair inside the buffer.
  for (size_t i = 0; i + 1 < b.size(); ++i)
    if (b[i] == 0xFF && b[i + 1] == marker) return i + 2;
  ADD_FAILURE() << "no marker";
  return 0;
}

// Declares a new size in a file whose coded data still belongs to a 13 x 7 picture. 40000 is
// 0x9C40, written as 9C 40 because JPEG is big-endian.
Bytes JpegSized(int width, int height) {
  Bytes b = WriteJpeg({.sample = {1, 2, 3}});
  size_t sof = After(b, 0xC0);  // length(2) precision(1) height(2) width(2)
  b[sof + 3] = height >> 8, b[sof + 4] = height & 0xFF, b[sof + 5] = width >> 8, b[sof + 6] = width & 0xFF;
  return b;
}

std::vector<Damaged> DamagedInputs() {
  std::vector<Damaged> v;
  // Two rows of 3 index bytes padded to 4, so the pixel data is the last 8 bytes of the file.
  Bmp good{.width = 3, .height = 2, .bpp = 8, .palette = {A, B}, .colours_used = 2, .values = {{0, 1, 0}, {1, 0, 1}}};
  Bytes bmp = WriteBmp(good);
  // Patches one field of a fresh copy. The offsets used below are 10 for the pixel offset, 14 for
  // the header size, 18 for the width, 22 for the height and 30 for the compression.
  auto bmp_with = [&](size_t at, uint32_t value) {
    Bytes b = bmp;
    Patch32(b, at, value);
    return b;
  };
  auto rle = [&](int32_t height, Bytes stream) {
    return WriteBmp({.width = 2, .height = height, .bpp = 8, .compression = 1, .palette = {A}, .raw = stream});
  };
  Bytes jpeg = WriteJpeg({.width = 32, .height = 32, .pattern = true});
  Bytes gif = WriteGif(4, 4, 0, {A, B, C, D},
                       {{.width = 4, .height = 4, .rows = {{0, 1, 2, 3}, {3, 2, 1, 0}, {1, 1, 2, 2}, {0, 3, 0, 3}}}});
  Bytes gif_huge = gif;
  // The screen width and height are little-endian 16-bit fields at bytes 6 and 8.
  gif_huge[6] = gif_huge[8] = 0x40, gif_huge[7] = gif_huge[9] = 0x9C;  // 40000 x 40000
  Bytes gif_past_cap = gif;
  gif_past_cap[6] = gif_past_cap[8] = 0x00, gif_past_cap[7] = gif_past_cap[9] = 0x40;  // 16384 x 16384
  Bytes png = WritePng(4);
  Bytes png_huge = png;
  // The width is a big-endian field at bytes 16 to 19 whose upper two bytes are already zero. The
  // checksum of the chunk is not renewed, so these cases rely on the size being reported
  // regardless of it.
  png_huge[18] = 0x9C, png_huge[19] = 0x40;  // IHDR width 40000
  Bytes png_past_cap = png;
  // 8193 x 8192 is exactly one column of 8192 pixels past the cap of 8192 x 8192, which tests the
  // area limit and not the limit on one side.
  Patch32BigEndian(png_past_cap, 16, 8193);
  Patch32BigEndian(png_past_cap, 20, 8192);
  Bytes bmp_past_cap = bmp_with(18, 8193);
  Patch32(bmp_past_cap, 22, 8192);
  // A fixed seed, and the standard defines the output of this generator, so the garbage is the
  // same on each run.
  std::mt19937 random(7);
  Bytes garbage(300);
  for (auto& byte : garbage) byte = static_cast<uint8_t>(random());
  garbage[0] = 0x00, garbage[1] = 0x77;  // no signature, and no TGA header either

  v.push_back({"Empty", {}, "", "unknown picture format"});
  v.push_back({"Garbage", garbage, "", "unknown picture format"});
  v.push_back({"GarbageNamedTga", garbage, "tga", "TGA"});
  v.push_back({"BmpSignatureOnly", Text("BM"), "", "truncated BMP header"});
  v.push_back({"BmpHeaderCut", Cut(bmp, 30), "", "truncated BMP header"});
  v.push_back({"BmpUnknownHeaderSize", bmp_with(14, 64), "", "unsupported BMP header"});
  // Leaves 3 of the 8 pixel bytes: the first stored row without its padding and nothing of the
  // second.
  v.push_back({"BmpPixelsCut", Cut(bmp, bmp.size() - 5), "", "truncated BMP pixel data"});
  v.push_back({"BmpOffsetPastEnd", bmp_with(10, 100000), "", "truncated BMP pixel data"});
  v.push_back({"BmpWidthPastLimit", bmp_with(18, 40000), "", "too large"});
  // The largest positive 32-bit width: multiplying it by the bit depth in 32 bits would wrap, so
  // the size has to be refused before such a product is trusted.
  v.push_back({"BmpAreaOverflow", bmp_with(18, 0x7FFFFFFF), "", "too large"});
  Bytes area = bmp_with(18, 0x7FFFFFFF);
  Patch32(area, 22, 0x7FFFFFFF);
  v.push_back({"BmpBothSidesHuge", area, "", "too large"});
  // Exactly at the cap, so the size is accepted and the missing pixel data has to be the reason
  // instead.
  Bytes big = bmp_with(18, 8192);
  Patch32(big, 22, 8192);
  v.push_back({"BmpBigInTinyFile", big, "", "truncated BMP pixel data"});
  v.push_back({"BmpPastSharedCap", bmp_past_cap, "", "BMP too large"});
  v.push_back({"BmpNegativeWidth", bmp_with(18, static_cast<uint32_t>(-3)), "", "dimensions"});
  v.push_back({"BmpZeroHeight", bmp_with(22, 0), "", "dimensions"});
  Bytes two_bits = bmp;
  two_bits[28] = 2;
  v.push_back({"BmpTwoBits", two_bits, "", "unsupported BMP format"});
  v.push_back({"BmpJpegCompression", bmp_with(30, 4), "", "unsupported BMP format"});
  v.push_back({"BmpRleTopDown", rle(-1, {2, 0, 0, 1}), "", "top-down RLE"});
  // The last 2 is the count of a run whose index byte is missing.
  v.push_back({"BmpRleCut", rle(2, {2, 0, 0, 0, 2}), "", "truncated BMP RLE data"});
  // An absolute run that promises five indexes but supplies only two bytes.
  v.push_back({"BmpRleAbsoluteCut", rle(1, {0, 5, 0, 0}), "", "truncated BMP RLE data"});
  v.push_back({"JpegSignatureOnly", Text("\xFF\xD8\xFF"), "", "damaged JPEG"});
  v.push_back({"JpegHeaderCut", Cut(jpeg, 100), "", "damaged JPEG"});
  v.push_back({"JpegHalf", Cut(jpeg, jpeg.size() / 2), "", "damaged JPEG"});
  // The scan data is all there and only the two bytes of the end marker are gone; this still
  // counts as damage.
  v.push_back({"JpegWithoutEndMarker", Cut(jpeg, jpeg.size() - 2), "", "damaged JPEG"});
  v.push_back({"JpegPastLimit", JpegSized(40000, 40000), "", "JPEG too large"});
  v.push_back({"JpegBigInTinyFile", JpegSized(8192, 8192), "", "damaged JPEG"});
  v.push_back({"JpegPastSharedCap", JpegSized(8193, 8192), "", "JPEG too large"});
  v.push_back({"GifSignatureOnly", Text("GIF89a"), "", "damaged GIF"});
  v.push_back({"GifCut", Cut(gif, gif.size() - 8), "", "damaged GIF"});
  v.push_back({"GifPastLimit", gif_huge, "", "GIF too large"});
  v.push_back({"GifScreenPastSharedCap", gif_past_cap, "", "GIF too large"});
  v.push_back({"GifWithoutImage", WriteGif(4, 4, 0, {A, B}, {}), "", "without an image"});
  v.push_back({"PngSignatureOnly", Text("\x89PNG"), "", "damaged PNG"});
  v.push_back({"PngCut", Cut(png, png.size() / 2), "", "damaged PNG"});
  v.push_back({"PngPastLimit", png_huge, "", "PNG too large"});
  v.push_back({"PngPastSharedCap", png_past_cap, "", "PNG too large"});
  // Only the header, without pixels: the size has to be checked before the missing data is
  // noticed.
  v.push_back({"TgaPastSharedCap", TgaHeader(8193, 8192), "tga", "TGA too large"});
  return v;
}

void PrintTo(const Damaged& d, std::ostream* os) { *os << d.name; }

class PictureDamaged : public ::testing::TestWithParam<Damaged> {};

TEST_P(PictureDamaged, FailsWithAReasonAndAnEmptyPicture) {
  const Damaged& d = GetParam();
  // Starts with a filled picture, so the checks below prove that a failure clears the old contents
  // rather than leaving them untouched.
  DecodedPicture pic{.width = 9, .height = 9, .pixels = {1, 2, 3}};
  std::string error;
  EXPECT_FALSE(DecodePicture(d.bytes.data(), d.bytes.size(), d.extension, pic, &error));
  EXPECT_NE(error.find(d.reason), std::string::npos) << error;
  EXPECT_EQ(pic.width, 0);
  EXPECT_EQ(pic.height, 0);
  EXPECT_TRUE(pic.pixels.empty());
}

INSTANTIATE_TEST_SUITE_P(Picture, PictureDamaged, ::testing::ValuesIn(DamagedInputs()),
                         [](const auto& info) { return info.param.name; });

TEST(Picture, NullDataAndNoErrorStringAreFine) {
  DecodedPicture pic;
  // The error argument may be left out. The second call claims ten bytes behind a null pointer,
  // which must be refused without reading them.
  EXPECT_FALSE(DecodePicture(nullptr, 0, "bmp", pic));
  EXPECT_FALSE(DecodePicture(nullptr, 10, "tga", pic));
}

// ---------------------------------------------------------------- size and memory

// An RLE bitmap of the given size whose stream is `stream`.
Bytes RleBmp(int32_t width, int32_t height, bool rle4, Bytes stream) {
  // Depth and compression have to match: RLE4 is compression 2 with 4 bits, RLE8 is compression 1
  // with 8 bits.
  return WriteBmp({.width = width, .height = height, .bpp = static_cast<uint16_t>(rle4 ? 4 : 8),
                   .compression = rle4 ? 2u : 1u, .palette = {A, B}, .colours_used = 2, .raw = std::move(stream)});
}

// At the shared cap the decoders give the picture and a surface takes it;
// one pixel or one column past it, both refuse.
TEST(Picture, DecodersAndTheSurfaceShareOneSizeCap) {
  struct Case {
    int32_t width, height;
    bool fits;
  };
  // Both fitting sizes hold 2^26 = 67108864 pixels. 32769 x 1 is tiny in area and fails on the
  // length of its side alone.
  const Case cases[] = {{8192, 8192, true}, {32768, 2048, true}, {8193, 8192, false}, {32769, 1, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.width << " x " << c.height);
    const Bytes file = RleBmp(c.width, c.height, false, {2, 1, 0, 1});  // two pixels, end of bitmap
    CDIBPlane32 surface;
    EXPECT_EQ(surface.LoadFromMemory(file.data(), file.size()), c.fits ? 0 : -1);
    EXPECT_EQ(surface.Width(), c.fits ? c.width : 0);
    if (c.fits) {
      // The run of two pixels with index 1 lies at the start of the bottom row, so column 1 of the
      // last surface row must be B.
      EXPECT_EQ(surface.GetPixel(1, c.height - 1), B);
    } else {
      DecodedPicture pic;
      std::string error;
      EXPECT_FALSE(DecodePicture(file.data(), file.size(), "", pic, &error));
      EXPECT_EQ(error, "BMP too large");
    }
  }
}

struct UnderLimit {
  // Becomes the suffix of the test name, as in the other suites.
  std::string name;
  std::function<Bytes()> make;  // called in the child, before the limit is set
  std::string extension;
  std::string reason;  // the whole error text
};

void PrintTo(const UnderLimit& u, std::ostream* os) { *os << u.name; }

// Room the decoder gets beyond what the child holds once the input is made:
// enough for the decoders' own work, far from enough for the pictures below.
constexpr size_t kHeadroom = size_t{96} << 20;

size_t AddressSpaceInUse() {
  size_t pages = 0;
  // The first number in statm is the total size of the address space in pages. If it cannot be
  // read the result is 0, and the limit then consists of the headroom alone.
  if (FILE* f = std::fopen("/proc/self/statm", "r")) {
    if (std::fscanf(f, "%zu", &pages) != 1) pages = 0;
    std::fclose(f);
  }
  return pages * static_cast<size_t>(sysconf(_SC_PAGESIZE));
}

// Decodes in a child process whose address space is capped a little above
// what it holds. Exit status 0: refused with the expected reason; 1: decoded;
// 2: another reason; 3: no limit could be set; 4: an exception escaped the
// decoder; -1: the child died.
int DecodeUnderLimit(const UnderLimit& u) {
  // Empties the stream before the fork, so the child does not inherit output that is still
  // waiting.
  std::cout.flush();
  const pid_t pid = fork();
  if (pid == 0) {
    int code = 0;
    try {
      // Built before the limit is set and measured as part of the memory in use, so the input does
      // not eat into the headroom.
      const Bytes bytes = u.make();
      const rlim_t limit = AddressSpaceInUse() + kHeadroom;
      const rlimit r{limit, limit};
      if (setrlimit(RLIMIT_AS, &r) != 0) _exit(3);
      DecodedPicture pic;
      std::string error;
      if (DecodePicture(bytes.data(), bytes.size(), u.extension, pic, &error)) {
        code = 1;
      } else if (error != u.reason) {
        std::fprintf(stderr, "reason: %s\n", error.c_str());
        code = 2;
      }
    } catch (...) {
      code = 4;
    }
    // Ends the child at once, without running exit handlers or destructors copied from the parent,
    // and keeps it from returning into the test runner.
    _exit(code);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  // An exit status exists only after a normal end; a child killed by a signal gives -1, which no
  // case accepts.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

#if defined(__SANITIZE_ADDRESS__)
// GCC announces the address sanitizer with this macro, while Clang answers through __has_feature,
// which other compilers may not know; hence the separate branches.
constexpr bool kSanitized = true;
#elif defined(__has_feature)
constexpr bool kSanitized = __has_feature(address_sanitizer);
#else
constexpr bool kSanitized = false;
#endif

class PictureUnderAMemoryLimit : public ::testing::TestWithParam<UnderLimit> {};

// Pictures within the cap whose pixels do not fit the memory left fail with
// their reason instead of ending the program; files that declare more than
// their data can fill fail as damaged before anything is reserved.
TEST_P(PictureUnderAMemoryLimit, FailsCleanlyWithItsReason) {
  if (kSanitized) GTEST_SKIP() << "the address sanitizer reserves more address space than the limit allows";
  EXPECT_EQ(DecodeUnderLimit(GetParam()), 0);
}

std::vector<UnderLimit> UnderLimitCases() {
  // A few rows drawn at the bottom, then the stream breaks off.
  const Bytes rows_then_cut = {255, 1, 0, 0, 255, 1, 0, 0, 0, 2, 255, 255, 4, 1};
  // The two CutShort streams lack an end-of-bitmap code and must be refused as damaged before
  // memory is reserved. Rle8EndingEarly is valid, since 0, 1 ends the bitmap after four pixels, so
  // it gets as far as reserving the pixels: 8192 x 8192 at four bytes each is 256 MiB against 96
  // MiB of headroom. Bmp1Bit supplies all its data, 1024 bytes for each of 8192 rows.
  return {
      {"Rle8CutShort", [=] { return RleBmp(8192, 8192, false, rows_then_cut); }, "", "truncated BMP RLE data"},
      {"Rle4CutShort", [=] { return RleBmp(8192, 8192, true, rows_then_cut); }, "", "truncated BMP RLE data"},
      {"Rle8EndingEarly", [] { return RleBmp(8192, 8192, false, {4, 1, 0, 1}); }, "", "out of memory for the BMP"},
      {"Bmp1Bit",
       [] { return WriteBmp({.width = 8192, .height = 8192, .bpp = 1, .palette = {A, B}, .raw = Bytes(1024 * 8192)}); },
       "", "out of memory for the BMP"},
      {"GifScreen", [] { return WriteGif(8192, 8192, 0, {A, B}, {{.width = 1, .height = 1, .rows = {{1}}}}); }, "",
       "out of memory for the GIF"},
      {"Jpeg", [] { return WriteJpeg({.width = 8192, .height = 4096}); }, "", "out of memory for the JPEG"},
      {"Tga",
       [] {
         Bytes b = TgaHeader(4096, 4096);
         // 64 MiB of pixel bytes, the full amount the header declares, so lack of data cannot be
         // the reason for the failure.
         b.resize(b.size() + size_t{4096} * 4096 * 4, 0x40);
         return b;
       },
       "tga", "out of memory for the TGA"},
      // 16 bits a channel: 512 MiB of pixels declared in a few bytes.
      {"PngDeclaringMoreThanItsData",
       [] {
         Bytes b = WritePng(4);
         Patch32BigEndian(b, 16, 8192);
         Patch32BigEndian(b, 20, 8192);
         // Byte 24 is the bit depth in the PNG header. Four channels of two bytes make 8 bytes a
         // pixel, and 8 times 2^26 pixels gives the 512 MiB.
         b[24] = 16;
         return b;
       },
       "", "damaged PNG: too little pixel data for its size"},
  };
}

INSTANTIATE_TEST_SUITE_P(Picture, PictureUnderAMemoryLimit, ::testing::ValuesIn(UnderLimitCases()),
                         [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace hestrel::platform
