// The flashes by their masks of white and picture steps, the shakes by their
// tables of offsets.
#include "layers/screen_effects.h"

namespace hestrel {

namespace {

using platform::CDIBPlane32;

// Flash 1: 32 white steps, then the picture. Flash 2: 14 white, 5 picture,
// 13 white, 1 picture. Flash 3: 8 white and 4 picture twice, 8 white, 1
// picture. Flash 4: 6 white and 3 picture three times, 5 white, 1 picture.
// Every flash ends on the picture at step 32.
constexpr std::string_view kFlashMasks[4] = {
    "################################ ",
    "##############     ############# ",
    "########    ########    ######## ",
    "######   ######   ######   ##### ",
};

// The vertical shake: down and up by 20, 15, 10 and 5 pixels, four steps
// each, then in place at step 32.
constexpr ShakeOffsets MakeShake(bool vertical) {
  constexpr int8_t kDistances[4] = {20, 15, 10, 5};
  ShakeOffsets offsets{};
  for (int step = 0; step < 32; ++step) {
    const int8_t distance = kDistances[step / 8];
    const int8_t d = (step / 4) % 2 == 0 ? distance : static_cast<int8_t>(-distance);
    offsets[step] = vertical ? ShakeOffset{0, d} : ShakeOffset{d, 0};
  }
  offsets[32] = {0, 0};
  return offsets;
}

constexpr ShakeOffsets kVertical = MakeShake(true);
constexpr ShakeOffsets kHorizontal = MakeShake(false);

constexpr platform::Pixel kWhite = 0xFFFFFF;

}  // namespace

int32_t ScreenEffectStep(int32_t level) {
  if (level > 256) return 32;
  if (level < 0) return 0;
  return level / 8;
}

int FlashMaskPattern(CDIBPlane32& dst, const CDIBPlane32& src, int32_t level,
                     std::string_view mask) {
  const size_t step = static_cast<size_t>(ScreenEffectStep(level));
  if (step < mask.size() && mask[step] == '#') {
    dst.SetFillColor(kWhite);
    dst.Clear(platform::kFillColor);
  } else {
    dst.Blt(src, 0, 0);
  }
  return 0;
}

int FlashPattern1(CDIBPlane32& d, const CDIBPlane32& s, int32_t l) {
  return FlashMaskPattern(d, s, l, kFlashMasks[0]);
}
int FlashPattern2(CDIBPlane32& d, const CDIBPlane32& s, int32_t l) {
  return FlashMaskPattern(d, s, l, kFlashMasks[1]);
}
int FlashPattern3(CDIBPlane32& d, const CDIBPlane32& s, int32_t l) {
  return FlashMaskPattern(d, s, l, kFlashMasks[2]);
}
int FlashPattern4(CDIBPlane32& d, const CDIBPlane32& s, int32_t l) {
  return FlashMaskPattern(d, s, l, kFlashMasks[3]);
}

int ShakeOffsetPattern(CDIBPlane32& dst, const CDIBPlane32& src, int32_t level,
                       const ShakeOffsets& offsets) {
  const ShakeOffset o = offsets[static_cast<size_t>(ScreenEffectStep(level))];
  dst.Blt(src, o.dx, o.dy);
  return 0;
}

int ShakeVertical(CDIBPlane32& d, const CDIBPlane32& s, int32_t l) {
  return ShakeOffsetPattern(d, s, l, kVertical);
}
int ShakeHorizontal(CDIBPlane32& d, const CDIBPlane32& s, int32_t l) {
  return ShakeOffsetPattern(d, s, l, kHorizontal);
}

ScreenEffect* ScreenEffectFor(int entry) {
  static constexpr ScreenEffect* kEntries[6] = {FlashPattern1, FlashPattern2, FlashPattern3,
                                                FlashPattern4, ShakeVertical, ShakeHorizontal};
  return entry >= 101 && entry <= 106 ? kEntries[entry - 101] : nullptr;
}

}  // namespace hestrel
