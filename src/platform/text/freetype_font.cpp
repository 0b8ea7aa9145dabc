/*
 * Turns a face, size and code point into a coverage bitmap or an advance. Render and Measure both
 * resolve the request to an open face plus the styles that must be imitated, look in a cache keyed
 * by that result, and go to FreeType only on a miss. Faces are referred to by their index and stay
 * open until the rasteriser is destroyed, which keeps the cached resolutions and glyph keys valid.
 * The caches, each face's current size and its single glyph slot are shared without a lock, so
 * calls on one rasteriser must not overlap.
 */
#include "platform/text/freetype_font.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <tuple>
#include <unordered_map>
#include <vector>

#include "platform/app/errlog.h"
#include "platform/text/font_resolver.h"
#include "platform/text/sjis.h"

namespace hestrel::platform {
namespace {

// The coverage the glyph cache keeps before it starts afresh.
constexpr size_t kGlyphCacheBytes = 8u << 20;

// The cached outcome of a face lookup, failures included. The two flags are set only when the
// opened file lacks the style itself.
struct Resolved {
  int file = -1;  // index into the open faces; -1 nothing found
  bool embolden = false;
  bool shear = false;
};

// Holds the file index rather than the face name, so names that resolve to the same file share
// their glyphs. Weight and slant count only through the imitation flags; a real bold face already
// differs by its index.
struct GlyphKey {
  int file;
  int ppem;
  uint32_t codePoint;
  uint8_t flags;  // 1 embolden, 2 shear, 4 monochrome
  bool operator==(const GlyphKey&) const = default;
};

struct GlyphKeyHash {
  size_t operator()(const GlyphKey& k) const {
    // The file index starts at bit 40, the size at bit 20 and the flags sit at the bottom. The
    // last shift folds high bits into the low ones; a collision costs only time, as operator==
    // compares every field.
    uint64_t h = (static_cast<uint64_t>(static_cast<uint32_t>(k.file)) << 40) ^
                 (static_cast<uint64_t>(static_cast<uint32_t>(k.ppem)) << 20) ^ k.flags;
    h = h * 0x9E3779B97F4A7C15ull ^ k.codePoint;
    return static_cast<size_t>(h ^ (h >> 29));
  }
};

class FreeTypeRasterizer : public IFontRasterizer {
 public:
  ~FreeTypeRasterizer() override {
    // Faces must go before the library: FT_Done_FreeType destroys the faces it still owns, and the
    // handles here would then dangle.
    for (Face& f : faces_) {
      if (f.face) FT_Done_Face(f.face);
    }
    if (library_) FT_Done_FreeType(library_);
  }

  bool Render(const GlyphRequest& request, GlyphBitmap& out) override {
    // Emptied before anything can fail, so a false return leaves no earlier glyph behind.
    out.width = out.height = out.baseline = 0;
    out.coverage.clear();
    const Resolved* r = Resolve(request);
    if (!r) return false;
    const GlyphKey key{r->file, request.size, request.codePoint, Flags(*r, request.monochrome)};
    auto it = glyphs_.find(key);
    if (it == glyphs_.end()) {
      GlyphBitmap made;
      if (!Draw(*r, request, made)) return false;
      // The cache is dropped whole, not entry by entry. Only coverage bytes count: a 16 by 16
      // glyph takes 256, so 32768 of them fit. A glyph above the limit is still stored, after the
      // clearing.
      if (cached_bytes_ + made.coverage.size() > kGlyphCacheBytes) {
        glyphs_.clear();
        cached_bytes_ = 0;
      }
      cached_bytes_ += made.coverage.size();
      it = glyphs_.emplace(key, std::move(made)).first;
    }
    out.width = it->second.width;
    out.height = it->second.height;
    out.baseline = it->second.baseline;
    // A copy, so the caller's glyph outlives a later clearing of the cache, and a reused out keeps
    // its buffer.
    out.coverage.assign(it->second.coverage.begin(), it->second.coverage.end());
    return true;
  }

  bool Measure(const GlyphRequest& request, GlyphMetrics& out) override {
    out = GlyphMetrics{};
    const Resolved* r = Resolve(request);
    if (!r) return false;
    // The monochrome flag is left out because the advance does not depend on it; smoothed and
    // unsmoothed requests share one entry.
    const GlyphKey key{r->file, request.size, request.codePoint, Flags(*r, false)};
    auto it = advances_.find(key);
    if (it == advances_.end()) {
      GlyphMetrics m;
      if (!Advance(*r, request, m)) return false;
      if (advances_.size() > 100000) advances_.clear();
      it = advances_.emplace(key, m).first;
    }
    out = it->second;
    return true;
  }

 private:
  // Ascent and descent are in font units, with descent counted positive downwards.
  struct Face {
    FT_Face face = nullptr;
    int ppem = 0;  // the size set last
    long ascent = 0, descent = 0;
  };

  static uint8_t Flags(const Resolved& r, bool mono) {
    return static_cast<uint8_t>((r.embolden ? 1 : 0) | (r.shear ? 2 : 0) | (mono ? 4 : 0));
  }

