// Host lookup: an engine path made absolute (drives.cpp) is walked component
// by component through the host folders, each component matched without
// case, and the queries and changes on single entries run on the result.
#include "platform/fs/host_paths.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <filesystem>

#include "platform/fs/drives.h"
#include "platform/fs/engine_name.h"
#include "platform/fs/fs_internal.h"
#include "platform/text/sjis.h"

namespace hestrel::platform::fs {

using namespace detail;

namespace {

bool HasSeparator(std::string_view s) { return FindSeparator(s) != std::string_view::npos; }


// For host names in UTF-8, whose bytes above 0x7F are never letters.
bool EqualFoldAscii(std::string_view a, std::string_view b) {
  // Folding works byte for byte and never changes a length, so names of different sizes cannot
  // match.
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (FoldAscii(a[i]) != FoldAscii(b[i])) return false;
  }
  return true;
}

// Finds the entry of host directory dir that Shift-JIS component comp names.
// Preference: the UTF-8 name exactly, the raw Shift-JIS bytes exactly, a case
// variant of the UTF-8 name, a case variant of the raw bytes; among equals the
// smallest name in byte order.
std::optional<std::string> FindEntry(const std::string& dir, const std::string& comp) {
  // When comp has no UTF-8 form, the two UTF-8 ranks below are switched off and only the raw-byte
  // ranks can match.
  bool utf8Ok = false;
  std::string utf8 = SjisToUtf8(comp, &utf8Ok);
  struct stat st;
  // An exact UTF-8 hit is already the best rank, so the directory scan is skipped. lstat does not
  // follow links, so a dangling symlink still counts as an entry.
  if (utf8Ok && lstat(JoinHost(dir, utf8).c_str(), &st) == 0) return utf8;

  DIR* d = opendir(dir.c_str());
  if (!d) return std::nullopt;
  // One worse than the worst real rank, so it doubles as "nothing matched" after the loop.
  int bestRank = 4;
  std::string best;
  while (dirent* e = readdir(d)) {
    std::string_view name = e->d_name;
    if (name == "." || name == "..") continue;
    int rank;
    if (utf8Ok && name == utf8) {
      rank = 0;
    } else if (name == comp) {
      rank = 1;
    } else if (utf8Ok && EqualFoldAscii(name, utf8)) {
      rank = 2;
    } else if (EqualNoCase(name, comp)) {
      rank = 3;
    } else {
      continue;
    }
    // The result must not depend on readdir order. For "bg01.bmp" with both "BG01.BMP" and
    // "Bg01.bmp" on the host, each has rank 2, and "BG01.BMP" wins because 'G' (0x47) sorts before
    // 'g' (0x67).
    if (rank < bestRank || (rank == bestRank && name < best)) {
      bestRank = rank;
      // This has to be a copy: name views the dirent buffer, which the next readdir may overwrite.
      best = name;
    }
  }
  closedir(d);
  if (bestRank == 4) return std::nullopt;
  return best;
}

// Strict check that decides how EngineNameOf reads a host name. Lead bytes 0xC0 and 0xC1 are
// refused outright, since they could only start overlong forms, so two-byte sequences need no
// range check later.
bool IsValidUtf8(std::string_view s) {
  for (size_t i = 0; i < s.size();) {
    auto c = static_cast<unsigned char>(s[i]);
    size_t len;
    uint32_t cp;
    if (c < 0x80) {
      ++i;
      continue;
    } else if (c >= 0xC2 && c <= 0xDF) {
      len = 2;
      cp = c & 0x1F;
    } else if (c >= 0xE0 && c <= 0xEF) {
      len = 3;
      cp = c & 0x0F;
    } else if (c >= 0xF0 && c <= 0xF4) {
      len = 4;
      cp = c & 0x07;
    } else {
      return false;
    }
    // A sequence cut off by the end of the name is invalid; this also keeps the loop below inside
    // the string.
    if (i + len > s.size()) return false;
    for (size_t k = 1; k < len; ++k) {
      auto t = static_cast<unsigned char>(s[i + k]);
      if ((t & 0xC0) != 0x80) return false;
      // Each continuation byte adds six bits: E3 81 82 starts as 0x3, becomes 0xC1, then 0x3042.
      cp = (cp << 6) | (t & 0x3F);
    }
    // Refuses overlong forms, values past U+10FFFF and surrogates. E0 80 AF, for example, decodes
    // to 0x2F, which is below 0x800.
    if ((len == 3 && cp < 0x800) || (len == 4 && (cp < 0x10000 || cp > 0x10FFFF)) ||
        (cp >= 0xD800 && cp <= 0xDFFF))
      return false;
    i += len;
  }
  return true;
}

// A host directory entry's name as the engine sees it, or nullopt to hide it.
std::optional<std::string> EngineNameOf(std::string_view host) {
  bool ok = false;
  std::string sjis;
  // UTF-8 is tested first, so a name valid in both encodings is read as UTF-8. In the other branch
  // the conversion serves only as a validity test; its text is dropped and the raw bytes are
  // returned.
  if (IsValidUtf8(host)) {
    sjis = Utf8ToSjis(host, &ok);
  } else {
    SjisToUtf8(host, &ok);  // a raw Shift-JIS name
    sjis = host;
  }
  // "\" or U+00A5 in a host name would come out as a separator.
  if (!ok || HasSeparator(sjis)) return std::nullopt;
  return sjis;
}

// Creates and removes a uniquely named file in host directory dir.
bool ProbeCreateIn(const std::string& dir) {
  // The name "probe" is never created; it only gives FolderTakesNewEntries a path whose parent is
  // dir.
  if (!FolderTakesNewEntries(JoinHost(dir, "probe"))) return false;
  std::string path;
  int fd = CreateUniqueIn(dir, ".hestrel-probe", 0600, path);
  if (fd < 0) return false;
  close(fd);
  unlink(path.c_str());
  return true;
}

}  // namespace

