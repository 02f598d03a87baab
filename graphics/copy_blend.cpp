#include "graphics/copy_blend.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace r72 {

// Both sums stay below 65536 (at most 255 * 256), so 16-bit lanes hold
// them exactly and the shift gives the same byte as the scalar formula.

void blend_row_constant(const uint8_t* s, uint8_t* t, size_t n, int d)
{
    const uint16_t wt = static_cast<uint16_t>(d);
    const uint16_t ws = static_cast<uint16_t>(256 - d);
    size_t i = 0;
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
    for (; i < n; ++i)
        t[i] = static_cast<uint8_t>((s[i] * ws + t[i] * wt) >> 8);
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
    for (; i < n; ++i)
        t[i] = static_cast<uint8_t>((t[i] * w[i] + s[i] * (256 - w[i])) >> 8);
}

}  // namespace r72
