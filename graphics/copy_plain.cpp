#include "graphics/copy_plain.h"

#include <cstring>

#include "graphics/copy_area.h"
#include "graphics/screen_gate.h"

namespace r72 {

namespace {

void copy_same_depth(const CopyArea& a)
{
    const int bytes = a.src->is8bit ? 1 : 3;
    const size_t length = static_cast<size_t>(a.from.w) * bytes;
    // Bottom-up when the destination lies below the source, so rows of a
    // page copied onto itself are read before they are overwritten.
    const bool bottom_up = a.to.y > a.from.y;
    for (int i = 0; i < a.from.h; ++i) {
        const int r = bottom_up ? a.from.h - 1 - i : i;
        std::memmove(a.dst->row(a.to.y + r) + a.to.x * bytes, a.src->row(a.from.y + r) + a.from.x * bytes, length);
    }
}

void copy_8_to_24(const CopyArea& a)
{
    const PaletteRow colours(*a.src->palette);
    for (int r = 0; r < a.from.h; ++r)
        colours.expand(a.src->row(a.from.y + r) + a.from.x, a.dst->row(a.to.y + r) + a.to.x * 3, a.from.w);
}

}  // namespace

void page_copy(int32_t src, const Rect& rect, int32_t dst, int32_t dx, int32_t dy)
{
    const auto area = copy_area(src, rect, dst, dx, dy);
    if (!area) return;
    if (area->src->is8bit == area->dst->is8bit)
        copy_same_depth(*area);
    else if (area->src->is8bit)
        copy_8_to_24(*area);
    else
        return;
    repaint_request(area->dst, &area->to);
}

}  // namespace r72
