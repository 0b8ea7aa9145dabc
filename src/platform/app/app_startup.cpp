/*
 * Keeps the program's path in one static string and maps drive G to its host folder; until
 * SetProgram runs, the path is G:\hestrel.exe.
 */
#include "platform/app/app_startup.h"

#include "platform/fs/drives.h"

namespace hestrel::platform {
namespace {

std::string& ProgramPathSlot() {
  static std::string path = "G:\\hestrel.exe";
  return path;
}

}  // namespace

void AppStartup::SetProgram(const std::string& hostFolder, const std::string& sjisFileName) {
  fs::SetDriveRoot('G', hostFolder);
  ProgramPathSlot() = "G:\\" + sjisFileName;
}

const std::string& AppStartup::ProgramPath() { return ProgramPathSlot(); }

}  // namespace hestrel::platform
