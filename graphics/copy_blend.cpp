#include "graphics/copy_blend.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define R72_X86 1
#endif

namespace r72 {

// Both sums stay below 65536 (at most 255 * 256), so 16-bit lanes hold
// them exactly and the shift gives the same byte as the scalar formula.

namespace {

#if R72_X86
// 32 bytes at a time where the processor has 256-bit integer vectors.
__attribute__((target("avx2"))) size_t blend_constant_avx2(const uint8_t* s, uint8_t* t, size_t n, int d)
{
    const __m256i zero = _mm256_setzero_si256();
    const __m256i vt = _mm256_set1_epi16(static_cast<short>(d));
    const __m256i vs = _mm256_set1_epi16(static_cast<short>(256 - d));
    size_t i = 0;
    for (; i + 32 <= n; i += 32) {
        const __m256i sv = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + i));
        const __m256i tv = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(t + i));
        const __m256i lo = _mm256_srli_epi16(_mm256_add_epi16(_mm256_mullo_epi16(_mm256_unpacklo_epi8(sv, zero), vs),
                                                              _mm256_mullo_epi16(_mm256_unpacklo_epi8(tv, zero), vt)),
                                             8);
        const __m256i hi = _mm256_srli_epi16(_mm256_add_epi16(_mm256_mullo_epi16(_mm256_unpackhi_epi8(sv, zero), vs),
                                                              _mm256_mullo_epi16(_mm256_unpackhi_epi8(tv, zero), vt)),
                                             8);
        // unpack and pack work within each 128-bit half, so the order holds.
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(t + i), _mm256_packus_epi16(lo, hi));
    }
    return i;
}

// 16 pixels (48 bytes) at a time: the 16 anti values become 16-bit
// weights, spread over the pixels' three bytes by byte shuffles.
__attribute__((target("ssse3"))) size_t blend_anti_ssse3(const uint8_t* s, uint8_t* t, const uint8_t* v, size_t pixels,
                                                         int add, bool keep_full)
{
    const __m128i zero = _mm_setzero_si128();
    const __m128i full = _mm_set1_epi16(256);
    const __m128i added = _mm_set1_epi16(static_cast<short>(add));
    const __m128i limit = _mm_set1_epi16(keep_full ? 254 : 255);
    // Word k of the output takes word (k / 3) of the weights, for outputs
    // 0..7, 8..15 and 16..23 of eight pixels.
    const __m128i spread[3] = {
        _mm_setr_epi8(0, 1, 0, 1, 0, 1, 2, 3, 2, 3, 2, 3, 4, 5, 4, 5),
        _mm_setr_epi8(4, 5, 6, 7, 6, 7, 6, 7, 8, 9, 8, 9, 8, 9, 10, 11),
        _mm_setr_epi8(10, 11, 10, 11, 12, 13, 12, 13, 12, 13, 14, 15, 14, 15, 14, 15),
    };
    size_t p = 0;
    for (; p + 16 <= pixels; p += 16) {
        const __m128i values = _mm_loadu_si128(reinterpret_cast<const __m128i*>(v + p));
        __m128i weights[2];
        for (int half = 0; half < 2; ++half) {
            const __m128i value = half == 0 ? _mm_unpacklo_epi8(values, zero) : _mm_unpackhi_epi8(values, zero);
            const __m128i sum = _mm_add_epi16(value, added);
            // keep_full: v == 255 (sum == v, over 254); else sum over 255.
            const __m128i keep = _mm_cmpgt_epi16(sum, limit);
            weights[half] = _mm_or_si128(_mm_and_si128(keep, full), _mm_andnot_si128(keep, sum));
        }
        const size_t at = p * 3;
        for (int k = 0; k < 3; ++k) {
            const __m128i sv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + at + k * 16));
            const __m128i tv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(t + at + k * 16));
            // Bytes 16k .. 16k+15 are words 8(2k) .. of the 48 weights.
            const int first = 2 * k, second = 2 * k + 1;
            const __m128i wlo = _mm_shuffle_epi8(weights[first / 3], spread[first % 3]);
            const __m128i whi = _mm_shuffle_epi8(weights[second / 3], spread[second % 3]);
            const __m128i lo =
                _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(tv, zero), wlo),
                                             _mm_mullo_epi16(_mm_unpacklo_epi8(sv, zero), _mm_sub_epi16(full, wlo))),
                               8);
            const __m128i hi =
                _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(tv, zero), whi),
                                             _mm_mullo_epi16(_mm_unpackhi_epi8(sv, zero), _mm_sub_epi16(full, whi))),
                               8);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(t + at + k * 16), _mm_packus_epi16(lo, hi));
        }
    }
    return p;
}

