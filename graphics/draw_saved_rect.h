// Saving a rectangle of the drawing target and putting it back, for
// whatever must come back after something is drawn over it.
#pragma once

#include <cstdint>
#include <vector>

namespace r72 {

// A saved rectangle: width x height pixels of 1 or 3 bytes, rows without
// padding, and the depth of the buffer it came from.
struct SavedRect {
    int32_t width = 0;
    int32_t height = 0;
    bool is8bit = false;
    std::vector<uint8_t> pixels;
};

// Saves (x, y, w, h) of the drawing target into `block`: the parts outside
// the target stay 0, the rest sits at its own offset in the block.
void page_save_rect(int32_t x, int32_t y, int32_t w, int32_t h, SavedRect& block);

// Puts `block` back at (x, y) of the drawing target, clipped; nothing when
// the target's depth differs from the block's.
void page_restore_rect(int32_t x, int32_t y, const SavedRect& block);

}  // namespace r72
