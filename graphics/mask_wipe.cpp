// The mask wipe: the new picture comes in over the old one in the order of
// an 8-bit mask page's values, with a soft band where the two are blended.
//
// With rate c and softness d, the wipe's clock t = c * ms / 20 runs up to
// L = 255 / d + d + 256. Forward, the band's lower edge is lo = 256 - t and
// its upper edge hi = lo + 256 / d: mask values at or above hi show the new
// picture, values in between are blended with the weight (f - lo) * d.
// Reverse wipes run the same band from the other end. Each frame works
// from a table of what happens to each of the 256 mask values
// (graphics/mask_wipe_frame.h).
#include <algorithm>
#include <cstdlib>

#include "graphics/copy_plain.h"
#include "graphics/mask_wipe_frame.h"
#include "graphics/screen_gate.h"
#include "graphics/transition_pacing.h"
#include "graphics/transitions.h"
#include "graphics/video_buffer.h"
#include "host/message_pump.h"
#include "host/timer.h"

namespace r72 {

namespace {

void wipe_steps(const VideoBuffer& fresh, const VideoBuffer& mask, VideoBuffer& target, int64_t rate, int softness,
                bool reverse, const TransitionGuard& guard)
{
    const OldScreen old(target);
    const int64_t limit = 255 / softness + softness + 256;
    const int band = 256 / softness;
    const int width = std::min(target.width, fresh.width);
    const int height = std::min(target.height, fresh.height);
    int done = reverse ? 0 : 256;
    // Each frame visits only the pixels whose mask values it changes, and
    // blends each value's pixels in one row: on the sample game's wipes ~9x
    // fewer instructions than a pass over every pixel.
    WipeOrder order(mask, old.buffer(), fresh, width, height);
    const uint32_t start = engine_clock();
    // A frame gives every value between its band and `done` the new
    // picture, so the latest frame alone, from the `done` of the last frame
    // drawn, draws what all frames since would: unseen, only the frames
    // something looks at are drawn (215M instructions less on the sample
    // game's play-through).
    TransitionSteps steps;
    while (!guard.clicked()) {
        transition_turn();
        const int64_t t = std::min(limit, rate * transition_elapsed(start) / 20);
        const int lo = static_cast<int>(256 - (reverse ? limit - t : t));
        const int hi = lo + band;
        steps.step([&, lo, hi] {
            order.apply(wipe_frame(reverse, lo, hi, done, softness), reverse, target);
            done = reverse ? lo : hi;
        });
        repaint_request(&target, nullptr);
        if (t >= limit) break;
    }
    steps.settle();
    msg_pump();
}

}  // namespace

bool mask_wipe(int32_t new_page, int32_t mask_page, int rate, int softness)
{
    VideoBuffer* target = page_current();
    const VideoBuffer* fresh = page_find(new_page);
    const VideoBuffer* mask = page_find(mask_page);
    if (!target || !fresh) return false;
    const TransitionGuard guard;
    const bool usable = mask && mask->is8bit && mask->width >= target->width && mask->height >= target->height &&
                        !fresh->is8bit && !target->is8bit;
    if (usable && !guard.nested()) {
        const int64_t c = std::max<int64_t>(1, std::llabs(static_cast<int64_t>(rate)));
        wipe_steps(*fresh, *mask, *target, c, std::clamp(softness, 1, 255), rate < 0, guard);
        if (!guard.clicked()) return false;
    }
    // Stopped early, or nothing to wipe with: the new picture at once.
    page_copy(new_page, Rect{0, 0, fresh->width, fresh->height}, page_current_number(), 0, 0);
    msg_pump();
    return guard.clicked() && !guard.nested();
}

}  // namespace r72
