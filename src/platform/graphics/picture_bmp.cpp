// Windows and OS/2 bitmaps, read without any library.
#include <algorithm>
#include <bit>
#include <vector>

#include "platform/graphics/picture_codecs.h"

namespace hestrel::platform::picture_detail {
namespace {

constexpr uint32_t kBiRgb = 0, kBiRle8 = 1, kBiRle4 = 2, kBiBitfields = 3;
constexpr size_t kFileHeaderSize = 14;

uint16_t U16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }
uint32_t U32(const uint8_t* p) {
  return uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
}
int32_t S32(const uint8_t* p) { return static_cast<int32_t>(U32(p)); }

// One colour channel of a 16 or 32 bit pixel, scaled to 0-255 whatever its
// width, so that a 5 bit 31 becomes 255.
struct Channel {
  uint32_t mask = 0;
  int shift = 0;
  uint64_t max = 0;

  explicit Channel(uint32_t m) : mask(m) {
    if (!mask) return;
    shift = std::countr_zero(mask);
    max = mask >> shift;
  }
  uint32_t Expand(uint32_t value) const {
    if (!mask) return 0;
    uint64_t v = (value & mask) >> shift;
    return static_cast<uint32_t>((v * 255 + max / 2) / max);
  }
};

struct Masks {
  Channel r, g, b;
  uint32_t Colour(uint32_t value) const {
    return r.Expand(value) << 16 | g.Expand(value) << 8 | b.Expand(value);
  }
};

struct Palette {
  std::vector<uint32_t> colours;
  // Indexes the file's colour table does not cover are black.
  uint32_t operator[](unsigned index) const { return index < colours.size() ? colours[index] : 0; }
};

// RLE8 and RLE4 streams, always bottom-up. Pixels the stream skips (delta,
// early end of line or of bitmap) stay black; pixels past the right edge are
// dropped. A stream that runs out before the end-of-bitmap code while rows are
// still missing counts as damaged.
//
// A few bytes of stream may declare a picture of any size, so rows are
// reserved only as the stream draws into them: a stream that breaks off fails
// before the declared size is reserved, and only a stream that ends properly
// gets its whole picture (the rows it never reached black).
bool DecodeRle(const uint8_t* data, size_t size, size_t pos, bool rle4, const Palette& palette,
               int64_t width, int64_t height, std::vector<uint32_t>& pixels, std::string* error) {
  const size_t whole = static_cast<size_t>(width * height);
  std::vector<uint32_t> rows;  // bottom row first, as far up as the stream has drawn
  int64_t x = 0, y = 0;
  auto put = [&](unsigned index) {
    if (x < width && y < height) {
      const size_t at = static_cast<size_t>(y * width + x);
      if (at >= rows.size()) {
        const size_t need = static_cast<size_t>((y + 1) * width);
        if (need > rows.capacity()) rows.reserve(std::min(whole, std::max(need, 2 * rows.capacity())));
        rows.resize(need, 0);
      }
      rows[at] = palette[index];
    }
    ++x;
  };
  auto nibble = [](uint8_t byte, unsigned i) { return (i & 1) ? byte & 0x0F : byte >> 4; };
  while (y < height) {
    if (pos + 2 > size) return Fail(error, "truncated BMP RLE data");
    uint8_t count = data[pos], code = data[pos + 1];
    pos += 2;
    if (count > 0) {  // encoded run: one index, or two alternating nibbles
      for (unsigned i = 0; i < count; ++i) put(rle4 ? nibble(code, i) : code);
    } else if (code == 0) {  // end of line
      x = 0;
      ++y;
    } else if (code == 1) {  // end of bitmap
      break;
    } else if (code == 2) {  // delta: move right and up
      if (pos + 2 > size) return Fail(error, "truncated BMP RLE data");
      x += data[pos];
      y += data[pos + 1];
      pos += 2;
    } else {  // absolute run of `code` indexes, padded to a 16 bit boundary
      size_t bytes = rle4 ? (code + 1u) / 2 : code;
      if (pos + bytes > size) return Fail(error, "truncated BMP RLE data");
      for (unsigned i = 0; i < code; ++i) put(rle4 ? nibble(data[pos + i / 2], i) : data[pos + i]);
      pos += bytes + (bytes & 1);
    }
  }
  // Turn the rows top-down in place.
  rows.resize(whole, 0);
  for (int64_t low = 0, high = height - 1; low < high; ++low, --high) {
    std::swap_ranges(rows.begin() + low * width, rows.begin() + (low + 1) * width, rows.begin() + high * width);
  }
  pixels = std::move(rows);
  return true;
}

}  // namespace

