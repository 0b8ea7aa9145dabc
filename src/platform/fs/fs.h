// The host file layer. Engine paths are Windows-shaped Shift-JIS byte strings
// such as "G:\data\BG01.BMP"; only this module turns them into host paths.
//
// Drives: G: is the program (game) folder, W: the per-user folder
// ($XDG_DATA_HOME/hestrel, by default $HOME/.local/share/hestrel) and T: the
// temporary folder ($TMPDIR or /tmp). Other drives and UNC names do not exist.
// Names are matched against the host directory entries case-insensitively for
// ASCII letters, as Windows does, after converting each component from CP932
// to UTF-8; an entry whose raw name bytes are the Shift-JIS bytes (an archive
// unpacked without conversion) matches too.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/fs/bytestream.h"

namespace hestrel::platform::fs {

// Sets the host directory of drive G, W or T (case-insensitive; other letters
// are ignored). An empty hostDir clears it: G is then unset, W and T go back to
// their defaults from the environment.
void SetDriveRoot(char drive, const std::string& hostDir);
// The host directory of a drive; empty when the drive does not exist or G has
// not been set. W and T take their defaults from the environment on first use.
std::string DriveRoot(char drive);

// The process-wide current directory, Windows-shaped ("G:\" at start).
// SetCurrentDirectory accepts an absolute or relative path; it fails and keeps
// the old one unless the path names an existing directory.
bool SetCurrentDirectory(const std::string& sjisPath);
std::string CurrentDirectory();

// Maps an engine path to a host path. "\" and "/" both separate; empty and "."
// components are skipped; ".." never climbs above the drive root. A path
// without a drive is relative to the current directory, or to the root of the
// current drive when it starts with a separator. Every component must exist,
// except that with forCreate a missing last component maps to its UTF-8 name
// (an existing case variant is reused). nullopt when the path cannot be mapped.
std::optional<std::string> ToHost(const std::string& sjisPath, bool forCreate = false);

bool Exists(const std::string& sjisPath);
bool IsDirectory(const std::string& sjisPath);
bool IsRegularFile(const std::string& sjisPath);
// The Windows read-only attribute: the mode has no write bit, or the process
// may not write the file. Checking the mode bits matters for root, for whom
// access() always passes. False for a missing path.
bool IsReadOnly(const std::string& sjisPath);
// The size of a regular file.
std::optional<uint64_t> FileSize(const std::string& sjisPath);
// Creates one directory; fails when it exists or its parent does not.
bool MakeDirectory(const std::string& sjisPath);
// Deletes a regular file; fails for directories and read-only files.
bool DeleteFile(const std::string& sjisPath);
// Renames a file or directory; fails when the destination exists.
bool Rename(const std::string& fromSjis, const std::string& toSjis);
// The entry names of a directory as Shift-JIS, sorted by byte value, without
// "." and "..". UTF-8 names are converted (those with no CP932 form are
// skipped); names that are not UTF-8 but valid Shift-JIS are returned as they
// are, since ToHost finds them by those bytes. Empty for a non-directory.
std::vector<std::string> ListDirectory(const std::string& sjisPath);

// Whether a file could be written at the path. An existing regular file is
// never modified: it is writable when it is not read-only and opens for
// appending. A missing file is created and deleted again; for a directory, a
// uniquely named probe file is created in it and removed.
bool ProbeWritable(const std::string& sjisPath);

// Creates a new, unique, empty file in T:\ whose name begins with prefix
// (Shift-JIS), like GetTempFileName, e.g. "T:\YNE1A2B.tmp"; returns its
// Windows-shaped name.
std::optional<std::string> MakeTempFile(const std::string& sjisPrefix);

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
