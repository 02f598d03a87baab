// Clipping of rectangles against video buffers, done by every primitive
// before it touches a pixel.
#pragma once

#include "graphics/rect.h"

namespace r72 {

struct VideoBuffer;

// Clips `rect` against the current drawing target. 0 when something is
// left; -1 (and the rectangle (0, 0, 0, 0)) when nothing is, or when there
// is no drawing target.
int clip_to_target(Rect& rect);

// Clips a copy of `src_rect` of `src` to the position (dst_rect.x,
// dst_rect.y) of `dst`: cuts off what lies outside either buffer, moving
// the other rectangle along, and gives dst_rect the size that is left.
// 0 when something is left; -1 (both rectangles (0, 0, 0, 0)) otherwise.
int clip_copy_rects(const VideoBuffer& src, Rect& src_rect, const VideoBuffer& dst, Rect& dst_rect);

}  // namespace r72
