// The C-runtime-style file of the file layer: an open file named by an
// engine path (platform/fs/host_paths.h), whole-file reads and writes, and
// the safe replacement of a whole file.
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
  // Takes an open descriptor for writing, in text or binary mode.
  void AttachForWriting(int fd, bool text);

  friend class FileReplacement;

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

// Replaces a whole file so that a crash or a kill at any moment leaves
// either the old file or the new one, never a part of either: what is
// written goes to a uniquely named new file in the target's folder, and
// Commit renames it over the target. With durable set, Commit also makes the
// new file reach the disk before the rename and the folder after it, so the
// new file survives a power loss once Commit has returned true; that costs
// a wait for the disk, so files written often (settings) go without it.
//
// The target may exist or not; an existing one must be a regular file
// without the read-only attribute (a link is followed: the file it names is
// replaced, and keeps its mode bits). Until Commit, and whenever Commit
// fails, the target is untouched; the new file is removed when the
// replacement is abandoned or fails.
class FileReplacement : public ByteStream {
 public:
  FileReplacement() = default;
  ~FileReplacement() override;
  FileReplacement(const FileReplacement&) = delete;
  FileReplacement& operator=(const FileReplacement&) = delete;

  // Starts a replacement of sjisTarget; mode is "w" (text mode: LF stored as
  // CR LF) or "wb". False, with nothing created, when the target cannot be
  // replaced or its folder takes no new file.
  bool Begin(const std::string& sjisTarget, const char* mode, bool durable);
  bool IsActive() const { return file_.IsOpen(); }
  // Writes into the new file. A short write makes Commit fail.
  size_t Write(const void* data, size_t n) override;
  size_t Read(void*, size_t) override { return 0; }
  uint64_t Remaining() override { return 0; }
  // Puts the new file in the target's place. False when anything failed on
  // the way (a write, the flush, the sync, the rename): the target is then as
  // it was. With durable, also false when the folder could not be synced
  // after the rename; the new file is then in place but may not be on disk.
  bool Commit();
  // Removes the new file; the target stays as it was.
  void Abandon();

 private:
  File file_;
  std::string temp_;    // host path of the new file
  std::string target_;  // host path of the file it replaces
  bool durable_ = false;
  bool failed_ = false;
};

// Replaces a whole file with data, in binary mode (see FileReplacement).
bool ReplaceAll(const std::string& sjisPath, const void* data, size_t n, bool durable);

// For tests: a function that Commit calls when the new file is complete and
// closed, just before the rename; null for none.
void SetReplacementHook(void (*hook)());

}  // namespace hestrel::platform::fs