// ---- What the file layer shares ----

namespace detail {

std::string JoinHost(const std::string& dir, std::string_view name) {
  std::string out = dir;
  if (out.empty() || out.back() != '/') out += '/';
  out += name;
  return out;
}

std::optional<Resolved> Resolve(const WinPath& p, bool forCreate) {
  // The walk starts at the drive's host folder; a path without components is the root itself and
  // skips the loop.
  Resolved r{p.drive, p.components.empty(), DriveRoot(p.drive)};
  if (r.host.empty()) return std::nullopt;
  for (size_t i = 0; i < p.components.size(); ++i) {
    const std::string& comp = p.components[i];
    // The host's own spelling is appended, not the engine's, so the next lookup opens a folder
    // that really exists.
    if (auto entry = FindEntry(r.host, comp)) {
      r.host = JoinHost(r.host, *entry);
      continue;
    }
    // Only the last component may be missing. With forCreate, "G:\SAVE\A.DAT" maps when A.DAT is
    // absent, but not when SAVE is.
    if (!forCreate || i + 1 != p.components.size()) return std::nullopt;
    bool ok = false;
    std::string utf8 = SjisToUtf8(comp, &ok);
    if (!ok) return std::nullopt;  // a name with no UTF-8 form is not created
    r.host = JoinHost(r.host, utf8);
  }
  return r;
}

std::optional<Resolved> Resolve(const std::string& sjisPath, bool forCreate) {
  auto p = Parse(sjisPath);
  if (!p) return std::nullopt;
  return Resolve(*p, forCreate);
}

bool StatHost(const std::string& host, struct stat& st) { return stat(host.c_str(), &st) == 0; }

bool ReadOnlyHost(const std::string& host, const struct stat& st) {
  return (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0 || access(host.c_str(), W_OK) != 0;
}

bool FolderTakesNewEntries(const std::string& host) {
  const std::string parent = std::filesystem::path(host).parent_path().string();
  struct stat st;
  // A parent that cannot be examined does not refuse here; the call that creates the entry then
  // decides.
  if (parent.empty() || stat(parent.c_str(), &st) != 0) return true;
  return S_ISDIR(st.st_mode) && !ReadOnlyHost(parent, st);
}

int OpenRetry(const char* path, int flags, mode_t mode) {
  int fd;
  do {
    fd = open(path, flags | O_CLOEXEC, mode);
  } while (fd < 0 && errno == EINTR);
  return fd;
}

uint32_t UniqueSeed() {
  // The seed is computed on the first call only. Later calls count up from it atomically, so
  // values within a process repeat only after 2^32 calls.
  static std::atomic<uint32_t> counter{
      static_cast<uint32_t>(getpid()) * 2654435761u ^
      static_cast<uint32_t>(std::chrono::steady_clock::now().time_since_epoch().count())};
  return counter.fetch_add(1);
}

int CreateUniqueIn(const std::string& dir, std::string_view stem, mode_t mode, std::string& path) {
  for (int attempt = 0; attempt < 16; ++attempt) {
    // Large enough for the worst case: two dashes, 20 characters for a 64-bit long, eight hex
    // digits and the NUL make 31.
    char tail[40];
    std::snprintf(tail, sizeof tail, "-%ld-%08x", static_cast<long>(getpid()), UniqueSeed());
    path = JoinHost(dir, std::string(stem) + tail);
    // O_EXCL tests for the name and creates it in one step, so an existing file is never opened or
    // truncated.
    int fd = OpenRetry(path.c_str(), O_WRONLY | O_CREAT | O_EXCL, mode);
    if (fd >= 0) return fd;
    // Only a name collision is worth another attempt; other errors would not be cured by a new
    // name.
    if (errno != EEXIST) break;
  }
  path.clear();
  return -1;
}

}  // namespace detail

// ---- Paths and queries ----

std::optional<std::string> ToHost(const std::string& sjisPath, bool forCreate) {
  auto r = Resolve(sjisPath, forCreate);
  if (!r) return std::nullopt;
  return std::move(r->host);
}

bool Exists(const std::string& sjisPath) {
  auto host = ToHost(sjisPath);
  struct stat st;
  return host && StatHost(*host, st);
}

bool IsDirectory(const std::string& sjisPath) {
  auto host = ToHost(sjisPath);
  struct stat st;
  return host && StatHost(*host, st) && S_ISDIR(st.st_mode);
}

bool IsRegularFile(const std::string& sjisPath) {
  auto host = ToHost(sjisPath);
  struct stat st;
  return host && StatHost(*host, st) && S_ISREG(st.st_mode);
}

bool IsReadOnly(const std::string& sjisPath) {
  auto host = ToHost(sjisPath);
  struct stat st;
  return host && StatHost(*host, st) && ReadOnlyHost(*host, st);
}

std::optional<uint64_t> FileSize(const std::string& sjisPath) {
  auto host = ToHost(sjisPath);
  struct stat st;
  if (!host || !StatHost(*host, st) || !S_ISREG(st.st_mode)) return std::nullopt;
  return static_cast<uint64_t>(st.st_size);
}

bool MakeDirectory(const std::string& sjisPath) {
  auto r = Resolve(sjisPath, true);
  if (!r || r->isRoot) return false;
  // Must come before the folder check and mkdir: on a first write the W or T root may not exist
  // yet, and mkdir does not create parents.
  EnsureRoot(r->drive);
  if (!FolderTakesNewEntries(r->host)) return false;
  return mkdir(r->host.c_str(), 0777) == 0;
}

bool DeleteFile(const std::string& sjisPath) {
  auto host = ToHost(sjisPath);
  struct stat st;
  // unlink depends on the folder's permissions, not the file's, so the read-only rule holds only
  // because of this check.
  if (!host || !StatHost(*host, st) || !S_ISREG(st.st_mode) || ReadOnlyHost(*host, st))
    return false;
  return unlink(host->c_str()) == 0;
}

bool Rename(const std::string& fromSjis, const std::string& toSjis) {
  auto from = Resolve(fromSjis, false);
  auto to = Resolve(toSjis, true);
  struct stat st;
  // rename() silently replaces an existing file, so the destination is tested first. Resolve
  // matches without case, so a case variant counts as existing, and lstat makes a dangling symlink
  // count too.
  if (!from || !to || from->isRoot || to->isRoot || lstat(to->host.c_str(), &st) == 0)
    return false;
  return rename(from->host.c_str(), to->host.c_str()) == 0;
}

std::vector<std::string> ListDirectory(const std::string& sjisPath) {
  std::vector<std::string> out;
  auto host = ToHost(sjisPath);
  if (!host) return out;
  DIR* d = opendir(host->c_str());
  if (!d) return out;
  while (dirent* e = readdir(d)) {
    std::string_view name = e->d_name;
    if (name == "." || name == "..") continue;
    if (auto sjis = EngineNameOf(name)) out.push_back(std::move(*sjis));
  }
  closedir(d);
  // Two host entries can give one engine name, one stored in UTF-8 and one as raw Shift-JIS bytes.
  // Sorting puts them side by side so that unique can drop the repeat.
  std::sort(out.begin(), out.end());
  out.erase(std::unique(out.begin(), out.end()), out.end());
  return out;
}

bool ProbeWritable(const std::string& sjisPath) {
  auto r = Resolve(sjisPath, true);
  if (!r) return false;
  struct stat st;
  if (StatHost(r->host, st)) {
    if (S_ISDIR(st.st_mode)) return ProbeCreateIn(r->host);
    if (!S_ISREG(st.st_mode) || ReadOnlyHost(r->host, st)) return false;
    // Opening for appending without writing changes neither bytes nor times.
    int fd = OpenRetry(r->host.c_str(), O_WRONLY | O_APPEND);
    if (fd < 0) return false;
    close(fd);
    return true;
  }
  // Only a missing entry goes on to the creation test. A path below a regular file, for instance,
  // fails with ENOTDIR and is not writable.
  if (errno != ENOENT) return false;
  std::filesystem::path parent = std::filesystem::path(r->host).parent_path();
  if (StatHost(parent, st) && S_ISDIR(st.st_mode)) {
    if (!FolderTakesNewEntries(r->host)) return false;
    // O_EXCL also protects the unlink below: it is reached only when this call created the file.
    int fd = OpenRetry(r->host.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0666);
    if (fd < 0) return false;
    close(fd);
    unlink(r->host.c_str());
    return true;
  }
  // The W or T folder is not created yet: writing would create it inside the
  // nearest existing folder, so probe that one instead of creating it now.
  while (parent.has_relative_path() && !StatHost(parent, st)) parent = parent.parent_path();
  // The climb stops at the first folder that exists, or at "/", which has no relative part. If
  // only the last folder of "/home/u/.local/share/hestrel" is missing, the probe goes into
  // "/home/u/.local/share".
  return StatHost(parent, st) && S_ISDIR(st.st_mode) && ProbeCreateIn(parent);
}

std::optional<std::string> MakeTempFile(const std::string& sjisPrefix) {
  bool ok = false;
  std::string utf8Prefix = SjisToUtf8(sjisPrefix, &ok);
  // Separators are checked in both the Shift-JIS and the UTF-8 form, so the new file lies directly
  // in the T root.
  if (!ok || HasSeparator(sjisPrefix) || utf8Prefix.find('/') != std::string::npos)
    return std::nullopt;
  std::string root = DriveRoot('T');
  if (root.empty()) return std::nullopt;
  EnsureRoot('T');
  uint32_t start = UniqueSeed();
  for (uint32_t k = 0; k < 0x10000; ++k) {
    // Keeps the number to four hex digits and wraps around, so the loop tries each value at most
    // once. From a start ending in FFFF, k = 1 gives 0 and is skipped, and k = 2 gives "0001.tmp".
    uint32_t unique = (start + k) & 0xFFFF;
    if (unique == 0) continue;  // like GetTempFileName, never 0
    char tail[16];
    std::snprintf(tail, sizeof tail, "%04X.tmp", unique);
    std::string host = JoinHost(root, utf8Prefix + tail);
    int fd = OpenRetry(host.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
    if (fd >= 0) {
      close(fd);
      // The caller gets its own Shift-JIS prefix back, while the host file carries the UTF-8 form.
      return "T:\\" + sjisPrefix + tail;
    }
    if (errno != EEXIST) return std::nullopt;
  }
  return std::nullopt;
}

}  // namespace hestrel::platform::fs
