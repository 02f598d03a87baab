// The vertical gradation: rows shading from one colour to another.
#pragma once

#include <cstdint>

namespace r72 {

// Fills (x, y, w, h) of the drawing target row by row: row m (counted from
// y, whether or not clipped) takes each channel as (top * (h - m) + bottom
// * m) / h, so the first row is exactly `top` and the last stops one step
// short of `bottom`. Colours are 0x00BBGGRR; an 8-bit target takes the
// nearest palette index of each row's colour.
void page_gradation_v(int32_t x, int32_t y, int32_t w, int32_t h, int32_t top, int32_t bottom);

// The colour of row m of a gradation of h rows.
int32_t gradation_colour(int32_t top, int32_t bottom, int64_t m, int64_t h);

}  // namespace r72
