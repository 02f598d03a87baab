/*
 * Blends a clipped rectangle of a source page onto a 24-bit page, each pixel weighted by a byte of
 * a separate 8-bit anti page read at the source pixel's coordinates. page_copy_anti finds and
 * clips the area, trims it to the anti page, then blends row by row; an 8-bit source goes through
 * its palette row, in one combined pass when that row can do it, otherwise expanded to 24-bit
 * bytes first. After the pixels, an 8-bit anti page of the destination is multiplied by the source
 * weights, and a repaint of the trimmed destination rectangle is requested.
 */
#include "graphics/copy_anti.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <vector>

#include "graphics/copy_area.h"
#include "graphics/copy_blend.h"
#include "graphics/screen_gate.h"
#include "graphics/vidpage.h"

namespace r72 {

namespace {

// Cuts the copy down to what the source's anti page covers.
bool clip_to_anti(CopyArea& a, const VideoBuffer& anti)
{
    // Only the right and bottom are trimmed, and source and destination shrink together so they
    // stay one size: from.x 100, anti width 120, from.w 50 gives w 20.
    const int w = std::min(a.from.w, anti.width - a.from.x);
    const int h = std::min(a.from.h, anti.height - a.from.y);
    if (w <= 0 || h <= 0) return false;
    a.from.w = a.to.w = w;
    a.from.h = a.to.h = h;
    return true;
}

// The amount added to every anti value for an extra > 0.
int anti_added(int32_t extra, bool source_is8bit)
{
    if (extra <= 0) return 0;
    // An extra of 300 adds 255 for a 24-bit source and 254 for an 8-bit one.
    return source_is8bit ? std::min(extra, 254) : std::min(extra, 254) + 1;
}

void blend_pixels(const CopyArea& a, const VideoBuffer& anti, int32_t extra)
{
    const SourceRows rows(a);
    const int add = anti_added(extra, a.src->is8bit);
    std::vector<uint8_t> expanded;
    std::optional<PaletteRow> colours;
    if (a.src->is8bit) {
        expanded.resize(static_cast<size_t>(a.from.w) * 3);
        colours.emplace(*a.src->palette);
    }
    for (int r = 0; r < a.from.h; ++r) {
        const uint8_t* in = rows.row(r);
        uint8_t* out = a.dst->row(a.to.y + r) + a.to.x * 3;
        const uint8_t* values = anti.row(a.from.y + r) + a.from.x;
        // A true result means the palette row blended the whole row itself. The last argument
        // makes only value 255 keep the destination when extra is 0 or less.
        if (colours && colours->expand_blend_anti(in, out, values, a.from.w, add, extra <= 0)) continue;
        if (colours) {
            colours->expand(in, expanded.data(), a.from.w);
            in = expanded.data();
        }
        blend_row_anti(in, out, values, a.from.w, add, extra <= 0);
    }
}

// The destination's own anti data takes the product of both weights.
void multiply_destination_anti(const CopyArea& a, const VideoBuffer& anti)
{
    const VIDPAGE* page = vidpage_find(a.dst->number);
    VideoBuffer* dst_anti = page && page->anti_page != -1 ? page_find(page->anti_page) : nullptr;
    if (!dst_anti || !dst_anti->is8bit) return;
    // The destination anti page is clipped at the destination coordinates, which may cut more than
    // the copy itself.
    const int w = std::min(a.to.w, dst_anti->width - a.to.x);
    const int h = std::min(a.to.h, dst_anti->height - a.to.y);
    if (w <= 0 || h <= 0) return;
    // Read all of the source's weights first: both may be one page.
    std::vector<uint8_t> source(static_cast<size_t>(w) * h);
    for (int r = 0; r < h; ++r)
        std::memcpy(source.data() + static_cast<size_t>(r) * w, anti.row(a.from.y + r) + a.from.x, w);
    for (int r = 0; r < h; ++r) {
        uint8_t* out = dst_anti->row(a.to.y + r) + a.to.x;
        const uint8_t* in = source.data() + static_cast<size_t>(r) * w;
        // The product stays at most 255 * 255 before dividing: 200 and 100 give 20000 / 255 = 78.
        for (int x = 0; x < w; ++x) out[x] = static_cast<uint8_t>(out[x] * in[x] / 255);
    }
}

}  // namespace

std::array<uint16_t, 256> anti_weights(int32_t extra, bool source_is8bit)
{
    std::array<uint16_t, 256> weights{};
    const int add = anti_added(extra, source_is8bit);
    for (int v = 0; v < 256; ++v) {
        const int u = v + add;
        // With extra 10 and a 24-bit source, add is 11: v 250 gives 261, so the weight is 256
        // (destination kept), while v 100 gives 111.
        const bool keep = extra <= 0 ? v == 255 : u > 255;
        weights[v] = static_cast<uint16_t>(keep ? 256 : u);
    }
    return weights;
}

void page_copy_anti(int32_t src, const Rect& rect, int32_t dst, int32_t dx, int32_t dy, int32_t anti_page,
                    int32_t extra)
{
    auto area = copy_area(src, rect, dst, dx, dy);
    const VideoBuffer* anti = page_find(anti_page);
    // The anti page is clipped last, because that step shrinks the area in place.
    if (!area || area->dst->is8bit || !anti || !anti->is8bit || !clip_to_anti(*area, *anti)) return;
    blend_pixels(*area, *anti, extra);
    multiply_destination_anti(*area, *anti);
    repaint_request(area->dst, &area->to);
}

}  // namespace r72
