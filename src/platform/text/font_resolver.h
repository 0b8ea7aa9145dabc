// Face names to font files through fontconfig. The system's face names
// ("ＭＳ ゴシック", "ＭＳ 明朝", ...) reach the installed Japanese fonts through
// an alias file built into the program; a real MS face, when installed, wins.
// One configuration is loaded for the whole program, on first use.
#pragma once

#include <string>

namespace hestrel::platform {

struct FontMatch {
  std::string file;   // host path
  int index = 0;      // face index within the file
  bool japanese = false;  // the face covers Japanese
  std::string family;     // the matched family, UTF-8
};

class FontResolver {
 public:
  // The program's one resolver.
  static FontResolver& Shared();

  // The best font for a family name (UTF-8, taken only as a family name, never
  // parsed as a pattern), preferring Japanese coverage, the weight class and
  // the slant asked for. False when fontconfig cannot start or finds nothing.
  bool Resolve(const std::string& utf8Family, bool bold, bool italic, FontMatch& out);

  // The alias file built into the program.
  static const char* AliasFile();

  ~FontResolver();

 private:
  FontResolver() = default;
  bool Start();

  struct State;
  State* state_ = nullptr;
  bool tried_ = false;
};

}  // namespace hestrel::platform
