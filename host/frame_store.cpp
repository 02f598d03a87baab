/*
 * Keeps a private copy of the window's picture at three bytes a pixel. resize allocates a zeroed
 * buffer of the window's size, update copies the clipped rows of a presented rectangle into it,
 * and view lends the buffer back out with the same row stride.
 */
#include "host/frame_store.h"

#include <algorithm>
#include <cstring>

namespace r72 {

void FrameStore::resize(int width, int height)
{
    width_ = width;
    height_ = height;
    // Rows are frame_stride(width) bytes apart, the same layout view() reports, and every byte
    // starts at zero.
    pixels_.assign(static_cast<size_t>(frame_stride(width)) * height, 0);
}

PixelRect FrameStore::update(const FrameView& frame, const PixelRect& area)
{
    if (pixels_.empty() || frame.width != width_ || frame.height != height_)
        return {};
    PixelRect r = area;
    // A rectangle with no width or height stands for the whole frame: {0,0,0,0} on a 640×480 store
    // becomes {0,0,640,480}.
    if (r.w <= 0 || r.h <= 0)
        r = {0, 0, width_, height_};
    const int x0 = std::max(0, r.x), y0 = std::max(0, r.y);
    // Clipping to the store: x 600 and w 100 on a 640-wide store copy columns 600 to 639, which is
    // 40 pixels.
    const int x1 = std::min(width_, r.x + r.w), y1 = std::min(height_, r.y + r.h);
    if (x1 <= x0 || y1 <= y0)
        return {};
    const int stride = frame_stride(width_);
    // Each row is copied on its own because the source frame's stride may differ from the store's.
    for (int y = y0; y < y1; ++y)
        std::memcpy(pixels_.data() + static_cast<size_t>(y) * stride + x0 * 3,
                    frame.pixels + static_cast<size_t>(y) * frame.stride + x0 * 3, static_cast<size_t>(x1 - x0) * 3);
    return {x0, y0, x1 - x0, y1 - y0};
}

FrameView FrameStore::view() const
{
    if (pixels_.empty())
        return {};
    return {pixels_.data(), width_, height_, frame_stride(width_)};
}

}  // namespace r72
