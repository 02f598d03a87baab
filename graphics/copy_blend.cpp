#include "graphics/copy_blend.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "graphics/anti_lanes.h"
#include "graphics/byte_blend_sse.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define R72_X86 1
#endif

namespace r72 {

// Every blend is (t * w + s * (256 - w)) >> 8 with a weight w of 0..256.
// The sums stay below 65536 (at most 255 * 256), so 16-bit lanes hold them
// exactly and the shift gives the same byte as the scalar formula.
//
// The 256-bit constant blend uses the same sum written as s + ((t - s) * w) >> 8
// (an arithmetic shift, so rounding down): (t - s) << 7 and 2w both fit a
// signed 16-bit lane, and the high half of their product is exactly
// ((t - s) * w) >> 8. Even and odd bytes of a 16-bit lane are blended
// apart and added back into the source lane, which needs no byte shuffles.

namespace {

BlendIsa detect_isa()
{
#if R72_X86
    __builtin_cpu_init();
    if (__builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
        __builtin_cpu_supports("avx512vbmi") && __builtin_cpu_supports("bmi2"))
        return BlendIsa::avx512;
    if (__builtin_cpu_supports("avx2")) return BlendIsa::avx2;
    if (__builtin_cpu_supports("ssse3")) return BlendIsa::sse;
#endif
    return BlendIsa::scalar;
}

const BlendIsa best_isa = detect_isa();
BlendIsa active_isa = best_isa;

bool use(BlendIsa isa)
{
    return active_isa >= isa;
}

#if R72_X86

// 32 bytes of t blended with s: `even` and `odd` hold 2w for the low and
// the high byte of each 16-bit lane.
__attribute__((target("avx2"))) inline __m256i blend_lanes_avx2(__m256i s, __m256i t, __m256i even, __m256i odd)
{
    const __m256i low = _mm256_set1_epi16(0x00FF);
    const __m256i d_even = _mm256_sub_epi16(_mm256_and_si256(t, low), _mm256_and_si256(s, low));
    const __m256i d_odd = _mm256_sub_epi16(_mm256_srli_epi16(t, 8), _mm256_srli_epi16(s, 8));
    const __m256i m_even = _mm256_mulhi_epi16(_mm256_slli_epi16(d_even, 7), even);
    const __m256i m_odd = _mm256_mulhi_epi16(_mm256_slli_epi16(d_odd, 7), odd);
    // s + m_even stays inside the low byte (the result is 0..255), so no
    // borrow reaches the high byte before m_odd is added there.
    return _mm256_add_epi16(_mm256_add_epi16(s, m_even), _mm256_slli_epi16(m_odd, 8));
}

__attribute__((target("avx2"))) size_t blend_constant_avx2(const uint8_t* s, uint8_t* t, size_t n, int d)
{
    const __m256i w = _mm256_set1_epi16(static_cast<short>(2 * d));
    size_t i = 0;
    for (; i + 32 <= n; i += 32) {
        const __m256i sv = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + i));
        const __m256i tv = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(t + i));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(t + i), blend_lanes_avx2(sv, tv, w, w));
    }
    return i;
}

// The anti blend of 32 pixels (96 bytes, three vectors) per step, in the
// multiply-add form of the 512-bit path (see anti_lanes.h): with t and s
// moved to signed bytes and the weight pair (w, 256 - w) as unsigned bytes
// the 16-bit sum is t * w + s * (256 - w) - 32768, never saturating; its
// high byte, sign bit flipped, is the result. w = 256 (t kept) and w = 0
// (s taken) are blends. Each 16-byte lane of vector k covers at most six
// pixels, all in one half of the block's 32 anti values: the half is
// broadcast to both lanes (or the values taken as they are, for vector 1)
// and one byte shuffle gives each byte its pixel's value. (Against 16-bit
// multiplies, on AVX2: a whole page as fast, 11% fewer instructions; a text
// line's, mostly kept blocks skipped, about 1.45 times as fast.)
struct AntiSpread {
    alignas(32) uint8_t bytes[3][32];
};

