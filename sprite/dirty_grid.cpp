#include "sprite/dirty_grid.h"

#include <algorithm>

namespace r72 {

void DirtyGrid::resize(int32_t screen_width, int32_t screen_height)
{
    cell_width_ = std::max(screen_width / dirty_grid_columns, 1);
    cell_height_ = std::max(screen_height / dirty_grid_rows, 1);
}

void DirtyGrid::mark(const Rect& rect)
{
    if (rect.w <= 0 || rect.h <= 0) return;
    // Integer division truncating towards zero, as the cells were always
    // counted: a rectangle reaching just past the left or top edge still
    // touches the first column or row.
    const int64_t first_column = std::max<int64_t>(0, rect.x / cell_width_);
    const int64_t last_column = std::min<int64_t>(dirty_grid_columns - 1, (int64_t{rect.x} + rect.w - 1) / cell_width_);
    const int64_t first_row = std::max<int64_t>(0, rect.y / cell_height_);
    const int64_t last_row = std::min<int64_t>(dirty_grid_rows - 1, (int64_t{rect.y} + rect.h - 1) / cell_height_);
    for (int64_t row = first_row; row <= last_row; ++row)
        for (int64_t column = first_column; column <= last_column; ++column)
            cells_[row * dirty_grid_columns + column] = 1;
}

}  // namespace r72
