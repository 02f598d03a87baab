#pragma once

// (a * wa + b * wb) >> 8 for sixteen bytes, in 16-bit lanes: with
// wa + wb = 256 a lane's sum stays below 65536, so nothing overflows.
// Shared by the constant blend of copies and the mask wipe's frames.

#if defined(__SSE2__)
#include <emmintrin.h>

namespace r72 {

inline __m128i blend_bytes_sse2(__m128i a, __m128i b, __m128i wa, __m128i wb)
{
    const __m128i zero = _mm_setzero_si128();
    const __m128i low = _mm_srli_epi16(
        _mm_add_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(a, zero), wa), _mm_mullo_epi16(_mm_unpacklo_epi8(b, zero), wb)),
        8);
    const __m128i high = _mm_srli_epi16(
        _mm_add_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(a, zero), wa), _mm_mullo_epi16(_mm_unpackhi_epi8(b, zero), wb)),
        8);
    return _mm_packus_epi16(low, high);
}

}  // namespace r72
#endif