constexpr AntiSpread make_anti_spread()
{
    AntiSpread spread{};
    for (int k = 0; k < 3; ++k)
        for (int j = 0; j < 32; ++j) {
            const int pixel = (32 * k + j) / 3;
            spread.bytes[k][j] = static_cast<uint8_t>(pixel % 16);
        }
    return spread;
}

constexpr AntiSpread anti_spread = make_anti_spread();

// Vector k of a block: `half` holds the anti values its lanes draw from.
// Without `Special` the block has no pixel that keeps t or takes s whole
// (weights 256 and 0), and its weights all fit byte pairs as they are.
template <bool NoAdd, bool Special, int k>
__attribute__((target("avx2"))) inline void blend_anti_madd_avx2(const uint8_t* in, uint8_t* out, __m256i half,
                                                                 __m256i added, __m256i limit)
{
    const __m256i v =
        _mm256_shuffle_epi8(half, _mm256_load_si256(reinterpret_cast<const __m256i*>(anti_spread.bytes[k])));
    const __m256i w = NoAdd ? v : _mm256_add_epi8(v, added);
    const __m256i inverse = _mm256_sub_epi8(_mm256_setzero_si256(), w);
    const __m256i sign = _mm256_set1_epi8(static_cast<char>(0x80));
    const __m256i s = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in + 32 * k));
    const __m256i t = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(out + 32 * k));
    const __m256i ts = _mm256_xor_si256(t, sign);
    const __m256i ss = _mm256_xor_si256(s, sign);
    const __m256i low = _mm256_maddubs_epi16(_mm256_unpacklo_epi8(w, inverse), _mm256_unpacklo_epi8(ts, ss));
    const __m256i high = _mm256_maddubs_epi16(_mm256_unpackhi_epi8(w, inverse), _mm256_unpackhi_epi8(ts, ss));
    const __m256i mixed =
        _mm256_xor_si256(_mm256_packus_epi16(_mm256_srli_epi16(low, 8), _mm256_srli_epi16(high, 8)), sign);
    if (!Special) {
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + 32 * k), mixed);
        return;
    }
    // v > limit keeps t: min(v, limit) differs from v.
    const __m256i blended = _mm256_cmpeq_epi8(_mm256_min_epu8(v, limit), v);
    __m256i result = _mm256_blendv_epi8(t, mixed, blended);
    if (NoAdd) result = _mm256_blendv_epi8(result, s, _mm256_cmpeq_epi8(v, _mm256_setzero_si256()));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + 32 * k), result);
}

// Whole blocks of 32 pixels; returns the pixels done. A block whose every
// pixel keeps t needs neither loads nor stores of pixels (most blocks of a
// text line).
template <bool NoAdd>
__attribute__((target("avx2"))) size_t blend_anti_avx2(const uint8_t* s, uint8_t* t, const uint8_t* v, size_t pixels,
                                                       int add, int limit_value)
{
    const __m256i added = _mm256_set1_epi8(static_cast<char>(add));
    const __m256i limit = _mm256_set1_epi8(static_cast<char>(limit_value));
    size_t p = 0;
    for (; p + 32 <= pixels; p += 32) {
        const __m256i values = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(v + p));
        const uint32_t blended =
            static_cast<uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(_mm256_min_epu8(values, limit), values)));
        if (blended == 0) continue;
        const uint8_t* in = s + p * 3;
        uint8_t* out = t + p * 3;
        const __m256i low = _mm256_permute2x128_si256(values, values, 0x00);
        const __m256i high = _mm256_permute2x128_si256(values, values, 0x11);
        // Blocks with neither kept nor weight-0 pixels skip the two
        // compares and blends per vector (a 640 x 480 page 1.15 times as
        // fast, its blocks with such pixels being the fewer).
        const bool zeros = NoAdd && _mm256_movemask_epi8(_mm256_cmpeq_epi8(values, _mm256_setzero_si256())) != 0;
        if (blended == ~uint32_t{0} && !zeros) {
            blend_anti_madd_avx2<NoAdd, false, 0>(in, out, low, added, limit);
            blend_anti_madd_avx2<NoAdd, false, 1>(in, out, values, added, limit);
            blend_anti_madd_avx2<NoAdd, false, 2>(in, out, high, added, limit);
        } else {
            blend_anti_madd_avx2<NoAdd, true, 0>(in, out, low, added, limit);
            blend_anti_madd_avx2<NoAdd, true, 1>(in, out, values, added, limit);
            blend_anti_madd_avx2<NoAdd, true, 2>(in, out, high, added, limit);
        }
    }
    return p;
}

