#include "graphics/copy_alpha.h"

#include <algorithm>
#include <vector>

#include "graphics/copy_area.h"
#include "graphics/copy_blend.h"
#include "graphics/screen_gate.h"

namespace r72 {

// The blend is the one formula for every machine and both source depths:
// four bytes at a time in 16-bit lanes, which is exact as written. Lookup
// tables of (i * (255 - a)) / 255 and (i * a) / 255 would differ from it in
// the last bit for some values.
int alpha_destination_weight(int32_t opacity)
{
    const int64_t d = (int64_t{255} - opacity) * 256 / 255;
    return static_cast<int>(std::clamp<int64_t>(d, 0, 256));
}

void page_copy_alpha(int32_t src, const Rect& rect, int32_t dst, int32_t dx, int32_t dy, int32_t opacity)
{
    const auto area = copy_area(src, rect, dst, dx, dy);
    if (!area || area->dst->is8bit) return;
    const int d = alpha_destination_weight(opacity);
    const SourceRows rows(*area);
    const size_t length = static_cast<size_t>(area->from.w) * 3;
    std::vector<uint8_t> expanded;
    std::optional<PaletteRow> colours;
    if (area->src->is8bit) {
        expanded.resize(length);
        colours.emplace(*area->src->palette);
    }
    for (int r = 0; r < area->from.h; ++r) {
        const uint8_t* in = rows.row(r);
        if (colours) {
            colours->expand(in, expanded.data(), area->from.w);
            in = expanded.data();
        }
        blend_row_constant(in, area->dst->row(area->to.y + r) + area->to.x * 3, length, d);
    }
    repaint_request(area->dst, &area->to);
}

}  // namespace r72
