/*
 * Fills a clipped rectangle of the current target with one colour and requests a repaint of the
 * clipped part. An 8-bit target takes a single nearest palette index for the whole rectangle. A
 * 24-bit target has its first row written in blue, green, red order and each later row copied from
 * it.
 */
#include "graphics/draw_fill.h"

#include <cstring>

#include "graphics/clip.h"
#include "graphics/screen_gate.h"
#include "graphics/video_buffer.h"

namespace r72 {

void page_fill(int32_t x, int32_t y, int32_t w, int32_t h, int32_t colour)
{
    Rect rect{x, y, w, h};
    // Any nonzero result from clip_to_target means nothing is left to draw.
    if (clip_to_target(rect) != 0) return;
    VideoBuffer& target = *page_current();
    if (target.is8bit) {
        const int index = nearest_palette_index(*target.palette, colour);
        for (int r = rect.y; r < rect.y + rect.h; ++r) std::memset(target.row(r) + rect.x, index, rect.w);
    } else {
        // The first row pixel by pixel, the others copied from it.
        uint8_t* first = target.row(rect.y) + rect.x * 3;
        for (int i = 0; i < rect.w; ++i) {
            first[i * 3 + 0] = colour_blue(colour);
            first[i * 3 + 1] = colour_green(colour);
            first[i * 3 + 2] = colour_red(colour);
        }
        for (int r = rect.y + 1; r < rect.y + rect.h; ++r)
            std::memcpy(target.row(r) + rect.x * 3, first, static_cast<size_t>(rect.w) * 3);
    }
    repaint_request(&target, &rect);
}

}  // namespace r72
