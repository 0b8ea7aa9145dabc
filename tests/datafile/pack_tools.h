// Makers of data-file fixtures for tests, benchmarks and fuzz targets: an
// LZSS packer, a plain ring-buffer LZSS unpacker to compare against, and
// builders of folder archives and alpha images. None of it is part of the
// program, which only reads these formats.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace hestrel::test_tools {

inline void PutU32(std::string& s, uint32_t v) {
  for (int i = 0; i < 4; ++i) s.push_back(static_cast<char>(v >> (8 * i)));
}

// Greedy LZSS packer writing the stream the unpacker reads: flag bytes taken
// from their lowest bit, 1 a literal, 0 a match of 3 to 18 bytes given by its
// 12-bit position in a 4096-byte ring that starts zero-filled and is written
// from 4078. Matches may overlap what they write, and near the start may
// take the ring's zeros. Candidates come from hash chains of 3-byte prefixes.
inline std::string LzssPack(std::string_view data, int chainDepth = 32) {
  constexpr ptrdiff_t kWindow = 4096, kMinMatch = 3, kMaxMatch = 18, kStart = 4078;
  const ptrdiff_t n = static_cast<ptrdiff_t>(data.size());
  auto at = [&](ptrdiff_t j) -> uint8_t { return j < 0 ? 0 : static_cast<uint8_t>(data[j]); };
  auto hash = [&](ptrdiff_t i) {
    return ((at(i) << 10) ^ (at(i + 1) << 5) ^ at(i + 2)) & 0x7FFF;
  };
  std::vector<int32_t> head(0x8000, -1), prev(data.size(), -1);
  auto insert = [&](ptrdiff_t p) {
    if (p + 3 > n) return;
    const int h = hash(p);
    prev[p] = head[h];
    head[h] = static_cast<int32_t>(p);
  };
  std::string out;
  size_t flagAt = 0;
  int bit = 8;
  for (ptrdiff_t i = 0; i < n;) {
    if (bit == 8) {
      flagAt = out.size();
      out.push_back(0);
      bit = 0;
    }
    const ptrdiff_t maxLen = std::min(kMaxMatch, n - i);
    ptrdiff_t bestLen = 0, bestDist = 0;
    auto tryDist = [&](ptrdiff_t dist) {
      ptrdiff_t len = 0;
      while (len < maxLen && at(i + len - dist) == static_cast<uint8_t>(data[i + len])) ++len;
      if (len > bestLen) {
        bestLen = len;
        bestDist = dist;
      }
    };
    if (i < kWindow) tryDist(kWindow);  // the ring's initial zeros
    if (i + 3 <= n) {
      int depth = 0;
      for (int32_t c = head[hash(i)]; c >= 0 && i - c <= kWindow && depth < chainDepth && bestLen < maxLen;
           c = prev[c], ++depth)
        tryDist(i - c);
    }
    if (bestLen >= kMinMatch) {
      const ptrdiff_t pos = (kStart + i - bestDist) & 0xFFF;
      out.push_back(static_cast<char>(pos & 0xFF));
      out.push_back(static_cast<char>(((pos >> 4) & 0xF0) | (bestLen - kMinMatch)));
      for (ptrdiff_t k = 0; k < bestLen; ++k) insert(i + k);
      i += bestLen;
    } else {
      out[flagAt] = static_cast<char>(out[flagAt] | (1 << bit));
      out.push_back(data[i]);
      insert(i);
      ++i;
    }
    ++bit;
  }
  return out;
}

