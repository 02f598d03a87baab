// The plain copy between pages: pixels moved as they are.
#pragma once

#include <cstdint>

#include "graphics/rect.h"

namespace r72 {

// Copies `rect` of page `src` to (dx, dy) of page `dst` (a number with no
// buffer means the drawing target), clipped against both. Same depths
// copy bytes (8-bit indices unchanged), and a page may be copied onto
// itself; 8 to 24 bits goes through the source palette; 24 to 8 bits does
// nothing. Requests a repaint of what it drew.
void page_copy(int32_t src, const Rect& rect, int32_t dst, int32_t dx, int32_t dy);

}  // namespace r72
