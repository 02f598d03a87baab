// The copy through multiply data ("anti data"): an 8-bit page of one
// weight per source pixel, the share of the destination that shows
// through (0 the source alone, 255 the destination alone).
#pragma once

#include <array>
#include <cstdint>

#include "graphics/rect.h"

namespace r72 {

// The byte weights of an anti copy, 0..256 (256 keeps the destination),
// for each anti value: with extra 0, (t * v + s * (256 - v)) >> 8 except
// that 255 keeps t; with extra > 0, the weight v + min(extra + 1, 255)
// (24-bit source) or v + min(extra, 254) (8-bit source), and any sum above
// 255 keeps t.
std::array<uint16_t, 256> anti_weights(int32_t extra, bool source_is8bit);

// Copies `rect` of page `src` to (dx, dy) of the 24-bit page `dst`
// (numbers as for page_copy), weighted by page `anti_page` at the source
// pixels' own coordinates; an 8-bit source takes its palette colours. Only
// what the anti page covers is drawn. Afterwards, when the destination
// page has anti data of its own, each of its bytes under the copy becomes
// (destination anti * source anti) / 255. Nothing onto an 8-bit page.
void page_copy_anti(int32_t src, const Rect& rect, int32_t dst, int32_t dx, int32_t dy, int32_t anti_page,
                    int32_t extra);

}  // namespace r72
