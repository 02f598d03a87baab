#include "graphics/clip.h"

#include <algorithm>
#include <cstdint>

#include "graphics/video_buffer.h"

namespace r72 {

namespace {

// Sums in 64 bits so that rectangles far outside never wrap around.
int32_t limit(int64_t value) { return static_cast<int32_t>(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX)); }

}  // namespace

int clip_to_target(Rect& rect)
{
    const VideoBuffer* target = page_current();
    if (!target) {
        rect = {};
        return -1;
    }
    int64_t x = rect.x, y = rect.y, w = rect.w, h = rect.h;
    if (x < 0) {
        w += x;
        x = 0;
    }
    if (y < 0) {
        h += y;
        y = 0;
    }
    if (x + w > target->width) w = target->width - x;
    if (y + h > target->height) h = target->height - y;
    if (w > 0 && h > 0) {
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
    if (sx < 0) {
        dx -= sx;
        w += sx;
        sx = 0;
    }
    if (sy < 0) {
        dy -= sy;
        h += sy;
        sy = 0;
    }
    if (sx + w > src.width) w = src.width - sx;
    if (sy + h > src.height) h = src.height - sy;
    if (dx < 0) {
        sx -= dx;
        w += dx;
        dx = 0;
    }
    if (dy < 0) {
        sy -= dy;
        h += dy;
        dy = 0;
    }
    if (dx + w > dst.width) w = dst.width - dx;
    if (dy + h > dst.height) h = dst.height - dy;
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
