#include "graphics/fade_blend.h"

#include <algorithm>

#include "graphics/copy_blend.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define R72_X86 1
#endif

namespace r72 {

// The vector paths compute both table entries in 16-bit lanes:
// i * F + 127 is at most 255 * 255 + 127 and i * (256 - F) + 127 at most
// 255 * 256 + 127, both below 65536, so an unsigned lane holds them and
// the shift by 8 gives the table entry exactly. Even and odd bytes of a
// lane are done apart (the odd ones keep their entry in the high byte by a
// mask instead of a shift), and the two entries add up to at most 255, so
// no lane carries into its neighbour. The compiler does not turn the table
// lookups into vector code, hence the intrinsics.

namespace {

#if R72_X86

inline __m128i entries_sse(__m128i bytes, __m128i weight)
{
    const __m128i low = _mm_set1_epi16(0x00FF);
    const __m128i high = _mm_set1_epi16(static_cast<short>(0xFF00));
    const __m128i round = _mm_set1_epi16(127);
    const __m128i even = _mm_and_si128(bytes, low);
    const __m128i odd = _mm_srli_epi16(bytes, 8);
    const __m128i even_part = _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(even, weight), round), 8);
    const __m128i odd_part = _mm_and_si128(_mm_add_epi16(_mm_mullo_epi16(odd, weight), round), high);
    return _mm_or_si128(even_part, odd_part);
}

size_t cross_fade_sse(const uint8_t* n, const uint8_t* o, uint8_t* out, size_t count, int f)
{
    const __m128i wn = _mm_set1_epi16(static_cast<short>(f));
    const __m128i wo = _mm_set1_epi16(static_cast<short>(256 - f));
    size_t i = 0;
    for (; i + 16 <= count; i += 16) {
        const __m128i nv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(n + i));
        const __m128i ov = _mm_loadu_si128(reinterpret_cast<const __m128i*>(o + i));
        const __m128i sum = _mm_add_epi16(entries_sse(nv, wn), entries_sse(ov, wo));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), sum);
    }
    return i;
}

__attribute__((target("avx2"))) inline __m256i entries_avx2(__m256i bytes, __m256i weight)
{
    const __m256i low = _mm256_set1_epi16(0x00FF);
    const __m256i high = _mm256_set1_epi16(static_cast<short>(0xFF00));
    const __m256i round = _mm256_set1_epi16(127);
    const __m256i even = _mm256_and_si256(bytes, low);
    const __m256i odd = _mm256_srli_epi16(bytes, 8);
    const __m256i even_part = _mm256_srli_epi16(_mm256_add_epi16(_mm256_mullo_epi16(even, weight), round), 8);
    const __m256i odd_part = _mm256_and_si256(_mm256_add_epi16(_mm256_mullo_epi16(odd, weight), round), high);
    return _mm256_or_si256(even_part, odd_part);
}

__attribute__((target("avx2"))) size_t cross_fade_avx2(const uint8_t* n, const uint8_t* o, uint8_t* out, size_t count,
                                                       int f)
{
    const __m256i wn = _mm256_set1_epi16(static_cast<short>(f));
    const __m256i wo = _mm256_set1_epi16(static_cast<short>(256 - f));
    size_t i = 0;
    for (; i + 32 <= count; i += 32) {
        const __m256i nv = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(n + i));
        const __m256i ov = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(o + i));
        const __m256i sum = _mm256_add_epi16(entries_avx2(nv, wn), entries_avx2(ov, wo));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i), sum);
    }
    return i;
}

#endif

}  // namespace

CrossFadeTables cross_fade_tables(int weight)
{
    CrossFadeTables tables;
    for (int i = 0; i < 256; ++i) {
        tables.new_part[i] = static_cast<uint8_t>((127 + i * weight) >> 8);
        tables.old_part[i] = static_cast<uint8_t>((127 + i * (256 - weight)) >> 8);
    }
    return tables;
}

void cross_fade_row_tables(const CrossFadeTables& tables, const uint8_t* new_bytes, const uint8_t* old_bytes,
                           uint8_t* out, size_t n)
{
    for (size_t i = 0; i < n; ++i)
        out[i] = static_cast<uint8_t>(tables.new_part[new_bytes[i]] + tables.old_part[old_bytes[i]]);
}

void cross_fade_row(const uint8_t* new_bytes, const uint8_t* old_bytes, uint8_t* out, size_t n, int weight)
{
    size_t done = 0;
#if R72_X86
    const BlendIsa isa = blend_isa_active();
    if (isa >= BlendIsa::avx2) done = cross_fade_avx2(new_bytes, old_bytes, out, n, weight);
    // The 128-bit path also takes what is left after the 256-bit blocks.
    if (isa >= BlendIsa::sse) done += cross_fade_sse(new_bytes + done, old_bytes + done, out + done, n - done, weight);
#endif
    // The tail (and rows on processors without vectors) byte by byte, with
    // the same arithmetic as the tables.
    for (size_t i = done; i < n; ++i)
        out[i] =
            static_cast<uint8_t>(((127 + new_bytes[i] * weight) >> 8) + ((127 + old_bytes[i] * (256 - weight)) >> 8));
}

// Saturating byte adds and subtracts, 16 bytes at a time (the compiler
// leaves the plain loops scalar).
void fade_row_raise(uint8_t* bytes, size_t n, int amount)
{
    amount = std::clamp(amount, 0, 255);
    size_t i = 0;
#if R72_X86
    if (blend_isa_active() >= BlendIsa::sse) {
        const __m128i add = _mm_set1_epi8(static_cast<char>(amount));
        for (; i + 16 <= n; i += 16) {
            __m128i* p = reinterpret_cast<__m128i*>(bytes + i);
            _mm_storeu_si128(p, _mm_adds_epu8(_mm_loadu_si128(p), add));
        }
    }
#endif
    for (; i < n; ++i) bytes[i] = static_cast<uint8_t>(std::min(255, bytes[i] + amount));
}

void fade_row_lower(uint8_t* bytes, size_t n, int amount)
{
    amount = std::clamp(amount, 0, 255);
    size_t i = 0;
#if R72_X86
    if (blend_isa_active() >= BlendIsa::sse) {
        const __m128i sub = _mm_set1_epi8(static_cast<char>(amount));
        for (; i + 16 <= n; i += 16) {
            __m128i* p = reinterpret_cast<__m128i*>(bytes + i);
            _mm_storeu_si128(p, _mm_subs_epu8(_mm_loadu_si128(p), sub));
        }
    }
#endif
    for (; i < n; ++i) bytes[i] = static_cast<uint8_t>(std::max(0, bytes[i] - amount));
}

}  // namespace r72
