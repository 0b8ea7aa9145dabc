/*
 * Finds the font file that fontconfig considers closest to a family name and style. The first
 * Resolve calls Start, which builds a private configuration from the system's settings and the
 * aliases here; later calls reuse it. Each lookup then builds a pattern, lets the configuration's
 * rules edit it, matches it against the installed fonts and reads the winner's properties into the
 * FontMatch.
 */
#include "platform/text/font_resolver.h"

#include <fontconfig/fontconfig.h>

#include <cstdlib>
#include <cstring>

namespace hestrel::platform {

// The system's face names, and their English forms, to the installed fonts
// that look the same and have the same metrics. <accept> puts the families
// after the name, so a genuine MS face matches first when it is installed.
const char* FontResolver::AliasFile() {
  // The "same" binding gives the substitutes the strength of the requested name; weakly bound
  // families would rank behind the language in the match. Full-width and ASCII spellings are
  // different strings to fontconfig, so each needs its own entry.
  return R"(<?xml version="1.0"?>
<!DOCTYPE fontconfig SYSTEM "fonts.dtd">
<fontconfig>
  <alias binding="same"><family>ＭＳ ゴシック</family>
    <accept><family>IPAGothic</family><family>VL Gothic</family><family>Noto Sans Mono CJK JP</family><family>TakaoGothic</family></accept>
    <default><family>monospace</family></default></alias>
  <alias binding="same"><family>MS Gothic</family>
    <accept><family>IPAGothic</family><family>VL Gothic</family><family>Noto Sans Mono CJK JP</family></accept></alias>
  <alias binding="same"><family>ＭＳ Ｐゴシック</family>
    <accept><family>IPAPGothic</family><family>VL PGothic</family><family>Noto Sans CJK JP</family><family>TakaoPGothic</family></accept>
    <default><family>sans-serif</family></default></alias>
  <alias binding="same"><family>MS PGothic</family><accept><family>IPAPGothic</family><family>VL PGothic</family></accept></alias>
  <alias binding="same"><family>MS UI Gothic</family><accept><family>IPAPGothic</family><family>VL PGothic</family></accept></alias>
  <alias binding="same"><family>ＭＳ 明朝</family>
    <accept><family>IPAMincho</family><family>Noto Serif CJK JP</family><family>TakaoMincho</family></accept>
    <default><family>serif</family></default></alias>
  <alias binding="same"><family>MS Mincho</family><accept><family>IPAMincho</family><family>Noto Serif CJK JP</family></accept></alias>
  <alias binding="same"><family>ＭＳ Ｐ明朝</family>
    <accept><family>IPAPMincho</family><family>Noto Serif CJK JP</family><family>TakaoPMincho</family></accept>
    <default><family>serif</family></default></alias>
  <alias binding="same"><family>MS PMincho</family><accept><family>IPAPMincho</family></accept></alias>
</fontconfig>
)";
}

// Exists only after a Start that succeeded in full, so a non-null state_ means a configuration
// ready for matching.
struct FontResolver::State {
  FcConfig* config = nullptr;
};

FontResolver& FontResolver::Shared() {
  static FontResolver resolver;
  return resolver;
}

FontResolver::~FontResolver() {
  if (state_) {
    if (state_->config) FcConfigDestroy(state_->config);
    delete state_;
  }
}

// tried_ is set before the work, so a failure is remembered too: later calls return false at once
// instead of loading everything again.
bool FontResolver::Start() {
  if (tried_) return state_ != nullptr;
  tried_ = true;
  // The system configuration without its fonts, then our aliases, then the
  // fonts: one load, with the aliases in place before anything is matched.
  FcConfig* config = FcInitLoadConfig();
  if (!config) return false;
  const auto* aliases = reinterpret_cast<const FcChar8*>(AliasFile());
  bool ok = FcConfigParseAndLoadFromMemory(config, aliases, FcTrue);
  // An unset or empty variable is skipped. The result of loading the extra file is ignored, so a
  // bad path does not make the start fail.
  if (const char* extra = std::getenv("HESTREL_FONTCONF"); ok && extra && *extra) {
    FcConfigParseAndLoad(config, reinterpret_cast<const FcChar8*>(extra), FcTrue);
  }
  // Fonts are scanned last, so that font directories named by the extra file count as well.
  ok = ok && FcConfigBuildFonts(config);
  if (!ok) {
    FcConfigDestroy(config);
    return false;
  }
  state_ = new State{config};
  return true;
}

// True means a font file was found, not that the family is installed: fontconfig offers its
// nearest font, and out.family tells which one. On false, out is left in its default state.
bool FontResolver::Resolve(const std::string& utf8Family, bool bold, bool italic,
                           FontMatch& out) {
  out = FontMatch{};
  if (!Start()) return false;
  FcConfig* config = state_->config;
  FcPattern* pattern = FcPatternCreate();
  FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(utf8Family.c_str()));
  // The language is a preference and not a filter, which is why the match is checked for Japanese
  // again below.
  FcPatternAddString(pattern, FC_LANG, reinterpret_cast<const FcChar8*>("ja"));
  FcPatternAddInteger(pattern, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
  FcPatternAddInteger(pattern, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
  // The order matters: the rules, aliases included, edit the pattern first, then the defaults fill
  // in what is still unset. FcFontMatch expects both steps done.
  FcConfigSubstitute(config, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result = FcResultNoMatch;
  FcPattern* match = FcFontMatch(config, pattern, &result);
  // The match is a pattern of its own, so the request can go before the match is read.
  FcPatternDestroy(pattern);
  if (!match) return false;
  FcChar8* path = nullptr;
  const bool found = FcPatternGetString(match, FC_FILE, 0, &path) == FcResultMatch;
  if (found) {
    // The path and family strings belong to match, so they have to be read before it is destroyed.
    out.file = reinterpret_cast<const char*>(path);
    // A collection file holds several faces and the index picks one; without the property the
    // first face is used.
    if (FcPatternGetInteger(match, FC_INDEX, 0, &out.index) != FcResultMatch) out.index = 0;
    FcChar8* family = nullptr;
    if (FcPatternGetString(match, FC_FAMILY, 0, &family) == FcResultMatch) {
      out.family = reinterpret_cast<const char*>(family);
    }
    FcLangSet* langs = nullptr;
    // Only full coverage of the language counts; a font without a language set is reported as not
    // Japanese.
    out.japanese = FcPatternGetLangSet(match, FC_LANG, 0, &langs) == FcResultMatch &&
                   FcLangSetHasLang(langs, reinterpret_cast<const FcChar8*>("ja")) == FcLangEqual;
  }
  FcPatternDestroy(match);
  return found;
}

}  // namespace hestrel::platform
