// The data-file object: every file the engine reads is loaded whole through
// it, by a Windows-shaped Shift-JIS name taken relative to one process-wide
// base directory, from disk or, when it is not there, from the folder archive
// of an enclosing folder; files tagged "YPK1" are unscrambled on the way in.
// It also writes whole files, writes text through a stream, deletes files and
// makes temporary copies.
//
// Names stay Windows-shaped ("G:\data\BG01.BMP"); platform/fs maps them to
// host paths. Every name function keeps a double-byte character whole: its
// trail byte is never taken for a separator or a dot, nor lower-cased.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/fs/file.h"

namespace hestrel {

class CDataFile {
 public:
  CDataFile() = default;
  ~CDataFile();
  CDataFile(const CDataFile&) = delete;
  CDataFile& operator=(const CDataFile&) = delete;

  // ---- Names (no object) ----

  // An empty dir changes nothing; otherwise the base directory becomes dir,
  // with "\" appended unless it already ends in "\" or "/".
  static void SetCurrentDir(const std::string& dir);
  // The base directory; when it has not been set it is first taken from the
  // process's current directory (G:\ at start).
  static std::string GetCurrentDir();
  // The absolute name: a network name (two leading backslashes) or a name
  // holding ":" is kept; otherwise leading ".\", "..\" and separators are
  // resolved against the base directory. Every "/" becomes "\".
  static std::string MakeFullName(const std::string& name);
  // Cuts path to its parent folder in place: 0 done, 1 no parent (an empty
  // path or a root). A path without any separator gets "\" appended (0).
  static int GetParentDir(std::string& path);
  // The text after the last "\" or "/"; all of it when there is none.
  static std::string GetPureFileNameOf(const std::string& path);
  // The text after the last "." of the pure file name; "" when it has none.
  static std::string GetSuffixOf(const std::string& path);
  // A-Z to a-z in place; double-byte characters are left whole.
  static void ToLower(std::string& s);
  // Creates a new empty file in T:\ whose name begins with "YNE": 0 with its
  // name in out, 2 when that fails.
  static int MakeTempName(std::string& out);

  // ---- Reading ----

  // Loads the whole file. 0 ok, 1 not found, 2 size not available, 3 no
  // memory (or a file of 4 GiB or more), 4 read failed (also damaged archive
  // data), 5 close failed, 6 a name beginning with "!", -1 empty name. The
  // name is recorded even when the read fails.
  int Read(const std::string& name);
  // Makes a caller's block the image, without copying or unscrambling it.
  // The block stays the caller's and must outlive the image. The recorded
  // name becomes empty. Result 0.
  int ReadFromMemory(const void* data, size_t size);
  // Like Read, without loading: 0 found (GetSize gives the file's or
  // member's size), 1 not found, 2 size not available, 6, -1 as for Read.
  int GetFileSize(const std::string& name);
  // Read, then the data copied into bytes (the image stays loaded).
  int ReadToVector(const std::string& name, std::vector<uint8_t>& bytes);

  std::string GetName() const { return name_; }
  std::string GetPureFileName() const { return GetPureFileNameOf(name_); }
  std::string GetSuffix() const { return GetSuffixOf(name_); }
  // The data: after the 4-byte tag of a tagged file. Null without an image.
  uint8_t* GetMemory() const;
  size_t GetSize() const;

  // Lines end only at CR LF; a lone CR or LF stays in the line.
  // Into a string, cut at an embedded NUL: 0 line read, 1 at end, 3 no image.
  int ReadLine(std::string& line);
  // At most capacity - 1 bytes and a NUL: 0 line read, 1 at end, 2 the line
  // goes on (the rest comes with the next call), 3 no image.
  int ReadLine(char* buffer, size_t capacity);
  // A string in double quotes that may span lines (joined by LF), without
  // its quotes, cut to capacity - 1 bytes: 0 read, 1 none (or "END").
  int ReadQuotedString(char* buffer, size_t capacity);
  // Copies count bytes from the position: 0 copied, 1 fewer than count bytes
  // left (nothing copied), 2 no image.
  int ReadBytes(void* destination, size_t count);
  // Back to the start of the data.
  void Rewind();

  // ---- Writing ----

  // Opens the full name as a stream with a C runtime mode (text modes
  // translate LF to CR LF): 0 opened, 1 failed.
  int Open(const std::string& name, const char* mode);
  // Writes text through the open stream: 0, 1 write error, -1 no stream.
  int WriteString(std::string_view text);
  platform::fs::File* GetFP() const { return stream_.get(); }
  // With a stream open: closes only the stream (0, or -1 when its buffered
  // data could not be written). Otherwise releases the image and deletes a
  // temporary copy; 0.
  int Close();

  // Creates or truncates the file and writes count bytes: 0 written, 1
  // cannot create, 2 write failed, 3 close failed. The object is untouched.
  static int Write(const std::string& name, const void* data, size_t count);
  static int WriteVector(const std::string& name, const std::vector<uint8_t>& bytes);
  // Writes the GetSize bytes at GetMemory.
  int WriteTo(const std::string& name) const;
  // Opens the name as given, not through MakeFullName, as a text stream and
  // writes every string as it stands: 0 written, 1 cannot open, 2 failed.
  static int WriteLines(const std::string& name, const std::vector<std::string>& lines);
  // 0 deleted, 1 failed, -1 empty name.
  static int DeleteFile(const std::string& name);

  // Scrambles the image and puts the "YPK1" tag before it, so that WriteTo
  // stores a tagged file; GetMemory and GetSize then cover the tag. 0 done,
  // 1 nothing done (already tagged, or no image).
  int EncodeYPK1();
  // Makes sure a real file with the data exists under the object's name and
  // releases the image. Data from an archive, a caller's block or a tagged
  // file is written, unscrambled, to a temporary file that becomes the name
  // and is deleted by Close. 0 done, 1 no image, 2 temporary file failed.
  int MakeTempCopy();

 private:
  // Frees or forgets the image and clears the read state and flags.
  void ReleaseImage();
  // Close without a stream: releases the image and deletes a temporary copy.
  void CloseImage();

  std::unique_ptr<platform::fs::File> stream_;
  // The image: owned_ when it is ours, else a caller's block.
  std::unique_ptr<uint8_t[]> owned_;
  uint8_t* image_ = nullptr;
  size_t size_ = 0;      // counts the tag of a tagged file
  size_t position_ = 0;  // offset into the image; meaningful while image_ is set
  std::string name_;
  bool tagged_ = false;
  bool tempCopy_ = false;
  bool fromArchive_ = false;
  bool borrowed_ = false;
};

}  // namespace hestrel
