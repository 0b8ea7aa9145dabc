// Message boxes: the facility, and the kit's blocking error box.
#pragma once

#include <string>

namespace hestrel::platform {

enum class MbButtons { kOk, kYesNo };
enum class MbResult { kOk, kYes, kNo };

struct MbFlags {
  bool systemModal = false;
  bool topmost = false;
  // The button an Enter press or a silent answer picks: 0 the first, 1 the second.
  int defaultButton = 0;
};

// Shows a box and waits until it is closed. Texts are Shift-JIS.
class IMessageBox {
 public:
  virtual ~IMessageBox() = default;
  virtual MbResult Show(const std::string& sjisText, const std::string& sjisCaption,
                        MbButtons buttons, MbFlags flags) = 0;
};

// The kit's error box: system-modal, on top, one OK button; returns when closed.
void ErrorMessageBox(const std::string& sjisCaption, const std::string& sjisText);

// A Yes/No question; true for Yes.
bool AskYesNo(const std::string& sjisText, const std::string& sjisCaption, bool defaultNo,
              bool topmost);

}  // namespace hestrel::platform
