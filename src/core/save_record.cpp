/*
 * Builds each save record from little-endian int32 values and raw bytes on a stream. The string,
 * list and channel forms rest on ReadInt32 and WriteInt32, and each step stops at the first
 * failure. Readers of these forms fill a local value and hand it over at the end, so a damaged
 * record gives no partial result. The stream is not rewound on failure, so bytes already read or
 * written stay so.
 */
#include "core/save_record.h"

#include <cstring>

namespace hestrel {
bool WriteInt32(int32_t value, platform::ByteStream& out) {
  // Unsigned shifts give the same bytes for negative values: -2 is written as FE FF FF FF.
  const uint32_t v = static_cast<uint32_t>(value);
  const uint8_t bytes[4] = {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8),
                            static_cast<uint8_t>(v >> 16), static_cast<uint8_t>(v >> 24)};
  return out.Write(bytes, 4) == 4;
}

bool ReadInt32(int32_t& value, platform::ByteStream& in) {
  uint8_t b[4];
  if (in.Read(b, 4) != 4) return false;
  // Each byte is widened before shifting, since a top byte of 80 hex or more would reach the sign
  // bit of an int.
  value = static_cast<int32_t>(uint32_t(b[0]) | (uint32_t(b[1]) << 8) | (uint32_t(b[2]) << 16) |
                               (uint32_t(b[3]) << 24));
  return true;
}

// "abc" takes eight bytes: length 4, three letters and the NUL. An empty string has length 1,
// which is why the reader rejects 0.
bool WriteStringRecord(const std::string& s, platform::ByteStream& out) {
  // The length counts the bytes up to the first NUL plus the terminator, so
  // a string with an embedded NUL still gives a record that agrees with itself.
  const size_t n = std::strlen(s.c_str());
  // Leaves room for the terminator, so n + 1 still fits an int32.
  if (n >= static_cast<size_t>(INT32_MAX)) return false;
  if (!WriteInt32(static_cast<int32_t>(n + 1), out)) return false;
  if (out.Write(s.data(), n) != n) return false;
  const char nul = '\0';
  return out.Write(&nul, 1) == 1;
}

bool ReadStringRecord(std::string& s, platform::ByteStream& in) {
  s.clear();
  if (in.Remaining() < 4) return false;
  int32_t length = 0;
  if (!ReadInt32(length, in)) return false;
  // Checked before the buffer is allocated, so a damaged length cannot ask for more memory than
  // the stream has data.
  if (length <= 0 || static_cast<uint64_t>(length) > in.Remaining()) return false;
  std::string buffer(static_cast<size_t>(length), '\0');
  if (in.Read(buffer.data(), buffer.size()) != buffer.size()) return false;
  const size_t nul = buffer.find('\0');
  if (nul == std::string::npos) return false;
  // Bytes after the first NUL are dropped but already consumed, so the stream stands at the next
  // record.
  buffer.resize(nul);
  s = std::move(buffer);
  return true;
}

bool WriteIntVectorRecord(const std::vector<int32_t>& v, platform::ByteStream& out) {
  if (v.size() > static_cast<size_t>(INT32_MAX)) return false;
  if (!WriteInt32(static_cast<int32_t>(v.size()), out)) return false;
  for (int32_t x : v) {
    if (!WriteInt32(x, out)) return false;
  }
  return true;
}

bool ReadIntVectorRecord(std::vector<int32_t>& v, platform::ByteStream& in) {
  v.clear();
  if (in.Remaining() < 4) return false;
  int32_t count = 0;
  if (!ReadInt32(count, in)) return false;
  // A negative count turns into a huge one, -1 into 4294967295, and fails the size test below
  // unless gigabytes remain. With 10 bytes left, at most 2 values are accepted.
  const uint64_t n = static_cast<uint32_t>(count);
  if (n > in.Remaining() / 4) return false;
  std::vector<int32_t> values;
  values.reserve(static_cast<size_t>(n));
  for (uint64_t i = 0; i < n; ++i) {
    int32_t x = 0;
    if (!ReadInt32(x, in)) return false;
    values.push_back(x);
  }
  v = std::move(values);
  return true;
}

// The field order is the format; Read must take the fields in the same order.
bool ChannelRecord::Write(platform::ByteStream& out) const {
  return WriteStringRecord(current, out) && WriteStringRecord(pending, out) &&
         WriteInt32(fade_out_ms, out) && WriteInt32(playing, out) && WriteInt32(enabled, out);
}

bool ChannelRecord::Read(platform::ByteStream& in) {
  ChannelRecord r;
  if (!ReadStringRecord(r.current, in) || !ReadStringRecord(r.pending, in) ||
      !ReadInt32(r.fade_out_ms, in) || !ReadInt32(r.playing, in) || !ReadInt32(r.enabled, in)) {
    return false;
  }
  *this = std::move(r);
  return true;
}

}  // namespace hestrel