// The last 1 to 31 pixels of a row as one block, through a scratch copy
// padded to 32 pixels: cheaper than the narrower paths.
template <bool NoAdd>
__attribute__((target("avx2"))) void blend_anti_tail_avx2(const uint8_t* s, uint8_t* t, const uint8_t* v,
                                                          size_t pixels, int add, int limit)
{
    alignas(32) std::array<uint8_t, 96> s_block{}, t_block{};
    alignas(32) std::array<uint8_t, 32> v_block{};
    std::memcpy(s_block.data(), s, pixels * 3);
    std::memcpy(t_block.data(), t, pixels * 3);
    std::memcpy(v_block.data(), v, pixels);
    blend_anti_avx2<NoAdd>(s_block.data(), t_block.data(), v_block.data(), 32, add, limit);
    std::memcpy(t, t_block.data(), pixels * 3);
}

template <bool NoAdd>
__attribute__((target("avx2"))) void blend_row_anti_avx2(const uint8_t* s, uint8_t* t, const uint8_t* v,
                                                         size_t pixels, int add, int limit)
{
    const size_t p = blend_anti_avx2<NoAdd>(s, t, v, pixels, add, limit);
    if (p < pixels) blend_anti_tail_avx2<NoAdd>(s + p * 3, t + p * 3, v + p, pixels - p, add, limit);
}

// The last 1 to 31 bytes of a constant blend, the same way.
__attribute__((target("avx2"))) void blend_constant_tail_avx2(const uint8_t* s, uint8_t* t, size_t n, int d)
{
    alignas(32) std::array<uint8_t, 32> s_block{}, t_block{};
    std::memcpy(s_block.data(), s, n);
    std::memcpy(t_block.data(), t, n);
    blend_constant_avx2(s_block.data(), t_block.data(), 32, d);
    std::memcpy(t, t_block.data(), n);
}

// Eight keyed pixels at a time: their colours gathered from the palette
// row, packed to 24 bytes and blended into the 32 bytes at t under a mask
// that keeps the key's pixels and the 8 bytes past the block (written back
// as they were). So a row needs 11 pixels left for a block.
__attribute__((target("avx2"))) size_t keyed_row_24_avx2(const uint8_t* in, uint8_t* t, const uint32_t* bgr0,
                                                         int key, size_t n)
{
    // Bytes 0-2 of each dword, four dwords to 12 bytes per 128-bit lane.
    const __m256i pack = _mm256_setr_epi8(0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, -1, -1, -1, -1, 0, 1, 2, 4, 5, 6,
                                          8, 9, 10, 12, 13, 14, -1, -1, -1, -1);
    // The two 12-byte halves together, then the zeroed dword 3 twice.
    const __m256i join = _mm256_setr_epi32(0, 1, 2, 4, 5, 6, 3, 3);
    const __m256i keys = _mm256_set1_epi32(key);
    size_t x = 0;
    for (; x + 11 <= n; x += 8) {
        const __m256i index = _mm256_cvtepu8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(in + x)));
        const __m256i colour = _mm256_i32gather_epi32(reinterpret_cast<const int*>(bgr0), index, 4);
        const __m256i write = _mm256_xor_si256(_mm256_cmpeq_epi32(index, keys), _mm256_set1_epi32(-1));
        const __m256i bytes = _mm256_permutevar8x32_epi32(_mm256_shuffle_epi8(colour, pack), join);
        const __m256i mask = _mm256_permutevar8x32_epi32(_mm256_shuffle_epi8(write, pack), join);
        uint8_t* out = t + x * 3;
        const __m256i old = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(out));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out), _mm256_blendv_epi8(old, bytes, mask));
    }
    return x;
}

