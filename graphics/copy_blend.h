// The byte blends under the opacity and anti copies, vectorised and
// bit-exact with their formulas: every byte is a weighted sum in 16 bits
// shifted down by 8.
#pragma once

#include <cstddef>
#include <cstdint>

namespace r72 {

// The instruction sets the blends run on, in order (avx512 with its byte
// and byte-permute parts). Every set gives the same bytes; the best one
// the processor has is used.
enum class BlendIsa { scalar, sse, avx2, avx512 };

// The best set this processor has.
BlendIsa blend_isa_best();

// Limits the blends to `isa` and below (never above the best), so tests can
// compare the paths; returns the previous limit.
BlendIsa blend_isa_limit(BlendIsa isa);

// The set in use: the best one, or the limit set by blend_isa_limit.
BlendIsa blend_isa_active();

// t = (s * (256 - d) + t * d) >> 8 for each of n bytes; d is 0..256.
void blend_row_constant(const uint8_t* s, uint8_t* t, size_t n, int d);

// t = (t * w + s * (256 - w)) >> 8 for each of n bytes, with a weight of
// 0..256 per byte.
void blend_row_weighted(const uint8_t* s, uint8_t* t, const uint16_t* w, size_t n);

// The anti blend of n pixels of 3 bytes, the weights given as anti values
// v (one per pixel): t = (t * w + s * (256 - w)) >> 8 per byte with
// w = v + add, except that w is 256 (t kept) where `keep_full` and v is
// 255, or where not `keep_full` and v + add exceeds 255.
void blend_row_anti(const uint8_t* s, uint8_t* t, const uint8_t* v, size_t pixels, int add, bool keep_full);

// The keyed copy of n 8-bit pixels onto 3-byte pixels: each index other
// than `key` writes its colour from `bgr0` (blue, green, red, 0 per
// index); the key leaves t as it is.
void keyed_row_24(const uint8_t* indices, uint8_t* t, const uint32_t* bgr0, int key, size_t n);

}  // namespace r72
