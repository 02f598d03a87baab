// 8-bit rows turned into 24-bit pixels through a palette of 256 colours:
// the plain copies, the keyed copies, the anti and opacity copies of 8-bit
// pages and the 8-bit screen all go through here.
#pragma once

#include <cstdint>

#include "graphics/palette.h"

namespace r72 {

// A palette laid out for expanding rows, made once per copy.
struct PaletteRow {
    explicit PaletteRow(const Palette& palette);
    // From 256 entries of blue, green, red and a byte that is not used.
    explicit PaletteRow(const uint8_t* entries);

    // Writes `count` pixels of 3 bytes for `count` indices, with the best
    // instruction set allowed (see blend_isa_limit); only the 3 * count
    // bytes at `out` are written.
    void expand(const uint8_t* indices, uint8_t* out, int count) const;
    // expand, leaving the pixels whose index is `key` or `half` (-1: none)
    // as they are, when the instruction set allowed has a masked form;
    // false (nothing written) when it has not.
    bool expand_masked(const uint8_t* indices, uint8_t* out, int count, int key, int half) const;

    // blend_row_anti of the expanded row onto `t`, in one pass when the
    // instruction set allowed has one; false (nothing written) when not.
    bool expand_blend_anti(const uint8_t* indices, uint8_t* t, const uint8_t* v, int count, int add,
                           bool keep_full) const;

    // Each colour as blue, green, red and a zero byte, for one 4-byte load
    // per pixel.
    uint32_t bgr0[256];
    // The blue, green and red bytes of the 256 colours as three planes, for
    // table look-ups in vector registers.
    alignas(64) uint8_t planes[3][256];
};

// The plain pixel-by-pixel expansion the fast ones are held equal to.
void expand_row_plain(const uint32_t* bgr0, const uint8_t* indices, uint8_t* out, int count);

// Expands a block of `rows` rows of `count` pixels, making the palette's
// layout once: the 8-bit screen's conversion. `entries` as for PaletteRow.
void expand_palette_rows(const uint8_t* entries, const uint8_t* in, int in_pitch, uint8_t* out, int out_pitch,
                         int count, int rows);

}  // namespace r72
