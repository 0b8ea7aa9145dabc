// Picture decoding by content: the signature picks the decoder, stb_image
// reads PNG and TGA here, and no decoder's failure, allocation failures
// included, leaves DecodePicture other than as a reason.
#include "platform/graphics/picture.h"

#include <stb_image.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <memory>
#include <new>
#include <utility>

#include "platform/graphics/picture_codecs.h"

namespace hestrel::platform {

namespace picture_detail {

bool Fail(std::string* error, std::string reason) {
  if (error) *error = std::move(reason);
  return false;
}

bool OutOfMemory(std::string* error, const char* format) {
  return Fail(error, std::string("out of memory for the ") + format);
}

}  // namespace picture_detail

namespace {

using picture_detail::Fail;
using picture_detail::OutOfMemory;

bool StartsWith(const uint8_t* data, size_t size, const char* signature, size_t length) {
  return size >= length && std::memcmp(data, signature, length) == 0;
}

bool IsTgaExtension(std::string_view extension) {
  if (extension.size() != 3) return false;
  const char* tga = "tga";
  for (size_t i = 0; i < 3; ++i) {
    char c = extension[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != tga[i]) return false;
  }
  return true;
}

// TGA has no signature; the fixed header must at least carry a known colour
// map type and image type. This also keeps stb_image from reading the data as
// one of the other formats it knows, whose signatures never pass this check.
bool PlausibleTgaHeader(const uint8_t* data, size_t size) {
  if (size < 18) return false;
  uint8_t map_type = data[1], image_type = data[2];
  if (map_type > 1) return false;
  switch (image_type) {
    case 1: case 2: case 3: case 9: case 10: case 11: return true;
    default: return false;
  }
}

uint32_t BigEndian32(const uint8_t* p) {
  return uint32_t{p[0]} << 24 | uint32_t{p[1]} << 16 | uint32_t{p[2]} << 8 | p[3];
}

// Whether a PNG's image data could inflate to the pixels its header declares.
// stb_image reserves the whole inflated size before it reads the data, so a
// few bytes declaring a large picture of 16-bit channels would reserve
// hundreds of megabytes. Deflate packs at most 1032 bytes into one, and the
// pixels take at least width x height x bits per pixel / 8 bytes (filter
// bytes aside). Headers this does not understand, and sizes past the cap, are
// left to stb_image and the cap.
bool PngDataCouldFill(const uint8_t* data, size_t size) {
  constexpr size_t kIhdrEnd = 8 + 8 + 13;  // signature, chunk length and type, header fields
  if (size < kIhdrEnd) return true;
  const uint64_t width = BigEndian32(data + 16), height = BigEndian32(data + 20);
  if (!PictureSizeAllowed(static_cast<int64_t>(width), static_cast<int64_t>(height))) return true;
  const unsigned depth = data[24];
  unsigned channels;
  switch (data[25]) {
    case 0: case 3: channels = 1; break;
    case 2: channels = 3; break;
    case 4: channels = 2; break;
    case 6: channels = 4; break;
    default: return true;
  }
  const uint64_t least = width * height * channels * depth / 8;
  uint64_t packed = 0;
  for (size_t pos = 8; pos + 8 <= size;) {
    const uint32_t length = BigEndian32(data + pos);
    const uint8_t* type = data + pos + 4;
    const size_t body = pos + 8;
    if (std::memcmp(type, "IDAT", 4) == 0) packed += std::min<uint64_t>(length, size - body);
    if (std::memcmp(type, "IEND", 4) == 0 || length > size - body) break;
    pos = body + length + 4;  // and the CRC
  }
  return packed * 1032 >= least;
}

struct StbFree {
  void operator()(unsigned char* p) const { stbi_image_free(p); }
};

// PNG and TGA: stb_image, asked for four channels whatever the file holds.
bool DecodeWithStb(const uint8_t* data, size_t size, const char* format, DecodedPicture& out,
                   std::string* error) {
  std::string damaged = std::string("damaged ") + format;
  auto fail = [&] {
    const char* why = stbi_failure_reason();
    if (why && std::strcmp(why, "outofmem") == 0) return OutOfMemory(error, format);
    return Fail(error, why ? damaged + ": " + why : damaged);
  };
  if (size > static_cast<size_t>(INT_MAX)) return Fail(error, format + std::string(" too large"));
  int len = static_cast<int>(size);
  int w = 0, h = 0, channels = 0;
  // The dimensions are checked before stb_image reserves the pixels.
  if (!stbi_info_from_memory(data, len, &w, &h, &channels)) return fail();
  if (!PictureSizeAllowed(w, h)) return Fail(error, format + std::string(" too large"));
  std::unique_ptr<unsigned char, StbFree> rgba(stbi_load_from_memory(data, len, &w, &h, &channels, 4));
  if (!rgba) return fail();
  size_t count = static_cast<size_t>(w) * static_cast<size_t>(h);
  out.width = w;
  out.height = h;
  out.pixels.resize(count);
  for (size_t i = 0; i < count; ++i) {
    const unsigned char* p = rgba.get() + i * 4;
    out.pixels[i] = (uint32_t{p[0]} << 16) | (uint32_t{p[1]} << 8) | p[2];  // alpha dropped
  }
  return true;
}

bool DecodePng(const uint8_t* data, size_t size, DecodedPicture& out, std::string* error) {
  if (!PngDataCouldFill(data, size)) return Fail(error, "damaged PNG: too little pixel data for its size");
  return DecodeWithStb(data, size, "PNG", out, error);
}

bool DecodeTga(const uint8_t* data, size_t size, DecodedPicture& out, std::string* error) {
  if (!PlausibleTgaHeader(data, size)) return Fail(error, "damaged TGA: bad header");
  return DecodeWithStb(data, size, "TGA", out, error);
}

}  // namespace

bool DecodePicture(const uint8_t* data, size_t size, std::string_view extension, DecodedPicture& out,
                   std::string* error) {
  out = DecodedPicture{};
  if (!data) size = 0;
  using Decoder = bool (*)(const uint8_t*, size_t, DecodedPicture&, std::string*);
  const char* format;
  Decoder decode;
  if (StartsWith(data, size, "BM", 2)) {
    format = "BMP", decode = picture_detail::DecodeBmp;
  } else if (StartsWith(data, size, "\xFF\xD8\xFF", 3)) {
    format = "JPEG", decode = picture_detail::DecodeJpeg;
  } else if (StartsWith(data, size, "GIF87a", 6) || StartsWith(data, size, "GIF89a", 6)) {
    format = "GIF", decode = picture_detail::DecodeGif;
  } else if (StartsWith(data, size, "\x89PNG", 4)) {
    format = "PNG", decode = DecodePng;
  } else if (IsTgaExtension(extension)) {
    format = "TGA", decode = DecodeTga;
  } else {
    return Fail(error, "unknown picture format");
  }
  // A picture within the size cap may still not fit the memory left; that
  // fails the picture like damage does, and the game goes on.
  DecodedPicture picture;
  try {
    if (!decode(data, size, picture, error)) return false;
  } catch (const std::bad_alloc&) {
    return OutOfMemory(error, format);
  }
  out = std::move(picture);
  return true;
}

}  // namespace hestrel::platform
