#include "graphics/mask_wipe_frame.h"

#include <cstring>

#include "graphics/fade_blend.h"

namespace r72 {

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

namespace {

// One pixel under the frame's action for its mask value `f`.
inline void wipe_pixel(const WipeFrame& frame, int f, bool reverse, const uint8_t* o, const uint8_t* n, uint8_t* t)
{
    const WipeAction action = frame.action[f];
    if (action == WipeAction::keep) return;
    if (action == WipeAction::take_new) {
        std::memcpy(t, n, 3);
        return;
    }
    const int w = frame.weight[f];
    for (int c = 0; c < 3; ++c)
        t[c] = reverse ? wipe_blend(n[c], o[c], w) : wipe_blend(o[c], n[c], w);
}

}  // namespace

void wipe_rows(const WipeFrame& frame, bool reverse, const VideoBuffer& mask, const VideoBuffer& old,
               const VideoBuffer& fresh, VideoBuffer& target, int width, int height)
{
    for (int y = 0; y < height; ++y) {
        const uint8_t* m = mask.row(y);
        const uint8_t* o = old.row(y);
        const uint8_t* n = fresh.row(y);
        uint8_t* t = target.row(y);
        for (int x = 0; x < width; ++x)
            wipe_pixel(frame, m[x], reverse, o + x * 3, n + x * 3, t + x * 3);
    }
}

WipeOrder::WipeOrder(const VideoBuffer& mask, int width, int height)
{
    std::array<uint32_t, 256> count{};
    for (int y = 0; y < height; ++y) {
        const uint8_t* m = mask.row(y);
        for (int x = 0; x < width; ++x) ++count[m[x]];
    }
    for (int f = 0; f < 256; ++f) first_[f + 1] = first_[f] + count[f];
    pixels_.resize(first_[256]);
    std::array<uint32_t, 256> next{};
    std::copy(first_.begin(), first_.end() - 1, next.begin());
    for (int y = 0; y < height; ++y) {
        const uint8_t* m = mask.row(y);
        for (int x = 0; x < width; ++x) pixels_[next[m[x]]++] = static_cast<uint32_t>(y) << 16 | static_cast<uint32_t>(x);
    }
}

void WipeOrder::apply(const WipeFrame& frame, bool reverse, const VideoBuffer& old, const VideoBuffer& fresh,
                      VideoBuffer& target) const
{
    // The buffers' fields held in locals: the byte stores below could
    // otherwise change them as far as the compiler knows.
    const uint8_t* const old_pixels = old.pixels;
    const uint8_t* const fresh_pixels = fresh.pixels;
    uint8_t* const target_pixels = target.pixels;
    const size_t old_pitch = old.pitch, fresh_pitch = fresh.pitch, target_pitch = target.pitch;
    for (int f = 0; f < 256; ++f) {
        const WipeAction action = frame.action[f];
        if (action == WipeAction::keep) continue;
        // wipe_blend(a, b, w) with the old and new bytes in their places.
        const int old_weight = reverse ? frame.weight[f] : 256 - frame.weight[f];
        const int new_weight = 256 - old_weight;
        const uint32_t* const end = pixels_.data() + first_[f + 1];
        for (const uint32_t* p = pixels_.data() + first_[f]; p != end; ++p) {
            const size_t y = *p >> 16, x = (*p & 0xFFFF) * 3;
            const uint8_t* n = fresh_pixels + y * fresh_pitch + x;
            uint8_t* t = target_pixels + y * target_pitch + x;
            if (action == WipeAction::take_new) {
                std::memcpy(t, n, 3);
                continue;
            }
            const uint8_t* o = old_pixels + y * old_pitch + x;
            for (int c = 0; c < 3; ++c) t[c] = static_cast<uint8_t>((o[c] * old_weight + n[c] * new_weight) >> 8);
        }
    }
}

}  // namespace r72
