#include "platform/picture.h"

#include <stb_image.h>

#include <climits>
#include <cstring>
#include <utility>

#include "platform/picture_codecs.h"

namespace hestrel::platform {

namespace picture_detail {

bool Fail(std::string* error, std::string reason) {
  if (error) *error = std::move(reason);
  return false;
}

}  // namespace picture_detail

namespace {

using picture_detail::Fail;
using picture_detail::SizeAcceptable;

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

// PNG and TGA: stb_image, asked for four channels whatever the file holds.
bool DecodeWithStb(const uint8_t* data, size_t size, const char* format, DecodedPicture& out,
                   std::string* error) {
  std::string damaged = std::string("damaged ") + format;
  if (size > static_cast<size_t>(INT_MAX)) return Fail(error, format + std::string(" too large"));
  int len = static_cast<int>(size);
  int w = 0, h = 0, channels = 0;
  // The dimensions are checked before stb_image reserves the pixels.
  if (!stbi_info_from_memory(data, len, &w, &h, &channels)) {
    const char* why = stbi_failure_reason();
    return Fail(error, why ? damaged + ": " + why : damaged);
  }
  if (!SizeAcceptable(w, h)) return Fail(error, format + std::string(" too large"));
  unsigned char* rgba = stbi_load_from_memory(data, len, &w, &h, &channels, 4);
  if (!rgba) {
    const char* why = stbi_failure_reason();
    return Fail(error, why ? damaged + ": " + why : damaged);
  }
  size_t count = static_cast<size_t>(w) * static_cast<size_t>(h);
  out.width = w;
  out.height = h;
  out.pixels.resize(count);
  for (size_t i = 0; i < count; ++i) {
    const unsigned char* p = rgba + i * 4;
    out.pixels[i] = (uint32_t{p[0]} << 16) | (uint32_t{p[1]} << 8) | p[2];  // alpha dropped
  }
  stbi_image_free(rgba);
  return true;
}

}  // namespace

bool DecodePicture(const uint8_t* data, size_t size, std::string_view extension, DecodedPicture& out,
                   std::string* error) {
  out = DecodedPicture{};
  if (!data) size = 0;
  DecodedPicture picture;
  bool ok;
  if (StartsWith(data, size, "BM", 2)) {
    ok = picture_detail::DecodeBmp(data, size, picture, error);
  } else if (StartsWith(data, size, "\xFF\xD8\xFF", 3)) {
    ok = picture_detail::DecodeJpeg(data, size, picture, error);
  } else if (StartsWith(data, size, "GIF87a", 6) || StartsWith(data, size, "GIF89a", 6)) {
    ok = picture_detail::DecodeGif(data, size, picture, error);
  } else if (StartsWith(data, size, "\x89PNG", 4)) {
    ok = DecodeWithStb(data, size, "PNG", picture, error);
  } else if (IsTgaExtension(extension)) {
    if (!PlausibleTgaHeader(data, size)) return Fail(error, "damaged TGA: bad header");
    ok = DecodeWithStb(data, size, "TGA", picture, error);
  } else {
    return Fail(error, "unknown picture format");
  }
  if (!ok) return false;
  out = std::move(picture);
  return true;
}

}  // namespace hestrel::platform
