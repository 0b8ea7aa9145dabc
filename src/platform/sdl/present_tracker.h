// Whether the window has to draw and present a frame. Drawing the whole
// window costs the same whatever changed, and on a software rasteriser it
// costs a good part of a core at 60 frames a second, so a frame is drawn only
// when something it shows changed since the last present: the picture, the
// window itself (exposed, resized, switched mode) or what is drawn over the
// picture (the menu bar's strip, a pop-up, a message box), which the caller
// sums up as one fingerprint of its look. No SDL here, so the rule is tested
// without a display.
#pragma once

#include <cstddef>
#include <cstdint>

namespace hestrel::platform::sdl {

class PresentTracker {
 public:
  // The picture or the window changed: the next frame is drawn whatever its
  // overlay looks like.
  void Invalidate() { stale_ = true; }

  // True when a frame whose overlay has this fingerprint must be drawn and
  // presented; it then counts as presented.
  bool Take(uint64_t overlay) {
    if (!stale_ && overlay == overlay_) return false;
    stale_ = false;
    overlay_ = overlay;
    return true;
  }

 private:
  bool stale_ = true;  // nothing has been presented yet
  uint64_t overlay_ = 0;
};

// FNV-1a, for fingerprints of what an overlay draws.
class Fingerprint {
 public:
  void Add(const void* data, size_t size) {
    const auto* p = static_cast<const unsigned char*>(data);
    for (size_t i = 0; i < size; ++i) hash_ = (hash_ ^ p[i]) * 0x100000001b3ull;
  }
  template <typename T>
  void Add(const T& value) {
    Add(&value, sizeof value);
  }
  uint64_t Value() const { return hash_; }

 private:
  uint64_t hash_ = 0xcbf29ce484222325ull;
};

}  // namespace hestrel::platform::sdl