// The last 1 to 63 pixels of a row, by masked loads and stores.
template <bool NoAdd>
R72_AVX512 void blend_anti_tail_avx512(const uint8_t* in, uint8_t* out, const uint8_t* v, int64_t left,
                                       const AntiLanes& lanes)
{
    const __m512i values = _mm512_maskz_loadu_epi8(first_bytes(left), v);
    if (anti_keeps_all(lanes, values, first_bytes(left))) return;
    const __mmask64 m0 = first_bytes(left * 3), m1 = first_bytes(left * 3 - 64), m2 = first_bytes(left * 3 - 128);
    const __m512i s0 = _mm512_maskz_loadu_epi8(m0, in), s1 = _mm512_maskz_loadu_epi8(m1, in + 64),
                  s2 = _mm512_maskz_loadu_epi8(m2, in + 128);
    const __m512i t0 = _mm512_maskz_loadu_epi8(m0, out), t1 = _mm512_maskz_loadu_epi8(m1, out + 64),
                  t2 = _mm512_maskz_loadu_epi8(m2, out + 128);
    _mm512_mask_storeu_epi8(out, m0, anti_blend_vector<NoAdd, 0>(lanes, values, s0, t0));
    _mm512_mask_storeu_epi8(out + 64, m1, anti_blend_vector<NoAdd, 1>(lanes, values, s1, t1));
    _mm512_mask_storeu_epi8(out + 128, m2, anti_blend_vector<NoAdd, 2>(lanes, values, s2, t2));
}

// A whole block with the compares and masked moves of anti_blend_vector,
// for blocks with pixels whose weight is 0 (s taken).
template <bool NoAdd>
R72_AVX512 inline void blend_anti_block_exact(const uint8_t* in, uint8_t* out, __m512i values, const AntiLanes& lanes)
{
    const __m512i s0 = _mm512_loadu_si512(in), s1 = _mm512_loadu_si512(in + 64), s2 = _mm512_loadu_si512(in + 128);
    const __m512i t0 = _mm512_loadu_si512(out), t1 = _mm512_loadu_si512(out + 64), t2 = _mm512_loadu_si512(out + 128);
    _mm512_storeu_si512(out, anti_blend_vector<NoAdd, 0>(lanes, values, s0, t0));
    _mm512_storeu_si512(out + 64, anti_blend_vector<NoAdd, 1>(lanes, values, s1, t1));
    _mm512_storeu_si512(out + 128, anti_blend_vector<NoAdd, 2>(lanes, values, s2, t2));
}

// Vector k of a block whose every weight fits a byte pair, except at the
// `keep` pixels, which are left unwritten (masked store) when there are any.
template <int k>
R72_AVX512 inline void blend_anti_pairs_vector(const uint8_t* in, uint8_t* out, __m512i a, __m512i b, uint64_t keep)
{
    const __m512i mixed =
        anti_blend_pairs<k>(a, b, _mm512_loadu_si512(in + 64 * k), _mm512_loadu_si512(out + 64 * k));
    if (keep == 0)
        _mm512_storeu_si512(out + 64 * k, mixed);
    else
        _mm512_mask_storeu_epi8(out + 64 * k, ~anti_pixel_bytes<k>(keep), mixed);
}

