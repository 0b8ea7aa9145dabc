// Small text readers shared by the script-file reader and the definition
// readers: decimal and hexadecimal numbers, colours, quoted values and the
// parts of a path. Texts are Shift-JIS: a double-byte character is never
// split, and its trail byte is never taken for a separator or a dot. A
// "blank" is the space byte.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/text/sjis.h"

namespace hestrel {

// Decimal digits, with blanks skipped between them; stops at the first byte
// that is neither. out is stored only when a digit was read. Returns where
// the reading stopped.
const char* ParseDecimalInt(const char* text, int32_t& out);

// Leading blanks, then up to three pairs of hexadecimal digits (either case)
// with blanks allowed after every digit. out is stored only when exactly six
// digits were read: 0xRRGGBB, or 0x00BBGGRR (the Windows colour order) for
// the ColorRef form. Returns where the reading stopped.
const char* ParseHexRGB(const char* text, uint32_t& out);
const char* ParseHexColorRef(const char* text, uint32_t& out);

// One string value of a definition line, from p up to the "," that ends it
// or to end: outside double quotes every byte is skipped; inside, every byte
// belongs to the value, two double quotes stand for one and a single one
// closes the piece. Pieces are joined; no quotes gives "". Returns the
// position of the "," or end.
const char* ParseQuotedValue(const char* p, const char* end, std::string& out);

// ---- Format texts of the number and string formatters ----

// Walks the letters of a format text: the text up to its first NUL and at
// most its first 255 bytes, double-byte characters skipped. onLetter gets
// each letter upper-cased and the position after it, which it moves past
// what the letter reads; returning false ends the walk.
template <class OnLetter>
void ForEachFormatLetter(std::string_view text, OnLetter&& onLetter) {
  constexpr size_t kMaxFormat = 255;
  const size_t nul = text.find('\0');
  if (nul != std::string_view::npos) text = text.substr(0, nul);
  if (text.size() > kMaxFormat) text = text.substr(0, kMaxFormat);
  for (size_t i = 0; i < text.size();) {
    if (platform::IsLeadByte(text[i])) {  // a double-byte character is no letter
      i += 2;
      continue;
    }
    const char c = text[i++];
    if (!onLetter(c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c, text, i)) return;
  }
}

// The fill character after an "F" at text[i] (one byte or a double-byte
// character; a blank at the end of the text) into fill, NUL-terminated; i
// moves past it. False for a lead byte without its trail byte.
bool ReadFillCharacter(std::string_view text, size_t& i, char fill[3]);

// The path up to and including its last "\" or "/"; "" when it has none.
std::string GetFolderPart(const std::string& path);
// The path up to and including its last "."; the whole path when it has none.
std::string StripExtension(const std::string& path);
// The text after the last "." of the file name (after the last separator),
// lower-cased; "" when the name has no ".".
std::string GetLowerExtension(const std::string& path);

}  // namespace hestrel
