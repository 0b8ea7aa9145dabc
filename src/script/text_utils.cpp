/*
 * Reads small pieces of text: numbers, colours, quoted values, fill characters and path parts. The
 * number, colour and quoted-value readers walk a pointer forward and return where they stopped, so
 * a caller can go on from there; the two colour readers share ReadHexDigits and differ only in
 * byte order. Number and colour readers leave out untouched when they fail, so a caller can preset
 * a default, while ParseQuotedValue empties it first.
 */
#include "script/text_utils.h"

#include <cstring>

#include "platform/fs/engine_name.h"
#include "platform/text/sjis.h"

namespace hestrel {

namespace {

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The six digits as 0xRRGGBB in rgb; false when fewer were read.
const char* ReadHexDigits(const char* p, uint32_t& rgb, bool& six) {
  while (*p == ' ') ++p;
  uint32_t value = 0;
  int digits = 0;
  for (; digits < 6; ++digits) {
    const int h = HexValue(*p);
    if (h < 0) break;
    value = value << 4 | static_cast<uint32_t>(h);
    ++p;
    while (*p == ' ') ++p;
  }
  six = digits == 6;
  rgb = value;
  return p;
}

}  // namespace

const char* ParseDecimalInt(const char* text, int32_t& out) {
  uint32_t value = 0;
  bool any = false;
  const char* p = text;
  for (;; ++p) {
    if (*p >= '0' && *p <= '9') {
      // Unsigned, so a number that is too long wraps modulo 2^32 instead of overflowing a signed
      // int: 4294967297 gives 1. Blanks do not end the number: "1 2" gives 12.
      value = value * 10 + static_cast<uint32_t>(*p - '0');
      any = true;
    } else if (*p != ' ') {
      break;
    }
  }
  if (any) out = static_cast<int32_t>(value);
  return p;
}

const char* ParseHexRGB(const char* text, uint32_t& out) {
  uint32_t rgb = 0;
  bool six = false;
  const char* p = ReadHexDigits(text, rgb, six);
  if (six) out = rgb;
  return p;
}

const char* ParseHexColorRef(const char* text, uint32_t& out) {
  uint32_t rgb = 0;
  bool six = false;
  const char* p = ReadHexDigits(text, rgb, six);
  // Swaps the outer bytes and keeps the middle one: 0x112233 becomes 0x332211.
  if (six) out = (rgb & 0xFF) << 16 | (rgb & 0xFF00) | (rgb >> 16 & 0xFF);
  return p;
}

const char* ParseQuotedValue(const char* p, const char* end, std::string& out) {
  // Neither "," nor a double quote is ever a trail byte, so the scan can go
  // byte by byte; a quoted piece is copied up to its next quote at once.
  out.clear();
  while (p < end && *p != '\0') {
    if (*p == ',') break;
    if (*p++ != '"') continue;
    for (;;) {  // inside quotes
      const char* q = static_cast<const char*>(std::memchr(p, '"', static_cast<size_t>(end - p)));
      const char* stop = q ? q : end;
      const char* nul = static_cast<const char*>(std::memchr(p, '\0', static_cast<size_t>(stop - p)));
      // A NUL ends the value even inside quotes; the text before it is kept.
      if (nul) {
        out.append(p, nul);
        return nul;
      }
      out.append(p, stop);
      if (!q) return end;
      // The bound keeps q[1] from being read at end when the closing quote is the last byte.
      // Example: "a""b" x "c" gives a"bc, the x being skipped outside the quotes.
      if (q + 1 < end && q[1] == '"') {
        out.push_back('"');
        p = q + 2;
        continue;
      }
      p = q + 1;
      break;
    }
  }
  return p;
}

std::string GetFolderPart(const std::string& path) {
  return std::string(platform::EngineName(path).Folder());
}

// The last "." anywhere counts, also one in a folder name.
std::string StripExtension(const std::string& path) {
  const size_t dot = platform::EngineName(path).LastDot();
  return dot == std::string::npos ? path : path.substr(0, dot + 1);
}

std::string GetLowerExtension(const std::string& path) {
  return platform::EngineName(path).LowerExtension();
}

bool ReadFillCharacter(std::string_view text, size_t& i, char fill[3]) {
  if (i >= text.size()) {
    fill[0] = ' ';
    fill[1] = '\0';
  } else if (platform::IsLeadByte(text[i])) {
    // Neither fill nor i has changed here, so the fill set before stays.
    if (i + 1 >= text.size()) return false;
    fill[0] = text[i];
    fill[1] = text[i + 1];
    fill[2] = '\0';
    i += 2;
  } else {
    fill[0] = text[i++];
    fill[1] = '\0';
  }
  return true;
}

}  // namespace hestrel
