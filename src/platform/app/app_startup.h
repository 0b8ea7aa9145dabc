// The program's identity, fixed before anything else runs.
#pragma once

#include <string>

namespace hestrel::platform {

struct AppStartup {
  // The program file as the engine sees it ("G:\name.ext", Shift-JIS) and
  // the host folder that G:\ maps to.
  static void SetProgram(const std::string& hostFolder, const std::string& sjisFileName);
  static const std::string& ProgramPath();  // "G:\name.ext"
};

}  // namespace hestrel::platform
