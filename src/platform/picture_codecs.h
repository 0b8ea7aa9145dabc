// The decoders behind DecodePicture, one per format. Each is handed a buffer
// whose signature has already been checked and fills out only on success.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/picture.h"

namespace hestrel::platform::picture_detail {

// Largest picture accepted: no side beyond kMaxSide, and no more than
// kMaxPixels in all (1 GiB of decoded pixels), so that a few header bytes
// claiming a giant picture cannot make the loader reserve gigabytes.
constexpr int64_t kMaxSide = 32768;
constexpr int64_t kMaxPixels = int64_t{1} << 28;

constexpr bool SizeAcceptable(int64_t width, int64_t height) {
  return width > 0 && height > 0 && width <= kMaxSide && height <= kMaxSide &&
         width * height <= kMaxPixels;
}

// Stores reason in *error (when given) and returns false.
bool Fail(std::string* error, std::string reason);

bool DecodeBmp(const uint8_t* data, size_t size, DecodedPicture& out, std::string* error);
bool DecodeJpeg(const uint8_t* data, size_t size, DecodedPicture& out, std::string* error);
bool DecodeGif(const uint8_t* data, size_t size, DecodedPicture& out, std::string* error);

}  // namespace hestrel::platform::picture_detail
