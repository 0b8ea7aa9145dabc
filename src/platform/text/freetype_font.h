// The font rasteriser of both backends: faces resolved through fontconfig
// (platform/text/font_resolver.h) and drawn with FreeType. It starts on first
// use; faces are opened once and resolutions and glyphs are cached.
//
// Metrics: ppem = size; a cell is size high and as wide as the hinted
// advance (FT_LOAD_DEFAULT, advance.x >> 6, whatever the quality); the
// baseline lies at round(size * ascent / (ascent + descent)) of the face's
// horizontal header. Bold takes the face's bold, else emboldening by
// max(1, size / 24) pixels added to the advance; italic takes the italic
// face, else a shear of 0.2. Monochrome glyphs are drawn with
// FT_LOAD_TARGET_MONO and no embedded bitmaps.
#pragma once

#include <memory>
#include <string>

#include "platform/facilities.h"

namespace hestrel::platform {

std::unique_ptr<IFontRasterizer> MakeFreeTypeRasterizer();

// The family name (UTF-8) a Shift-JIS face is looked up by: the face itself,
// or for the empty face the fixed-pitch Gothic "ＭＳ ゴシック", named outright
// so that fontconfig's "sans-serif" (VL Gothic or Noto where installed) never
// decides it.
std::string FamilyForFace(const std::string& sjisFace);

}  // namespace hestrel::platform
