// A BMP file writer for test fixtures: every header size (OS/2 core, 40,
// V4, V5), 1 to 32 bits per pixel, palettes, bit-field masks, top-down rows
// and raw (RLE) pixel data. Not part of the program, which only reads BMP.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace hestrel::test_tools {

using Bytes = std::vector<uint8_t>;
using Grid = std::vector<std::vector<uint32_t>>;  // rows top-down

inline void Put16(Bytes& b, uint32_t v) {
  b.push_back(static_cast<uint8_t>(v));
  b.push_back(static_cast<uint8_t>(v >> 8));
}
inline void Put32(Bytes& b, uint32_t v) {
  Put16(b, v & 0xFFFF);
  Put16(b, v >> 16);
}

struct Bmp {
  uint32_t header = 40;  // 12 (OS/2 core), 40, 108 (V4) or 124 (V5)
  int32_t width = 0, height = 0;  // negative height: top-down
  uint16_t bpp = 24;
  uint32_t compression = 0;
  std::vector<uint32_t> palette{};
  uint32_t colours_used = 0;
  std::array<uint32_t, 3> masks{};  // written for BI_BITFIELDS
  Grid values{};  // stored values (indexes or raw pixels), rows top-down as shown
  Bytes raw{};    // pixel data exactly as stored, when values is empty (RLE)
};

inline Bytes PackRows(const Bmp& b) {
  Bytes bits;
  const size_t n = b.values.size();
  for (size_t i = 0; i < n; ++i) {
    const auto& row = b.values[b.height > 0 ? n - 1 - i : i];  // file order
    Bytes packed((row.size() * b.bpp + 7) / 8, 0);
    for (size_t x = 0; x < row.size(); ++x) {
      uint32_t v = row[x];
      switch (b.bpp) {
        case 1: packed[x / 8] |= static_cast<uint8_t>((v & 1) << (7 - x % 8)); break;
        case 4: packed[x / 2] |= static_cast<uint8_t>((v & 15) << (x % 2 ? 0 : 4)); break;
        case 8: packed[x] = static_cast<uint8_t>(v); break;
        case 16: packed[2 * x] = v & 0xFF, packed[2 * x + 1] = (v >> 8) & 0xFF; break;
        case 24: packed[3 * x] = v & 0xFF, packed[3 * x + 1] = (v >> 8) & 0xFF, packed[3 * x + 2] = v >> 16; break;
        case 32: for (int k = 0; k < 4; ++k) packed[4 * x + k] = (v >> (8 * k)) & 0xFF; break;
      }
    }
    while (packed.size() % 4) packed.push_back(0);
    bits.insert(bits.end(), packed.begin(), packed.end());
  }
  return bits;
}

inline Bytes WriteBmp(const Bmp& b) {
  Bytes info;
  Put32(info, b.header);
  if (b.header == 12) {
    Put16(info, b.width);
    Put16(info, b.height);
    Put16(info, 1);
    Put16(info, b.bpp);
  } else {
    Put32(info, b.width);
    Put32(info, b.height);
    Put16(info, 1);
    Put16(info, b.bpp);
    Put32(info, b.compression);
    Put32(info, 0);
    Put32(info, 2835);
    Put32(info, 2835);
    Put32(info, b.colours_used);
    Put32(info, 0);
    if (b.header > 40) {
      for (uint32_t m : b.masks) Put32(info, m);
      Put32(info, 0);  // alpha mask
      info.resize(b.header, 0);
    } else if (b.compression == 3) {
      for (uint32_t m : b.masks) Put32(info, m);
    }
  }
  for (uint32_t c : b.palette) {
    info.push_back(c & 0xFF);
    info.push_back((c >> 8) & 0xFF);
    info.push_back((c >> 16) & 0xFF);
    if (b.header != 12) info.push_back(0);
  }
  Bytes bits = b.values.empty() ? b.raw : PackRows(b);
  Bytes file = {'B', 'M'};
  Put32(file, static_cast<uint32_t>(14 + info.size() + bits.size()));
  Put32(file, 0);
  Put32(file, static_cast<uint32_t>(14 + info.size()));
  file.insert(file.end(), info.begin(), info.end());
  file.insert(file.end(), bits.begin(), bits.end());
  return file;
}

}  // namespace hestrel::test_tools
