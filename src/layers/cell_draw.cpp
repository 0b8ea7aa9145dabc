// Drawing one cell into the screen surface inside one dirty rectangle:
// pictures through the kit's blits (each one blit, cut by the kit to the
// clip, the source and the screen), effects as rectangle operations on the
// screen's pixels under the cell. Nothing here allocates.
#include <algorithm>

#include "core/game_system.h"
#include "core/texts.h"
#include "layers/cell_control.h"
#include "platform/app/errlog.h"

namespace hestrel {

using platform::BltOpt;
using platform::Complement;
using platform::LevelRate;
using platform::Rect;

bool ClipToRect(Rect& r, const Rect* clip) {
  const platform::Size screen = EngineScreenSize();
  Rect bound = clip ? *clip : Rect{0, 0, screen.w, screen.h};
  bound.right = std::min(bound.right, screen.w);
  bound.bottom = std::min(bound.bottom, screen.h);
  r.left = std::max(r.left, bound.left);
  r.top = std::max(r.top, bound.top);
  r.right = std::min(r.right, bound.right);
  r.bottom = std::min(r.bottom, bound.bottom);
  return r.left < r.right && r.top < r.bottom;
}

namespace {

int32_t Clamp32(int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); }

// A level of 0..255 as a source rate; values set from outside are kept in range.
uint32_t Rate(int32_t level) { return LevelRate(std::clamp(level, 0, 255)); }

}  // namespace

void HCell::Draw(const HCellDrawState& s, int32_t originX, int32_t originY, const Rect& dirty) {
  const int64_t x = int64_t{s.x} + offset_x + originX;
  const int64_t y = int64_t{s.y} + offset_y + originY;
  if (has_picture) {
    if (!surface) return;
    // The key is the shared surface's, so it is set for every draw.
    if (s.color_key) {
      if (s.key_by_pixel) {
        surface->SetColorKeyPos(s.key_x, s.key_y);
      } else {
        surface->SetColorKeyRGB(s.key_rgb);
      }
    }
    DrawPicture(s, Clamp32(x), Clamp32(y), dirty);
  } else if (source_rect) {
    DrawEffect(s, Clamp32(x), Clamp32(y), dirty);
  }
}

void HCell::DrawPicture(const HCellDrawState& s, int32_t x, int32_t y, const Rect& dirty) {
  platform::CDIBPlane32* screen = g_screen_surface;
  if (!screen) return;
  Rect clip = dirty;
  if (s.clip) {
    // An empty cut is passed on: the kit then draws nothing.
    clip = *s.clip;
    ClipToRect(clip, &dirty);
  }
  const BltOpt o{source_rect ? &*source_rect : nullptr, s.own_size ? &*s.own_size : nullptr, &clip};
  const platform::CDIBPlane32& src = *surface;
  if (per_pixel_alpha) {
    if (s.draw_type != 0) return;
    if (s.alpha) {
      screen->BlendBltAlpha(src, x, y, Rate(s.alpha_value), Complement(Rate(s.alpha_value)), o);
    } else if (s.fade) {
      screen->BlendBltAlpha(src, x, y, Rate(s.fade_value), Complement(Rate(s.fade_value)), o);
    } else {
      screen->BltAlpha(src, x, y, o);
    }
    return;
  }
  switch (s.draw_type) {
    case 0: {
      // Alpha wins over the fade; the fade counts only without alpha.
      const bool blend = s.alpha || s.fade;
      const int32_t level = s.alpha ? s.alpha_value : s.fade_value;
      if (blend && s.color_key) {
        screen->BlendBltKeyed(src, x, y, Rate(level), Complement(Rate(level)), o);
      } else if (blend) {
        screen->BlendBlt(src, x, y, Rate(level), Complement(Rate(level)), o);
      } else if (s.color_key) {
        screen->BltKeyed(src, x, y, o);
      } else {
        screen->Blt(src, x, y, o);
      }
      break;
    }
    case 1:
      if (s.color_key) {
        screen->AddBltKeyed(src, x, y, o);
      } else {
        screen->AddBlt(src, x, y, o);
      }
      break;
    case 2:
      if (s.color_key) {
        screen->SubBltKeyed(src, x, y, o);
      } else {
        screen->SubBlt(src, x, y, o);
      }
      break;
    default:
      platform::ErrorLog::Out(kUnknownDrawMode);
      break;
  }
}

void HCell::DrawEffect(const HCellDrawState& s, int32_t x, int32_t y, const Rect& dirty) {
  platform::CDIBPlane32* screen = g_screen_surface;
  if (!screen) return;
  // The slot's source rectangle at the cell's position, at the cell's own
  // size when it has one, cut once to the cell's clip, the dirty rectangle
  // and the screen.
  const Rect& part = *source_rect;
  const int64_t left = int64_t{x} + part.left, top = int64_t{y} + part.top;
  const int64_t w = s.own_size ? s.own_size->w : int64_t{part.right} - part.left;
  const int64_t h = s.own_size ? s.own_size->h : int64_t{part.bottom} - part.top;
  Rect r{Clamp32(left), Clamp32(top), Clamp32(left + w), Clamp32(top + h)};
  if (s.clip) {
    r.left = std::max(r.left, s.clip->left);
    r.top = std::max(r.top, s.clip->top);
    r.right = std::min(r.right, s.clip->right);
    r.bottom = std::min(r.bottom, s.clip->bottom);
  }
  if (!ClipToRect(r, &dirty)) return;
  // Effect colours are kept in the Windows order, the screen's pixels in
  // pixel order.
  const platform::Pixel colour = platform::ColorRefToPixel(s.effect_color);
  switch (s.draw_type) {
    case 0: screen->Clear(colour, &r); break;
    case 1: screen->AddColor(colour, r); break;
    case 2: screen->SubColor(colour, r); break;
    case 3: screen->Negative(r); break;
    case 4: screen->Mosaic(s.effect_value, r); break;
    default: platform::ErrorLog::Out(kUnknownEffectMode); break;
  }
}

}  // namespace hestrel