  bool Start() {
    if (started_) return library_ != nullptr;
    // Set before the attempt, so a failed start is logged once and not tried again.
    started_ = true;
    if (FT_Init_FreeType(&library_) != 0) {
      library_ = nullptr;
      ErrorLog::Out("text: FreeType did not start; text is not drawn");
    }
    return library_ != nullptr;
  }

  // The face for the request, or null when no glyph can be made for it.
  const Resolved* Resolve(const GlyphRequest& request) {
    if (request.size <= 0 || request.size > kMaxGlyphSize || !Start()) return nullptr;
    // Weights fold into two classes, so 400 and 500 share a resolution and 600 begins the bold
    // one.
    const bool bold = request.weight >= 600;
    auto key = std::make_tuple(request.sjisFace, bold, request.italic);
    auto it = resolved_.find(key);
    // A failed Open is stored too, which spares a missing face a new lookup for each glyph. Map
    // nodes do not move on insertion, so the returned pointer survives later additions.
    if (it == resolved_.end()) it = resolved_.emplace(key, Open(request.sjisFace, bold, request.italic)).first;
    return it->second.file >= 0 ? &it->second : nullptr;
  }

  Resolved Open(const std::string& sjisFace, bool bold, bool italic) {
    Resolved r;
    const std::string family = FamilyForFace(sjisFace);
    FontMatch match;
    if (!FontResolver::Shared().Resolve(family, bold, italic, match)) {
      if (!warned_missing_) ErrorLog::Out("text: no font found for " + family);
      warned_missing_ = true;
      return r;
    }
    if (!match.japanese && !warned_japanese_) {
      warned_japanese_ = true;
      ErrorLog::Out(
          "text: no Japanese font is installed; install fonts-ipafont-gothic and "
          "fonts-ipafont-mincho");
    }
    // The index belongs to the key because one collection file can hold several faces. Different
    // names or styles that lead to the same pair reuse one open face.
    const auto opened = std::make_pair(match.file, match.index);
    auto known = files_.find(opened);
    if (known == files_.end()) {
      Face f;
      if (FT_New_Face(library_, match.file.c_str(), match.index, &f.face) != 0) {
        ErrorLog::Out("text: cannot open the font " + match.file);
        return r;
      }
      const auto* hhea = static_cast<const TT_HoriHeader*>(FT_Get_Sfnt_Table(f.face, FT_SFNT_HHEA));
      // The horizontal header is preferred when its ascender is positive, else FreeType's own
      // values serve. Descenders are normally negative, hence the sign change; the two limits
      // below keep ascent + descent at 1 or more, as Baseline divides by it.
      f.ascent = hhea && hhea->Ascender > 0 ? hhea->Ascender : f.face->ascender;
      f.descent = hhea && hhea->Ascender > 0 ? -hhea->Descender : -f.face->descender;
      if (f.ascent <= 0) f.ascent = 1;
      if (f.descent < 0) f.descent = 0;
      faces_.push_back(f);
      known = files_.emplace(opened, static_cast<int>(faces_.size()) - 1).first;
    }
    r.file = known->second;
    // The face's own style, not fontconfig's answer: fontconfig reports a
    // regular face as bold or oblique when it means it to be made so.
    const FT_Long style = faces_[static_cast<size_t>(r.file)].face->style_flags;
    // Asking for bold from a file that is only regular sets embolden; a file that is bold already
    // is not thickened a second time.
    r.embolden = bold && !(style & FT_STYLE_FLAG_BOLD);
    r.shear = italic && !(style & FT_STYLE_FLAG_ITALIC);
    return r;
  }

  // The face at ppem = size; false when FreeType refuses the size.
  FT_Face SizedFace(const Resolved& r, int size) {
    Face& f = faces_[static_cast<size_t>(r.file)];
    // FreeType keeps one current size per face, so it is set only on a change. The initial 0
    // forces the first call, since Resolve lets only positive sizes through.
    if (f.ppem != size) {
      if (FT_Set_Pixel_Sizes(f.face, 0, static_cast<FT_UInt>(size)) != 0) return nullptr;
      f.ppem = size;
    }
    return f.face;
  }

  int Baseline(const Resolved& r, int size) const {
    const Face& f = faces_[static_cast<size_t>(r.file)];
    // With ascent 880, descent 120 and size 16 this is 14.08, rounded to 14 rows below the cell's
    // top.
    return static_cast<int>(std::lround(static_cast<double>(size) * f.ascent / (f.ascent + f.descent)));
  }

  static int Emboldening(int size) { return std::max(1, size / 24); }

  bool Advance(const Resolved& r, const GlyphRequest& request, GlyphMetrics& out) {
    FT_Face face = SizedFace(r, request.size);
    if (!face) return false;
    // A character the face lacks gives index 0, so the face's missing-glyph shape is measured and
    // drawn instead of failing.
    const FT_UInt index = FT_Get_Char_Index(face, request.codePoint);
    if (FT_Load_Glyph(face, index, FT_LOAD_DEFAULT) != 0) return false;
    // Advances are in 1/64 pixel: 1024 becomes 16.
    out.advance = static_cast<int>(face->glyph->advance.x >> 6);
    if (r.embolden) out.advance += Emboldening(request.size);
    out.baseline = Baseline(r, request.size);
    return true;
  }

