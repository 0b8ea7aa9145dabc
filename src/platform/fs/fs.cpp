/*
 * Maps Shift-JIS names on the drives G, W and T to host paths and does queries, changes and
 * buffered file access on them. A name goes through Parse, which splits it against the current
 * directory, and then Resolve, which walks down from the drive's root and matches each component
 * to a host entry, ignoring ASCII case if need be. Drive roots and the current directory are
 * shared state behind one mutex, which is not held while folders are searched. File keeps one
 * descriptor, one position and two buffers; waiting writes are flushed before a read, a seek or a
 * size query.
 */
#include "platform/fs/fs.h"

#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <string_view>

#include "platform/fs/engine_name.h"
#include "platform/text/sjis.h"

namespace hestrel::platform::fs {
namespace {

// ---- Drives and the current directory ----

constexpr char kDrives[] = {'G', 'W', 'T'};

// The index serves both kDrives and State::roots, so the two must keep the same order. 'g' and 'G'
// give 0; a letter not in the list, such as 'C', gives -1.
int DriveIndex(char drive) {
  for (int i = 0; i < 3; ++i) {
    if (kDrives[i] == FoldAscii(drive)) return i;
  }
  return -1;
}

// The mutex guards all the other fields. An empty root means not set yet, and DriveRoot then looks
// for a default.
struct State {
  std::mutex mutex;
  std::string roots[3];
  char curDrive = 'G';
  std::vector<std::string> curComponents;  // Shift-JIS, as given
};

// A local static is built on first use, so calls made during static initialization elsewhere also
// find it ready.
State& GetState() {
  static State state;
  return state;
}

// "/data//" becomes "/data", while "/" keeps its only slash.
std::string NormalizeHostDir(std::string dir) {
  while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
  return dir;
}

// HOME wins over the user database. The strings of pw lie in buf, so the result is copied out
// before buf goes away. An empty result means that neither source gave a folder.
std::string HomeDir() {
  const char* home = std::getenv("HOME");
  if (home && *home) return home;
  std::vector<char> buf(16384);
  passwd pw{};
  passwd* found = nullptr;
  if (getpwuid_r(getuid(), &pw, buf.data(), buf.size(), &found) == 0 && found && found->pw_dir)
    return found->pw_dir;
  return {};
}

// index must be a valid one from DriveIndex. An empty result means the drive has no root, and
// Resolve then refuses every name on it.
std::string DefaultRoot(int index) {
  if (kDrives[index] == 'W') {
    const char* xdg = std::getenv("XDG_DATA_HOME");
    // Relative values are invalid for XDG variables and are ignored.
    if (xdg && xdg[0] == '/') return NormalizeHostDir(std::string(xdg) + "/hestrel");
    std::string home = HomeDir();
    if (home.empty()) return {};
    return NormalizeHostDir(home + "/.local/share/hestrel");
  }
  if (kDrives[index] == 'T') {
    const char* tmp = std::getenv("TMPDIR");
    if (tmp && *tmp) return NormalizeHostDir(tmp);
    return "/tmp";
  }
  return {};  // G has no default
}

// ---- Shift-JIS paths ----

bool IsAsciiAlpha(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

bool HasSeparator(std::string_view s) { return FindSeparator(s) != std::string_view::npos; }

// Adds the components of s to comps, skipping empty and "." components and
// applying ".." (which stops at the root).
void AppendComponents(std::string_view s, std::vector<std::string>& comps) {
  // A ".." with nothing left to remove is dropped: "a\..\..\b" gives just "b".
  auto take = [&comps](std::string_view c) {
    if (c.empty() || c == ".") return;
    if (c == "..") {
      if (!comps.empty()) comps.pop_back();
      return;
    }
    comps.emplace_back(c);
  };
  for (size_t start = 0;;) {
    const size_t sep = FindSeparator(s, start);
    if (sep == std::string_view::npos) {
      take(s.substr(start));
      return;
    }
    take(s.substr(start, sep - start));
    // A separator is a single byte, so the byte after it is a character boundary, as FindSeparator
    // requires of its start.
    start = sep + 1;
  }
}

// The components are normalized: none is empty, "." or "..". An empty list stands for the root of
// the drive.
struct WinPath {
  char drive = 'G';
  std::vector<std::string> components;
};

// Makes a path absolute and normalized; nullopt for UNC names and unknown drives.
std::optional<WinPath> Parse(const std::string& path) {
  // An embedded zero byte would cut the host path short once it is passed on as a C string.
  if (path.find('\0') != std::string::npos) return std::nullopt;
  if (path.size() >= 2 && IsNameSeparator(path[0]) && IsNameSeparator(path[1]))
    return std::nullopt;  // \\server\share
  // Drive and components are copied under one lock, so they belong together even if another thread
  // changes the directory meanwhile.
  WinPath cur;
  {
    State& s = GetState();
    std::lock_guard<std::mutex> lock(s.mutex);
    cur.drive = s.curDrive;
    cur.components = s.curComponents;
  }
  // With G:\data\map current, "..\a.txt" gives G with data and a.txt, "\a.txt" gives G with a.txt
  // alone, and "W:a.txt" gives W with a.txt alone.
  WinPath out;
  std::string_view rest = path;
  if (path.size() >= 2 && path[1] == ':' && IsAsciiAlpha(path[0])) {
    out.drive = FoldAscii(path[0]);
    if (DriveIndex(out.drive) < 0) return std::nullopt;
    rest.remove_prefix(2);
    // "G:name" is relative to the current directory when G is the current
    // drive, else to the root of G.
    if ((rest.empty() || !IsNameSeparator(rest[0])) && out.drive == cur.drive)
      out.components = cur.components;
  } else {
    out.drive = cur.drive;
    if (rest.empty() || !IsNameSeparator(rest[0])) out.components = cur.components;
  }
  AppendComponents(rest, out.components);
  return out;
}

// ---- Host lookup ----

std::string Join(const std::string& dir, std::string_view name) {
  // The test for a final slash keeps a root of "/" from turning into "//name".
  std::string out = dir;
  if (out.empty() || out.back() != '/') out += '/';
  out += name;
  return out;
}

// For host names in UTF-8, whose bytes above 0x7F are never letters.
bool EqualFoldAscii(std::string_view a, std::string_view b) {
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
  bool utf8Ok = false;
  std::string utf8 = SjisToUtf8(comp, &utf8Ok);
  struct stat st;
  // The usual case costs one lstat and no folder scan. lstat also finds a link whose target is
  // missing, since the entry itself exists.
  if (utf8Ok && lstat(Join(dir, utf8).c_str(), &st) == 0) return utf8;

  // This also fails when dir is a file, so a path that leads through a file ends here.
  DIR* d = opendir(dir.c_str());
  if (!d) return std::nullopt;
  // One more than the worst rank, so it doubles as the mark for nothing found.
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
    // The tie rule makes the result independent of the order readdir gives: for "readme", with
    // both "ReadMe" and "README" present, "README" wins because "E" sorts before "e".
    if (rank < bestRank || (rank == bestRank && name < best)) {
      bestRank = rank;
      // The name is copied, as the entry's storage may be reused by the next readdir.
      best = name;
    }
  }
  closedir(d);
  if (bestRank == 4) return std::nullopt;
  return best;
}

// With forCreate, host may name something that does not exist yet. drive is kept so that callers
// can pass it to EnsureRoot.
struct Resolved {
  char drive;
  bool isRoot;
  std::string host;
};

std::optional<Resolved> Resolve(const WinPath& p, bool forCreate) {
  Resolved r{p.drive, p.components.empty(), DriveRoot(p.drive)};
  if (r.host.empty()) return std::nullopt;
  for (size_t i = 0; i < p.components.size(); ++i) {
    const std::string& comp = p.components[i];
    if (auto entry = FindEntry(r.host, comp)) {
      // The entry's own spelling goes into the path, so the next search runs in the folder that
      // really exists.
      r.host = Join(r.host, *entry);
      continue;
    }
    // Only the last component may be missing, and only for creation: "new\a.txt" fails while "new"
    // does not exist.
    if (!forCreate || i + 1 != p.components.size()) return std::nullopt;
    bool ok = false;
    std::string utf8 = SjisToUtf8(comp, &ok);
    if (!ok) return std::nullopt;  // a name with no UTF-8 form is not created
    // A new entry gets the UTF-8 form of the name, with the letter case the caller gave.
    r.host = Join(r.host, utf8);
  }
  return r;
}

std::optional<Resolved> Resolve(const std::string& sjisPath, bool forCreate) {
  auto p = Parse(sjisPath);
  if (!p) return std::nullopt;
  return Resolve(*p, forCreate);
}

// stat follows links, so a link to nothing counts as missing here, although FindEntry does find
// it.
bool StatHost(const std::string& host, struct stat& st) { return stat(host.c_str(), &st) == 0; }

bool ReadOnlyHost(const std::string& host, const struct stat& st) {
  // The mode bits are tested first because access would let root write to a 0444 file. access then
  // adds the process's own rights and read-only mounts.
  return (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0 || access(host.c_str(), W_OK) != 0;
}

// Whether a new entry may be made in the folder holding host. A folder
// without write bits takes none, also for root, so a game folder made
// read-only behaves as on a read-only medium. A folder not made yet (the W
// or T root, created on first write) does not refuse.
bool FolderTakesNewEntries(const std::string& host) {
  const std::string parent = std::filesystem::path(host).parent_path().string();
  struct stat st;
  if (parent.empty() || stat(parent.c_str(), &st) != 0) return true;
  return S_ISDIR(st.st_mode) && !ReadOnlyHost(parent, st);
}

// Creates the host folder of W or T when it is missing, before something is
// written there. The program folder is never created. The nearest folder
// that exists must take new entries, as for any file made, so a folder
// without write bits is not written into by root either.
void EnsureRoot(char drive) {
  // G has index 0 and unknown drives -1, so this one test excludes both.
  if (DriveIndex(drive) <= 0) return;  // unknown, or G
  const std::string root = DriveRoot(drive);
  if (root.empty()) return;
  // Climbs to the nearest folder that exists: if only /home/u is there, a root of
  // /home/u/.local/share/hestrel stops at /home/u.
  std::filesystem::path existing = root;
  struct stat st;
  while (existing.has_relative_path() && !StatHost(existing, st)) existing = existing.parent_path();
  // "new" only gives FolderTakesNewEntries a name whose parent is existing; no entry of that name
  // is made.
  if (existing == root || !FolderTakesNewEntries(Join(existing, "new"))) return;
  // Errors are dropped, as the caller's own open or mkdir then fails and reports it.
  std::error_code ec;
  std::filesystem::create_directories(root, ec);
}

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
    // A sequence cut off by the end of the string is refused before its missing bytes are read.
    if (i + len > s.size()) return false;
    for (size_t k = 1; k < len; ++k) {
      auto t = static_cast<unsigned char>(s[i + k]);
      if ((t & 0xC0) != 0x80) return false;
      cp = (cp << 6) | (t & 0x3F);
    }
    // Refuses values coded longer than needed, surrogates and values past the Unicode range: E0 80
    // 80 yields 0, and F4 90 80 80 yields 0x110000. Two-byte forms need no such test, since C0 and
    // C1 are not taken as lead bytes.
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
  // UTF-8 is tried first, so bytes valid in both encodings are read as UTF-8. For the rest the
  // conversion serves only as a check, and the raw bytes are the name.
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

// O_CLOEXEC keeps the descriptor out of programs started by exec. mode matters only with O_CREAT.
// After a failure errno is that of open, which callers compare with EEXIST.
int OpenRetry(const char* path, int flags, mode_t mode = 0) {
  int fd;
  do {
    fd = open(path, flags | O_CLOEXEC, mode);
  } while (fd < 0 && errno == EINTR);
  return fd;
}

uint32_t UniqueSeed() {
  // The start value is computed once, from the process id and a clock, so that processes tend to
  // begin apart. Later calls step it atomically, so threads get different values until the counter
  // wraps.
  static std::atomic<uint32_t> counter{
      static_cast<uint32_t>(getpid()) * 2654435761u ^
      static_cast<uint32_t>(std::chrono::steady_clock::now().time_since_epoch().count())};
  return counter.fetch_add(1);
}

// Creates and removes a uniquely named file in host directory dir.
bool ProbeCreateIn(const std::string& dir) {
  // "probe" is only there to name the folder as its parent; the files tried below have other
  // names.
  if (!FolderTakesNewEntries(Join(dir, "probe"))) return false;
  for (int attempt = 0; attempt < 16; ++attempt) {
    char name[64];
    std::snprintf(name, sizeof name, ".hestrel-probe-%ld-%08x", static_cast<long>(getpid()),
                  UniqueSeed());
    std::string path = Join(dir, name);
    // O_EXCL ensures that the file unlinked below is one this call created.
    int fd = OpenRetry(path.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
    if (fd >= 0) {
      close(fd);
      unlink(path.c_str());
      return true;
    }
    // Only a name already taken is worth another try; any other error would most likely repeat.
    if (errno != EEXIST) return false;
  }
  return false;
}

ssize_t PreadFull(int fd, uint8_t* dst, size_t n, int64_t off) {
  size_t done = 0;
  while (done < n) {
    ssize_t r = pread(fd, dst + done, n - done, off + static_cast<int64_t>(done));
    if (r < 0 && errno == EINTR) continue;
    // An error after some bytes is held back: the caller gets those bytes, and a later read from
    // the point reached meets the error itself.
    if (r < 0) return done ? static_cast<ssize_t>(done) : -1;
    if (r == 0) break;
    done += static_cast<size_t>(r);
  }
  return static_cast<ssize_t>(done);
}

// Writes all of data, at off, or at the end when off is negative (append).
bool WriteFull(int fd, const uint8_t* data, size_t n, int64_t off) {
  size_t done = 0;
  while (done < n) {
    // A negative off uses the descriptor's own offset, which O_APPEND moves to the end before each
    // write. pwrite gets its position anew each round and needs no seek.
    ssize_t r = off < 0 ? write(fd, data + done, n - done)
                        : pwrite(fd, data + done, n - done, off + static_cast<int64_t>(done));
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) return false;
    done += static_cast<size_t>(r);
  }
  return true;
}

// The parts of an fopen mode that Open turns into flags. text starts out true because only a "b"
// makes a file binary.
struct OpenMode {
  bool read = false;
  bool write = false;
  bool append = false;
  bool create = false;
  bool truncate = false;
  bool text = true;
};

std::optional<OpenMode> ParseMode(const char* mode) {
  if (!mode || !*mode) return std::nullopt;
  std::string_view m(mode);
  OpenMode out;
  // The suffix loop starts after the first letter; "aw+" moves it one further.
  size_t i = 1;
  switch (m[0]) {
    case 'r':
      out.read = true;
      break;
    case 'w':
      out.write = out.create = out.truncate = true;
      break;
    case 'a':
      out.write = out.create = out.append = true;
      if (m.substr(1, 2) == "w+") i = 2;  // the engine's "aw+" is "a+"
      break;
    default:
      return std::nullopt;
  }
  bool plus = false, binary = false, text = false;
  for (; i < m.size(); ++i) {
    switch (m[i]) {
      case '+':
        if (plus) return std::nullopt;
        plus = true;
        break;
      case 'b':
      case 't':
        if (binary || text) return std::nullopt;
        (m[i] == 'b' ? binary : text) = true;
        break;
      default:
        return std::nullopt;
    }
  }
  // "a+" gains reading and keeps append and create; "r+" gains writing but still needs an existing
  // file.
  if (plus) out.read = out.write = true;
  out.text = !binary;
  return out;
}

}  // namespace

// ---- Drives and the current directory ----

void SetDriveRoot(char drive, const std::string& hostDir) {
  int index = DriveIndex(drive);
  if (index < 0) return;
  State& s = GetState();
  std::lock_guard<std::mutex> lock(s.mutex);
  // An empty hostDir clears the setting, and the next DriveRoot goes back to the default.
  s.roots[index] = hostDir.empty() ? std::string() : NormalizeHostDir(hostDir);
}

std::string DriveRoot(char drive) {
  int index = DriveIndex(drive);
  if (index < 0) return {};
  State& s = GetState();
  std::lock_guard<std::mutex> lock(s.mutex);
  // A default, once found, is kept, so later changes to the environment have no effect. The mutex
  // is held and is not recursive, so DefaultRoot must not call anything that locks it.
  if (s.roots[index].empty()) s.roots[index] = DefaultRoot(index);
  return s.roots[index];
}

bool SetCurrentDirectory(const std::string& sjisPath) {
  auto p = Parse(sjisPath);
  if (!p) return false;
  // The parsed path is resolved, not the string again, so what is checked is exactly what is
  // stored below.
  auto r = Resolve(*p, false);
  struct stat st;
  if (!r || !StatHost(r->host, st) || !S_ISDIR(st.st_mode)) return false;
  State& s = GetState();
  // The lock is taken only now because Parse and DriveRoot each take the same mutex, and holding
  // it across them would deadlock.
  std::lock_guard<std::mutex> lock(s.mutex);
  s.curDrive = p->drive;
  s.curComponents = std::move(p->components);
  return true;
}

std::string CurrentDirectory() {
  State& s = GetState();
  std::lock_guard<std::mutex> lock(s.mutex);
  // The root comes out as "G:\" with its separator, a deeper folder without one at the end, as in
  // "G:\data\map".
  std::string out{s.curDrive, ':', '\\'};
  for (size_t i = 0; i < s.curComponents.size(); ++i) {
    if (i) out += '\\';
    out += s.curComponents[i];
  }
  return out;
}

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
  // A missing name gives false, so false does not mean that the file can be written.
  return host && StatHost(*host, st) && ReadOnlyHost(*host, st);
}

std::optional<uint64_t> FileSize(const std::string& sjisPath) {
  auto host = ToHost(sjisPath);
  struct stat st;
  // nullopt tells a missing file or a folder apart from an empty file, whose size is 0.
  if (!host || !StatHost(*host, st) || !S_ISREG(st.st_mode)) return std::nullopt;
  return static_cast<uint64_t>(st.st_size);
}

bool MakeDirectory(const std::string& sjisPath) {
  auto r = Resolve(sjisPath, true);
  // Only the last folder is made, since Resolve refuses a missing one before it. One that already
  // exists makes mkdir fail, so the result is false.
  if (!r || r->isRoot) return false;
  EnsureRoot(r->drive);
  if (!FolderTakesNewEntries(r->host)) return false;
  return mkdir(r->host.c_str(), 0777) == 0;
}

bool DeleteFile(const std::string& sjisPath) {
  auto host = ToHost(sjisPath);
  struct stat st;
  // unlink asks only for rights on the folder, so this test is what keeps a read-only file from
  // being deleted.
  if (!host || !StatHost(*host, st) || !S_ISREG(st.st_mode) || ReadOnlyHost(*host, st))
    return false;
  return unlink(host->c_str()) == 0;
}

bool Rename(const std::string& fromSjis, const std::string& toSjis) {
  auto from = Resolve(fromSjis, false);
  auto to = Resolve(toSjis, true);
  struct stat st;
  // The host's rename would silently replace an existing target, so a taken name is refused first.
  // lstat counts a link to nothing as taken too.
  if (!from || !to || from->isRoot || to->isRoot || lstat(to->host.c_str(), &st) == 0)
    return false;
  return rename(from->host.c_str(), to->host.c_str()) == 0;
}

std::vector<std::string> ListDirectory(const std::string& sjisPath) {
  // A folder that cannot be found or opened gives the same empty list as an empty one.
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
  std::sort(out.begin(), out.end());
  // Two host entries can have one engine name, such as a UTF-8 name and its raw Shift-JIS twin.
  // unique drops only neighbours, so the sort must come first.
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
  // errno is still that of the stat inside StatHost, so no other call may come between. Only a
  // missing entry goes on; any other failure means not writable.
  if (errno != ENOENT) return false;
  std::filesystem::path parent = std::filesystem::path(r->host).parent_path();
  if (StatHost(parent, st) && S_ISDIR(st.st_mode)) {
    if (!FolderTakesNewEntries(r->host)) return false;
    // The wanted name itself is tried, so a name the host refuses, such as one too long, also
    // gives false.
    int fd = OpenRetry(r->host.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0666);
    if (fd < 0) return false;
    close(fd);
    unlink(r->host.c_str());
    return true;
  }
  // The W or T folder is not created yet: writing would create it inside the
  // nearest existing folder, so probe that one instead of creating it now.
  while (parent.has_relative_path() && !StatHost(parent, st)) parent = parent.parent_path();
  return StatHost(parent, st) && S_ISDIR(st.st_mode) && ProbeCreateIn(parent);
}

std::optional<std::string> MakeTempFile(const std::string& sjisPrefix) {
  bool ok = false;
  std::string utf8Prefix = SjisToUtf8(sjisPrefix, &ok);
  // The prefix must be a plain name part: a separator in either encoding would place the file
  // outside the T folder's top level.
  if (!ok || HasSeparator(sjisPrefix) || utf8Prefix.find('/') != std::string::npos)
    return std::nullopt;
  std::string root = DriveRoot('T');
  if (root.empty()) return std::nullopt;
  EnsureRoot('T');
  uint32_t start = UniqueSeed();
  for (uint32_t k = 0; k < 0x10000; ++k) {
    // Only the low 16 bits are used: a start of 0x1FFFE tries FFFE, FFFF, skips 0 and goes on with
    // 0001. The loop covers each value once before it gives up.
    uint32_t unique = (start + k) & 0xFFFF;
    if (unique == 0) continue;  // like GetTempFileName, never 0
    char tail[16];
    std::snprintf(tail, sizeof tail, "%04X.tmp", unique);
    std::string host = Join(root, utf8Prefix + tail);
    // O_EXCL makes the check for a free name and its creation one step. The empty file stays
    // behind to hold the name for the caller.
    int fd = OpenRetry(host.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
    if (fd >= 0) {
      close(fd);
      // The caller gets an engine name, not the host path: prefix "map" and number 0x1A give
      // "T:\map001A.tmp".
      return "T:\\" + sjisPrefix + tail;
    }
    if (errno != EEXIST) return std::nullopt;
  }
  return std::nullopt;
}

// ---- File ----

File::~File() { Close(); }

File::File(File&& other) noexcept { *this = std::move(other); }

File& File::operator=(File&& other) noexcept {
  if (this == &other) return *this;
  // The file this object had open is written out and closed first, or its descriptor would be
  // lost.
  Close();
  fd_ = other.fd_;
  canRead_ = other.canRead_;
  canWrite_ = other.canWrite_;
  append_ = other.append_;
  text_ = other.text_;
  pos_ = other.pos_;
  rbuf_ = std::move(other.rbuf_);
  rStart_ = other.rStart_;
  rLen_ = other.rLen_;
  wbuf_ = std::move(other.wbuf_);
  wStart_ = other.wStart_;
  other.fd_ = -1;
  // Reset also clears the moved-from buffers, so the source is a closed File that can be opened
  // again.
  other.Reset();
  return *this;
}

void File::Reset() {
  fd_ = -1;
  canRead_ = canWrite_ = append_ = text_ = false;
  pos_ = 0;
  rbuf_.clear();
  rStart_ = 0;
  rLen_ = 0;
  wbuf_.clear();
  wStart_ = 0;
}

bool File::Open(const std::string& sjisPath, const char* mode) {
  Close();
  auto m = ParseMode(mode);
  if (!m) return false;
  // Names that may be created tolerate a missing last component; with "r" and "r+" the whole path
  // must exist.
  auto r = Resolve(sjisPath, m->create);
  if (!r) return false;
  struct stat st;
  if (StatHost(r->host, st)) {
    if (!S_ISREG(st.st_mode)) return false;
    // The read-only attribute holds also for root.
    if (m->write && ReadOnlyHost(r->host, st)) return false;
  } else if (m->create) {
    EnsureRoot(r->drive);
    if (!FolderTakesNewEntries(r->host)) return false;
  } else {
    return false;
  }
  // The flags come after the checks because O_TRUNC empties the file at once; a read-only file has
  // been refused by then.
  int flags = m->read && m->write ? O_RDWR : m->write ? O_WRONLY : O_RDONLY;
  if (m->create) flags |= O_CREAT;
  if (m->truncate) flags |= O_TRUNC;
  if (m->append) flags |= O_APPEND;
  int fd = OpenRetry(r->host.c_str(), flags, 0666);
  if (fd < 0) return false;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    close(fd);
    return false;
  }
  // The members change only after the last check, so a failure above leaves the closed state that
  // Close set.
  fd_ = fd;
  canRead_ = m->read;
  canWrite_ = m->write;
  append_ = m->append;
  text_ = m->text;
  return true;
}

void File::Close() {
  if (fd_ < 0) return;
  // Must come before close, as the waiting bytes need the descriptor. The result is dropped.
  FlushWrites();
  close(fd_);
  Reset();
}

bool File::FillAt(int64_t off) {
  rbuf_.resize(kBufferSize);
  ssize_t r = PreadFull(fd_, rbuf_.data(), kBufferSize, off);
  if (r <= 0) {
    rLen_ = 0;
    return false;
  }
  // The buffer starts exactly at off, not at a block boundary: a miss at 5000 in a large file
  // loads 5000 to 9095.
  rStart_ = off;
  rLen_ = static_cast<size_t>(r);
  return true;
}

int File::ByteAt(int64_t off) {
  // After Reset, Write or a failed fill rLen_ is 0, so the range is empty and every offset misses.
  if (off < rStart_ || off >= rStart_ + static_cast<int64_t>(rLen_)) {
    if (!FillAt(off)) return -1;
  }
  return rbuf_[static_cast<size_t>(off - rStart_)];
}

size_t File::ReadBinary(uint8_t* dst, size_t n) {
  size_t done = 0;
  while (done < n) {
    if (pos_ >= rStart_ && pos_ < rStart_ + static_cast<int64_t>(rLen_)) {
      size_t at = static_cast<size_t>(pos_ - rStart_);
      size_t k = std::min(rLen_ - at, n - done);
      std::memcpy(dst + done, rbuf_.data() + at, k);
      done += k;
      pos_ += static_cast<int64_t>(k);
      continue;
    }
    size_t want = n - done;
    // The buffer is left as it was and stays valid for its own range; only pos_ moves.
    if (want >= kBufferSize) {  // large reads bypass the buffer
      ssize_t r = PreadFull(fd_, dst + done, want, pos_);
      if (r > 0) {
        done += static_cast<size_t>(r);
        pos_ += r;
      }
      break;
    }
    if (!FillAt(pos_)) break;
  }
  return done;
}

size_t File::ReadText(uint8_t* dst, size_t n) {
  size_t done = 0;
  while (done < n) {
    int c = ByteAt(pos_);
    // The end of the file and a read error both stop here, and the caller gets the bytes gathered
    // so far.
    if (c < 0) break;
    // The look-ahead refills the buffer when the CR is its last byte.
    if (c == '\r' && ByteAt(pos_ + 1) == '\n') {
      dst[done++] = '\n';
      pos_ += 2;
      continue;
    }
    dst[done++] = static_cast<uint8_t>(c);
    ++pos_;
  }
  return done;
}

size_t File::Read(void* data, size_t n) {
  if (!IsOpen() || !canRead_ || n == 0) return 0;
  // After this wbuf_ is empty, so a Write that follows starts again from the position the read
  // reached.
  if (!FlushWrites()) return 0;
  auto* dst = static_cast<uint8_t*>(data);
  return text_ ? ReadText(dst, n) : ReadBinary(dst, n);
}

// Sets where buffered writes go; in append mode that is the end of the file.
bool File::StartWrite() {
  if (!wbuf_.empty()) return true;
  if (append_) {
    struct stat st;
    if (fstat(fd_, &st) != 0) return false;
    // The end is only an estimate until the flush, since another writer may extend the file in
    // between.
    pos_ = st.st_size;
  }
  wStart_ = pos_;
  return true;
}

bool File::FlushWrites() {
  if (wbuf_.empty()) return true;
  bool ok = WriteFull(fd_, wbuf_.data(), wbuf_.size(), append_ ? -1 : wStart_);
  if (ok && append_) {
    // The offset is where O_APPEND put the data, so it also accounts for what others appended
    // since StartWrite.
    off_t end = lseek(fd_, 0, SEEK_CUR);  // the end after our write
    if (end >= 0) pos_ = end;
  }
  wStart_ += static_cast<int64_t>(wbuf_.size());
  wbuf_.clear();
  return ok;
}

// The result counts source bytes, not the CRs added in text mode. Bytes counted may still be
// waiting, so a late error shows only in Flush.
size_t File::Write(const void* data, size_t n) {
  if (!IsOpen() || !canWrite_ || n == 0) return 0;
  rLen_ = 0;  // the read buffer may be stale after this
  if (!StartWrite()) return 0;
  const auto* src = static_cast<const uint8_t*>(data);
  if (!text_ && wbuf_.empty() && n >= kBufferSize) {
    // A failure reports 0 and leaves pos_ where it was, even if part of the data reached the file.
    if (!WriteFull(fd_, src, n, append_ ? -1 : pos_)) return 0;
    if (append_) {
      off_t end = lseek(fd_, 0, SEEK_CUR);
      pos_ = end >= 0 ? end : pos_ + static_cast<int64_t>(n);
    } else {
      pos_ += static_cast<int64_t>(n);
    }
    return n;
  }
  wbuf_.reserve(kBufferSize + 1);
  size_t stored = 0;  // source bytes that reached the file
  for (size_t i = 0; i < n; ++i) {
    if (text_ && src[i] == '\n') {
      wbuf_.push_back('\r');
      ++pos_;
    }
    wbuf_.push_back(src[i]);
    ++pos_;
    if (wbuf_.size() >= kBufferSize) {
      if (!FlushWrites() || !StartWrite()) return stored;
      // With 96 bytes waiting, a binary write of 5000 flushes after source byte 4000. If a later
      // flush in the same call failed, 4000 would be returned.
      stored = i + 1;
    }
  }
  return n;
}

uint64_t File::Remaining() {
  if (!IsOpen()) return 0;
  uint64_t size = Size();
  // A Seek may have put pos_ past the end; the test gives 0 where the unsigned subtraction would
  // wrap to a huge number.
  return static_cast<uint64_t>(pos_) < size ? size - static_cast<uint64_t>(pos_) : 0;
}

bool File::Seek(int64_t offset, int whence) {
  if (!IsOpen() || !FlushWrites()) return false;
  int64_t base;
  switch (whence) {
    case SEEK_SET:
      base = 0;
      break;
    case SEEK_CUR:
      base = pos_;
      break;
    case SEEK_END: {
      struct stat st;
      if (fstat(fd_, &st) != 0) return false;
      base = st.st_size;
      break;
    }
    default:
      return false;
  }
  int64_t target;
  // Checked before pos_ changes: SEEK_CUR with -10 at position 4 fails and leaves the position at
  // 4.
  if (__builtin_add_overflow(base, offset, &target) || target < 0) return false;
  pos_ = target;
  return true;
}

uint64_t File::Size() {
  if (!IsOpen()) return 0;
  // Waiting bytes are written first, because fstat knows only what has reached the file.
  FlushWrites();
  struct stat st;
  if (fstat(fd_, &st) != 0) return 0;
  return static_cast<uint64_t>(st.st_size);
}

bool File::Flush() { return IsOpen() && FlushWrites(); }

// ---- Whole files ----

bool ReadAll(const std::string& sjisPath, std::vector<uint8_t>& out) {
  File f;
  if (!f.Open(sjisPath, "rb")) return false;
  out.resize(f.Size());
  size_t n = f.Read(out.data(), out.size());
  // The file may have shrunk since Size, so the vector is cut to what was really read.
  out.resize(n);
  // Pick up anything appended since the size was taken.
  uint8_t chunk[File::kBufferSize];
  while (size_t k = f.Read(chunk, sizeof chunk)) out.insert(out.end(), chunk, chunk + k);
  return true;
}

bool WriteAll(const std::string& sjisPath, const void* data, size_t n) {
  File f;
  if (!f.Open(sjisPath, "wb")) return false;
  // Flush is part of the result because a small Write only fills the buffer, and Close would not
  // report an error.
  bool ok = f.Write(data, n) == n && f.Flush();
  f.Close();
  return ok;
}

}  // namespace hestrel::platform::fs
