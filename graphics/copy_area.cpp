/*
 * Resolves page numbers to buffers, clips a copy against both, and serves source rows, taking a
 * copy of the source rectangle first when source and destination are one buffer.
 */
#include "graphics/copy_area.h"

#include <cstring>

#include "graphics/clip.h"

namespace r72 {

VideoBuffer* copy_buffer(int32_t number)
{
    VideoBuffer* buffer = page_find(number);
    return buffer ? buffer : page_current();
}

std::optional<CopyArea> copy_area(int32_t src, const Rect& rect, int32_t dst, int32_t dx, int32_t dy)
{
    CopyArea area{copy_buffer(src), copy_buffer(dst), rect, {dx, dy, 0, 0}};
    if (!area.src || !area.dst) return std::nullopt;
    // Any nonzero result from the clip means there is nothing to copy.
    if (clip_copy_rects(*area.src, area.from, *area.dst, area.to) != 0) return std::nullopt;
    return area;
}

SourceRows::SourceRows(const CopyArea& area) : area_(area)
{
    // Different buffers are read directly, with no copy.
    if (area.src != area.dst) return;
    const int bytes = area.src->is8bit ? 1 : 3;
    // A 10-pixel-wide 24-bit rectangle copies 30 bytes per row.
    copy_pitch_ = static_cast<size_t>(area.from.w) * bytes;
    copy_.resize(copy_pitch_ * area.from.h);
    for (int i = 0; i < area.from.h; ++i)
        std::memcpy(copy_.data() + copy_pitch_ * i, area.src->row(area.from.y + i) + area.from.x * bytes, copy_pitch_);
}

const uint8_t* SourceRows::row(int i) const
{
    // A non-empty copy marks the same-buffer case.
    if (!copy_.empty()) return copy_.data() + copy_pitch_ * i;
    const int bytes = area_.src->is8bit ? 1 : 3;
    return area_.src->row(area_.from.y + i) + area_.from.x * bytes;
}

}  // namespace r72
