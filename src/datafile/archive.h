// Folder archives, the LZSS unpacker and the "YPK1" scrambling.
//
// An archive stands for one folder and lies beside it, named after it with
// the extension dat (the folder data packed as data.dat). All numbers are
// little-endian: an 8-byte magic, a uint32 entry count, then the entries:
//   "yanepack": name[32], offset, size                 (40 bytes, stored)
//   "yanepkEx": name[32], offset, size, stored size    (44 bytes)
//   "yanepkDx": name[256], offset, size, stored size   (268 bytes)
// In the last two a stored size different from the size means LZSS-packed.
// Member names are paths relative to the folder, with "\" between folders,
// compared without regard to the case of A-Z.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/fs/bytestream.h"

namespace hestrel {

// One archive to try for a file and the member name the file has in it.
struct ArchiveCandidate {
  std::string archive;
  std::string member;
};

// The archives tried for a full name, nearest folder first; the archive of
// a root folder is never among them. For C:\G\data\img\a.bmp: C:\G\data\img.dat
// with a.bmp, C:\G\data.dat with img\a.bmp, C:\G.dat with data\img\a.bmp.
std::vector<ArchiveCandidate> ArchiveCandidates(const std::string& fullName);

struct ArchiveMember {
  uint32_t offset = 0;  // of the stored data, from the start of the archive
  uint32_t size = 0;    // once unpacked
  uint32_t stored = 0;  // bytes in the archive
  bool packed = false;
};

// Reads the magic, the count and the entries from the start of in and looks
// for lowerMember (lower-cased with CDataFile::ToLower). False when the magic
// is unknown, the count is 0, an entry cannot be read whole or no entry
// matches. Name fields are compared within their width, with or without a NUL.
bool FindArchiveMember(platform::ByteStream& in, const std::string& lowerMember,
                       ArchiveMember& out);

// Whether the member's stored data lies inside an archive of archiveLength
// bytes and, when packed, can unpack to its size (LZSS expands at most 9
// times). A member that fails this is a failed read.
bool MemberFits(const ArchiveMember& member, uint64_t archiveLength);

// LZSS unpacking of packedSize bytes into exactly size bytes at out: a ring of
// 4096 bytes, zero-filled, written from 4078; each flag byte governs the next
// eight items from its lowest bit up, 1 a literal byte, 0 a match of two bytes
// b0, b1 at ring position b0 | (b1 & 0xF0) << 4 of (b1 & 0x0F) + 3 bytes.
// Stops as soon as size bytes are out, also inside a match. Result 0; 1 for a
// size of 0 (nothing written); 2 when the packed data runs out first (out then
// holds what was unpacked). Never reads past packedSize bytes.
int LzssDecode(const uint8_t* packed, size_t packedSize, uint8_t* out, size_t size);

// The scrambling of tagged files: swap the two halves of a byte, then XOR
// with the key; unscrambling is the inverse.
constexpr uint8_t kScrambleKey = 0xA7;
constexpr uint8_t ScrambleByte(uint8_t b) {
  return static_cast<uint8_t>(((b << 4) | (b >> 4)) ^ kScrambleKey);
}
constexpr uint8_t UnscrambleByte(uint8_t b) {
  const uint8_t x = b ^ kScrambleKey;
  return static_cast<uint8_t>((x << 4) | (x >> 4));
}
constexpr char kTag[4] = {'Y', 'P', 'K', '1'};

}  // namespace hestrel
