// What the parts of the file layer share and no one else uses: an engine path
// made absolute against the current directory (drives.cpp), its host form
// (host_paths.cpp), and the host checks that everything which writes makes.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace hestrel::platform::fs::detail {

// An absolute, normalized engine path: a drive letter (upper case) and its
// components, Shift-JIS, without empty, "." or ".." ones.
struct WinPath {
  char drive = 'G';
  std::vector<std::string> components;
};

// Makes a path absolute and normalized; nullopt for UNC names, unknown drives
// and names holding a NUL.
std::optional<WinPath> Parse(const std::string& path);

// Creates the host folder of W or T when it is missing, before something is
// written there. The program folder is never created. The nearest folder
// that exists must take new entries, as for any file made, so a folder
// without write bits is not written into by root either.
void EnsureRoot(char drive);

// An engine path on the host: the host path of the file or folder it names
// (or is to create), and whether it is its drive's root.
struct Resolved {
  char drive;
  bool isRoot;
  std::string host;
};

// Walks the components on the host, each matched without case; with
// forCreate a missing last component is taken by its UTF-8 name.
std::optional<Resolved> Resolve(const WinPath& p, bool forCreate);
std::optional<Resolved> Resolve(const std::string& sjisPath, bool forCreate);

// dir "/" name, without doubling a "/" that ends dir.
std::string JoinHost(const std::string& dir, std::string_view name);
bool StatHost(const std::string& host, struct stat& st);
// The read-only attribute of an existing host entry.
bool ReadOnlyHost(const std::string& host, const struct stat& st);
// Whether a new entry may be made in the folder holding host. A folder
// without write bits takes none, also for root, so a game folder made
// read-only behaves as on a read-only medium. A folder not made yet (the W
// or T root, created on first write) does not refuse.
bool FolderTakesNewEntries(const std::string& host);
// open() with O_CLOEXEC, again after an interruption.
int OpenRetry(const char* path, int flags, mode_t mode = 0);
// A number that differs on every call, also between processes started
// together, for unique names.
uint32_t UniqueSeed();
// Creates a new file named stem, "-", the process id, "-" and eight hex
// digits in host directory dir, for writing, with the mode bits given (less
// the umask); returns its descriptor and sets path, or -1.
int CreateUniqueIn(const std::string& dir, std::string_view stem, mode_t mode, std::string& path);

}  // namespace hestrel::platform::fs::detail
