#include "graphics/mask_wipe_frame.h"

#include <algorithm>
#include <bit>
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

namespace {

// Calls visit(value, x, length) for each run of one mask value in a row.
// Where a run starts is found 16 bytes at a time, by comparing the row
// with itself one byte on (a third of the order's instructions of a
// byte-by-byte scan on the sample game's masks).
template <typename Visit>
inline void mask_runs(const uint8_t* m, int width, Visit visit)
{
    if (width <= 0) return;
    int start = 0, x = 1;
#if defined(__SSE2__)
    for (; x + 16 <= width; x += 16) {
        const __m128i here = _mm_loadu_si128(reinterpret_cast<const __m128i*>(m + x));
        const __m128i before = _mm_loadu_si128(reinterpret_cast<const __m128i*>(m + x - 1));
        for (unsigned starts = ~static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(here, before))) & 0xFFFF;
             starts != 0; starts &= starts - 1) {
            const int at = x + std::countr_zero(starts);
            visit(m[start], start, at - start);
            start = at;
        }
    }
#endif
    for (; x < width; ++x)
        if (m[x] != m[x - 1]) {
            visit(m[start], start, x - start);
            start = x;
        }
    visit(m[start], start, width - start);
}

// A short copy inline: most runs are a few pixels, where a call to memcpy
// costs more than the copy.
inline void copy_run(uint8_t* to, const uint8_t* from, size_t n)
{
    size_t i = 0;
    for (; i + 16 <= n; i += 16) std::memcpy(to + i, from + i, 16);
    if (i + 8 <= n) {
        std::memcpy(to + i, from + i, 8);
        i += 8;
    }
    for (; i < n; ++i) to[i] = from[i];
}

#if defined(__SSE2__)
// 16 bytes of 0xFF, then 16 of 0: loaded from 16 - n, the mask of a
// vector's first n bytes.
constexpr std::array<uint8_t, 32> first_bytes_mask = [] {
    std::array<uint8_t, 32> mask{};
    for (int i = 0; i < 16; ++i) mask[i] = 0xFF;
    return mask;
}();
#endif

}  // namespace

WipeOrder::WipeOrder(const VideoBuffer& mask, const VideoBuffer& old, const VideoBuffer& fresh, int width,
                     int height)
    : old_(old.pixels),
      fresh_(fresh.pixels),
      old_size_(static_cast<size_t>(old.pitch) * old.height),
      fresh_size_(static_cast<size_t>(fresh.pitch) * fresh.height)
{
    std::array<uint32_t, 256> count{};
    for (int y = 0; y < height; ++y) mask_runs(mask.row(y), width, [&](uint8_t f, int, int) { ++count[f]; });
    for (int f = 0; f < 256; ++f) first_[f + 1] = first_[f] + count[f];
    runs_.resize(first_[256]);
    std::array<uint32_t, 256> next{};
    std::copy(first_.begin(), first_.end() - 1, next.begin());
    for (int y = 0; y < height; ++y) {
        const size_t at = static_cast<size_t>(y) * old.pitch, from = static_cast<size_t>(y) * fresh.pitch;
        mask_runs(mask.row(y), width, [&](uint8_t f, int x, int length) {
            runs_[next[f]++] = {static_cast<uint32_t>(at + static_cast<size_t>(x) * 3),
                                static_cast<uint32_t>(from + static_cast<size_t>(x) * 3),
                                static_cast<uint32_t>(length) * 3};
        });
    }
}

void WipeOrder::apply(const WipeFrame& frame, bool reverse, VideoBuffer& target) const
{
    uint8_t* const pixels = target.pixels;
    for (int f = 0; f < 256; ++f) {
        const WipeAction action = frame.action[f];
        if (action == WipeAction::keep) continue;
        const Run* run = runs_.data() + first_[f];
        const Run* const end = runs_.data() + first_[f + 1];
        if (action == WipeAction::take_new) {
            for (; run != end; ++run) copy_run(pixels + run->at, fresh_ + run->from, run->bytes);
            continue;
        }
        // wipe_blend(a, b, w) with the old and new bytes in their places.
        const int old_weight = reverse ? frame.weight[f] : 256 - frame.weight[f];
#if defined(__SSE2__)
        // A run shorter than a vector, with a whole vector readable at its
        // start in all three pictures, is blended as 16 bytes of which the
        // target keeps its own past the run (most runs are a few pixels:
        // the wipes' blends a third of the instructions of the row blend
        // with its byte-by-byte end).
        const __m128i wo = _mm_set1_epi16(static_cast<int16_t>(old_weight));
        const __m128i wn = _mm_set1_epi16(static_cast<int16_t>(256 - old_weight));
        for (; run != end; ++run) {
            if (run->bytes >= 16 || run->at + 16 > old_size_ || run->from + 16 > fresh_size_) {
                wipe_blend_bytes(old_ + run->at, fresh_ + run->from, pixels + run->at, run->bytes, old_weight);
                continue;
            }
            auto* out = reinterpret_cast<__m128i*>(pixels + run->at);
            const __m128i o = _mm_loadu_si128(reinterpret_cast<const __m128i*>(old_ + run->at));
            const __m128i n = _mm_loadu_si128(reinterpret_cast<const __m128i*>(fresh_ + run->from));
            const __m128i inside =
                _mm_loadu_si128(reinterpret_cast<const __m128i*>(first_bytes_mask.data() + 16 - run->bytes));
            const __m128i mixed = blend_bytes_sse2(o, n, wo, wn);
            const __m128i kept = _mm_loadu_si128(out);
            _mm_storeu_si128(out, _mm_or_si128(_mm_and_si128(inside, mixed), _mm_andnot_si128(inside, kept)));
        }
#else
        for (; run != end; ++run)
            wipe_blend_bytes(old_ + run->at, fresh_ + run->from, pixels + run->at, run->bytes, old_weight);
#endif
    }
}

}  // namespace r72
