/*
 * Computes fixed-point tint weights and mixes the clipped rectangle of the current target with a
 * colour byte by byte, then requests its repaint.
 */
#include "graphics/draw_tint.h"

#include <algorithm>

#include "graphics/clip.h"
#include "graphics/screen_gate.h"
#include "graphics/video_buffer.h"

namespace r72 {

TintWeights tint_weights(int32_t percent)
{
    const uint32_t p = static_cast<uint32_t>(std::clamp(percent, 0, 100));
    // Percent 25 gives keep 16384 and colour 49152, so old 200 with colour 100 becomes 125;
    // percent 33 truncates to 21626 + 43909 = 65535, so 255 mixed with 255 gives 254.
    return {p * 65536 / 100, (100 - p) * 65536 / 100};
}

void page_tint(int32_t x, int32_t y, int32_t w, int32_t h, int32_t colour, int32_t percent)
{
    Rect rect{x, y, w, h};
    if (clip_to_target(rect) != 0) return;
    VideoBuffer& target = *page_current();
    const TintWeights weights = tint_weights(percent);
    if (target.is8bit) {
        const uint8_t value = colour_red(colour);
        for (int r = rect.y; r < rect.y + rect.h; ++r) {
            uint8_t* p = target.row(r) + rect.x;
            for (int i = 0; i < rect.w; ++i) p[i] = weights.apply(p[i], value);
        }
    } else {
        const uint8_t channel[3] = {colour_blue(colour), colour_green(colour), colour_red(colour)};
        for (int r = rect.y; r < rect.y + rect.h; ++r) {
            uint8_t* p = target.row(r) + rect.x * 3;
            // i % 3 picks blue, green or red in the same byte order the buffer uses.
            for (int i = 0; i < rect.w * 3; ++i) p[i] = weights.apply(p[i], channel[i % 3]);
        }
    }
    repaint_request(&target, &rect);
}

}  // namespace r72
