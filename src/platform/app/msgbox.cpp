/*
 * Both helpers fill in the flags for a common kind of box and pass it to the current platform's
 * message box, waiting for its answer.
 */
#include "platform/app/msgbox.h"

#include "platform/platform.h"

namespace hestrel::platform {

void ErrorMessageBox(const std::string& sjisCaption, const std::string& sjisText) {
  MbFlags flags;
  flags.systemModal = true;
  flags.topmost = true;
  // Show takes the text before the caption, the reverse of this function's own order.
  Current().messageBox->Show(sjisText, sjisCaption, MbButtons::kOk, flags);
}

bool AskYesNo(const std::string& sjisText, const std::string& sjisCaption, bool defaultNo,
              bool topmost) {
  MbFlags flags;
  flags.topmost = topmost;
  flags.defaultButton = defaultNo ? 1 : 0;
  return Current().messageBox->Show(sjisText, sjisCaption, MbButtons::kYesNo, flags) ==
         MbResult::kYes;
}

}  // namespace hestrel::platform
