// The copy with a global opacity.
#pragma once

#include <cstdint>

#include "graphics/rect.h"

namespace r72 {

// The destination's share of the blend for an opacity: ((255 - a) * 256)
// / 255, truncated, limited to 0..256.
int alpha_destination_weight(int32_t opacity);

// Copies `rect` of page `src` to (dx, dy) of the 24-bit page `dst`
// (numbers as for page_copy) with opacity `opacity`: each byte becomes
// (source * (256 - d) + destination * d) >> 8 with d the weight above, so
// 255 shows the source and 0 keeps the destination. An 8-bit source takes
// its palette colours. Nothing onto an 8-bit page.
void page_copy_alpha(int32_t src, const Rect& rect, int32_t dst, int32_t dx, int32_t dy, int32_t opacity);

}  // namespace r72
