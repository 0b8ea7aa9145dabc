// The LZSS unpacker.
//
// The ring is not kept: the ring slot a match reads holds the output byte
// written a fixed distance back (1 to 4096 bytes), or 0 when no byte has been
// written there yet, so matches copy straight from the output. While enough
// input and output room is left for a whole group (one flag byte and eight
// two-byte matches, at most 144 bytes out), a group runs without bounds
// checks and short matches are copied as 18 bytes at once; the bytes past
// the match are overwritten by the items that follow.
#include <cstring>

#include "datafile/archive.h"

namespace hestrel {

namespace {

constexpr size_t kRingMask = 0xFFF;
constexpr size_t kRingStart = 4078;
constexpr size_t kMaxMatch = 18;
constexpr size_t kGroupIn = 16;   // eight matches after the flag byte
constexpr size_t kGroupOut = 8 * kMaxMatch;

// Distance back from output index op to the byte ring position pos holds.
inline size_t Distance(size_t op, size_t pos) {
  return ((kRingStart + op - pos - 1) & kRingMask) + 1;
}

// Copies len bytes from dist back; bytes before the output's start are the
// ring's initial zeros.
inline void CopySlow(uint8_t* out, size_t op, size_t dist, size_t len) {
  for (size_t k = 0; k < len; ++k)
    out[op + k] = op + k >= dist ? out[op + k - dist] : 0;
}

}  // namespace

int LzssDecode(const uint8_t* packed, size_t packedSize, uint8_t* out, size_t size) {
  if (size == 0) return 1;
  size_t ip = 0;
  size_t op = 0;
  for (;;) {
    if (op == size) return 0;
    if (ip >= packedSize) return 2;
    unsigned flags = packed[ip++];
    if (packedSize - ip >= kGroupIn && size - op >= kGroupOut) {
      if (flags == 0xFF) {  // eight literals
        std::memcpy(out + op, packed + ip, 8);
        ip += 8;
        op += 8;
        continue;
      }
      for (int item = 0; item < 8; ++item, flags >>= 1) {
        if (flags & 1) {
          out[op++] = packed[ip++];
          continue;
        }
        const size_t b0 = packed[ip];
        const size_t b1 = packed[ip + 1];
        ip += 2;
        const size_t len = (b1 & 0x0F) + 3;
        const size_t dist = Distance(op, b0 | (b1 & 0xF0) << 4);
        if (dist > op) {
          CopySlow(out, op, dist, len);
        } else if (dist >= kMaxMatch) {
          std::memcpy(out + op, out + op - dist, 16);
          std::memcpy(out + op + 16, out + op - dist + 16, 2);
        } else {
          // The match overlaps what it writes: byte by byte.
          uint8_t* d = out + op;
          const uint8_t* s = d - dist;
          for (size_t k = 0; k < len; ++k) d[k] = s[k];
        }
        op += len;
      }
      continue;
    }
    for (int item = 0; item < 8; ++item, flags >>= 1) {
      if (flags & 1) {
        if (ip >= packedSize) return 2;
        out[op++] = packed[ip++];
      } else {
        if (packedSize - ip < 2) return 2;
        const size_t b0 = packed[ip];
        const size_t b1 = packed[ip + 1];
        ip += 2;
        size_t len = (b1 & 0x0F) + 3;
        if (len > size - op) len = size - op;  // the size is reached inside the match
        CopySlow(out, op, Distance(op, b0 | (b1 & 0xF0) << 4), len);
        op += len;
      }
      if (op == size) return 0;
    }
  }
}

}  // namespace hestrel