// 64 pixels (three vectors) per step with one byte multiply-add per byte.
// Whole blocks load and store unmasked (the 640 x 480 copy 1.15 times as
// fast as with masks on every block); only the row's last block is masked.
// A block without weight-0 pixels takes its weight pairs from two tables
// per block (w, with keep pixels' w anything, and 256 - w) and leaves its
// keep pixels out of the store, so it needs no per-byte compares or masked
// moves (10 vector instructions per 64 bytes against 16: a 640 x 480 page
// without weight-0 or kept pixels 1.3 times as fast as by compares and
// masked moves on whole blocks). Weight-0 pixels (s taken) would need the
// pair (0, 256); their blocks keep the compares. Every branch-free way of
// taking them into the pairs (bit-deposited masks and masked moves or
// loads, bit-shuffled masks, one more permute per vector filling t with
// 255, a second masked store of s) was slower on the 640 x 480 page.
template <bool NoAdd>
R72_AVX512 void blend_anti_avx512(const uint8_t* s, uint8_t* t, const uint8_t* v, size_t pixels, const AntiLanes& lanes)
{
    size_t p = 0;
    for (; p + 64 <= pixels; p += 64) {
        const __m512i values = _mm512_loadu_si512(v + p);
        const uint64_t keep = _mm512_cmpgt_epu8_mask(values, lanes.limit);
        if (keep == ~uint64_t{0}) continue;
        const uint8_t* in = s + p * 3;
        uint8_t* out = t + p * 3;
        // Weight 0 needs 256 - w = 256, which no byte holds.
        if (NoAdd && _mm512_testn_epi8_mask(values, values) != 0) {
            blend_anti_block_exact<NoAdd>(in, out, values, lanes);
            continue;
        }
        // Keep pixels' weights wrap or stay 255; they are not stored.
        const __m512i a = NoAdd ? values : _mm512_add_epi8(values, lanes.added);
        const __m512i b = _mm512_sub_epi8(_mm512_setzero_si512(), a);
        blend_anti_pairs_vector<0>(in, out, a, b, keep);
        blend_anti_pairs_vector<1>(in, out, a, b, keep);
        blend_anti_pairs_vector<2>(in, out, a, b, keep);
    }
    if (p < pixels)
        blend_anti_tail_avx512<NoAdd>(s + p * 3, t + p * 3, v + p, static_cast<int64_t>(pixels - p), lanes);
}

// 16 pixels (48 bytes) at a time: the 16 anti values become 16-bit
// weights, spread over the pixels' three bytes by byte shuffles.
__attribute__((target("ssse3"))) inline __m128i blend_weighted_ssse3(__m128i s, __m128i t, __m128i wlo, __m128i whi)
{
    const __m128i zero = _mm_setzero_si128();
    const __m128i full = _mm_set1_epi16(256);
    const __m128i lo =
        _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(t, zero), wlo),
                                     _mm_mullo_epi16(_mm_unpacklo_epi8(s, zero), _mm_sub_epi16(full, wlo))),
                       8);
    const __m128i hi =
        _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(t, zero), whi),
                                     _mm_mullo_epi16(_mm_unpackhi_epi8(s, zero), _mm_sub_epi16(full, whi))),
                       8);
    return _mm_packus_epi16(lo, hi);
}

__attribute__((target("ssse3"))) size_t blend_anti_ssse3(const uint8_t* s, uint8_t* t, const uint8_t* v, size_t pixels,
                                                         int add, bool keep_full)
{
    const __m128i zero = _mm_setzero_si128();
    const __m128i full = _mm_set1_epi16(256);
    const __m128i added = _mm_set1_epi16(static_cast<short>(add));
    const __m128i limit = _mm_set1_epi16(keep_full ? 254 : 255);
    // Word k of the output takes word (k / 3) of the weights, for outputs
    // 0..7, 8..15 and 16..23 of eight pixels.
    const __m128i spread0 = _mm_setr_epi8(0, 1, 0, 1, 0, 1, 2, 3, 2, 3, 2, 3, 4, 5, 4, 5);
    const __m128i spread1 = _mm_setr_epi8(4, 5, 6, 7, 6, 7, 6, 7, 8, 9, 8, 9, 8, 9, 10, 11);
    const __m128i spread2 = _mm_setr_epi8(10, 11, 10, 11, 12, 13, 12, 13, 12, 13, 14, 15, 14, 15, 14, 15);
    size_t p = 0;
    for (; p + 16 <= pixels; p += 16) {
        const __m128i values = _mm_loadu_si128(reinterpret_cast<const __m128i*>(v + p));
        // keep_full: v == 255 (sum == v, over 254); else sum over 255.
        const __m128i sum0 = _mm_add_epi16(_mm_unpacklo_epi8(values, zero), added);
        const __m128i sum1 = _mm_add_epi16(_mm_unpackhi_epi8(values, zero), added);
        const __m128i keep0 = _mm_cmpgt_epi16(sum0, limit);
        const __m128i keep1 = _mm_cmpgt_epi16(sum1, limit);
        const __m128i w0 = _mm_or_si128(_mm_and_si128(keep0, full), _mm_andnot_si128(keep0, sum0));
        const __m128i w1 = _mm_or_si128(_mm_and_si128(keep1, full), _mm_andnot_si128(keep1, sum1));
        // Bytes 16k .. 16k+15 are words 16k .. 16k+15 of the 48 weights.
        const __m128i words[6] = {
            _mm_shuffle_epi8(w0, spread0), _mm_shuffle_epi8(w0, spread1), _mm_shuffle_epi8(w0, spread2),
            _mm_shuffle_epi8(w1, spread0), _mm_shuffle_epi8(w1, spread1), _mm_shuffle_epi8(w1, spread2),
        };
        const size_t at = p * 3;
        for (int k = 0; k < 3; ++k) {
            const __m128i sv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + at + k * 16));
            const __m128i tv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(t + at + k * 16));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(t + at + k * 16),
                             blend_weighted_ssse3(sv, tv, words[2 * k], words[2 * k + 1]));
        }
    }
    return p;
}
#endif

}  // namespace

