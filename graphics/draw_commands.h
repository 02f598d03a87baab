// The script operations that draw: points, boxes, tints, copies between
// pages, swaps, palette copies and gradations. Each takes its operands
// already read from the script, in the script's order; errors go to the
// script error report and the operation then has no effect. A drawing
// operation draws under the update lock and then tells the sprite layer
// which rectangle of which page changed.
#pragma once

#include <cstdint>

namespace r72 {

// 0x2007: one pixel; the page stays selected.
void op_grp_grp_point_set(int32_t page, int32_t x, int32_t y, int32_t colour);
// 0x2008: the plain copy, with the anti data along when both pages have
// some. A 24-bit page onto an 8-bit one is reported.
void op_grpcopy(int32_t src, int32_t x, int32_t y, int32_t w, int32_t h, int32_t dst, int32_t dx, int32_t dy);
// 0x2009: exchanges two rectangles; page A stays selected.
void op_grp_swap(int32_t page_a, int32_t x, int32_t y, int32_t w, int32_t h, int32_t page_b, int32_t bx, int32_t by);
// 0x200a: the copy that honours the source page's effects.
void op_grp_extcopy(int32_t src, int32_t x, int32_t y, int32_t w, int32_t h, int32_t dst, int32_t dx, int32_t dy);
// 0x2033: as 0x200a with an opacity (0 or less: exactly 0x200a).
void op_grp_extcopy_opacity(int32_t src, int32_t x, int32_t y, int32_t w, int32_t h, int32_t dst, int32_t dx,
                            int32_t dy, int32_t opacity);
// 0x2035: as 0x2033, but the plain blends take the opacity as a
// transparency (255 - a).
void op_grp_extcopy_transparency(int32_t src, int32_t x, int32_t y, int32_t w, int32_t h, int32_t dst, int32_t dx,
                                 int32_t dy, int32_t level);
// 0x200b: fills a box; the page stays selected.
void op_grp_boxfill(int32_t page, int32_t x, int32_t y, int32_t w, int32_t h, int32_t colour);
// 0x200c: tints a box, keeping `percent` of it; the page stays selected.
void op_grp_boxfill_tint(int32_t page, int32_t x, int32_t y, int32_t w, int32_t h, int32_t colour, int32_t percent);
// 0x2022: between 8-bit pages, the palette and the keyed-copy attributes.
void op_palette_copy(int32_t src, int32_t dst);
// 0x2034: the vertical gradation; the page stays selected.
void op_grp_gradationV(int32_t page, int32_t x, int32_t y, int32_t w, int32_t h, int32_t top, int32_t bottom);

}  // namespace r72