  bool Draw(const Resolved& r, const GlyphRequest& request, GlyphBitmap& out) {
    GlyphMetrics m;
    // Taken first, because the load below overwrites the same glyph slot. The cell width comes
    // from here even for monochrome, so it equals what Measure reports.
    if (!Advance(r, request, m)) return false;
    FT_Face face = SizedFace(r, request.size);
    const FT_UInt index = FT_Get_Char_Index(face, request.codePoint);
    const FT_Int32 load = request.monochrome ? (FT_LOAD_TARGET_MONO | FT_LOAD_NO_BITMAP) : FT_LOAD_DEFAULT;
    if (FT_Load_Glyph(face, index, load) != 0) return false;
    FT_GlyphSlot slot = face->glyph;
    // Only outlines can be reshaped, and this must precede FT_Render_Glyph, which turns the slot
    // into a bitmap.
    if (slot->format == FT_GLYPH_FORMAT_OUTLINE) {
      // The strength is in 1/64 pixel and horizontal only, so the glyph grows wider but not
      // taller.
      if (r.embolden) FT_Outline_EmboldenXY(&slot->outline, Emboldening(request.size) * 64, 0);
      if (r.shear) {
        // Entries are 16.16 fixed point, 0x10000 being 1. A point 10 pixels above the baseline
        // moves 2 to the right, and one on the baseline stays.
        FT_Matrix shear{0x10000, static_cast<FT_Fixed>(0.2 * 0x10000), 0, 0x10000};
        FT_Outline_Transform(&slot->outline, &shear);
      }
    }
    if (FT_Render_Glyph(slot, request.monochrome ? FT_RENDER_MODE_MONO : FT_RENDER_MODE_NORMAL) != 0) {
      return false;
    }
    out.width = m.advance;
    out.height = request.size;
    out.baseline = m.baseline;
    out.coverage.assign(static_cast<size_t>(out.width) * out.height, 0);
    const FT_Bitmap& bm = slot->bitmap;
    // bitmap_top counts upwards from the baseline: with baseline 14 and bitmap_top 12 the first
    // bitmap row lands in cell row 2. Ink outside the cell is cut below.
    const int left = slot->bitmap_left, top = out.baseline - slot->bitmap_top;
    for (int row = 0; row < static_cast<int>(bm.rows); ++row) {
      const int y = top + row;
      if (y < 0 || y >= out.height) continue;
      // Rows are pitch bytes apart, which can differ from the width, and the cast keeps the
      // product signed.
      const unsigned char* src = bm.buffer + static_cast<ptrdiff_t>(row) * bm.pitch;
      uint8_t* dst = out.coverage.data() + static_cast<size_t>(y) * out.width;
      for (int col = 0; col < static_cast<int>(bm.width); ++col) {
        const int x = left + col;
        if (x < 0 || x >= out.width) continue;
        uint8_t v;
        if (bm.pixel_mode == FT_PIXEL_MODE_MONO) {
          // Eight pixels share a byte, leftmost in the top bit: column 10 is byte 1, mask 0x20.
          v = (src[col >> 3] & (0x80 >> (col & 7))) ? 255 : 0;
        } else if (bm.num_grays > 1 && bm.num_grays != 256) {
          // Stretches fewer grey levels to 0-255: with 16 levels, 8 becomes 136 and 15 becomes
          // 255.
          v = static_cast<uint8_t>(src[col] * 255 / (bm.num_grays - 1));
        } else {
          v = src[col];
        }
        dst[x] = std::max(dst[x], v);
      }
    }
    return true;
  }

  FT_Library library_ = nullptr;
  bool started_ = false;
  bool warned_missing_ = false;
  bool warned_japanese_ = false;
  // Only grows while the rasteriser lives, as the indexes in files_, resolved_ and the glyph keys
  // point into it.
  std::vector<Face> faces_;
  std::map<std::pair<std::string, int>, int> files_;
  std::map<std::tuple<std::string, bool, bool>, Resolved> resolved_;
  std::unordered_map<GlyphKey, GlyphBitmap, GlyphKeyHash> glyphs_;
  std::unordered_map<GlyphKey, GlyphMetrics, GlyphKeyHash> advances_;
  // The sum of the coverage sizes in glyphs_; it must be reset whenever that map is cleared.
  size_t cached_bytes_ = 0;
};

}  // namespace

std::string FamilyForFace(const std::string& sjisFace) {
  return sjisFace.empty() ? std::string("ＭＳ ゴシック") : SjisToUtf8(sjisFace);
}

std::unique_ptr<IFontRasterizer> MakeFreeTypeRasterizer() {
  return std::make_unique<FreeTypeRasterizer>();
}

}  // namespace hestrel::platform
