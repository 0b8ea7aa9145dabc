// The two binary record forms of save slots and the already-read file: a
// string record (int32 length counting the NUL, the bytes, the NUL) and an
// integer-list record (int32 count, then the int32 values), little-endian.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/fs/bytestream.h"

namespace hestrel {

// The writers store the string up to its first NUL. They return false when
// the stream took fewer bytes than written.
bool WriteStringRecord(const std::string& s, platform::ByteStream& out);
bool WriteIntVectorRecord(const std::vector<int32_t>& v, platform::ByteStream& out);

// The readers reject a record whose length or count cannot be right for the
// bytes left in the stream, and a string record whose bytes hold no NUL; they
// never read past the data. On failure they return false and the output is
// empty.
bool ReadStringRecord(std::string& s, platform::ByteStream& in);
bool ReadIntVectorRecord(std::vector<int32_t>& v, platform::ByteStream& in);

// One int32, little-endian.
bool WriteInt32(int32_t value, platform::ByteStream& out);
bool ReadInt32(int32_t& value, platform::ByteStream& in);

// The save record of the music and the voice channel: the current and the
// pending piece's names, the fade-out time, whether a looped piece plays and
// whether the channel is on.
struct ChannelRecord {
  std::string current;
  std::string pending;
  int32_t fade_out_ms = 2000;
  int32_t playing = 0;
  int32_t enabled = 1;

  bool Write(platform::ByteStream& out) const;
  // All fields or none: on failure the record is left as it was.
  bool Read(platform::ByteStream& in);
};

}  // namespace hestrel
