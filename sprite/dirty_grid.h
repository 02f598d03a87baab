// The dirty grid: 16 x 12 cells over the screen, each marked when the
// current update must compose it again.
#pragma once

#include <array>
#include <cstdint>

#include "graphics/rect.h"

namespace r72 {

constexpr int dirty_grid_columns = 16;
constexpr int dirty_grid_rows = 12;

class DirtyGrid {
public:
    // The screen's size sets the cell size (at least one pixel).
    void resize(int32_t screen_width, int32_t screen_height);
    void clear() { cells_ = {}; }
    // Marks every cell that (x, y, w, h) touches.
    void mark(const Rect& rect);
    void mark_all() { cells_.fill(1); }
    bool marked(int column, int row) const { return cells_[row * dirty_grid_columns + column] != 0; }
    Rect cell_rect(int column, int row) const
    {
        return {column * cell_width_, row * cell_height_, cell_width_, cell_height_};
    }

private:
    int32_t cell_width_ = 40;
    int32_t cell_height_ = 40;
    std::array<uint8_t, dirty_grid_columns * dirty_grid_rows> cells_{};
};

}  // namespace r72
