/*
 * Records changed tiles in a grid, keeps a box around them in tile units, and hands the marks back
 * as runs. Init has to come first, since Mark does nothing without tiles. Mark grows grid and box
 * together, which lets NextRect skip rows and columns outside the box. Once the whole-screen flag
 * is set, grid and box are no longer kept up, so readers test the flag first.
 */
#include "layers/dirty_rects.h"

#include <algorithm>

namespace hestrel {

HDirtyRects* g_dirty_rects = nullptr;

void HDirtyRects::Init(int32_t width, int32_t height) {
  width_ = std::max(width, 0);
  height_ = std::max(height, 0);
  // Rounded up so that a partial tile at the edge is covered: a width of 1366 gives 35 columns,
  // which reach to 1400.
  columns_ = (width_ + kTile - 1) / kTile;
  rows_ = (height_ + kTile - 1) / kTile;
  tiles_.assign(static_cast<size_t>(columns_) * rows_, 0);
  Clear();
}

void HDirtyRects::Clear() {
  std::fill(tiles_.begin(), tiles_.end(), uint8_t{0});
  // An inside-out box: the first mark replaces all four sides through min and max, and a right
  // side of -1 means that nothing is marked.
  box_left_ = columns_;
  box_top_ = rows_;
  box_right_ = box_bottom_ = -1;
  whole_ = false;
  ResetEnumeration();
}

void HDirtyRects::Mark(int32_t x, int32_t y, int32_t w, int32_t h) {
  if (whole_ || tiles_.empty()) return;
  if (x >= width_ || y >= height_) return;
  // In 64 bits: positions and sizes come from definition files and scripts.
  const int64_t right = int64_t{x} + w, bottom = int64_t{y} + h;
  if (right < 0 || bottom < 0) return;
  const int32_t firstColumn = x < 0 ? 0 : x / kTile;
  const int32_t firstRow = y < 0 ? 0 : y / kTile;
  // With x 30 and w 50 the end is 80, so columns 0 to 2 are marked. Ends past the screen are cut
  // to the last column.
  const int32_t lastColumn = right >= width_ ? columns_ - 1 : static_cast<int32_t>(right / kTile);
  const int32_t lastRow = bottom >= height_ ? rows_ - 1 : static_cast<int32_t>(bottom / kTile);
  // A negative size ends before it starts and touches nothing.
  if (lastColumn < firstColumn || lastRow < firstRow) return;
  // Only a single rectangle sets the flag; several that fill the grid between them leave it off.
  if (firstColumn == 0 && firstRow == 0 && lastColumn == columns_ - 1 && lastRow == rows_ - 1) {
    whole_ = true;
    return;
  }
  box_left_ = std::min(box_left_, firstColumn);
  box_top_ = std::min(box_top_, firstRow);
  box_right_ = std::max(box_right_, lastColumn);
  box_bottom_ = std::max(box_bottom_, lastRow);
  for (int32_t row = firstRow; row <= lastRow; ++row) {
    uint8_t* line = tiles_.data() + static_cast<size_t>(row) * columns_;
    std::fill(line + firstColumn, line + lastColumn + 1, uint8_t{1});
  }
}

platform::Rect HDirtyRects::GetBoundingBox() const {
  if (whole_) return {0, 0, width_, height_};
  return {box_left_ * kTile, box_top_ * kTile, (box_right_ + 1) * kTile, (box_bottom_ + 1) * kTile};
}

bool HDirtyRects::NextRect(platform::Rect& out) {
  if (whole_) {
    // The column cursor serves here as a mark that the one rectangle was already given out.
    if (cursor_column_ != 0) return false;
    out = {0, 0, width_, height_};
    cursor_column_ = 1;
    return true;
  }
  // Nothing marked: no tile to walk (the box is empty).
  if (box_right_ < 0) return false;
  // Rows outside the box hold no mark.
  if (cursor_row_ < box_top_) {
    cursor_row_ = box_top_;
    cursor_column_ = 0;
  }
  while (cursor_row_ < rows_ && cursor_row_ <= box_bottom_) {
    const uint8_t* line = tiles_.data() + static_cast<size_t>(cursor_row_) * columns_;
    int32_t column = std::max(cursor_column_, box_left_);
    while (column <= box_right_ && !line[column]) ++column;
    if (column > box_right_) {
      ++cursor_row_;
      cursor_column_ = 0;
      continue;
    }
    const int32_t start = column;
    while (column < columns_ && line[column]) ++column;
    // Marks in columns 2 to 4 of row 1 give left 80, top 40, right 200, bottom 80.
    out = {start * kTile, cursor_row_ * kTile, column * kTile, cursor_row_ * kTile + kTile};
    if (column >= columns_) {
      ++cursor_row_;
      cursor_column_ = 0;
    } else {
      cursor_column_ = column;
    }
    return true;
  }
  cursor_row_ = rows_;
  return false;
}

}  // namespace hestrel