// The unpacker with its 4096-byte ring kept, step by step; the results are
// those of LzssDecode (0, 1 for size 0, 2 when the data runs out).
inline int LzssUnpackWithRing(std::string_view packed, size_t size, std::string& out) {
  out.clear();
  if (size == 0) return 1;
  uint8_t ring[4096] = {};
  size_t r = 4078, ip = 0;
  unsigned flags = 0;
  auto put = [&](uint8_t c) {
    out.push_back(static_cast<char>(c));
    if (out.size() == size) return true;
    ring[r] = c;
    r = (r + 1) & 0xFFF;
    return false;
  };
  for (;;) {
    flags >>= 1;
    if (!(flags & 0x100)) {
      if (ip >= packed.size()) return 2;
      flags = static_cast<uint8_t>(packed[ip++]) | 0xFF00u;
    }
    if (flags & 1) {
      if (ip >= packed.size()) return 2;
      if (put(static_cast<uint8_t>(packed[ip++]))) return 0;
    } else {
      if (packed.size() - ip < 2) return 2;
      const unsigned b0 = static_cast<uint8_t>(packed[ip]), b1 = static_cast<uint8_t>(packed[ip + 1]);
      ip += 2;
      const unsigned pos = b0 | ((b1 & 0xF0) << 4), len = (b1 & 0x0F) + 3;
      for (unsigned k = 0; k < len; ++k)
        if (put(ring[(pos + k) & 0xFFF])) return 0;
    }
  }
}

// One member of an archive under construction. The fields written default to
// what the data gives; the overrides make damaged entries.
struct ArchiveEntry {
  std::string name;  // cut to the name field; a name that fills it has no NUL
  std::string data;
  bool pack = false;  // store LZSS-packed (the two layouts with a stored size)
  std::optional<uint32_t> offset = std::nullopt, size = std::nullopt, stored = std::nullopt;
};

inline size_t ArchiveNameField(std::string_view magic) { return magic == "yanepkDx" ? 256 : 32; }

// An archive of the given magic ("yanepack", "yanepkEx", "yanepkDx", or any
// other 8 bytes, laid out like "yanepkEx"); count overrides the entry count.
inline std::string BuildArchive(std::string_view magic, const std::vector<ArchiveEntry>& entries,
                                std::optional<uint32_t> count = {}) {
  const bool plain = magic == "yanepack";
  const size_t nameField = ArchiveNameField(magic);
  const size_t entrySize = nameField + (plain ? 8 : 12);
  std::vector<std::string> stored;
  for (const ArchiveEntry& e : entries) stored.push_back(e.pack ? LzssPack(e.data) : e.data);
  std::string out(magic.substr(0, 8));
  out.resize(8, '\0');
  PutU32(out, count.value_or(static_cast<uint32_t>(entries.size())));
  size_t dataAt = out.size() + entries.size() * entrySize;
  for (size_t i = 0; i < entries.size(); ++i) {
    const ArchiveEntry& e = entries[i];
    std::string name = e.name.substr(0, nameField);
    name.resize(nameField, '\0');
    out += name;
    PutU32(out, e.offset.value_or(static_cast<uint32_t>(dataAt)));
    PutU32(out, e.size.value_or(static_cast<uint32_t>(e.data.size())));
    if (!plain) PutU32(out, e.stored.value_or(static_cast<uint32_t>(stored[i].size())));
    dataAt += stored[i].size();
  }
  for (const std::string& s : stored) out += s;
  return out;
}

// An alpha image header: first word, width, height, packed flag, pixel
// length, unused word.
inline std::string YgaHeader(int32_t width, int32_t height, uint32_t packed, uint32_t length) {
  std::string out;
  for (uint32_t v : {0x00414759u, static_cast<uint32_t>(width), static_cast<uint32_t>(height), packed,
                     length, 0u})
    PutU32(out, v);
  return out;
}

inline std::string PixelBytes(const std::vector<uint32_t>& pixels) {
  std::string out;
  for (uint32_t p : pixels) PutU32(out, p);
  return out;
}

// A whole alpha image of the pixels, raw or packed.
inline std::string BuildYga(int32_t width, int32_t height, const std::vector<uint32_t>& pixels,
                            bool pack) {
  const std::string raw = PixelBytes(pixels);
  return YgaHeader(width, height, pack ? 1 : 0, static_cast<uint32_t>(raw.size())) +
         (pack ? LzssPack(raw) : raw);
}

}  // namespace hestrel::test_tools
