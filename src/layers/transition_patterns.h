// The transition patterns: plain functions that draw one frame of a screen
// transition. Given the new picture and a level from 0 (none of it yet) to
// 256 (all of it), a pattern copies the parts of the new picture that belong
// to that level onto the screen, over the old picture the layer manager has
// just put there. Patterns keep nothing from one frame to the next; the
// random ones draw fresh numbers from their own generator every frame.
#pragma once

#include <cstdint>

#include "platform/graphics/surface.h"

namespace hestrel {

// The contract every pattern keeps. dst is the screen, src the new picture,
// whose top-left corner lies at (x, y) on dst. A level of 0 or less draws
// nothing, 256 or more one copy of the whole picture, and the levels between
// draw pieces of it, cut to both surfaces and to clip (null: no clip). Only
// plain copies are drawn: the layer manager passes blit kind 0 and blend 255,
// and the patterns take the two for every kind. The result is 0.
using TransitionPattern = int(platform::CDIBPlane32& dst, const platform::CDIBPlane32& src,
                              int32_t x, int32_t y, int32_t level, int32_t bltKind, int32_t blend,
                              const platform::Rect* clip);

// The layer manager's effect table: for 1..71 the transition pattern of that
// effect number, for 101..106 the flash or shake of that entry run under the
// pattern contract (it draws from src at the level and ignores the rest);
// null for any other number.
TransitionPattern* TransitionPatternFor(int effect);

// The shared bodies of the strip and edge families, with the pattern
// contract and their own parameters.
// Strips s pixels wide opening one after another, each from its leading
// edge; fromLeft 1 from the left (effects 60, 62), 0 from the right (61, 63).
int StaggeredStripsColumns(platform::CDIBPlane32& dst, const platform::CDIBPlane32& src, int32_t x,
                           int32_t y, int32_t level, int32_t bltKind, int32_t blend,
                           const platform::Rect* clip, int fromLeft, int s);
// The same with rows: fromTop 1 from the top (64, 66), 0 from the bottom (65, 67).
int StaggeredStripsRows(platform::CDIBPlane32& dst, const platform::CDIBPlane32& src, int32_t x,
                        int32_t y, int32_t level, int32_t bltKind, int32_t blend,
                        const platform::Rect* clip, int fromTop, int s);
// A wipe whose not yet revealed part shows the new picture's edge column
// drawn out across it; fromRight 1 from the right (68), 0 from the left (69).
int EdgeWipeColumns(platform::CDIBPlane32& dst, const platform::CDIBPlane32& src, int32_t x,
                    int32_t y, int32_t level, int32_t bltKind, int32_t blend,
                    const platform::Rect* clip, int fromRight);
// The same with rows: fromBottom 1 from the bottom (70), 0 from the top (71).
int EdgeWipeRows(platform::CDIBPlane32& dst, const platform::CDIBPlane32& src, int32_t x, int32_t y,
                 int32_t level, int32_t bltKind, int32_t blend, const platform::Rect* clip,
                 int fromBottom);

// The random source of the random and converging patterns, shared by them
// alone (the script and the block game draw from the engine's generator).
// One 32-bit state for the whole run, starting at 1.
class PatternRandom {
 public:
  static constexpr uint32_t kInitialState = 1;

  // state := state * 214013 + 2531011; the value is bits 16..30 of the state.
  static int32_t Next();
  static uint32_t State();
  static void SetState(uint32_t state);
  // Back to the start of a run: state 1 and the table not built. For tests.
  static void ResetForTests();
};

// The 256 bytes the converging patterns scatter their blocks by. Built on the
// first call, which sets the random state to 0 and takes byte i from the low
// 8 bits of the i-th value, so the bytes are the same in every run and the
// random patterns go on from the state after those 256 draws.
const uint8_t* PatternRandomTable();

}  // namespace hestrel
