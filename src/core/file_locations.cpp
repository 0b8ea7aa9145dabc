// Where the program keeps its own files (settings, game variables, the
// already-read lines, save slots): beside the program when that folder takes
// the file, else in a folder "HSK" of the per-user folder.
#include "core/game_system.h"
#include "datafile/datafile.h"
#include "platform/fs/engine_name.h"
#include "platform/fs/file.h"
#include "platform/fs/host_paths.h"

namespace hestrel {
namespace {

// The per-user folder stands where the system's Windows folder did.
constexpr char kUserFolder[] = "W:\\HSK";

// The file opens for reading and is neither read-only nor a folder.
bool UsableForReading(const std::string& path) {
  if (!platform::fs::IsRegularFile(path) || platform::fs::IsReadOnly(path)) return false;
  platform::fs::File f;
  return f.Open(path, "rb");
}

// The file can be opened for writing; a missing one is created empty. An
// existing file is opened for appending, so nothing in it is ever lost.
bool Writable(const std::string& path) {
  if (platform::fs::IsDirectory(path) || platform::fs::IsReadOnly(path)) return false;
  platform::fs::File f;
  return f.Open(path, "ab");
}

}  // namespace

std::string HGameSystem::GetWritablePath(const std::string& name) const {
  const std::string beside = program_folder + name;
  if (UsableForReading(beside) || Writable(beside)) return beside;
  if (!platform::fs::IsDirectory(kUserFolder) && !platform::fs::MakeDirectory(kUserFolder)) {
    return {};
  }
  const std::string user = platform::JoinName(kUserFolder, name);
  if (UsableForReading(user) || Writable(user)) return user;
  return {};
}

std::string HGameSystem::GetReadablePath(const std::string& name) const {
  const std::string beside = program_folder + name;
  if (UsableForReading(beside)) return beside;
  const std::string user = platform::JoinName(kUserFolder, name);
  if (UsableForReading(user)) return user;
  return {};
}

bool HGameSystem::FileExists(const std::string& name) {
  CDataFile file;
  return file.GetFileSize(name) == 0;
}

}  // namespace hestrel
