// The anti blend of 64 bytes of 3-byte pixels in one AVX-512 register,
// shared by the 24-bit rows and the 8-bit rows expanded in registers.
#pragma once

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>

#include <cstdint>

#include "graphics/byte_pixels.h"

#define R72_AVX512 __attribute__((target("avx512f,avx512bw,avx512vbmi,bmi2")))

namespace r72 {

// t = (t * w + s * (256 - w)) >> 8 per byte, w = v + add from the pixel's
// anti value v, except that w is 256 (t kept) where v exceeds `limit`.
// `NoAdd` is the case add = 0, where w may be 0.
//
// One byte multiply-add per byte: with t and s moved to signed bytes (t -
// 128, s - 128) and the weight pair (w, 256 - w) as unsigned bytes, the
// 16-bit sum is t * w + s * (256 - w) - 32768, which lies in -32768..32512
// and so never saturates; its high byte, sign bit flipped, is the result
// (the blend about 10% faster than by 16-bit multiplies on 256-bit lanes).
// The pair only fits bytes for w of 1..255: w = 256 keeps t and w = 0 (a
// zero anti value without anything added) takes s, both by masked moves.
// The high bytes of the 16-bit sums of the unpacked low and high halves
// of each 128-bit lane, back in the bytes' own order: one two-table byte
// permute in place of two shifts and a pack (the blend about 8% faster).
struct AntiSumBytes {
    alignas(64) uint8_t index[64];
};

constexpr AntiSumBytes make_anti_sum_bytes()
{
    AntiSumBytes a{};
    for (int lane = 0; lane < 4; ++lane)
        for (int j = 0; j < 16; ++j)
            a.index[16 * lane + j] = static_cast<uint8_t>((j < 8 ? 0 : 64) + 16 * lane + 2 * (j % 8) + 1);
    return a;
}

inline constexpr AntiSumBytes anti_sum_bytes = make_anti_sum_bytes();

struct AntiLanes {
    __m512i added;
    __m512i limit;
};

R72_AVX512 inline AntiLanes anti_lanes(int add, int limit)
{
    return {_mm512_set1_epi8(static_cast<char>(add)), _mm512_set1_epi8(static_cast<char>(limit))};
}

// Vector k of a block of 64 pixels: `values` holds the block's 64 anti
// values, `s` and `t` bytes 64k .. 64k+63 of its pixels.
template <bool NoAdd, int k>
R72_AVX512 inline __m512i anti_blend_vector(const AntiLanes& lanes, __m512i values, __m512i s, __m512i t)
{
    // (The zero-masking permute only because GCC 12 warns about the plain one.)
    const __m512i v = _mm512_maskz_permutexvar_epi8(~__mmask64{0}, _mm512_load_si512(byte_pixels.pixel[k]), values);
    const __m512i w = NoAdd ? v : _mm512_add_epi8(v, lanes.added);
    const __m512i inverse = _mm512_sub_epi8(_mm512_setzero_si512(), w);
    const __m512i sign = _mm512_set1_epi8(static_cast<char>(0x80));
    const __m512i ts = _mm512_xor_si512(t, sign);
    const __m512i ss = _mm512_xor_si512(s, sign);
    const __m512i low = _mm512_maddubs_epi16(_mm512_unpacklo_epi8(w, inverse), _mm512_unpacklo_epi8(ts, ss));
    const __m512i high = _mm512_maddubs_epi16(_mm512_unpackhi_epi8(w, inverse), _mm512_unpackhi_epi8(ts, ss));
    const __m512i mixed = _mm512_xor_si512(
        _mm512_permutex2var_epi8(low, _mm512_load_si512(anti_sum_bytes.index), high), sign);
    const __m512i kept = _mm512_mask_mov_epi8(mixed, _mm512_cmpgt_epu8_mask(v, lanes.limit), t);
    if (!NoAdd) return kept;
    return _mm512_mask_mov_epi8(kept, _mm512_cmpeq_epi8_mask(v, _mm512_setzero_si512()), s);
}

// The weight pairs of a whole block by two-table byte permutes. Byte 2j of
// a pair vector takes weight w of its pixel from table `a`, byte 2j + 1 the
// inverse 256 - w from table `b` (64 + the pixel), in the order the low and
// the high unpacks of vector k of the block lay out the data bytes: two
// permutes per vector in place of a spread, a negation and two unpacks.
struct AntiPairBytes {
    alignas(64) uint8_t low[3][64];
    alignas(64) uint8_t high[3][64];
};

constexpr AntiPairBytes make_anti_pair_bytes()
{
    AntiPairBytes a{};
    for (int k = 0; k < 3; ++k)
        for (int lane = 0; lane < 4; ++lane)
            for (int j = 0; j < 8; ++j) {
                const int low = (64 * k + 16 * lane + j) / 3, high = (64 * k + 16 * lane + j + 8) / 3;
                a.low[k][16 * lane + 2 * j] = static_cast<uint8_t>(low);
                a.low[k][16 * lane + 2 * j + 1] = static_cast<uint8_t>(64 + low);
                a.high[k][16 * lane + 2 * j] = static_cast<uint8_t>(high);
                a.high[k][16 * lane + 2 * j + 1] = static_cast<uint8_t>(64 + high);
            }
    return a;
}

inline constexpr AntiPairBytes anti_pair_bytes = make_anti_pair_bytes();

// Vector k of a block of 64 pixels whose weights w (table `a`, w of 1..255)
// and 256 - w (table `b`) all fit bytes: t = (t * w + s * (256 - w)) >> 8
// per byte, by the multiply-add of anti_blend_vector without its two
// compares and masked moves.
template <int k>
R72_AVX512 inline __m512i anti_blend_pairs(__m512i a, __m512i b, __m512i s, __m512i t)
{
    const __m512i low_pairs = _mm512_permutex2var_epi8(a, _mm512_load_si512(anti_pair_bytes.low[k]), b);
    const __m512i high_pairs = _mm512_permutex2var_epi8(a, _mm512_load_si512(anti_pair_bytes.high[k]), b);
    const __m512i sign = _mm512_set1_epi8(static_cast<char>(0x80));
    const __m512i ts = _mm512_xor_si512(t, sign);
    const __m512i ss = _mm512_xor_si512(s, sign);
    const __m512i low = _mm512_maddubs_epi16(low_pairs, _mm512_unpacklo_epi8(ts, ss));
    const __m512i high = _mm512_maddubs_epi16(high_pairs, _mm512_unpackhi_epi8(ts, ss));
    return _mm512_xor_si512(_mm512_permutex2var_epi8(low, _mm512_load_si512(anti_sum_bytes.index), high), sign);
}

// The bytes of vector k of a block over which a mask of its 64 pixels
// spreads: bits 3i .. 3i + 2 of the vector's first whole pixel i set where
// its pixel bit is (one bit deposit, the multiply by 7 filling each 3), and
// the head of a pixel begun in the vector before.
template <int k>
R72_AVX512 inline uint64_t anti_pixel_bytes(uint64_t pixels)
{
    constexpr int first = 64 * k / 3, from = 64 * k % 3;
    constexpr uint64_t every_third = [] {
        uint64_t m = 0;
        for (int b = (3 - from) % 3; b < 64; b += 3) m |= uint64_t{1} << b;
        return m;
    }();
    const uint64_t head = from == 0 ? 0 : ((pixels >> first) & 1) * ((uint64_t{1} << (3 - from)) - 1);
    return _pdep_u64(pixels >> (first + (from != 0)), every_third) * 7 | head;
}

// Whether every pixel of a block keeps t: the `inside` pixels of anti
// values `values`. Text leaves most of its line as it was (anti value
// 255), so most blocks of a text line need neither loads nor stores.
R72_AVX512 inline bool anti_keeps_all(const AntiLanes& lanes, __m512i values, __mmask64 inside)
{
    return (_mm512_cmpgt_epu8_mask(values, lanes.limit) & inside) == inside;
}

}  // namespace r72

#endif
