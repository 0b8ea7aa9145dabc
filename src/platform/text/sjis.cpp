/*
 * Converts text between code page 932 and UTF-8 or UTF-32 by running the whole input through an
 * iconv descriptor opened for that call. Bad input does not stop a conversion: a replacement is
 * written and the rest goes on, so a result comes back even when the flag is false. If the
 * descriptor cannot be opened, the result is empty and the flag false.
 */
#include "platform/text/sjis.h"

#include <iconv.h>

#include <cerrno>
#include <cstring>
#include <vector>

namespace hestrel::platform {
namespace {

// Continuation bytes and leads above 0xF7 count as 1, so a skip always moves forward.
size_t Utf8SequenceLength(unsigned char lead) {
  if (lead >= 0xF0 && lead <= 0xF7) return 4;
  if (lead >= 0xE0) return lead <= 0xEF ? 3 : 1;
  if (lead >= 0xC0) return 2;
  return 1;
}

// One iconv conversion. iconv descriptors are not thread-safe, so each call
// opens its own; the cost is small next to the callers' work.
class Converter {
 public:
  Converter(const char* to, const char* from) : cd_(iconv_open(to, from)) {}
  ~Converter() {
    if (cd_ != reinterpret_cast<iconv_t>(-1)) iconv_close(cd_);
  }
  // iconv_open reports failure as -1, not null. Callers check this before Run.
  bool valid() const { return cd_ != reinterpret_cast<iconv_t>(-1); }

  // Converts in; on an invalid or incomplete sequence, skips unitSkip input
  // bytes (0: one UTF-8 sequence) and appends the replacement. Returns true when nothing was replaced.
  bool Run(const char* in, size_t inLen, size_t unitSkip, std::string_view replacement,
           std::string& out) {
    bool clean = true;
    std::vector<char> buf(inLen * 4 + 16);
    char* src = const_cast<char*>(in);
    size_t left = inLen;
    while (left > 0) {
      char* dst = buf.data();
      size_t room = buf.size();
      size_t r = iconv(cd_, &src, &left, &dst, &room);
      out.append(buf.data(), dst - buf.data());
      if (r == static_cast<size_t>(-1)) {
        // The buffer was full: what was converted is already in out, and iconv has moved src and
        // left past it, so the loop just resumes.
        if (errno == E2BIG) continue;
        clean = false;
        // With unitSkip 0 a three-byte UTF-8 character without a CP932 code gives one '?', not
        // three. The cap below covers a sequence cut off at the end.
        size_t skip = unitSkip ? unitSkip : Utf8SequenceLength(static_cast<unsigned char>(*src));
        if (skip > left) skip = left;
        src += skip;
        left -= skip;
        out.append(replacement);
        // Returns the descriptor to its initial state before converting what follows the skipped
        // bytes.
        iconv(cd_, nullptr, nullptr, nullptr, nullptr);
      }
    }
    char* dst = buf.data();
    size_t room = buf.size();
    // A null input makes iconv write out any state it still holds.
    iconv(cd_, nullptr, nullptr, &dst, &room);
    out.append(buf.data(), dst - buf.data());
    return clean;
  }

 private:
  iconv_t cd_;
};

void SetOk(bool* ok, bool value) {
  if (ok) *ok = value;
}

}  // namespace

std::string SjisToUtf8(std::string_view sjis, bool* ok) {
  std::string out;
  Converter c("UTF-8", "CP932");
  if (!c.valid()) {
    SetOk(ok, false);
    return out;
  }
  // Skipping one byte lets the byte after a bad lead be read as a character of its own.
  SetOk(ok, c.Run(sjis.data(), sjis.size(), 1, "\xEF\xBF\xBD", out));
  return out;
}

std::string Utf8ToSjis(std::string_view utf8, bool* ok) {
  std::string out;
  Converter c("CP932", "UTF-8");
  if (!c.valid()) {
    SetOk(ok, false);
    return out;
  }
  SetOk(ok, c.Run(utf8.data(), utf8.size(), 0, "?", out));
  return out;
}

std::u32string SjisToUtf32(std::string_view sjis, bool* ok) {
  std::string bytes;
  std::u32string out;
  Converter c("UTF-32LE", "CP932");
  if (!c.valid()) {
    SetOk(ok, false);
    return out;
  }
  // The length is given because the replacement, U+FFFD in little-endian order, contains zero
  // bytes that would end a plain literal early.
  SetOk(ok, c.Run(sjis.data(), sjis.size(), 1, std::string_view("\xFD\xFF\x00\x00", 4), bytes));
  out.resize(bytes.size() / 4);
  for (size_t k = 0; k < out.size(); ++k) {
    const auto* b = reinterpret_cast<const unsigned char*>(bytes.data() + k * 4);
    // Built byte by byte, so the result does not depend on the host's byte order.
    out[k] = static_cast<char32_t>(b[0] | (b[1] << 8) | (b[2] << 16) | (uint32_t(b[3]) << 24));
  }
  return out;
}

std::string Utf32ToSjis(std::u32string_view text, bool* ok) {
  std::string bytes(text.size() * 4, '\0');
  for (size_t k = 0; k < text.size(); ++k) {
    uint32_t v = text[k];
    bytes[k * 4] = static_cast<char>(v & 0xFF);
    bytes[k * 4 + 1] = static_cast<char>((v >> 8) & 0xFF);
    bytes[k * 4 + 2] = static_cast<char>((v >> 16) & 0xFF);
    bytes[k * 4 + 3] = static_cast<char>((v >> 24) & 0xFF);
  }
  std::string out;
  Converter c("CP932", "UTF-32LE");
  if (!c.valid()) {
    SetOk(ok, false);
    return out;
  }
  SetOk(ok, c.Run(bytes.data(), bytes.size(), 4, "?", out));
  return out;
}

}  // namespace hestrel::platform
