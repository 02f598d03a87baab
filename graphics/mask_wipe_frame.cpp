#include "graphics/mask_wipe_frame.h"

#include <algorithm>
#include <cstring>

#include "graphics/byte_blend_sse.h"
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

void wipe_frame_merge(WipeFrame& into, const WipeFrame& later)
{
    for (int f = 0; f < 256; ++f)
        if (later.action[f] != WipeAction::keep) {
            into.action[f] = later.action[f];
            into.weight[f] = later.weight[f];
        }
}

bool wipe_frame_all_new(const WipeFrame& frame)
{
    return std::all_of(frame.action.begin(), frame.action.end(), [](WipeAction a) { return a == WipeAction::take_new; });
}

bool wipe_frame_all_kept(const WipeFrame& frame)
{
    return std::all_of(frame.action.begin(), frame.action.end(), [](WipeAction a) { return a == WipeAction::keep; });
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

void wipe_blend_bytes_scalar(const uint8_t* old, const uint8_t* fresh, uint8_t* out, size_t n, int old_weight)
{
    const int new_weight = 256 - old_weight;
    for (size_t i = 0; i < n; ++i) out[i] = static_cast<uint8_t>((old[i] * old_weight + fresh[i] * new_weight) >> 8);
}

void wipe_blend_bytes(const uint8_t* old, const uint8_t* fresh, uint8_t* out, size_t n, int old_weight)
{
    size_t done = 0;
#if defined(__SSE2__)
    // 16 bytes at a time in 16-bit lanes (the sum stays below 65536): on the
    // sample game's wipes ~8x fewer instructions than the scalar loop.
    const __m128i wo = _mm_set1_epi16(static_cast<int16_t>(old_weight));
    const __m128i wn = _mm_set1_epi16(static_cast<int16_t>(256 - old_weight));
    for (; done + 16 <= n; done += 16) {
        const __m128i o = _mm_loadu_si128(reinterpret_cast<const __m128i*>(old + done));
        const __m128i f = _mm_loadu_si128(reinterpret_cast<const __m128i*>(fresh + done));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + done), blend_bytes_sse2(o, f, wo, wn));
    }
#endif
    wipe_blend_bytes_scalar(old + done, fresh + done, out + done, n - done, old_weight);
}

WipeOrder::WipeOrder(const VideoBuffer& mask, const VideoBuffer& old, const VideoBuffer& fresh, int width,
                     int height)
{
    std::array<uint32_t, 256> count{};
    for (int y = 0; y < height; ++y) {
        const uint8_t* m = mask.row(y);
        for (int x = 0; x < width; ++x) ++count[m[x]];
    }
    for (int f = 0; f < 256; ++f) first_[f + 1] = first_[f] + count[f];
    const size_t total = first_[256];
    offsets_ = std::make_unique_for_overwrite<uint32_t[]>(total);
    old_bytes_ = std::make_unique_for_overwrite<uint8_t[]>(total * 3);
    new_bytes_ = std::make_unique_for_overwrite<uint8_t[]>(total * 3);
    blended_ = std::make_unique_for_overwrite<uint8_t[]>(total * 3);
    std::array<uint32_t, 256> next{};
    std::copy(first_.begin(), first_.end() - 1, next.begin());
    for (int y = 0; y < height; ++y) {
        const uint8_t* m = mask.row(y);
        const uint8_t* o = old.row(y);
        const uint8_t* n = fresh.row(y);
        for (int x = 0; x < width; ++x) {
            const uint32_t i = next[m[x]]++;
            offsets_[i] = static_cast<uint32_t>(static_cast<size_t>(y) * old.pitch + static_cast<size_t>(x) * 3);
            std::memcpy(&old_bytes_[i * 3], o + x * 3, 3);
            std::memcpy(&new_bytes_[i * 3], n + x * 3, 3);
        }
    }
}

void WipeOrder::apply(const WipeFrame& frame, bool reverse, VideoBuffer& target)
{
    uint8_t* const pixels = target.pixels;
    for (int f = 0; f < 256; ++f) {
        const WipeAction action = frame.action[f];
        if (action == WipeAction::keep) continue;
        const size_t begin = first_[f], end = first_[f + 1];
        const uint8_t* from = &new_bytes_[begin * 3];
        if (action == WipeAction::blend) {
            // wipe_blend(a, b, w) with the old and new bytes in their places.
            const int old_weight = reverse ? frame.weight[f] : 256 - frame.weight[f];
            wipe_blend_bytes(&old_bytes_[begin * 3], from, &blended_[begin * 3], (end - begin) * 3, old_weight);
            from = &blended_[begin * 3];
        }
        for (size_t i = begin; i < end; ++i, from += 3) std::memcpy(pixels + offsets_[i], from, 3);
    }
}

}  // namespace r72
