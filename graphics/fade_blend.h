// The byte arithmetic of the screen transitions: the cross-fade step, the
// fade towards white or black and the soft edge of the mask wipe.
//
// The cross-fade's result is defined by two 256-entry tables made for the
// step's weight F (0..255):
//     byte = T1[new] + T2[old],  T1[i] = (127 + i * F) >> 8,
//                                T2[i] = (127 + i * (256 - F)) >> 8.
// cross_fade_row computes exactly that, on vectors where the processor
// has them; cross_fade_row_tables is the table form itself, kept as the
// reference the vector paths are tested against.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace r72 {

struct CrossFadeTables {
    std::array<uint8_t, 256> new_part;  // T1
    std::array<uint8_t, 256> old_part;  // T2
};
CrossFadeTables cross_fade_tables(int weight);

// out[i] = T1[new_bytes[i]] + T2[old_bytes[i]] for the weight F (0..255).
// `out` may be `new_bytes` or `old_bytes`.
void cross_fade_row(const uint8_t* new_bytes, const uint8_t* old_bytes, uint8_t* out, size_t n, int weight);
void cross_fade_row_tables(const CrossFadeTables& tables, const uint8_t* new_bytes, const uint8_t* old_bytes,
                           uint8_t* out, size_t n);

// Every byte raised (towards white) or lowered (towards black) by `amount`
// (0..255), saturating at 255 or 0.
void fade_row_raise(uint8_t* bytes, size_t n, int amount);
void fade_row_lower(uint8_t* bytes, size_t n, int amount);

// One channel of the soft band of a mask wipe: (a * (256 - w) + b * w) >> 8.
inline uint8_t wipe_blend(uint8_t a, uint8_t b, int w)
{
    return static_cast<uint8_t>((a * (256 - w) + b * w) >> 8);
}

}  // namespace r72
