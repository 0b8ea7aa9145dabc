// The dirty-rectangle tracker: which 40 x 40 tiles of the screen changed
// since the last drawn frame. Cell changes mark the tiles they touch; each
// layer's drawing walks the marked tiles as horizontal runs, one tile row
// high; the frame then presents the bounding box of the marks and clears
// them. Marking the whole screen sets one flag and costs nothing more.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/graphics/surface.h"

namespace hestrel {

class HDirtyRects {
 public:
  static constexpr int32_t kTile = 40;

  // Sizes the tile grid for a screen of width x height pixels and clears it.
  void Init(int32_t width, int32_t height);
  // Marks every tile the rectangle at (x, y) of w x h touches. The pixel at
  // the exclusive end counts, so a rectangle that ends on a tile border
  // marks the next tile too, and one of width or height 0 marks the tile of
  // its corner. A rectangle that reaches every tile marks the whole screen.
  void Mark(int32_t x, int32_t y, int32_t w, int32_t h);
  // The marked tiles' box in pixels (whole tiles, so it may reach past the
  // screen); the whole screen when it is all marked. Nothing marked gives a
  // right edge of 0.
  platform::Rect GetBoundingBox() const;
  // Clears every mark and restarts the enumeration.
  void Clear();
  // Restarts the enumeration; the marks stay.
  void ResetEnumeration() { cursor_column_ = cursor_row_ = 0; }
  // The next run of marked tiles of one row, top to bottom and left to
  // right; false when there is none left. The whole screen is one rectangle.
  bool NextRect(platform::Rect& out);

  bool IsWholeScreen() const { return whole_; }
  int32_t Columns() const { return columns_; }
  int32_t Rows() const { return rows_; }

 private:
  std::vector<uint8_t> tiles_;  // row-major, 1 = marked
  int32_t columns_ = 0, rows_ = 0;
  int32_t width_ = 0, height_ = 0;
  int32_t box_left_ = 0, box_top_ = 0, box_right_ = -1, box_bottom_ = -1;  // tiles, inclusive
  bool whole_ = false;
  int32_t cursor_column_ = 0, cursor_row_ = 0;
};

// The engine's tracker, created by HGameSystem::Init before the layer
// manager and deleted after it.
extern HDirtyRects* g_dirty_rects;

}  // namespace hestrel
