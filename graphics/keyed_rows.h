// The rows of a keyed copy from an 8-bit page: pixels whose index is the
// key are left alone, pixels whose index is the half index tint the old
// pixel, the rest are copied. Each row has a fast form and a plain
// pixel-by-pixel form that the tests hold it equal to.
#pragma once

#include <cstdint>

#include "graphics/copy_area.h"
#include "graphics/draw_tint.h"

namespace r72 {

// An index no pixel holds: the key or half index is not used.
inline constexpr int keyed_no_index = -1;

struct KeyedRow {
    const PaletteRow* colours = nullptr;
    int key = keyed_no_index;
    int half = keyed_no_index;
    TintWeights weights;
    uint8_t half_bgr[3] = {0, 0, 0};
};

// 8-bit to 24-bit rows.
void keyed_row_to_24(const KeyedRow& k, const uint8_t* in, uint8_t* out, int count);
void keyed_row_to_24_plain(const KeyedRow& k, const uint8_t* in, uint8_t* out, int count);

// 8-bit to 8-bit rows: only the key is left alone. `in` and `out` do not
// overlap.
void keyed_row_to_8(const uint8_t* in, uint8_t* out, int count, int key);
void keyed_row_to_8_plain(const uint8_t* in, uint8_t* out, int count, int key);

}  // namespace r72
