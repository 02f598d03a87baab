// The anti blend of 64 bytes of 3-byte pixels in one AVX-512 register,
// shared by the 24-bit rows and the 8-bit rows expanded in registers.
#pragma once

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>

#include <cstdint>

#include "graphics/byte_pixels.h"

#define R72_AVX512 __attribute__((target("avx512f,avx512bw,avx512vbmi")))

namespace r72 {

// t = (t * w + s * (256 - w)) >> 8 per byte, w = v + add from the pixel's
// anti value v, except that w is 256 (t kept) where v exceeds `limit`.
// `NoAdd` is the case add = 0, where w may be 0.
//
// One byte multiply-add per byte: with t and s moved to signed bytes (t -
// 128, s - 128) and the weight pair (w, 256 - w) as unsigned bytes, the
// 16-bit sum is t * w + s * (256 - w) - 32768, which lies in -32768..32512
// and so never saturates; its high byte, sign bit flipped, is the result.
// The pair only fits bytes for w of 1..255: w = 256 keeps t and w = 0 (a
// zero anti value without anything added) takes s, both by masked moves.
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
    const __m512i mixed =
        _mm512_xor_si512(_mm512_packs_epi16(_mm512_srai_epi16(low, 8), _mm512_srai_epi16(high, 8)), sign);
    const __m512i kept = _mm512_mask_mov_epi8(mixed, _mm512_cmpgt_epu8_mask(v, lanes.limit), t);
    if (!NoAdd) return kept;
    return _mm512_mask_mov_epi8(kept, _mm512_cmpeq_epi8_mask(v, _mm512_setzero_si512()), s);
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
