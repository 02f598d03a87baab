#include "graphics/clip.h"

#include <algorithm>
#include <cstdint>

#include "graphics/video_buffer.h"

namespace r72 {

namespace {

// Sums run in 64 bits so that rectangles far outside never wrap around.
int32_t limit(int64_t value) { return static_cast<int32_t>(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX)); }

// One axis of a rectangle: start and length within [0, size).
void clip_axis(int64_t& start, int64_t& length, int64_t size)
{
    if (start < 0) {
        length += start;
        start = 0;
    }
    if (start + length > size) length = size - start;
}

// One axis of a copy: what is cut from either side moves the other along.
void clip_copy_axis(int64_t& from, int64_t& to, int64_t& length, int64_t from_size, int64_t to_size)
{
    if (from < 0) {
        to -= from;
        length += from;
        from = 0;
    }
    if (from + length > from_size) length = from_size - from;
    if (to < 0) {
        from -= to;
        length += to;
        to = 0;
    }
    if (to + length > to_size) length = to_size - to;
}

}  // namespace

int clip_to_target(Rect& rect)
{
    const VideoBuffer* target = page_current();
    int64_t x = rect.x, y = rect.y, w = rect.w, h = rect.h;
    if (target) {
        clip_axis(x, w, target->width);
        clip_axis(y, h, target->height);
    }
    if (target && w > 0 && h > 0) {
        rect = {limit(x), limit(y), limit(w), limit(h)};
        return 0;
    }
    rect = {};
    return -1;
}

int clip_copy_rects(const VideoBuffer& src, Rect& src_rect, const VideoBuffer& dst, Rect& dst_rect)
{
    int64_t sx = src_rect.x, sy = src_rect.y, w = src_rect.w, h = src_rect.h;
    int64_t dx = dst_rect.x, dy = dst_rect.y;
    clip_copy_axis(sx, dx, w, src.width, dst.width);
    clip_copy_axis(sy, dy, h, src.height, dst.height);
    if (w > 0 && h > 0) {
        src_rect = {limit(sx), limit(sy), limit(w), limit(h)};
        dst_rect = {limit(dx), limit(dy), limit(w), limit(h)};
        return 0;
    }
    src_rect = {};
    dst_rect = {};
    return -1;
}

}  // namespace r72
