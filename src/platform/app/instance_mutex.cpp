#include "platform/app/instance_mutex.h"

#include "platform/fs/drives.h"
#include "platform/platform.h"

namespace hestrel::platform {

InstanceMutex::~InstanceMutex() {
  if (open_ && first_ && HasCurrent() && Current().instanceGuard) {
    Current().instanceGuard->Release();
  }
}

bool InstanceMutex::Open(const std::string& sjisName) {
  Platform& p = Current();
  open_ = true;
  first_ = true;
  if (!p.instanceGuard) return true;
  // The engine's name is the same for every game (all live on G:\), so the
  // guard is keyed by the host folder behind G:\ as well.
  first_ = p.instanceGuard->Acquire(fs::DriveRoot('G') + '\n' + sjisName);
  return true;
}

}  // namespace hestrel::platform
