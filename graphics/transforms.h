// Geometric copies between video pages and scrolling.
//
// All sampling is nearest-neighbour with integer stepping: the scaled copy
// walks source and destination with error terms, the rotating copy with
// 13-bit fixed-point source coordinates (u held as u * 8192), so that which
// source pixel lands where never depends on floating-point rounding after
// the four steps are computed.
#pragma once

#include <cstdint>

#include "graphics/rect.h"

namespace r72 {

struct VideoBuffer;

// The scaled copy of `from` on `src` to `to` on `dst` (rectangles as the
// script gives them, clipped here, each side moving the other). Depths 24
// to 24, 8 to 24 through the source palette, 8 to 8; 24 to 8 draws
// nothing. Returns the destination rectangle written (empty when none).
// The drawing target is left as it was.
Rect scaled_copy(int32_t src, Rect from, int32_t dst, Rect to);

// The rotating copy. Centres in hundredths of a pixel, angle in tenths of
// a degree, p, q (source axes) and r, s (destination axes) in thousandths;
// interlace 1 writes rows 0, 2, 4, ... of the rectangle, 2 rows 1, 3, 5,
// ...; anything else every row. Returns the clipped rectangle.
struct RotateParams {
    int32_t scx = 0, scy = 0;
    int32_t dcx = 0, dcy = 0;
    int32_t angle = 0;
    int32_t p = 1000, q = 1000, r = 1000, s = 1000;
    int32_t interlace = 0;
};
// The four fixed-point steps: a column moves the source point by (ux, uy),
// a row by (vx, vy).
struct RotateSteps {
    int32_t ux = 0, uy = 0, vx = 0, vy = 0;
};
RotateSteps rotate_steps(const RotateParams& params);
Rect rotated_copy(const VideoBuffer& src, VideoBuffer& dst, Rect to, const RotateParams& params);

// The page checks of the two copy commands: both pages exist and the copy
// is not 24 to 8 bits; otherwise "OPERATION(src->dst) : ..." is reported.
bool transform_pages_usable(const char* operation, int32_t src, int32_t dst);

// The script operations.
void op_grp_modify_copy(int32_t src, int32_t sx, int32_t sy, int32_t sw, int32_t sh, int32_t dst, int32_t dx,
                        int32_t dy, int32_t dw, int32_t dh);
void op_grp_rotate_copy(int32_t src, int32_t dst, const Rect& to, const RotateParams& params);
void op_grp_mawatte_copy(int32_t src, const Rect& from, int32_t dst, int32_t dx, int32_t dy, int32_t stripe,
                         int32_t distance, int32_t angle);
void op_grp_scroll(int32_t page, int32_t dx, int32_t dy);
void op_grp_scroll_rect(const Rect& rect, int32_t dx, int32_t dy);

}  // namespace r72
