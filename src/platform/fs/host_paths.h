// Engine paths on the host. Engine paths are Windows-shaped Shift-JIS byte
// strings such as "G:\data\BG01.BMP" (drives in platform/fs/drives.h); only
// the file layer turns them into host paths.
//
// Names are matched against the host directory entries case-insensitively for
// ASCII letters, as Windows does, after converting each component from CP932
// to UTF-8; an entry whose raw name bytes are the Shift-JIS bytes (an archive
// unpacked without conversion) matches too.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace hestrel::platform::fs {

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

}  // namespace hestrel::platform::fs
