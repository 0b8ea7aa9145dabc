// What the benchmarks that draw with the installed fonts share: the check
// for the IPA fonts (a benchmark without them is skipped with a message)
// and a headless platform whose glyphs come from FreeType.
#pragma once

#include <benchmark/benchmark.h>

#include <memory>

#include "platform/headless/headless.h"
#include "platform/text/font_resolver.h"

namespace hestrel::bench {

inline bool HaveIpaGothic(benchmark::State& state) {
  platform::FontMatch m;
  if (platform::FontResolver::Shared().Resolve("IPAGothic", false, false, m) && m.family == "IPAGothic") {
    return true;
  }
  state.SkipWithError("the IPA fonts are not installed (fonts-ipafont-gothic, fonts-ipafont-mincho)");
  return false;
}

inline std::unique_ptr<platform::Platform> FreeTypeHeadless() {
  platform::headless::HeadlessOptions o;
  o.font = platform::headless::HeadlessOptions::Font::kFreeType;
  return platform::headless::MakeHeadless(o);
}

}  // namespace hestrel::bench
