#include "graphics/background.h"

#include <algorithm>
#include <cstring>

#include "graphics/clip.h"
#include "graphics/screen_gate.h"
#include "graphics/video_buffer.h"
#include "graphics/vidpage.h"

namespace r72 {

namespace {

// Plain copy between buffers of the same depth, or from 8 to 24 bits
// through the source palette. Rows move with memmove, bottom-up when the
// destination lies below, so a buffer may be copied onto itself.
void copy_plain(const VideoBuffer& src, Rect from, VideoBuffer& dst, Rect to)
{
    if (clip_copy_rects(src, from, dst, to) != 0)
        return;
    if (!src.is8bit && dst.is8bit)
        return;
    const bool same_depth = src.is8bit == dst.is8bit;
    const int bytes = dst.is8bit ? 1 : 3;
    const bool upward = &src == &dst && to.y > from.y;
    for (int i = 0; i < from.h; ++i) {
        const int r = upward ? from.h - 1 - i : i;
        const uint8_t* in = src.row(from.y + r) + from.x * (src.is8bit ? 1 : 3);
        uint8_t* out = dst.row(to.y + r) + to.x * bytes;
        if (same_depth) {
            std::memmove(out, in, static_cast<size_t>(from.w) * bytes);
            continue;
        }
        for (int x = 0; x < from.w; ++x) {
            const PaletteEntry& e = (*src.palette)[in[x]];
            out[x * 3 + 0] = e.blue;
            out[x * 3 + 1] = e.green;
            out[x * 3 + 2] = e.red;
        }
    }
    repaint_request(&dst, &to);
}

void fill_black(VideoBuffer& dst, Rect rect)
{
    if (clip_to_target(rect) != 0)
        return;
    const int bytes = dst.is8bit ? 1 : 3;
    const int value = dst.is8bit ? nearest_palette_index(*dst.palette, 0) : 0;
    for (int y = rect.y; y < rect.y + rect.h; ++y)
        std::memset(dst.row(y) + rect.x * bytes, value, static_cast<size_t>(rect.w) * bytes);
    repaint_request(&dst, &rect);
}

int32_t offset(int32_t value, int32_t by)
{
    return static_cast<int32_t>(std::clamp<int64_t>(int64_t{value} + by, INT32_MIN, INT32_MAX));
}

}  // namespace

void restore_background(int32_t page, const Rect& rect)
{
    if (page_select(page) != 0)
        return;
    VideoBuffer& dst = *page_current();
    const VIDPAGE* back = vidpage_find(background_page);
    const VideoBuffer* back_buffer = back ? page_find(background_page) : nullptr;
    if (!back_buffer) {
        fill_black(dst, rect);
        return;
    }
    const Rect from{offset(rect.x, back->back_offset_x), offset(rect.y, back->back_offset_y), rect.w, rect.h};
    copy_plain(*back_buffer, from, dst, {rect.x, rect.y, 0, 0});
}

}  // namespace r72
