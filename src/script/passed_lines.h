// The already-read-line registry as the script-file reader sees it: script
// files are registered when they load, and every line fetched is tested and
// then marked. The engine installs its one registry here; without one no
// file is registered and every line counts as not yet read.
#pragma once

#include <cstdint>
#include <string>

namespace hestrel {

class PassedLineRegistry {
 public:
  virtual ~PassedLineRegistry() = default;
  // Registers a script file; returns its file index.
  virtual int32_t Register(const std::string& path, int32_t lineCount) = 0;
  virtual bool IsPassed(int32_t fileIndex, int32_t line) = 0;
  virtual void SetPassed(int32_t fileIndex, int32_t line) = 0;
};

// The registry in use, or null; returns the one it replaces.
PassedLineRegistry* InstallPassedLineRegistry(PassedLineRegistry* registry);
PassedLineRegistry* CurrentPassedLineRegistry();

}  // namespace hestrel
