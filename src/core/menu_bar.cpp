#include "core/menu_bar.h"

namespace hestrel {

HMenuBar::HMenuBar() { Load(""); }

void HMenuBar::Load(const std::string&) {}

void HMenuBar::Build() const {}

}  // namespace hestrel
