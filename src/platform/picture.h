// Picture decoding from a buffer in memory: BMP, JPEG, GIF and PNG recognised
// by their content, and TGA by the file extension.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace hestrel::platform {

struct DecodedPicture { int width = 0, height = 0; std::vector<uint32_t> pixels; };  // 0x00RRGGBB, rows top-down, pitch = width

// Decodes by content (signature), not by extension. The extension (without the dot, any case) is only
// consulted for TGA, which has no signature. Alpha is always cleared (top byte 0).
// Returns false with a short English reason in *error for unknown or damaged data; never reads out of bounds.
bool DecodePicture(const uint8_t* data, size_t size, std::string_view extension, DecodedPicture& out, std::string* error = nullptr);

}  // namespace hestrel::platform
