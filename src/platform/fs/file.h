// The C-runtime-style file of the file layer: an open file named by an
// engine path (platform/fs/host_paths.h), and whole-file reads and writes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/fs/bytestream.h"

namespace hestrel::platform::fs {

// An open file with the Microsoft C runtime's fopen modes.
//
// Modes: "r", "w", "a", "r+", "w+", "a+", each optionally with "b" or "t"
// (after the letter or after the "+"), and "aw+", taken as "a+". Without "b"
// the file is in text mode: a written LF is stored as CR LF and a CR LF read is
// returned as LF (a lone CR is kept). Byte 26 is an ordinary byte in both
// modes. In the "a" modes every write goes to the end of the file. Writing
// modes refuse read-only files; only regular files open.
//
// Positions (Seek, Tell, Size, Remaining) are raw byte offsets in the file,
// also in text mode. Reads and writes may follow one another without a Seek.
class File : public ByteStream {
 public:
  // The size of the read and write buffers.
  static constexpr size_t kBufferSize = 4096;

  File() = default;
  ~File() override;
  File(const File&) = delete;
  File& operator=(const File&) = delete;
  File(File&& other) noexcept;
  File& operator=(File&& other) noexcept;

  // Opens a file, closing the one open before.
  bool Open(const std::string& sjisPath, const char* mode);
  bool IsOpen() const { return fd_ >= 0; }
  // Writes what is buffered and closes.
  void Close();

  size_t Read(void* data, size_t n) override;
  size_t Write(const void* data, size_t n) override;
  uint64_t Remaining() override;

  // whence is SEEK_SET, SEEK_CUR or SEEK_END; fails for a negative result.
  bool Seek(int64_t offset, int whence);
  int64_t Tell() const { return IsOpen() ? pos_ : -1; }
  uint64_t Size();
  // Writes what is buffered to the file.
  bool Flush();

 private:
  // The byte at file offset off, or -1 at the end of the file or on an error.
  int ByteAt(int64_t off);
  bool FillAt(int64_t off);
  size_t ReadBinary(uint8_t* dst, size_t n);
  size_t ReadText(uint8_t* dst, size_t n);
  bool StartWrite();
  bool FlushWrites();
  void Reset();

  int fd_ = -1;
  bool canRead_ = false;
  bool canWrite_ = false;
  bool append_ = false;
  bool text_ = false;
  int64_t pos_ = 0;  // the position as a raw file offset
  // Read buffer: the file bytes from rStart_ on.
  std::vector<uint8_t> rbuf_;
  int64_t rStart_ = 0;
  size_t rLen_ = 0;
  // Write buffer: bytes to be stored at wStart_ (at the end in append mode).
  std::vector<uint8_t> wbuf_;
  int64_t wStart_ = 0;
};

// Reads a whole file in binary mode.
bool ReadAll(const std::string& sjisPath, std::vector<uint8_t>& out);
// Writes a whole file in binary mode, creating or truncating it.
bool WriteAll(const std::string& sjisPath, const void* data, size_t n);

}  // namespace hestrel::platform::fs
