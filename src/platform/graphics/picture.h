// Picture decoding from a buffer in memory: BMP, JPEG, GIF and PNG recognised
// by their content, and TGA by the file extension.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace hestrel::platform {

// The largest picture the kit holds, shared by every decoder and by the
// surfaces: no side beyond kMaxPictureSide and no more than kMaxPicturePixels
// pixels (256 MiB of 32-bit pixels). The decoders check a picture's declared
// size against it before they reserve anything, so that a few header bytes
// claiming a giant picture cost nothing, and every picture they give fits a
// surface.
constexpr int64_t kMaxPictureSide = 32768;
constexpr int64_t kMaxPicturePixels = int64_t{1} << 26;

constexpr bool PictureSizeAllowed(int64_t width, int64_t height) {
  return width > 0 && height > 0 && width <= kMaxPictureSide && height <= kMaxPictureSide &&
         width * height <= kMaxPicturePixels;
}

struct DecodedPicture { int width = 0, height = 0; std::vector<uint32_t> pixels; };  // 0x00RRGGBB, rows top-down, pitch = width

// Decodes by content (signature), not by extension. The extension (without the dot, any case) is only
// consulted for TGA, which has no signature. Alpha is always cleared (top byte 0).
// Returns false with a short English reason in *error for unknown or damaged data, a picture past the
// size cap, or pixels that do not fit the memory left; never reads out of bounds and never throws.
bool DecodePicture(const uint8_t* data, size_t size, std::string_view extension, DecodedPicture& out, std::string* error = nullptr);

}  // namespace hestrel::platform
