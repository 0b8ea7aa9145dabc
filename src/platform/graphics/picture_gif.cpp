// GIF through giflib: the first image of the file, painted on the logical
// screen. Only that image is read, so an animation costs no more than its first
// frame and damage in later frames does not matter.
#include <algorithm>
#include <cstring>
#include <vector>

#include <gif_lib.h>

#include "platform/graphics/picture_codecs.h"

namespace hestrel::platform::picture_detail {
namespace {

struct Reader {
  const uint8_t* data;
  size_t size;
  size_t pos = 0;
};

int Read(GifFileType* gif, GifByteType* buffer, int length) {
  auto* r = static_cast<Reader*>(gif->UserData);
  size_t n = std::min(static_cast<size_t>(std::max(length, 0)), r->size - r->pos);
  std::memcpy(buffer, r->data + r->pos, n);
  r->pos += n;
  return static_cast<int>(n);
}

bool Damaged(std::string* error, int code) {
  if (code == D_GIF_ERR_NOT_ENOUGH_MEM) return OutOfMemory(error, "GIF");
  const char* why = GifErrorString(code);
  return Fail(error, why ? std::string("damaged GIF: ") + why : std::string("damaged GIF"));
}

uint32_t Colour(const ColorMapObject* map, int index) {
  if (!map || index < 0 || index >= map->ColorCount) return 0;  // not in the map: black
  const GifColorType& c = map->Colors[index];
  return uint32_t{c.Red} << 16 | uint32_t{c.Green} << 8 | c.Blue;
}

struct Closer {
  GifFileType* gif;
  ~Closer() {
    int ignored;
    DGifCloseFile(gif, &ignored);
  }
};

// Interlaced images store rows in four passes: every 8th row from 0, every
// 8th from 4, every 4th from 2, every 2nd from 1. Maps a stored line to its row.
int InterlacedRow(int line, int height) {
  static constexpr int kStart[4] = {0, 4, 2, 1}, kStep[4] = {8, 8, 4, 2};
  for (int pass = 0; pass < 4; ++pass) {
    int rows = kStart[pass] < height ? (height - kStart[pass] + kStep[pass] - 1) / kStep[pass] : 0;
    if (line < rows) return kStart[pass] + line * kStep[pass];
    line -= rows;
  }
  return -1;
}

}  // namespace

bool DecodeGif(const uint8_t* data, size_t size, DecodedPicture& out, std::string* error) {
  Reader reader{data, size};
  int code = 0;
  GifFileType* gif = DGifOpen(&reader, Read, &code);
  if (!gif) return Damaged(error, code);
  Closer closer{gif};

  const int width = gif->SWidth, height = gif->SHeight;
  if (width <= 0 || height <= 0) return Fail(error, "bad GIF dimensions");
  // The logical screen is the picture, whatever the size of the image painted on it.
  if (!PictureSizeAllowed(width, height)) return Fail(error, "GIF too large");

  // Skip extensions (the transparent index among them: its pixels keep their
  // palette colour) up to the first image.
  GifRecordType record;
  do {
    if (DGifGetRecordType(gif, &record) == GIF_ERROR) return Damaged(error, gif->Error);
    if (record == EXTENSION_RECORD_TYPE) {
      int ext_code;
      GifByteType* ext = nullptr;
      if (DGifGetExtension(gif, &ext_code, &ext) == GIF_ERROR) return Damaged(error, gif->Error);
      while (ext) {
        if (DGifGetExtensionNext(gif, &ext) == GIF_ERROR) return Damaged(error, gif->Error);
      }
    } else if (record == TERMINATE_RECORD_TYPE) {
      return Fail(error, "GIF without an image");
    }
  } while (record != IMAGE_DESC_RECORD_TYPE);
  if (DGifGetImageDesc(gif) == GIF_ERROR) return Damaged(error, gif->Error);

  const GifImageDesc& image = gif->Image;
  const ColorMapObject* map = image.ColorMap ? image.ColorMap : gif->SColorMap;
  std::vector<uint32_t> pixels(static_cast<size_t>(width) * height,
                               Colour(gif->SColorMap, gif->SBackGroundColor));
  if (image.Width > 0 && image.Height > 0) {
    std::vector<GifPixelType> line(static_cast<size_t>(image.Width));
    for (int i = 0; i < image.Height; ++i) {
      if (DGifGetLine(gif, line.data(), image.Width) == GIF_ERROR) return Damaged(error, gif->Error);
      const int y = image.Top + (image.Interlace ? InterlacedRow(i, image.Height) : i);
      if (y < 0 || y >= height) continue;
      for (int x = 0; x < image.Width; ++x) {
        const int cx = image.Left + x;
        if (cx >= 0 && cx < width) pixels[static_cast<size_t>(y) * width + cx] = Colour(map, line[x]);
      }
    }
  }
  out.width = width;
  out.height = height;
  out.pixels = std::move(pixels);
  return true;
}

}  // namespace hestrel::platform::picture_detail
