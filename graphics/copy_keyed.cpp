/*
 * Copies a rectangle of an 8-bit page with its key applied. page_copy_keyed clips through
 * copy_area and falls back to page_copy for a 24-bit source or an empty key. Otherwise it maps the
 * key's colours to source palette indices with key_indices and runs keyed_row_to_8 or
 * keyed_row_to_24 over each clipped row, chosen by the destination depth. Only the 24-bit path
 * uses the half index, colour and tint weights.
 */
#include "graphics/copy_keyed.h"

#include <cstring>

#include "graphics/copy_area.h"
#include "graphics/copy_blend.h"
#include "graphics/copy_plain.h"
#include "graphics/draw_tint.h"
#include "graphics/keyed_rows.h"
#include "graphics/screen_gate.h"
#include "graphics/vidpage.h"

namespace r72 {

namespace {

constexpr int no_index = keyed_no_index;

struct KeyIndices {
    int key = no_index;
    int half = no_index;
};

// When half_index is unset the half index falls back to the key index, so a key with only a
// transparency colour gives half equal to key.
KeyIndices key_indices(const Palette& palette, const CopyKey& key)
{
    KeyIndices indices;
    if (key.transparency != -1) indices.key = nearest_palette_index(palette, key.transparency);
    indices.half = key.half_index != -1 ? nearest_palette_index(palette, key.half_index) : indices.key;
    return indices;
}

void keyed_to_8(const CopyArea& a, const SourceRows& rows, int key)
{
    for (int r = 0; r < a.from.h; ++r)
        keyed_row_to_8(rows.row(r), a.dst->row(a.to.y + r) + a.to.x, a.from.w, key);
}

void keyed_to_24(const CopyArea& a, const SourceRows& rows, const KeyIndices& indices, const CopyKey& key)
{
    // Destination rows start at to.x * 3 because each 24-bit pixel takes 3 bytes, while source
    // rows come from SourceRows.
    const PaletteRow colours(*a.src->palette);
    KeyedRow k;
    k.colours = &colours;
    k.key = indices.key;
    k.half = indices.half;
    k.weights = tint_weights(key.half_percent);
    k.half_bgr[0] = colour_blue(key.half_colour);
    k.half_bgr[1] = colour_green(key.half_colour);
    k.half_bgr[2] = colour_red(key.half_colour);
    for (int r = 0; r < a.from.h; ++r)
        keyed_row_to_24(k, rows.row(r), a.dst->row(a.to.y + r) + a.to.x * 3, a.from.w);
}

}  // namespace

CopyKey copy_key_of(const VIDPAGE& page)
{
    CopyKey key;
    if (page.transparency != -1) key.transparency = page.transparency;
    // The half colour and percent are taken only together with the half index; without it they
    // stay -1.
    if (page.half_index != -1) {
        key.half_index = page.half_index;
        key.half_colour = page.half_colour;
        key.half_percent = page.half_percent;
    }
    return key;
}

void page_copy_keyed(int32_t src, const Rect& rect, int32_t dst, int32_t dx, int32_t dy, const CopyKey& key)
{
    const auto area = copy_area(src, rect, dst, dx, dy);
    // Nothing left after clipping returns before any drawing or repaint request.
    if (!area) return;
    if (!area->src->is8bit || (key.transparency == -1 && key.half_index == -1)) {
        page_copy(src, rect, dst, dx, dy);
        return;
    }
    const KeyIndices indices = key_indices(*area->src->palette, key);
    const SourceRows rows(*area);
    if (area->dst->is8bit)
        keyed_to_8(*area, rows, indices.key);
    else
        keyed_to_24(*area, rows, indices, key);
    repaint_request(area->dst, &area->to);
}

}  // namespace r72
