// The mask wipe: the new picture comes in over the old one in the order of
// an 8-bit mask page's values, with a soft band where the two are blended.
//
// With rate c and softness d, the wipe's clock t = c * ms / 20 runs up to
// L = 255 / d + d + 256. Forward, the band's lower edge is lo = 256 - t and
// its upper edge hi = lo + 256 / d: mask values at or above hi show the new
// picture, values in between are blended with the weight (f - lo) * d.
// Reverse wipes run the same band from the other end. Each frame works
// from a table of what happens to each of the 256 mask values.
#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>

#include "graphics/copy_plain.h"
#include "graphics/fade_blend.h"
#include "graphics/screen_gate.h"
#include "graphics/transition_pacing.h"
#include "graphics/transitions.h"
#include "graphics/video_buffer.h"
#include "host/message_pump.h"
#include "host/timer.h"

namespace r72 {

namespace {

enum class WipeAction : uint8_t { keep, take_new, blend };

struct WipeFrame {
    std::array<WipeAction, 256> action{};
    std::array<uint16_t, 256> weight{};
};

// The frame for band edges lo and hi; `done` is the level already final
// (pixels beyond it keep what earlier frames gave them).
WipeFrame wipe_frame(bool reverse, int lo, int hi, int done, int softness)
{
    WipeFrame frame;
    for (int f = 0; f < 256; ++f) {
        WipeAction& action = frame.action[f];
        if (!reverse)
            action = (f <= lo || f >= done) ? WipeAction::keep : f >= hi ? WipeAction::take_new : WipeAction::blend;
        else
            action = (f >= hi || f <= done) ? WipeAction::keep : f <= lo ? WipeAction::take_new : WipeAction::blend;
        if (action == WipeAction::blend) frame.weight[f] = static_cast<uint16_t>((f - lo) * softness);
    }
    return frame;
}

void wipe_rows(const WipeFrame& frame, bool reverse, const VideoBuffer& mask, const VideoBuffer& old,
               const VideoBuffer& fresh, VideoBuffer& target, int width, int height)
{
    for (int y = 0; y < height; ++y) {
        const uint8_t* m = mask.row(y);
        const uint8_t* o = old.row(y);
        const uint8_t* n = fresh.row(y);
        uint8_t* t = target.row(y);
        for (int x = 0; x < width; ++x) {
            const int f = m[x];
            const WipeAction action = frame.action[f];
            if (action == WipeAction::keep) continue;
            const int i = x * 3;
            if (action == WipeAction::take_new) {
                std::memcpy(t + i, n + i, 3);
                continue;
            }
            const int w = frame.weight[f];
            for (int c = 0; c < 3; ++c)
                t[i + c] = reverse ? wipe_blend(n[i + c], o[i + c], w) : wipe_blend(o[i + c], n[i + c], w);
        }
    }
}

void wipe_steps(const VideoBuffer& fresh, const VideoBuffer& mask, VideoBuffer& target, int64_t rate, int softness,
                bool reverse, const TransitionGuard& guard)
{
    const OldScreen old(target);
    const int64_t limit = 255 / softness + softness + 256;
    const int band = 256 / softness;
    const int width = std::min(target.width, fresh.width);
    const int height = std::min(target.height, fresh.height);
    int done = reverse ? 0 : 256;
    const uint32_t start = engine_clock();
    while (!guard.clicked()) {
        transition_turn();
        const int64_t t = std::min(limit, rate * transition_elapsed(start) / 20);
        const int lo = static_cast<int>(256 - (reverse ? limit - t : t));
        const int hi = lo + band;
        wipe_rows(wipe_frame(reverse, lo, hi, done, softness), reverse, mask, old.buffer(), fresh, target, width,
                  height);
        done = reverse ? lo : hi;
        repaint_request(&target, nullptr);
        if (t >= limit) break;
    }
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