bool DecodeBmp(const uint8_t* data, size_t size, DecodedPicture& out, std::string* error) {
  if (size < kFileHeaderSize + 4) return Fail(error, "truncated BMP header");
  const uint32_t off_bits = U32(data + 10);
  const uint32_t header_size = U32(data + 14);
  if (header_size != 12 && header_size != 40 && header_size != 108 && header_size != 124)
    return Fail(error, "unsupported BMP header");
  if (size < kFileHeaderSize + header_size) return Fail(error, "truncated BMP header");
  const uint8_t* h = data + kFileHeaderSize;
  const bool core = header_size == 12;  // OS/2 BITMAPCOREHEADER: 16 bit sizes, RGB triples

  int64_t width, height;
  unsigned bpp;
  uint32_t compression = kBiRgb, colours_used = 0;
  if (core) {
    width = U16(h + 4);
    height = U16(h + 6);
    bpp = U16(h + 10);
  } else {
    width = S32(h + 4);
    height = S32(h + 8);
    bpp = U16(h + 14);
    compression = U32(h + 16);
    colours_used = U32(h + 32);
  }
  const bool top_down = height < 0;
  if (top_down) height = -height;
  if (width <= 0 || height <= 0) return Fail(error, "bad BMP dimensions");
  if (!PictureSizeAllowed(width, height)) return Fail(error, "BMP too large");

  size_t palette_start = kFileHeaderSize + header_size;
  Masks masks{Channel(0), Channel(0), Channel(0)};
  if (bpp == 16) masks = {Channel(0x7C00), Channel(0x03E0), Channel(0x001F)};
  if (bpp == 32) masks = {Channel(0xFF0000), Channel(0xFF00), Channel(0xFF)};

  bool supported;
  switch (compression) {
    case kBiRgb:
      supported = bpp == 1 || bpp == 4 || bpp == 8 || bpp == 24 || (!core && (bpp == 16 || bpp == 32));
      break;
    case kBiRle8:
    case kBiRle4:
      supported = bpp == (compression == kBiRle8 ? 8u : 4u);
      if (supported && top_down) return Fail(error, "top-down RLE BMP");
      break;
    case kBiBitfields: {
      supported = bpp == 16 || bpp == 32;
      if (!supported) break;
      // The plain info header is followed by the three masks; V4 and V5
      // headers carry them inside.
      const uint8_t* m = h + 40;
      if (header_size == 40) {
        if (size < palette_start + 12) return Fail(error, "truncated BMP header");
        palette_start += 12;
      }
      masks = {Channel(U32(m)), Channel(U32(m + 4)), Channel(U32(m + 8))};
      break;
    }
    default:
      supported = false;
  }
  if (!supported) return Fail(error, "unsupported BMP format");

  Palette palette;
  if (bpp <= 8) {
    const size_t entry = core ? 3 : 4;
    size_t count = size_t{1} << bpp;
    if (colours_used != 0 && colours_used < count) count = colours_used;
    // Entries past the end of the file are absent, so their indexes are black.
    if ((size - palette_start) / entry < count) count = (size - palette_start) / entry;
    palette.colours.resize(count);
    for (size_t i = 0; i < count; ++i) {
      const uint8_t* p = data + palette_start + i * entry;
      palette.colours[i] = uint32_t{p[2]} << 16 | uint32_t{p[1]} << 8 | p[0];
    }
  }

  if (off_bits >= size) return Fail(error, "truncated BMP pixel data");
  const bool rle = compression == kBiRle8 || compression == kBiRle4;
  // Rows are padded to 4 bytes; the padding of the last row may be missing.
  // Missing pixel bytes fail the whole picture rather than showing part of it,
  // and are found before the pixels are reserved.
  const int64_t row_bytes = (width * bpp + 7) / 8;
  const int64_t stride = (row_bytes + 3) / 4 * 4;
  if (!rle && static_cast<int64_t>(size - off_bits) < stride * (height - 1) + row_bytes)
    return Fail(error, "truncated BMP pixel data");

  std::vector<uint32_t> pixels;
  if (rle) {
    if (!DecodeRle(data, size, off_bits, compression == kBiRle4, palette, width, height, pixels, error))
      return false;
  } else {
    pixels.resize(static_cast<size_t>(width * height));
    for (int64_t r = 0; r < height; ++r) {
      const uint8_t* src = data + off_bits + r * stride;
      uint32_t* dst = pixels.data() + (top_down ? r : height - 1 - r) * width;
      for (int64_t x = 0; x < width; ++x) {
        switch (bpp) {
          case 1: dst[x] = palette[(src[x >> 3] >> (7 - (x & 7))) & 1]; break;
          case 4: dst[x] = palette[(src[x >> 1] >> ((x & 1) ? 0 : 4)) & 0x0F]; break;
          case 8: dst[x] = palette[src[x]]; break;
          case 16: dst[x] = masks.Colour(U16(src + 2 * x)); break;
          case 24: dst[x] = uint32_t{src[3 * x + 2]} << 16 | uint32_t{src[3 * x + 1]} << 8 | src[3 * x]; break;
          case 32: dst[x] = masks.Colour(U32(src + 4 * x)); break;
        }
      }
    }
  }
  out.width = static_cast<int>(width);
  out.height = static_cast<int>(height);
  out.pixels = std::move(pixels);
  return true;
}

}  // namespace hestrel::platform::picture_detail
