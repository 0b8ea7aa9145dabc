// One running copy per game, through the instance-guard facility.
#pragma once

#include <string>

namespace hestrel::platform {

// One running copy per game. The name is the one the engine gives (the
// program's full path with every "\" replaced by "+").
class InstanceMutex {
 public:
  InstanceMutex() = default;
  ~InstanceMutex();
  InstanceMutex(const InstanceMutex&) = delete;
  InstanceMutex& operator=(const InstanceMutex&) = delete;

  // Takes the guard. When another copy holds it, that copy is asked to come
  // to the front and IsFirstInstance() is false.
  bool Open(const std::string& sjisName);
  bool IsFirstInstance() const { return first_; }

 private:
  bool open_ = false;
  bool first_ = true;
};

}  // namespace hestrel::platform
