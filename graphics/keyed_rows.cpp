#include "graphics/keyed_rows.h"

#include <cstring>

#include "graphics/copy_blend.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace r72 {

namespace {

constexpr uint64_t kOnes = 0x0101010101010101ull;
constexpr uint64_t kHighs = 0x8080808080808080ull;

// Whether any of the 8 bytes of `v` equals `index` (false for no index).
bool any_byte_is(uint64_t v, int index)
{
    if (index < 0)
        return false;
    const uint64_t x = v ^ (kOnes * uint64_t(index));
    return ((x - kOnes) & ~x & kHighs) != 0;
}

// Eight pixels expanded inline, each written with one 4-byte store that
// the next pixel overwrites, the last with 3 bytes.
void expand_group(const uint32_t* bgr0, const uint8_t* in, uint8_t* out)
{
    for (int x = 0; x < 7; ++x)
        std::memcpy(out + x * 3, &bgr0[in[x]], 4);
    std::memcpy(out + 21, &bgr0[in[7]], 3);
}

void keyed_pixel(const KeyedRow& k, uint8_t in, uint8_t* out)
{
    if (in == k.key)
        return;
    if (in == k.half) {
        for (int c = 0; c < 3; ++c)
            out[c] = k.weights.apply(out[c], k.half_bgr[c]);
    } else {
        std::memcpy(out, &k.colours->bgr0[in], 3);
    }
}

}  // namespace

void keyed_row_to_24_plain(const KeyedRow& k, const uint8_t* in, uint8_t* out, int count)
{
    for (int x = 0; x < count; ++x)
        keyed_pixel(k, in[x], out + x * 3);
}

namespace {

// The pixels of the half index tinted, found by memchr.
void tint_half_pixels(const KeyedRow& k, const uint8_t* in, uint8_t* out, int count)
{
    if (k.half < 0 || k.half == k.key) return;
    const uint8_t* end = in + count;
    for (const uint8_t* p = in; (p = static_cast<const uint8_t*>(std::memchr(p, k.half, size_t(end - p)))); ++p)
        keyed_pixel(k, *p, out + (p - in) * 3);
}

// Eight pixels at a time: a group with neither the key nor the half index
// (tested on all eight bytes at once) is expanded like a plain copy, a
// group all of key is skipped; only mixed groups go pixel by pixel. This
// brings keyed copies of pictures with long opaque or transparent runs
// close to the plain 8 to 24-bit copy.
void keyed_row_grouped(const KeyedRow& k, const uint8_t* in, uint8_t* out, int count)
{
    const uint64_t all_key = k.key >= 0 ? kOnes * uint64_t(k.key) : 0;
    int x = 0;
    for (; x + 8 <= count; x += 8) {
        uint64_t group;
        std::memcpy(&group, in + x, 8);
        if (k.key >= 0 && group == all_key)
            continue;
        if (!any_byte_is(group, k.key) && !any_byte_is(group, k.half))
            expand_group(k.colours->bgr0, in + x, out + x * 3);
        else
            keyed_row_to_24_plain(k, in + x, out + x * 3, 8);
    }
    keyed_row_to_24_plain(k, in + x, out + x * 3, count - x);
}

}  // namespace

// The whole row expanded under a mask of what is written, then the few
// half pixels tinted one by one; without the masked form, rows with a
// half index go by groups of eight and rows with a key alone by the
// gathering blend.
void keyed_row_to_24(const KeyedRow& k, const uint8_t* in, uint8_t* out, int count)
{
    if (k.colours->expand_masked(in, out, count, k.key, k.half)) {
        tint_half_pixels(k, in, out, count);
        return;
    }
    if (k.half < 0 || k.half == k.key)
        keyed_row_24(in, out, k.colours->bgr0, k.key, size_t(count));
    else
        keyed_row_grouped(k, in, out, count);
}

void keyed_row_to_8_plain(const uint8_t* in, uint8_t* out, int count, int key)
{
    for (int x = 0; x < count; ++x)
        if (in[x] != key)
            out[x] = in[x];
}

// Sixteen pixels per step: the key's pixels found by one compare and the
// old bytes kept by mask, not by a branch per pixel (about ten times as fast
// as the plain loop, whose conditional store the compiler leaves scalar).
void keyed_row_to_8(const uint8_t* in, uint8_t* out, int count, int key)
{
    if (key < 0) {
        if (count > 0)
            std::memcpy(out, in, size_t(count));
        return;
    }
    int x = 0;
#if defined(__SSE2__)
    const __m128i k = _mm_set1_epi8(char(key));
    for (; x + 16 <= count; x += 16) {
        const __m128i source = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + x));
        const __m128i target = _mm_loadu_si128(reinterpret_cast<const __m128i*>(out + x));
        const __m128i keyed = _mm_cmpeq_epi8(source, k);
        const __m128i mixed = _mm_or_si128(_mm_and_si128(keyed, target), _mm_andnot_si128(keyed, source));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x), mixed);
    }
#endif
    keyed_row_to_8_plain(in + x, out + x, count - x, key);
}

}  // namespace r72
