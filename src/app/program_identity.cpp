/*
 * Works out which program file a start means, as a folder and a file name; that file need not
 * exist. ResolveProgram sorts the input: without a path it goes by the invoked name or the demo
 * folder, otherwise by what lies at the path. Folders go through FromFolder, which looks for
 * definition files, and Identity builds the result. Paths are normalized as text, so symbolic
 * links stay unresolved.
 */
#include "app/program_identity.h"

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <vector>

namespace hestrel {
namespace {

namespace stdfs = std::filesystem;

std::string Lower(std::string s) {
  for (char& c : s) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return s;
}

bool EndsWithHsk(const std::string& name) {
  // A bare ".hsk" is refused, so cutting four characters leaves a stem.
  return name.size() > 4 && Lower(name.substr(name.size() - 4)) == ".hsk";
}

bool IsGameHsk(const std::string& name) { return Lower(name) == "game.hsk"; }

std::string WithExe(const std::string& name) {
  return name.find('.') == std::string::npos ? name + ".exe" : name;
}

ProgramIdentity Identity(const stdfs::path& folder, const std::string& name) {
  std::string dir = folder.string();
  if (dir.empty()) dir.assign(1, '.');
  return {dir, WithExe(name)};
}

std::optional<ProgramIdentity> FromFolder(const stdfs::path& folder) {
  std::error_code ec;
  std::vector<std::string> hsk;
  bool hasGame = false;
  for (const auto& entry : stdfs::directory_iterator(folder, ec)) {
    const std::string name = entry.path().filename().string();
    if (!EndsWithHsk(name) || !entry.is_regular_file(ec)) continue;
    if (IsGameHsk(name)) {
      hasGame = true;
    } else {
      hsk.push_back(name);
    }
  }
  // The ".exe" is added here because the stem may hold a dot: "Foo.v2.hsk" gives "Foo.v2.exe",
  // while WithExe would leave "Foo.v2" alone. Two or more such files decide nothing, and Game.HSK
  // is tried next.
  if (hsk.size() == 1) return Identity(folder, hsk[0].substr(0, hsk[0].size() - 4) + ".exe");
  if (hasGame) return Identity(folder.parent_path(), folder.filename().string());
  return std::nullopt;
}

// The folder a bare command name was found in through $PATH, without
// resolving symbolic links.
stdfs::path FindOnPath(const std::string& name) {
  const char* path = std::getenv("PATH");
  if (!path) return {};
  std::string all = path;
  size_t start = 0;
  // The "<=" lets an empty last entry count: "/bin:" yields "/bin", then "", which stands for the
  // current folder.
  while (start <= all.size()) {
    size_t end = all.find(':', start);
    if (end == std::string::npos) end = all.size();
    stdfs::path dir = all.substr(start, end - start);
    if (dir.empty()) dir = ".";
    if (access((dir / name).c_str(), X_OK) == 0) return stdfs::absolute(dir);
    start = end + 1;
  }
  return {};
}

}  // namespace

std::optional<ProgramIdentity> ResolveProgram(const std::string& path, const std::string& argv0,
                                              const std::string& demoFolder, std::string* error) {
  std::error_code ec;
  if (path.empty()) {
    const stdfs::path invoked = argv0;
    const std::string base = invoked.filename().string();
    if (!base.empty() && base != "hestrel") {
      stdfs::path folder = invoked.has_parent_path() ? stdfs::absolute(invoked.parent_path(), ec)
                                                     : FindOnPath(base);
      if (folder.empty()) folder = stdfs::current_path(ec);
      return Identity(folder.lexically_normal(), base);
    }
    if (demoFolder.empty() || !stdfs::is_directory(demoFolder, ec)) {
      if (error) *error = "the bundled game was not found at " + demoFolder;
      return std::nullopt;
    }
    auto demo = FromFolder(stdfs::absolute(demoFolder, ec).lexically_normal());
    if (!demo && error) *error = "the bundled game has no game definition file";
    return demo;
  }

  stdfs::path p = stdfs::absolute(path, ec).lexically_normal();
  // "/games/Foo/" has an empty last component; its parent path is "/games/Foo", so the name
  // becomes "Foo".
  if (p.has_parent_path() && p.filename().empty()) p = p.parent_path();  // a trailing "/"
  const std::string name = p.filename().string();
  if (stdfs::is_directory(p, ec)) {
    if (auto found = FromFolder(p)) return found;
    // A folder without a deciding definition file is read as a program name: "/games/Foo" gives
    // "Foo.exe" in "/games".
    return Identity(p.parent_path(), name);
  }
  if (stdfs::is_regular_file(p, ec) && EndsWithHsk(name)) {
    if (IsGameHsk(name)) {
      const stdfs::path folder = p.parent_path();
      return Identity(folder.parent_path(), folder.filename().string());
    }
    return Identity(p.parent_path(), name.substr(0, name.size() - 4) + ".exe");
  }
  ProgramIdentity id = Identity(p.parent_path(), name);
  // The path is tested as given, before any ".exe": "Foo" counts as missing even when "Foo.exe"
  // exists.
  id.pathMissing = !stdfs::exists(p, ec);
  return id;
}

}  // namespace hestrel