BlendIsa blend_isa_best()
{
    return best_isa;
}

BlendIsa blend_isa_active()
{
    return active_isa;
}

BlendIsa blend_isa_limit(BlendIsa isa)
{
    const BlendIsa previous = active_isa;
    active_isa = std::min(isa, best_isa);
    return previous;
}

void blend_row_anti(const uint8_t* s, uint8_t* t, const uint8_t* v, size_t pixels, int add, bool keep_full)
{
    size_t p = 0;
#if R72_X86
    // The multiply-add form needs w = v + add to reach 256 only through the
    // keep rule, which holds for every weight table (add is 0 there when
    // the full value keeps t).
    if (use(BlendIsa::avx512) && (add == 0 || !keep_full)) {
        if (add == 0)
            blend_anti_avx512<true>(s, t, v, pixels, anti_lanes(0, keep_full ? 254 : 255));
        else
            blend_anti_avx512<false>(s, t, v, pixels, anti_lanes(add, 255 - add));
        return;
    }
    if (use(BlendIsa::avx2) && (add == 0 || !keep_full)) {
        if (add == 0)
            blend_row_anti_avx2<true>(s, t, v, pixels, 0, keep_full ? 254 : 255);
        else
            blend_row_anti_avx2<false>(s, t, v, pixels, add, 255 - add);
        return;
    }
    if (use(BlendIsa::sse)) p = blend_anti_ssse3(s, t, v, pixels, add, keep_full);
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
    if (use(BlendIsa::avx2)) {
        i = blend_constant_avx2(s, t, n, d);
        if (i < n) blend_constant_tail_avx2(s + i, t + i, n - i, d);
        return;
    }
#endif
#if defined(__SSE2__)
    if (use(BlendIsa::sse)) {
        const __m128i vt = _mm_set1_epi16(static_cast<short>(wt));
        const __m128i vs = _mm_set1_epi16(static_cast<short>(ws));
        for (; i + 16 <= n; i += 16) {
            const __m128i sv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i));
            const __m128i tv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(t + i));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(t + i), blend_bytes_sse2(sv, tv, vs, vt));
        }
    }
#endif
    for (; i < n; ++i) t[i] = static_cast<uint8_t>((s[i] * ws + t[i] * wt) >> 8);
}

void blend_row_weighted(const uint8_t* s, uint8_t* t, const uint16_t* w, size_t n)
{
    size_t i = 0;
#if defined(__SSE2__)
    if (use(BlendIsa::sse)) {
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
    }
#endif
    for (; i < n; ++i) t[i] = static_cast<uint8_t>((t[i] * w[i] + s[i] * (256 - w[i])) >> 8);
}

void keyed_row_24(const uint8_t* indices, uint8_t* t, const uint32_t* bgr0, int key, size_t n)
{
    size_t x = 0;
#if R72_X86
    if (use(BlendIsa::avx2)) x = keyed_row_24_avx2(indices, t, bgr0, key, n);
#endif
    for (; x < n; ++x)
        if (indices[x] != key) std::memcpy(t + x * 3, &bgr0[indices[x]], 3);
}

}  // namespace r72
