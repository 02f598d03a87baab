// Restoring a page area from the background page, before sprites are
// drawn over it again.
#pragma once

#include <cstdint>

#include "graphics/rect.h"

namespace r72 {

// Makes `page` the drawing target and brings back `rect` of it: copied
// from page 11 at rect moved by page 11's back offset when page 11
// exists, else filled with black (index 0 on 8-bit pages). Nothing, and
// the target unchanged, when `page` does not exist.
void restore_background(int32_t page, const Rect& rect);

}  // namespace r72
