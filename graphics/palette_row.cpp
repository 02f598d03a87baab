#include "graphics/palette_row.h"

#include <cstring>

#include "graphics/anti_lanes.h"
#include "graphics/byte_pixels.h"
#include "graphics/copy_blend.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define R72_X86 1
#endif

namespace r72 {

namespace {

#if R72_X86

// Four colours looked up one by one and packed to 12 bytes (bytes 12..15
// are zero).
__attribute__((target("ssse3"))) inline __m128i four_colours_ssse3(const uint32_t* bgr0, const uint8_t* in)
{
    const __m128i pack = _mm_setr_epi8(0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, -1, -1, -1, -1);
    const __m128i ab = _mm_unpacklo_epi32(_mm_cvtsi32_si128(int(bgr0[in[0]])), _mm_cvtsi32_si128(int(bgr0[in[1]])));
    const __m128i cd = _mm_unpacklo_epi32(_mm_cvtsi32_si128(int(bgr0[in[2]])), _mm_cvtsi32_si128(int(bgr0[in[3]])));
    return _mm_shuffle_epi8(_mm_unpacklo_epi64(ab, cd), pack);
}

// Sixteen pixels per step: four look-ups packed by one byte shuffle, the
// four 12-byte groups joined into three whole 16-byte stores (three stores
// where the plain loop has sixteen; about 1.25 times as fast).
__attribute__((target("ssse3"))) int expand_ssse3(const uint32_t* bgr0, const uint8_t* in, uint8_t* out, int count)
{
    int x = 0;
    for (; x + 16 <= count; x += 16) {
        const __m128i a = four_colours_ssse3(bgr0, in + x);
        const __m128i b = four_colours_ssse3(bgr0, in + x + 4);
        const __m128i c = four_colours_ssse3(bgr0, in + x + 8);
        const __m128i d = four_colours_ssse3(bgr0, in + x + 12);
        __m128i* to = reinterpret_cast<__m128i*>(out + x * 3);
        _mm_storeu_si128(to, _mm_or_si128(a, _mm_slli_si128(b, 12)));
        _mm_storeu_si128(to + 1, _mm_or_si128(_mm_srli_si128(b, 4), _mm_slli_si128(c, 8)));
        _mm_storeu_si128(to + 2, _mm_or_si128(_mm_srli_si128(c, 8), _mm_slli_si128(d, 4)));
    }
    return x;
}

// The byte shuffles that interleave three planes of 64 bytes into 192
// bytes of pixels (see byte_pixels): `blue_green` picks blue (index < 64)
// or green (index + 64); red bytes are put in after from byte_pixels under
// `red_bytes`.
struct Interleave {
    alignas(64) uint8_t blue_green[3][64];
    uint64_t red_bytes[3];
};

constexpr Interleave make_interleave()
{
    Interleave s{};
    for (int k = 0; k < 3; ++k) {
        for (int j = 0; j < 64; ++j) {
            const int pixel = (64 * k + j) / 3;
            const int channel = (64 * k + j) % 3;
            s.blue_green[k][j] = static_cast<uint8_t>(pixel + (channel == 1 ? 64 : 0));
            if (channel == 2) s.red_bytes[k] |= uint64_t{1} << j;
        }
    }
    return s;
}

constexpr Interleave interleave = make_interleave();

// One plane of 256 bytes held in four registers.
struct Plane512 {
    __m512i quarter[4];
};

R72_AVX512 inline Plane512 load_plane(const uint8_t* plane)
{
    Plane512 p;
    for (int i = 0; i < 4; ++i) p.quarter[i] = _mm512_load_si512(plane + 64 * i);
    return p;
}

// 64 look-ups into a 256-byte table: two 128-byte look-ups, the index's
// top bit choosing between them.
R72_AVX512 inline __m512i look_up(const Plane512& p, __m512i index, __mmask64 high)
{
    const __m512i low = _mm512_permutex2var_epi8(p.quarter[0], index, p.quarter[1]);
    const __m512i upper = _mm512_permutex2var_epi8(p.quarter[2], index, p.quarter[3]);
    return _mm512_mask_blend_epi8(high, low, upper);
}

// The indices a masked expansion leaves alone.
struct Skipped {
    int key = -1;
    int half = -1;
};

R72_AVX512 inline __mmask64 equal_to(__m512i index, int value)
{
    return value < 0 ? 0 : _mm512_cmpeq_epi8_mask(index, _mm512_set1_epi8(static_cast<char>(value)));
}

// 64 pixels per step with the whole palette in registers: no per-pixel
// memory access at all, skipped pixels and the row's end left out by
// masked loads and stores, not by branches (about three times as fast as
// the 16-pixel steps, and a keyed row with a half index three times as
// fast as by groups of eight).
template <bool Masked>
R72_AVX512 void expand_avx512(const uint8_t (*planes)[256], const uint8_t* in, uint8_t* out, int count, Skipped skipped)
{
    const Plane512 blue = load_plane(planes[0]), green = load_plane(planes[1]), red = load_plane(planes[2]);
    __m512i blue_green[3], pixel_of_byte[3];
    for (int k = 0; k < 3; ++k) {
        blue_green[k] = _mm512_load_si512(interleave.blue_green[k]);
        pixel_of_byte[k] = _mm512_load_si512(byte_pixels.pixel[k]);
    }
    for (int x = 0; x < count; x += 64) {
        const __mmask64 inside = first_bytes(count - x);
        const __m512i index = _mm512_maskz_loadu_epi8(inside, in + x);
        const __mmask64 high = _mm512_movepi8_mask(index);
        const __m512i b = look_up(blue, index, high);
        const __m512i g = look_up(green, index, high);
        const __m512i r = look_up(red, index, high);
        const __m512i written =
            _mm512_movm_epi8(inside & ~equal_to(index, skipped.key) & ~equal_to(index, skipped.half));
        const int64_t bytes = int64_t{count - x} * 3;
        for (int k = 0; k < 3; ++k) {
            const __m512i bg = _mm512_permutex2var_epi8(b, blue_green[k], g);
            const __m512i bgr = _mm512_mask_permutexvar_epi8(bg, interleave.red_bytes[k], pixel_of_byte[k], r);
            // Each byte stored when its pixel is written (the zero-masking
            // form only because GCC 12 warns about the plain one).
            const __mmask64 store =
                Masked ? _mm512_movepi8_mask(_mm512_maskz_permutexvar_epi8(~__mmask64{0}, pixel_of_byte[k], written))
                       : first_bytes(bytes - 64 * k);
            _mm512_mask_storeu_epi8(out + x * 3 + 64 * k, store, bgr);
        }
    }
}

// The anti blend of 64 pixels per step straight from the indices: the
// expanded colours stay in registers instead of going through a row in
// memory (the 8-bit anti copy about 1.15 times as fast).
template <bool NoAdd>
R72_AVX512 void expand_blend_anti_avx512(const uint8_t (*planes)[256], const uint8_t* in, uint8_t* t, const uint8_t* v,
                                         int count, const AntiLanes& lanes)
{
    const Plane512 blue = load_plane(planes[0]), green = load_plane(planes[1]), red = load_plane(planes[2]);
    __m512i blue_green[3], pixel_of_byte[3];
    for (int k = 0; k < 3; ++k) {
        blue_green[k] = _mm512_load_si512(interleave.blue_green[k]);
        pixel_of_byte[k] = _mm512_load_si512(byte_pixels.pixel[k]);
    }
    for (int x = 0; x < count; x += 64) {
        const __mmask64 inside = first_bytes(count - x);
        const __m512i index = _mm512_maskz_loadu_epi8(inside, in + x);
        const __m512i values = _mm512_maskz_loadu_epi8(inside, v + x);
        if (anti_keeps_all(lanes, values, inside)) continue;
        const __mmask64 high = _mm512_movepi8_mask(index);
        const __m512i b = look_up(blue, index, high);
        const __m512i g = look_up(green, index, high);
        const __m512i r = look_up(red, index, high);
        const int64_t bytes = int64_t{count - x} * 3;
        uint8_t* out = t + x * 3;
        __m512i bgr[3];
        for (int k = 0; k < 3; ++k) {
            const __m512i bg = _mm512_permutex2var_epi8(b, blue_green[k], g);
            bgr[k] = _mm512_mask_permutexvar_epi8(bg, interleave.red_bytes[k], pixel_of_byte[k], r);
        }
        const __mmask64 m0 = first_bytes(bytes), m1 = first_bytes(bytes - 64), m2 = first_bytes(bytes - 128);
        const __m512i t0 = _mm512_maskz_loadu_epi8(m0, out), t1 = _mm512_maskz_loadu_epi8(m1, out + 64),
                      t2 = _mm512_maskz_loadu_epi8(m2, out + 128);
        // Without weight-0 pixels, the weight pairs from two tables and the
        // kept pixels left out of the store, as in the 24-bit blend (the
        // 640 x 480 8-bit anti copy 1.04 times as fast).
        if (!NoAdd || (_mm512_testn_epi8_mask(values, values) & inside) == 0) {
            const uint64_t keep = _mm512_cmpgt_epu8_mask(values, lanes.limit) & inside;
            const __m512i wa = NoAdd ? values : _mm512_add_epi8(values, lanes.added);
            const __m512i wb = _mm512_sub_epi8(_mm512_setzero_si512(), wa);
            _mm512_mask_storeu_epi8(out, m0 & ~anti_pixel_bytes<0>(keep), anti_blend_pairs<0>(wa, wb, bgr[0], t0));
            _mm512_mask_storeu_epi8(out + 64, m1 & ~anti_pixel_bytes<1>(keep),
                                    anti_blend_pairs<1>(wa, wb, bgr[1], t1));
            _mm512_mask_storeu_epi8(out + 128, m2 & ~anti_pixel_bytes<2>(keep),
                                    anti_blend_pairs<2>(wa, wb, bgr[2], t2));
            continue;
        }
        _mm512_mask_storeu_epi8(out, m0, anti_blend_vector<NoAdd, 0>(lanes, values, bgr[0], t0));
        _mm512_mask_storeu_epi8(out + 64, m1, anti_blend_vector<NoAdd, 1>(lanes, values, bgr[1], t1));
        _mm512_mask_storeu_epi8(out + 128, m2, anti_blend_vector<NoAdd, 2>(lanes, values, bgr[2], t2));
    }
}

#endif

}  // namespace

PaletteRow::PaletteRow(const Palette& palette) : PaletteRow(reinterpret_cast<const uint8_t*>(palette.data())) {}

PaletteRow::PaletteRow(const uint8_t* entries)
{
    for (int i = 0; i < 256; ++i) {
        const uint8_t bytes[4] = {entries[4 * i], entries[4 * i + 1], entries[4 * i + 2], 0};
        std::memcpy(&bgr0[i], bytes, 4);
        for (int c = 0; c < 3; ++c) planes[c][i] = entries[4 * i + c];
    }
}

void PaletteRow::expand(const uint8_t* indices, uint8_t* out, int count) const
{
    int x = 0;
#if R72_X86
    if (blend_isa_active() >= BlendIsa::avx512) {
        expand_avx512<false>(planes, indices, out, count, {});
        return;
    }
    if (blend_isa_active() >= BlendIsa::sse) x = expand_ssse3(bgr0, indices, out, count);
#endif
    expand_row_plain(bgr0, indices + x, out + x * 3, count - x);
}

bool PaletteRow::expand_masked(const uint8_t* indices, uint8_t* out, int count, int key, int half) const
{
#if R72_X86
    if (blend_isa_active() >= BlendIsa::avx512) {
        expand_avx512<true>(planes, indices, out, count, {key, half});
        return true;
    }
#endif
    return false;
}

bool PaletteRow::expand_blend_anti(const uint8_t* indices, uint8_t* t, const uint8_t* v, int count, int add,
                                   bool keep_full) const
{
#if R72_X86
    if (blend_isa_active() >= BlendIsa::avx512 && (add == 0 || !keep_full)) {
        if (add == 0)
            expand_blend_anti_avx512<true>(planes, indices, t, v, count, anti_lanes(0, keep_full ? 254 : 255));
        else
            expand_blend_anti_avx512<false>(planes, indices, t, v, count, anti_lanes(add, 255 - add));
        return true;
    }
#endif
    return false;
}

// A 4-byte store per pixel, the next pixel overwriting the fourth byte.
void expand_row_plain(const uint32_t* bgr0, const uint8_t* indices, uint8_t* out, int count)
{
    if (count <= 0) return;
    for (int x = 0; x < count - 1; ++x) std::memcpy(out + x * 3, &bgr0[indices[x]], 4);
    std::memcpy(out + (count - 1) * 3, &bgr0[indices[count - 1]], 3);
}

void expand_palette_rows(const uint8_t* entries, const uint8_t* in, int in_pitch, uint8_t* out, int out_pitch,
                         int count, int rows)
{
    const PaletteRow colours(entries);
    for (int y = 0; y < rows; ++y)
        colours.expand(in + static_cast<ptrdiff_t>(y) * in_pitch, out + static_cast<ptrdiff_t>(y) * out_pitch, count);
}

}  // namespace r72