const bool has_avx2 = __builtin_cpu_supports("avx2");
const bool has_ssse3 = __builtin_cpu_supports("ssse3");
#endif

}  // namespace

void blend_row_anti(const uint8_t* s, uint8_t* t, const uint8_t* v, size_t pixels, int add, bool keep_full)
{
    size_t p = 0;
#if R72_X86
    if (has_ssse3) p = blend_anti_ssse3(s, t, v, pixels, add, keep_full);
#endif
    for (; p < pixels; ++p) {
        const int sum = v[p] + add;
        const int w = (keep_full ? v[p] == 255 : sum > 255) ? 256 : sum;
        for (int c = 0; c < 3; ++c)
            t[p * 3 + c] = static_cast<uint8_t>((t[p * 3 + c] * w + s[p * 3 + c] * (256 - w)) >> 8);
    }
}

void blend_row_constant(const uint8_t* s, uint8_t* t, size_t n, int d)
{
    const uint16_t wt = static_cast<uint16_t>(d);
    const uint16_t ws = static_cast<uint16_t>(256 - d);
    size_t i = 0;
#if R72_X86
    if (has_avx2) i = blend_constant_avx2(s, t, n, d);
#endif
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    const __m128i vt = _mm_set1_epi16(static_cast<short>(wt));
    const __m128i vs = _mm_set1_epi16(static_cast<short>(ws));
    for (; i + 16 <= n; i += 16) {
        const __m128i sv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i));
        const __m128i tv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(t + i));
        const __m128i lo = _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(sv, zero), vs),
                                                        _mm_mullo_epi16(_mm_unpacklo_epi8(tv, zero), vt)),
                                          8);
        const __m128i hi = _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(sv, zero), vs),
                                                        _mm_mullo_epi16(_mm_unpackhi_epi8(tv, zero), vt)),
                                          8);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(t + i), _mm_packus_epi16(lo, hi));
    }
#endif
    for (; i < n; ++i) t[i] = static_cast<uint8_t>((s[i] * ws + t[i] * wt) >> 8);
}

void blend_row_weighted(const uint8_t* s, uint8_t* t, const uint16_t* w, size_t n)
{
    size_t i = 0;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    const __m128i full = _mm_set1_epi16(256);
    for (; i + 16 <= n; i += 16) {
        const __m128i sv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i));
        const __m128i tv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(t + i));
        const __m128i wlo = _mm_loadu_si128(reinterpret_cast<const __m128i*>(w + i));
        const __m128i whi = _mm_loadu_si128(reinterpret_cast<const __m128i*>(w + i + 8));
        const __m128i lo =
            _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(tv, zero), wlo),
                                         _mm_mullo_epi16(_mm_unpacklo_epi8(sv, zero), _mm_sub_epi16(full, wlo))),
                           8);
        const __m128i hi =
            _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(tv, zero), whi),
                                         _mm_mullo_epi16(_mm_unpackhi_epi8(sv, zero), _mm_sub_epi16(full, whi))),
                           8);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(t + i), _mm_packus_epi16(lo, hi));
    }
#endif
    for (; i < n; ++i) t[i] = static_cast<uint8_t>((t[i] * w[i] + s[i] * (256 - w[i])) >> 8);
}

}  // namespace r72
