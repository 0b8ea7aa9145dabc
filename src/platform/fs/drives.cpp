// Drive mapping and the current directory: which host folder each drive
// stands for, and how an engine path is made absolute against the current
// drive and directory before it is looked up on the host.
#include "platform/fs/drives.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <mutex>

#include "platform/fs/engine_name.h"
#include "platform/fs/fs_internal.h"

namespace hestrel::platform::fs {
namespace {

constexpr char kDrives[] = {'G', 'W', 'T'};

int DriveIndex(char drive) {
  for (int i = 0; i < 3; ++i) {
    if (kDrives[i] == FoldAscii(drive)) return i;
  }
  return -1;
}

struct State {
  std::mutex mutex;
  std::string roots[3];
  char curDrive = 'G';
  std::vector<std::string> curComponents;  // Shift-JIS, as given
};

State& GetState() {
  static State state;
  return state;
}

std::string NormalizeHostDir(std::string dir) {
  while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
  return dir;
}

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

bool IsAsciiAlpha(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// Adds the components of s to comps, skipping empty and "." components and
// applying ".." (which stops at the root).
void AppendComponents(std::string_view s, std::vector<std::string>& comps) {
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
    start = sep + 1;
  }
}

}  // namespace

namespace detail {

std::optional<WinPath> Parse(const std::string& path) {
  if (path.find('\0') != std::string::npos) return std::nullopt;
  if (path.size() >= 2 && IsNameSeparator(path[0]) && IsNameSeparator(path[1]))
    return std::nullopt;  // \\server\share
  WinPath cur;
  {
    State& s = GetState();
    std::lock_guard<std::mutex> lock(s.mutex);
    cur.drive = s.curDrive;
    cur.components = s.curComponents;
  }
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

void EnsureRoot(char drive) {
  if (DriveIndex(drive) <= 0) return;  // unknown, or G
  const std::string root = DriveRoot(drive);
  if (root.empty()) return;
  std::filesystem::path existing = root;
  struct stat st;
  while (existing.has_relative_path() && !StatHost(existing, st)) existing = existing.parent_path();
  if (existing == root || !FolderTakesNewEntries(JoinHost(existing, "new"))) return;
  std::error_code ec;
  std::filesystem::create_directories(root, ec);
}

}  // namespace detail

void SetDriveRoot(char drive, const std::string& hostDir) {
  int index = DriveIndex(drive);
  if (index < 0) return;
  State& s = GetState();
  std::lock_guard<std::mutex> lock(s.mutex);
  s.roots[index] = hostDir.empty() ? std::string() : NormalizeHostDir(hostDir);
}

std::string DriveRoot(char drive) {
  int index = DriveIndex(drive);
  if (index < 0) return {};
  State& s = GetState();
  std::lock_guard<std::mutex> lock(s.mutex);
  if (s.roots[index].empty()) s.roots[index] = DefaultRoot(index);
  return s.roots[index];
}

bool SetCurrentDirectory(const std::string& sjisPath) {
  auto p = detail::Parse(sjisPath);
  if (!p) return false;
  auto r = detail::Resolve(*p, false);
  struct stat st;
  if (!r || !detail::StatHost(r->host, st) || !S_ISDIR(st.st_mode)) return false;
  State& s = GetState();
  std::lock_guard<std::mutex> lock(s.mutex);
  s.curDrive = p->drive;
  s.curComponents = std::move(p->components);
  return true;
}

std::string CurrentDirectory() {
  State& s = GetState();
  std::lock_guard<std::mutex> lock(s.mutex);
  std::string out{s.curDrive, ':', '\\'};
  for (size_t i = 0; i < s.curComponents.size(); ++i) {
    if (i) out += '\\';
    out += s.curComponents[i];
  }
  return out;
}

}  // namespace hestrel::platform::fs
