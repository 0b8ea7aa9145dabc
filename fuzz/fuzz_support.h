// What the fuzz targets share: a message box that answers at once (the
// parsers show script-error boxes, and the kit needs a box to show them in)
// and the check that ends a run on a broken promise.
#pragma once

#include <cstdlib>
#include <string>

#include "platform/app/msgbox.h"

namespace hestrel::fuzz {

class SilentBox : public platform::IMessageBox {
 public:
  platform::MbResult Show(const std::string&, const std::string&, platform::MbButtons,
                          platform::MbFlags) override {
    return platform::MbResult::kOk;
  }
};

inline void Check(bool ok) {
  if (!ok) std::abort();
}

}  // namespace hestrel::fuzz
