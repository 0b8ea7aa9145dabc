// Tests that draw with the installed fonts need the IPA fonts. Without them
// such a test is skipped with a message; where HESTREL_REQUIRE_FONTS is set
// (CI) it fails instead, so that no skip goes unnoticed there.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "platform/text/font_resolver.h"

namespace hestrel::test_tools {

// The file of an installed family, or "" when the family is not installed.
inline std::string InstalledFontFile(const std::string& family) {
  platform::FontMatch m;
  if (!platform::FontResolver::Shared().Resolve(family, false, false, m) || m.family != family) {
    return {};
  }
  return m.file;
}

inline bool IpaFontsInstalled() {
  for (const char* family : {"IPAGothic", "IPAPGothic", "IPAMincho"}) {
    if (InstalledFontFile(family).empty()) return false;
  }
  return true;
}

}  // namespace hestrel::test_tools

#define REQUIRE_IPA_FONTS()                                                                 \
  do {                                                                                      \
    if (!::hestrel::test_tools::IpaFontsInstalled()) {                                      \
      if (std::getenv("HESTREL_REQUIRE_FONTS")) {                                           \
        FAIL() << "the IPA fonts are missing (fonts-ipafont-gothic, fonts-ipafont-mincho)"; \
      }                                                                                     \
      GTEST_SKIP() << "the IPA fonts are not installed (fonts-ipafont-gothic, "             \
                      "fonts-ipafont-mincho); this test draws with them";                   \
    }                                                                                       \
  } while (0)
