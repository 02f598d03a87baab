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
#include <cstring>
#include <optional>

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

// The new picture's top-left width x height pixels onto the target.
void copy_new(const VideoBuffer& fresh, VideoBuffer& target, int width, int height)
{
    for (int y = 0; y < height; ++y) std::memcpy(target.row(y), fresh.row(y), static_cast<size_t>(width) * 3);
}

void wipe_steps(const VideoBuffer& fresh, const VideoBuffer& mask, VideoBuffer& target, int64_t rate, int softness,
                bool reverse, const TransitionGuard& guard)
{
    const int64_t limit = 255 / softness + softness + 256;
    const int band = 256 / softness;
    const int width = std::min(target.width, fresh.width);
    const int height = std::min(target.height, fresh.height);
    int done = reverse ? 0 : 256;
    // Each frame visits only the pixels whose mask values it changes, and
    // blends each value's pixels in one row: on the sample game's wipes ~9x
    // fewer instructions than a pass over every pixel. The old screen and
    // the order are made before anything can change the pages.
    std::optional<OldScreen> old;
    std::optional<WipeOrder> order;
    auto prepare = [&] {
        if (old) return;
        old.emplace(target);
        order.emplace(mask, old->buffer(), fresh, width, height);
    };
    // Unseen, the frames nothing looks at are merged into the next one
    // drawn (wipe_frame_merge), and a wipe nothing looked at before its end
    // only copies the new picture: 158M instructions less on the sample
    // game's play-through.
    WipeFrame pending;
    TransitionSteps steps;
    steps.step(prepare);
    const uint32_t start = engine_clock();
    while (!guard.clicked()) {
        transition_turn();
        const int64_t t = std::min(limit, rate * transition_elapsed(start) / 20);
        const int lo = static_cast<int>(256 - (reverse ? limit - t : t));
        const int hi = lo + band;
        wipe_frame_merge(pending, wipe_frame(reverse, lo, hi, done, softness));
        done = reverse ? lo : hi;
        steps.step([&] {
            if (wipe_frame_all_kept(pending)) return;
            if (!old && wipe_frame_all_new(pending)) {
                copy_new(fresh, target, width, height);
            } else {
                prepare();
                order->apply(pending, reverse, target);
            }
            pending = WipeFrame{};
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
