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

    // The marked cells as few rectangles, each covering marked cells only
    // and none twice: the whole runs of a row, stretched down over the rows
    // below whose run is the same. Composing them is composing every marked
    // cell, in far fewer pieces; and since a run is never cut, neither are
    // the sprites across it, which keeps the copies' rows long.
    template <typename Visit>
    void for_each_block(Visit visit) const
    {
        Cells taken{};
        for (int row = 0; row < dirty_grid_rows; ++row)
            for (int column = 0; column < dirty_grid_columns;) {
                if (!free_cell(taken, column, row)) {
                    ++column;
                    continue;
                }
                int end = column + 1;
                while (end < dirty_grid_columns && free_cell(taken, end, row)) ++end;
                int bottom = row + 1;
                while (bottom < dirty_grid_rows && same_run(taken, column, end, bottom)) ++bottom;
                for (int r = row; r < bottom; ++r)
                    for (int c = column; c < end; ++c) taken[r * dirty_grid_columns + c] = 1;
                visit(Rect{column * cell_width_, row * cell_height_, (end - column) * cell_width_,
                           (bottom - row) * cell_height_});
                column = end;
            }
    }

private:
    using Cells = std::array<uint8_t, dirty_grid_columns * dirty_grid_rows>;
    bool free_cell(const Cells& taken, int column, int row) const
    {
        const int i = row * dirty_grid_columns + column;
        return cells_[i] != 0 && taken[i] == 0;
    }
    // True when the row's run of marked cells is exactly first .. end - 1,
    // none of them taken yet.
    bool same_run(const Cells& taken, int first, int end, int row) const
    {
        if ((first > 0 && marked(first - 1, row)) || (end < dirty_grid_columns && marked(end, row))) return false;
        for (int c = first; c < end; ++c)
            if (!free_cell(taken, c, row)) return false;
        return true;
    }

    int32_t cell_width_ = 40;
    int32_t cell_height_ = 40;
    Cells cells_{};
};

}  // namespace r72
