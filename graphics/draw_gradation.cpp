/*
 * Fills a clipped rectangle of the current target with a vertical gradation: gradation_colour
 * gives one colour per row, which is written like a fill.
 */
#include "graphics/draw_gradation.h"

#include <cstring>

#include "graphics/clip.h"
#include "graphics/screen_gate.h"
#include "graphics/video_buffer.h"

namespace r72 {

int32_t gradation_colour(int32_t top, int32_t bottom, int64_t m, int64_t h)
{
    int32_t colour = 0;
    for (int shift = 0; shift <= 16; shift += 8) {
        const int64_t t = (top >> shift) & 0xFF;
        const int64_t b = (bottom >> shift) & 0xFF;
        // Each of the three low bytes is mixed on its own in 64 bits; with top red 0, bottom red
        // 255 and h = 4, row 3 gives (0 * 1 + 255 * 3) / 4 = 191.
        colour |= static_cast<int32_t>((t * (h - m) + b * m) / h) << shift;
    }
    return colour;
}

void page_gradation_v(int32_t x, int32_t y, int32_t w, int32_t h, int32_t top, int32_t bottom)
{
    Rect rect{x, y, w, h};
    // Whatever is left after clipping has h > 0.
    if (clip_to_target(rect) != 0) return;
    VideoBuffer& target = *page_current();
    for (int r = rect.y; r < rect.y + rect.h; ++r) {
        // The row number counts from the unclipped y, so rows cut off above still advance the
        // shade.
        const int32_t colour = gradation_colour(top, bottom, int64_t{r} - y, h);
        if (target.is8bit) {
            std::memset(target.row(r) + rect.x, nearest_palette_index(*target.palette, colour), rect.w);
            continue;
        }
        uint8_t* p = target.row(r) + rect.x * 3;
        for (int i = 0; i < rect.w; ++i, p += 3) {
            p[0] = colour_blue(colour);
            p[1] = colour_green(colour);
            p[2] = colour_red(colour);
        }
    }
    repaint_request(&target, &rect);
}

}  // namespace r72
