/*
 * Brings back a page area from the background page, read at the area shifted by that page's back
 * offset, or fills it with 0 when none exists.
 */
#include "graphics/background.h"

#include <algorithm>

#include "graphics/copy_plain.h"
#include "graphics/draw_fill.h"
#include "graphics/video_buffer.h"
#include "graphics/vidpage.h"

namespace r72 {

namespace {

int32_t offset(int32_t value, int32_t by)
{
    // Sums in 64 bits and clamps, so a huge offset saturates at INT32_MAX instead of wrapping.
    return static_cast<int32_t>(std::clamp<int64_t>(int64_t{value} + by, INT32_MIN, INT32_MAX));
}

}  // namespace

void restore_background(int32_t page, const Rect& rect)
{
    if (page_select(page) != 0) return;
    const VIDPAGE* back = vidpage_find(background_page);
    if (!back || !page_find(background_page)) {
        page_fill(rect.x, rect.y, rect.w, rect.h, 0);
        return;
    }
    const Rect from{offset(rect.x, back->back_offset_x), offset(rect.y, back->back_offset_y), rect.w, rect.h};
    page_copy(background_page, from, page, rect.x, rect.y);
}

}  // namespace r72
