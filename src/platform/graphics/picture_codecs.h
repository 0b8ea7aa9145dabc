// The decoders behind DecodePicture, one per format. Each is handed a buffer
// whose signature has already been checked and fills out only on success. A
// decoder may throw std::bad_alloc (having released what it holds);
// DecodePicture turns that into OutOfMemory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/graphics/picture.h"

namespace hestrel::platform::picture_detail {

// Stores reason in *error (when given) and returns false.
bool Fail(std::string* error, std::string reason);
// The reason for pixels of an allowed size that the memory left cannot hold.
bool OutOfMemory(std::string* error, const char* format);

bool DecodeBmp(const uint8_t* data, size_t size, DecodedPicture& out, std::string* error);
bool DecodeJpeg(const uint8_t* data, size_t size, DecodedPicture& out, std::string* error);
bool DecodeGif(const uint8_t* data, size_t size, DecodedPicture& out, std::string* error);

}  // namespace hestrel::platform::picture_detail
