// Filling a rectangle of the drawing target with one colour.
#pragma once

#include <cstdint>

namespace r72 {

// Fills (x, y, w, h) of the drawing target, clipped, with `colour` (a
// colour operand; on an 8-bit target its nearest palette index).
void page_fill(int32_t x, int32_t y, int32_t w, int32_t h, int32_t colour);

}  // namespace r72
